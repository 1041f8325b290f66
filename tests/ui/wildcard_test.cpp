/*
 * Runs two wildcard matchers over tables of name, pattern and expected result. wild_match_part
 * works in place on one part of a name and leaves both buffers in upper case, while wild_match
 * takes whole names and does not change its arguments. The tables pin a star that stops at the
 * first occurrence of the character after it and does not try later ones: MEME fails against *ME
 * because a second ME is left over.
 */
#include "ui/wildcard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Wildcard, MatchParts) {
    struct Case {
        const char* name;
        const char* pattern;
        int want;
    } cases[] = {
        {"ABC", "A*", 1},   {"ABC", "A*C", 1},  {"ABX", "A*C", 0},  {"ABCB", "A*B", 0},
        {"AB", "?B", 1},    {"B", "?B", 0},     {"ABC", "ABC", 1},  {"ABC", "AB", 0},
        {"AB", "ABC", 0},   {"AB", "AB*", 1},   {"", "*", 1},       {"", "", 1},
        {"", "A", 0},       {"A", "", 0},       {"A?C", "*?C", 1},  {"ABC", "*?C", 0},
        {"ABC", "A**", 1},  {"abc", "A?C", 1},  {"ABC", "a*c", 1},  {"\x82X", "\xa2X", 0},
        {"MEME", "*ME", 0}, {"ME", "*ME", 1},
    };
    for (const auto& c : cases) {
        // The matcher writes into both strings, so the cases are copied out of their literals; 16
        // bytes hold the longest entry with its NUL.
        char n[16], p[16];
        std::strcpy(n, c.name);
        std::strcpy(p, c.pattern);
        EXPECT_EQ(wild_match_part(n, p), c.want) << c.name << " / " << c.pattern;
    }
    char n[] = "read", p[] = "r*d";
    wild_match_part(n, p);
    EXPECT_STREQ(n, "READ");
    EXPECT_STREQ(p, "R*D");
}

TEST(Wildcard, MatchNames) {
    // A.B.C splits at its first dot, so its extension is B.C, which fits B* but not C.
    struct Case {
        const char* name;
        const char* pattern;
        int want;
    } cases[] = {
        {"README.TXT", "READ*", 1},  {"README", "*.TXT", 0},   {"README.TXT", "*.TXT", 1},
        {"NAME", "NAME.*", 1},       {"NAME.", "NAME.*", 1},  {"NAME.EXT", "NAME.*", 1},
        {"README", "*", 1},          {"README.TXT", "*", 1},  {"ABC", "ABC.", 1},
        {"ABC.X", "ABC.", 0},        {"A.B.C", "*.B*", 1},    {"A.B.C", "*.C", 0},
        {"ANY.THING", "*.*", 1},     {"NOEXT", "*.*", 1},     {"x.zip", "*.ZIP", 1},
        {"ABCB.ZIP", "A*B.ZIP", 0},  {"AB.ZIP", "?B.*", 1},   {"B.ZIP", "?B.*", 0},
        {"FILE.C", "*.?", 1},        {"FILE.", "*.?", 0},     {"FILE", "FILE.?", 0},
        // Only 15 characters of each take part.
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO", 1},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT", "*.TXT", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wild_match(c.name, c.pattern), c.want) << c.name << " / " << c.pattern;
    }
    // The arguments themselves are left alone.
    const char name[] = "readme.txt";
    EXPECT_EQ(wild_match(name, "*.txt"), 1);
    EXPECT_STREQ(name, "readme.txt");
}

}  // namespace
