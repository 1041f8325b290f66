// How a command line is cut into words: the one reading shared by the
// command processor and by EXEC's handing of a command tail to a host
// program, so that both see the same words in the same line.
//
// Words are separated by blanks (space, tab). A word that begins with a
// double quote is a quoted word: it runs to the next quote that is not
// doubled (inside it "" stands for one "), or to the end of the line when
// none follows; the quotes are removed, and nothing inside it means
// anything: blanks, <, >, |, %, ; are plain characters. Text glued to the
// closing quote begins the next word. A quote inside an unquoted word is
// a plain character.
//
// The command processor reads the operators |, <, > and >> as well, but
// only outside quoted words; EXEC knows no operators (a tail is handed to
// the program as it stands, as DOS does).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct CommandWord {
    std::string text;    // as the program gets it: quotes removed
    std::string raw;     // as written on the line
    bool quoted = false;
};

// The words of a command tail (no operators).
std::vector<CommandWord> split_command_words(std::string_view line);
// Only the texts.
std::vector<std::string> command_word_texts(std::string_view line);

enum class TokenKind { word, pipe, input, output, append };

struct CommandToken {
    TokenKind kind = TokenKind::word;
    CommandWord word;          // for a word
    size_t begin = 0, end = 0; // where it stands in the line
};

// The words and operators of a command processor's line.
std::vector<CommandToken> scan_command_line(std::string_view line);

// The line's first word and the rest after it (starting at the blank, or
// at the character glued to a closing quote), as the line stands.
struct FirstWord {
    CommandWord word;
    std::string rest;
    bool found = false;
};
FirstWord split_first_word(std::string_view line);

// The word as it must be written so that the splitter gives it back whole:
// as it is when it holds nothing the splitter or the command processor
// reads (blanks, quotes, operators, %), else quoted with " doubled.
std::string quote_command_word(std::string_view text);

}  // namespace pc
