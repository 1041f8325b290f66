#include "pc/host/cp437.h"

namespace pc {
namespace {

// Codes 00h-1Fh and 7Fh-FFh; 20h-7Eh are ASCII.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// Entry i is code 7Fh + i, so the order is the mapping: C4h is entry 196 - 127 = 69, which holds
// 2500h, the horizontal line.
constexpr char16_t kHigh[129] = {
    0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Indexed by the code itself; the 33rd element is the string's terminating NUL.
constexpr char kLowAscii[33] = " ********o******><|!PS_|^v><L-^v";
// Indexed by code - 80h, sixteen to a row. The three rows of dots (B0h-DFh) are never read, as
// cp437_to_ascii settles those codes first, but they keep the later rows in place.
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "................"
    "................"
    "................"
    "aBGpSsutFOOd8fen"
    "=+><||/~o..vn2# ";

// Characters that look like a code's glyph but are not its mapping.
struct Alias {
    char32_t ch;
    uint8_t code;
};
// One-way: a typed beta becomes E1h, and cp437_to_unicode gives the sharp s for that.
constexpr Alias kAliases[] = {
    {0x03B2, 0xE1},   // beta, for the sharp s that the PC font draws as one
    {0x2126, 0xEA},   // ohm sign
    {0x2211, 0xE4},   // n-ary summation
    {0x2208, 0xEE},   // element of
    {0x00A6, 0x7C},   // broken bar
};

}  // namespace

char32_t cp437_to_unicode(uint8_t code) {
    if (code < 0x20) return kLow[code];
    if (code < 0x7F) return code;
    return kHigh[code - 0x7F];
}

// On failure `code` is left untouched.
bool unicode_to_cp437(char32_t ch, uint8_t& code) {
    if (ch < 0x80) {
        code = static_cast<uint8_t>(ch);
        return true;
    }
    // Entry 0 is the blank shown for 00h. A space has already returned as 20h above, so 00h does
    // not survive a round trip through Unicode.
    for (int i = 0; i < 32; ++i) {
        if (kLow[i] == ch && i != 0) {
            code = static_cast<uint8_t>(i);
            return true;
        }
    }
    for (int i = 0; i < 129; ++i) {
        if (kHigh[i] == ch) {
            code = static_cast<uint8_t>(0x7F + i);
            return true;
        }
    }
    for (const auto& a : kAliases) {
        if (a.ch == ch) {
            code = a.code;
            return true;
        }
    }
    return false;
}

char cp437_to_ascii(uint8_t code) {
    if (code < 0x20) return kLowAscii[code];
    if (code < 0x7F) return static_cast<char>(code);
    // 7Fh needs its own answer, because kHighAscii starts at 80h.
    if (code == 0x7F) return '^';
    if (code >= 0xB0 && code < 0xE0) {
        char32_t u = kHigh[code - 0x7F];
        if (u == 0x2500) return '-';
        if (u == 0x2550) return '=';
        if (u == 0x2502 || u == 0x2551) return '|';
        // Block elements and shades start at 2580h; what is left below that is a corner, tee or
        // crossing.
        if (u >= 0x2580) return '#';
        return '+';
    }
    return kHighAscii[code - 0x80];
}

// Encodes the value as given, without the checks utf8_decode makes. U+2502 takes the three-byte
// branch and gives E2 94 82.
void utf8_append(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// `ch` is written only when a whole character was decoded. The lead byte gives the length; C0h,
// C1h and F5h-FFh can start no valid character and are refused with the stray continuation bytes.
int utf8_decode(const uint8_t* s, size_t n, char32_t& ch) {
    if (n == 0) return 0;
    uint8_t b = s[0];
    int len;
    char32_t v;
    if (b < 0x80) {
        ch = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        v = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        v = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        v = b & 0x07;
    } else {
        return -1;
    }
    for (int i = 1; i < len; ++i) {
        // Each byte is checked as it is reached, so a cut-off sequence returns 0 (wait for more)
        // but a wrong byte before the cut returns -1.
        if (static_cast<size_t>(i) >= n) return 0;
        if ((s[i] & 0xC0) != 0x80) return -1;
        v = (v << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
        return -1;
    ch = v;
    return len;
}

}  // namespace pc
