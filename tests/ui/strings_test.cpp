/*
 * Checks the string helpers with tables of inputs and expected results: counting and extracting
 * fields, editing text in place, searching and comparing without regard to case, replacing,
 * padding, trimming and joining. Functions that change their argument work on a Buf, a writable
 * copy with room to grow, and are judged by the text left in it and by their return value. Many
 * rows pin down the edges, such as empty strings, positions past the end and bytes above 0x7F.
 */
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A writable copy of a text with spare room behind it. The filler is not zero, so an edit that
// loses the terminator shows up as extra characters instead of passing by luck. The text has to be
// shorter than 600 characters; the longest used here has 259.
struct Buf {
    char b[600];
    explicit Buf(const std::string& s) {
        std::memset(b, 0x55, sizeof b);
        std::strcpy(b, s.c_str());
    }
    std::string str() const { return b; }
};

// An empty string has no field. Otherwise the count is one more than the separators, except that a
// separator at the very end opens no further field: "A,B," has two, and "," has one. Empty fields
// in front or between count.
TEST(Strings, CountCharAndFields) {
    struct Case {
        const char* s;
        int chars;
        int fields;
    } cases[] = {
        {"", 0, 0}, {"A", 0, 1}, {"A,B", 1, 2}, {"A,B,", 2, 2}, {"A,,B", 2, 3}, {",", 1, 1},
        {",A", 1, 2}, {"A,B,C", 2, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(count_char(c.s, ','), c.chars) << c.s;
        EXPECT_EQ(count_fields(c.s, ','), c.fields) << c.s;
    }
    // Asking for the zero character does not count the terminator.
    EXPECT_EQ(count_char("abc", 0), 0);
}

// Fields count from 1. An empty field gives null just like a missing one, so a caller can't tell
// "A,,B" field 2 from "A,B,C" field 4. In both cases the output is set to an empty string.
TEST(Strings, GetField) {
    struct Case {
        const char* s;
        int n;
        int max_len;
        const char* want;  // null: no field
    } cases[] = {
        {"A,B,C", 1, 20, "A"},   {"A,B,C", 2, 20, "B"},   {"A,B,C", 3, 20, "C"},
        {"A,B,C", 4, 20, nullptr}, {"A,,B", 2, 20, nullptr}, {"A,,B", 3, 20, "B"},
        {"LONG,X", 1, 2, "LO"},  {"X,LONG", 2, 2, "LO"},  {"", 1, 20, nullptr},
        {"A,B,", 3, 20, nullptr}, {",A", 1, 20, nullptr}, {"NAME", 1, 0, nullptr},
    };
    for (const auto& c : cases) {
        char out[32];
        // The filler shows how far the function wrote: with a limit of 2, bytes 0 to 2 may change
        // and byte 3 must still be 'Z'. The buffer of 32 allows limits up to 30.
        std::memset(out, 'Z', sizeof out);
        char* r = get_field(c.s, c.n, out, ',', c.max_len);
        if (c.want) {
            EXPECT_EQ(r, out) << c.s << " " << c.n;
            EXPECT_STREQ(out, c.want) << c.s << " " << c.n;
        } else {
            EXPECT_EQ(r, nullptr) << c.s << " " << c.n;
            EXPECT_STREQ(out, "") << c.s << " " << c.n;
        }
        // Nothing beyond max_len + 1 bytes is written.
        EXPECT_EQ(out[c.max_len + 1], 'Z') << c.s << " " << c.n;
    }
    char out[8];
    // The limit does not count the terminator, so 7 is the most for this buffer of 8.
    EXPECT_STREQ(get_field("PROG#/X /Y", 2, out, '#', 7), "/X /Y");
}

TEST(Strings, PrependDeleteInsert) {
    Buf a("WORLD");
    text_prepend(a.b, "HELLO ");
    EXPECT_EQ(a.str(), "HELLO WORLD");
    text_prepend(a.b, "");
    EXPECT_EQ(a.str(), "HELLO WORLD");

    // A count beyond the end deletes up to the end. A position at or past the end, or a negative
    // one, changes nothing.
    struct Del {
        const char* s;
        int pos, count;
        const char* want;
    } dels[] = {
        {"ABCDEF", 1, 2, "ADEF"}, {"ABCDEF", 4, 9, "ABCD"}, {"ABCDEF", 6, 1, "ABCDEF"},
        {"ABCDEF", 9, 1, "ABCDEF"}, {"ABCDEF", 0, 6, ""},   {"", 0, 1, ""},
        {"ABC", -1, 1, "ABC"},
    };
    for (const auto& d : dels) {
        Buf b(d.s);
        EXPECT_EQ(text_delete(b.b, d.pos, d.count), b.b);
        EXPECT_EQ(b.str(), d.want) << d.s << " " << d.pos << " " << d.count;
    }

    // The position has to lie on an existing character. Inserting at the length does not append,
    // so "AB" stays as it is at 2, and an empty string takes nothing even at 0.
    struct Ins {
        const char* s;
        const char* text;
        int pos;
        const char* want;
    } inss[] = {
        {"ACD", "B", 1, "ABCD"}, {"BC", "A", 0, "ABC"}, {"AB", "C", 2, "AB"},
        {"AB", "", 1, "AB"},    {"", "X", 0, ""},     {"AB", "X", 5, "AB"},
    };
    for (const auto& i : inss) {
        Buf b(i.s);
        EXPECT_EQ(text_insert_at(b.b, i.text, i.pos), b.b);
        EXPECT_EQ(b.str(), i.want) << i.s << " " << i.text << " " << i.pos;
    }
}

// Removes the first match, ignoring case and paying no heed to word borders: from "xABab" it takes
// the "AB" and leaves "xab". The blank at the end of "-+ " belongs to the match, which is why no
// double blank remains.
TEST(Strings, RemoveWord) {
    struct Case {
        const char* word;
        const char* s;
        int removed;
        const char* want;
    } cases[] = {
        {"-+ ", "pkzip -+ -a ", 1, "pkzip -a "},
        {"-M- ", "arj a -m- -jm ", 1, "arj a -jm "},
        {"ab", "xABab", 1, "xab"},
        {"abc", "ab", 0, "ab"},
        {"ab", "ab", 1, ""},
        {"zz", "abc", 0, "abc"},
        {"b", "abcb", 1, "acb"},
    };
    for (const auto& c : cases) {
        Buf b(c.s);
        EXPECT_EQ(text_remove_word(c.word, b.b), c.removed) << c.word << " in " << c.s;
        EXPECT_EQ(b.str(), c.want) << c.word << " in " << c.s;
    }
}

TEST(Strings, RemoveAndReplaceChar) {
    Buf a("A B  C ");
    text_remove_char(a.b, ' ');
    EXPECT_EQ(a.str(), "ABC");
    Buf b("A\\B\\C");
    text_replace_char(b.b, '\\', '/');
    EXPECT_EQ(b.str(), "A/B/C");
    // Two equal neighbours check that the character moved into the gap is looked at too. The value
    // above 0x7F checks that the comparison holds for bytes that are negative as signed
    // characters.
    Buf c("\x82\x82x");
    text_remove_char(c.b, '\x82');
    EXPECT_EQ(c.str(), "x");
}

// An empty search text is found at the start of a text, but not in an empty one. '@' and '`'
// differ by 0x20, as do 0x82 and 0xA2, the same distance as between upper and lower case; folding
// by that bit alone would wrongly match them.
TEST(Strings, FindNocase) {
    struct Case {
        const char* s;
        const char* text;
        int at;  // -1: not found
    } cases[] = {
        {"copy $f to $F", "$F", 5}, {"README.TXT", "me.t", 4}, {"abc", "", 0},
        {"", "", -1},               {"", "a", -1},            {"abc", "abcd", -1},
        {"ab[c", "[C", 2},          {"x\x82", "\xa2", -1},     {"A@", "a`", -1},
        {"aAb", "AB", 1},
    };
    for (const auto& c : cases) {
        const char* r = text_find_nocase(c.s, c.text);
        if (c.at < 0)
            EXPECT_EQ(r, nullptr) << c.s << " / " << c.text;
        else
            EXPECT_EQ(r, c.s + c.at) << c.s << " / " << c.text;
    }
}

// Only the ASCII letters fold; bytes compare unsigned; at most n characters.
TEST(Strings, CompareNocase) {
    // With a limit of 6 the extra "x" after "[trux]" is not reached, and a limit of 0 makes any
    // two texts equal. As signed characters 0x82 would sort before "a"; here it must come after.
    struct Case {
        const char* a;
        const char* b;
        size_t n;
        int sign;
    } cases[] = {
        {"readme.txt", "README.TXT", 99, 0}, {"ABC", "abd", 99, -1}, {"abc", "ab", 99, 1},
        {"[TRUX]", "[trux]x", 6, 0},         {"A@", "a`", 99, -1},   {"\x82", "a", 99, 1},
        {"", "", 99, 0},                      {"x", "y", 0, 0},
    };
    for (const auto& c : cases) {
        int r = text_compare_nocase(c.a, c.b, c.n);
        // Reduces the result to -1, 0 or 1, since the sign is all that the table promises.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(text_equal_nocase("Dir1\\In.Txt", "DIR1\\IN.TXT"));
    EXPECT_FALSE(text_equal_nocase("A.TXT", "A.TX"));
    EXPECT_EQ(char_lower('Q'), 'q');
    EXPECT_EQ(char_lower('['), '[');
    EXPECT_EQ(char_upper('\xe4'), '\xe4');
}

// The result is 0 after a replacement and 1 when nothing was found, the reverse of
// text_remove_word. The exact variant passes over "$f" and takes the later "$F", where the other
// one replaces the "$f". An empty new text deletes the match.
TEST(Strings, ReplaceFirstOccurrenceOnly) {
    struct Case {
        const char* s;
        const char* old_text;
        const char* new_text;
        int exact;
        int result;
        const char* want;
    } cases[] = {
        {"copy $F to $F", "$F", "A.ZIP", 0, 0, "copy A.ZIP to $F"},
        {"copy $f to $F", "$F", "A.ZIP", 0, 0, "copy A.ZIP to $F"},
        {"copy $f to $F", "$F", "A.ZIP", 1, 0, "copy $f to A.ZIP"},
        {"copy $F", "$A", "X", 0, 1, "copy $F"},
        {"copy $f", "$F", "X", 1, 1, "copy $f"},
        {"a -m- b", "-m- ", "-m ", 0, 0, "a -m b"},
        {"$CD$CP", "$CP", "", 0, 0, "$CD"},
        {"", "$F", "X", 0, 1, ""},
    };
    for (const auto& c : cases) {
        Buf b(c.s);
        int r = c.exact ? text_replace_exact(b.b, c.old_text, c.new_text)
                        : text_replace(b.b, c.old_text, c.new_text);
        EXPECT_EQ(r, c.result) << c.s;
        EXPECT_EQ(b.str(), c.want) << c.s;
    }
}

// The limit applies to the text behind the match, not to the whole string: "$F" with 255
// characters after it is replaced, though it is 257 long. With 256 after it the call returns 1, as
// for a text not found, and leaves the string alone.
TEST(Strings, ReplaceRefusesTailOf256) {
    for (int exact = 0; exact < 2; ++exact) {
        std::string tail255(255, 't');
        Buf ok("$F" + tail255);
        EXPECT_EQ(exact ? text_replace_exact(ok.b, "$F", "NAME") : text_replace(ok.b, "$F", "NAME"), 0);
        EXPECT_EQ(ok.str(), "NAME" + tail255);

        std::string s256 = "x$F" + std::string(256, 't');
        Buf no(s256);
        EXPECT_EQ(exact ? text_replace_exact(no.b, "$F", "NAME") : text_replace(no.b, "$F", "NAME"), 1);
        EXPECT_EQ(no.str(), s256);
    }
}

TEST(Strings, PadAndTrim) {
    Buf a("AB");
    EXPECT_EQ(text_pad(a.b, 5), a.b);
    EXPECT_EQ(a.str(), "AB   ");
    // A width below the present length does not cut the text.
    text_pad(a.b, 3);
    EXPECT_EQ(a.str(), "AB   ");

    // Blanks are trimmed, but tabs are not. A text of blanks alone becomes empty from either side.
    struct Case {
        const char* s;
        const char* ltrim;
        const char* rtrim;
    } cases[] = {
        {"   ", "", ""},          {"", "", ""},           {"  a b  ", "a b  ", "  a b"},
        {"\tA ", "\tA ", "\tA"}, {"x", "x", "x"},
    };
    for (const auto& c : cases) {
        Buf l(c.s);
        text_ltrim(l.b);
        EXPECT_EQ(l.str(), c.ltrim) << "[" << c.s << "]";
        Buf r(c.s);
        // Trimming on the right returns the new length.
        EXPECT_EQ(text_rtrim(r.b), static_cast<int>(std::strlen(c.rtrim))) << "[" << c.s << "]";
        EXPECT_EQ(r.str(), c.rtrim) << "[" << c.s << "]";
    }
}

TEST(Strings, HasChar) {
    EXPECT_EQ(text_has_char("C:\\DIR", '\\'), 1);
    EXPECT_EQ(text_has_char("DIR", '\\'), 0);
    EXPECT_EQ(text_has_char("DIR", 0), 0);
}

// The list of pieces ends at the null pointer, so each call needs one as its last argument.
TEST(Strings, AppendListAndConcat) {
    Buf a("pkzip");
    EXPECT_EQ(text_append_list(a.b, " -a", " ", "X.ZIP", nullptr), a.b);
    EXPECT_EQ(a.str(), "pkzip -a X.ZIP");
    text_append_list(a.b, nullptr);
    EXPECT_EQ(a.str(), "pkzip -a X.ZIP");

    Buf c("old text");
    EXPECT_EQ(text_concat(c.b, "C:", "\\", "DIR", nullptr), c.b);
    EXPECT_EQ(c.str(), "C:\\DIR");
    // No pieces at all leaves the old text in place, whereas a single empty piece, as in the last
    // call, clears it.
    text_concat(c.b, nullptr);
    EXPECT_EQ(c.str(), "C:\\DIR");
    // The target itself may be the first piece, which makes the call append to it.
    text_concat(c.b, c.b, "\\SUB", nullptr);
    EXPECT_EQ(c.str(), "C:\\DIR\\SUB");
    text_concat(c.b, "", nullptr);
    EXPECT_EQ(c.str(), "");
}

}  // namespace
