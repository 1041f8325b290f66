// An archiver's argument line while it is being built: the characters the
// definition and its template put there (switches, blanks, list prefixes,
// the "|" of a pipe), and the words that come from outside (archive path,
// member names and directories, file specifications, target directory,
// list-file path, password). When the line is written out, every word
// that holds outside text and any character other than a plain DOS name
// character is put in double quotes (a '"' inside doubled), so that the
// command processor and EXEC read it back as that one literal word: never
// a pipe, a redirection, or two words.
//
// Writing out also collapses runs of "\" to one, and runs of the
// template's blanks to one; blanks inside an outside word are part of it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

class CommandLine {
public:
    void clear();
    bool empty() const { return chars_.empty(); }
    // Text read as the template means it.
    void syntax(std::string_view text);
    // Text from outside: part of one literal word.
    void outside(std::string_view text);
    // The line as the archiver gets it.
    std::string text() const;
    // Removes the words that are one of `words` and hold no outside text
    // (with the blank that followed each); then the same for a word equal
    // to `from`, which becomes `to`.
    void remove_words(std::initializer_list<std::string_view> words);
    void replace_word(std::string_view from, std::string_view to);
    // True when an outside word holds a character no command line can
    // carry (a line end).
    bool holds_line_end() const;

private:
    std::string chars_;
    std::string from_outside_;   // 1 where chars_ came from outside
};
