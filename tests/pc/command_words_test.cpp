/*
 * Checks how a command line is cut up under two readings. The plain one separates words by blanks
 * and quotes alone, while the command processor's also turns | < > and >> outside quoted words
 * into tokens of their own. Both treat a quoted stretch as one literal word. Quoting is tested as
 * the inverse of splitting: what it produces must split back into exactly the one word it was
 * given.
 */
#include "pc/shell/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::TokenKind;

// A quote opens a quoted word only where a word begins, so mid"quote x" breaks at its blank and
// keeps both quote characters. Inside quotes a doubled quote stands for one, and a backslash
// escapes nothing, which lets a path end in one. The closing quote ends the word even with no
// blank after it.
TEST(CommandWords, QuotedWordsAreOneLiteralWord) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\"a|touch\" \"x>file\" \"<in\" \">>app\"", {"a|touch", "x>file", "<in", ">>app"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\" x", {"", "x"}},
        {"\"unterminated a b", {"unterminated a b"}},
        {"\"C:\\A B\\\" next", {"C:\\A B\\", "next"}},
        {"\"glued\"after", {"glued", "after"}},
        {"mid\"quote x\"", {"mid\"quote", "x\""}},
        {"a|b c>d", {"a|b", "c>d"}},   // EXEC knows no operators
        {"\"%PATH%;x\"", {"%PATH%;x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::command_word_texts(c.line), c.words) << c.line;
    auto w = pc::split_command_words("\"a \"\"b\" plain");
    // The raw form keeps the outer quotes and the doubled ones as typed, where text would give a
    // "b.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].raw, "\"a \"\"b\"");
    EXPECT_TRUE(w[0].quoted);
    EXPECT_EQ(w[1].raw, "plain");
    EXPECT_FALSE(w[1].quoted);
}

// A line as the command processor reads it, one letter per token: W word
// (with its text), | < > A (append).
std::string tokens(const char* line) {
    std::string out;
    for (const auto& t : pc::scan_command_line(line)) {
        switch (t.kind) {
        case TokenKind::word: out += "W(" + t.word.text + ")"; break;
        case TokenKind::pipe: out += "|"; break;
        case TokenKind::input: out += "<"; break;
        case TokenKind::output: out += ">"; break;
        case TokenKind::append: out += "A"; break;
        }
    }
    return out;
}

// The longest operator is taken first, so a>>>b reads as an append followed by an output.
TEST(CommandWords, OperatorsCountOnlyOutsideQuotedWords) {
    struct Case {
        const char* line;
        const char* tokens;
    } cases[] = {
        {"a b|c", "W(a)W(b)|W(c)"},
        {"a>out", "W(a)>W(out)"},
        {"a >> out <in", "W(a)AW(out)<W(in)"},
        {"a>>>b", "W(a)A>W(b)"},
        {"\"a|touch\" \"x>file\"", "W(a|touch)W(x>file)"},
        {"\"x\">out", "W(x)>W(out)"},
        {"echo \"a | b\" | up", "W(echo)W(a | b)|W(up)"},
        {"> \"my file\"", ">W(my file)"},
        {"\"open | quote", "W(open | quote)"},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.line), c.tokens) << c.line;
    auto t = pc::scan_command_line("ab  >\"c d\"");
    // Offsets index the original line: ab fills 0 and 1, the blanks 2 and 3, > is at 4 and the
    // opening quote at 5. The closing quote is at 9, so end is 10, one past it.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].begin, 4u);
    EXPECT_EQ(t[2].begin, 5u);
    EXPECT_EQ(t[2].end, 10u);
}

TEST(CommandWords, FirstWordAndQuoting) {
    pc::FirstWord f = pc::split_first_word("  \"C:\\MY PROG\\X.EXE\" -a \"b c\"");
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.word.text, "C:\\MY PROG\\X.EXE");
    // The remainder starts straight after the closing quote, with its leading blank and its own
    // quotes untouched.
    EXPECT_EQ(f.rest, " -a \"b c\"");
    EXPECT_FALSE(pc::split_first_word("   ").found);

    struct Case {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"PLAIN.TXT", "PLAIN.TXT"},
        {"C:\\Z#\\$z.$", "C:\\Z#\\$z.$"},
        {"*.*", "*.*"},
        {"-rf", "-rf"},
        {"a b", "\"a b\""},
        {"a|touch", "\"a|touch\""},
        {"x>file", "\"x>file\""},
        {"100%", "\"100%\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"", "\"\""},
    };
    // The empty word has to become a pair of quotes, since nothing at all would split into no
    // words.
    for (const auto& c : cases) {
        EXPECT_EQ(pc::quote_command_word(c.text), c.quoted) << c.text;
        // Whatever it holds, the word comes back whole.
        EXPECT_EQ(pc::command_word_texts(pc::quote_command_word(c.text)), std::vector<std::string>{c.text}) << c.text;
    }
}

}  // namespace
