// Code page 437, the PC's character set, and Unicode. Every one of the 256
// codes has a glyph on a PC screen, the control codes 00h-1Fh and 7Fh
// included (faces, card suits, arrows, the house), so the screen maps each
// code to the character that looks like it; typed Unicode text maps back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// The Unicode character shown for a code (00h is a blank, FFh a no-break
// space).
char32_t cp437_to_unicode(uint8_t code);
// The code for a Unicode character; false when code page 437 has none. The
// control characters map to themselves (so typed input keeps them), the
// graphic forms of 01h-1Fh and 7Fh map to their codes too.
bool unicode_to_cp437(char32_t ch, uint8_t& code);
// A plain ASCII stand-in for a terminal that cannot show Unicode: frames
// become + - = |, shades #, letters with accents their base letter.
char cp437_to_ascii(uint8_t code);

// Appends the UTF-8 form of a character.
void utf8_append(std::string& out, char32_t ch);
// Decodes one UTF-8 character from s[0..n). Returns the bytes it takes
// (1-4), 0 when the bytes so far are a valid but incomplete start, or -1
// when s[0] does not begin a valid character.
int utf8_decode(const uint8_t* s, size_t n, char32_t& ch);

}  // namespace pc
