#include "pc/host/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437Test, GlyphsTheScreenUses) {
    struct Case {
        uint8_t code;
        char32_t ch;
        char ascii;
    };
    // Code 0 shows as a blank, and 0xFF as the no-break space U+00A0, which keeps it distinct from
    // the ordinary blank at 0x20.
    const Case cases[] = {
        // window frames: double horizontally, single vertically
        {0xD5, U'╒', '+'}, {0xB8, U'╕', '+'}, {0xD4, U'╘', '+'}, {0xBE, U'╛', '+'},
        {0xCD, U'═', '='}, {0xB3, U'│', '|'}, {0xC4, U'─', '-'}, {0xBA, U'║', '|'},
        {0xC9, U'╔', '+'}, {0xBC, U'╝', '+'}, {0xDA, U'┌', '+'}, {0xD9, U'┘', '+'},
        // shades and blocks
        {0xB0, U'░', '#'}, {0xB1, U'▒', '#'}, {0xB2, U'▓', '#'}, {0xDB, U'█', '#'},
        {0xDC, U'▄', '#'}, {0xDF, U'▀', '#'},
        // arrows and triangles
        {0x18, U'↑', '^'}, {0x19, U'↓', 'v'}, {0x1A, U'→', '>'}, {0x1B, U'←', '<'},
        {0x10, U'►', '>'}, {0x11, U'◄', '<'}, {0x1E, U'▲', '^'}, {0x1F, U'▼', 'v'},
        {0x12, U'↕', '|'}, {0x1D, U'↔', '-'},
        // the rest of the control range, DEL and the top
        {0x00, U' ', ' '}, {0x01, U'☺', '*'}, {0x07, U'•', '*'}, {0x0D, U'♪', '*'},
        {0x7F, U'⌂', '^'}, {0xFE, U'■', '#'}, {0xFF, 0x00A0, ' '},
        // letters and symbols
        {'A', U'A', 'A'}, {0x81, U'ü', 'u'}, {0x8E, U'Ä', 'A'}, {0x9C, U'£', 'L'},
        {0xE1, U'ß', 'B'}, {0xE3, U'π', 'p'}, {0xF8, U'°', 'o'}, {0xFB, U'√', 'v'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::cp437_to_unicode(c.code), c.ch) << std::hex << int(c.code);
        EXPECT_EQ(pc::cp437_to_ascii(c.code), c.ascii) << std::hex << int(c.code);
    }
}

TEST(Cp437Test, EveryCodeHasItsOwnGlyphAndMapsBack) {
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        char32_t u = pc::cp437_to_unicode(static_cast<uint8_t>(code));
        EXPECT_TRUE(u >= 0x20 && u != 0x7F) << code;   // nothing a terminal would act on
        // Code 0 shares its blank with 0x20, so the short circuit leaves it out of the set;
        // otherwise 0x20 would be reported as a duplicate. For the same reason it maps back to
        // 0x20 and not to 0.
        EXPECT_TRUE(code == 0 || seen.insert(u).second) << code;
        uint8_t back = 0;
        ASSERT_TRUE(pc::unicode_to_cp437(u, back)) << code;
        EXPECT_EQ(back, code == 0 ? 0x20 : code);
        char a = pc::cp437_to_ascii(static_cast<uint8_t>(code));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << code;
    }
    uint8_t c;
    EXPECT_TRUE(pc::unicode_to_cp437(0x1B, c));   // control characters typed stay themselves
    EXPECT_EQ(c, 0x1B);
    // A character the code page lacks is reported by the return value, not replaced by a
    // substitute.
    EXPECT_FALSE(pc::unicode_to_cp437(U'€', c));
    EXPECT_FALSE(pc::unicode_to_cp437(0x1F600, c));
}

TEST(Cp437Test, Utf8) {
    struct Case {
        const char* bytes;
        size_t n;
        int result;
        char32_t ch;
    };
    // A positive result is the number of bytes used, 0 means the bytes so far are a valid
    // beginning, and -1 means no further byte could make them valid. The literal "\xE1" "a" is in
    // two pieces because a hex escape would otherwise swallow the a as another digit.
    const Case cases[] = {
        {"A", 1, 1, U'A'},
        {"\xC3\xBC", 2, 2, U'ü'},
        {"\xE2\x95\x92", 3, 3, U'╒'},
        {"\xF0\x9F\x98\x80", 4, 4, 0x1F600},
        {"\xE2\x95", 2, 0, 0},           // incomplete: wait for more
        {"\xC3", 1, 0, 0},
        {"\x80", 1, -1, 0},              // stray continuation byte
        {"\xC0\x80", 2, -1, 0},          // overlong
        {"\xE0\x80\x80", 3, -1, 0},      // overlong
        {"\xED\xA0\x80", 3, -1, 0},      // surrogate
        {"\xF5\x80\x80\x80", 4, -1, 0},  // past U+10FFFF
        {"\xE1" "a", 2, -1, 0},          // meta-a, not UTF-8
        {"\xFF", 1, -1, 0},
    };
    for (const auto& c : cases) {
        char32_t ch = 0;
        int r = pc::utf8_decode(reinterpret_cast<const uint8_t*>(c.bytes), c.n, ch);
        EXPECT_EQ(r, c.result) << c.bytes;
        // Only a complete character has a value to compare. E2 95 92, for example, gives 0x2000 +
        // 0x540 + 0x12 = U+2552, and appending that must give the same three bytes again.
        if (r > 0) {
            EXPECT_EQ(ch, c.ch);
            std::string out;
            pc::utf8_append(out, ch);
            EXPECT_EQ(out, std::string(c.bytes, c.n));
        }
    }
}

}  // namespace
