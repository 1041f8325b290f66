/*
 * Cuts command lines into words, with or without operators, and writes a word so that it can be
 * read back. The splitters skip blanks themselves and hand read_word a position that is not blank;
 * it appends to the caller's word and returns the position just past it, where the caller goes on.
 * Only scan_command_line has it stop at operators. quote_command_word works the other way round,
 * doubling the quotes that read_word turns back into single ones.
 */
#include "pc/shell/command_words.h"

#include <cstring>

namespace pc {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_operator(char c) { return c == '|' || c == '<' || c == '>'; }

// Reads one word from `at` (a non-blank); `operators` ends an unquoted
// word at |, < and >. Returns where the word ends.
size_t read_word(std::string_view line, size_t at, bool operators, CommandWord& w) {
    size_t i = at;
    if (line[i] == '"') {
        w.quoted = true;
        ++i;
        while (i < line.size()) {
            if (line[i] == '"') {
                // A doubled quote is tested before the closing one, or it would end the word
                // early. The line "a""b"c gives the text a"b and returns 6, the index of c, which
                // then begins a word of its own.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    w.text += '"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            w.text += line[i++];
        }
    } else {
        while (i < line.size() && !is_blank(line[i]) && !(operators && is_operator(line[i]))) w.text += line[i++];
    }
    w.raw.assign(line.substr(at, i - at));
    return i;
}

// Plain DOS name characters and wildcards: a word of these alone needs no
// quotes.
bool plain_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the zero that ends its list, so a zero byte has to be ruled out first.
    return c != 0 && std::strchr("\\:._-~!#$&'()@^{}`*?", c) != nullptr;
}

}  // namespace

std::vector<CommandWord> split_command_words(std::string_view line) {
    std::vector<CommandWord> out;
    size_t i = 0;
    while (i < line.size()) {
        if (is_blank(line[i])) {
            ++i;
            continue;
        }
        CommandWord w;
        i = read_word(line, i, false, w);
        out.push_back(std::move(w));
    }
    return out;
}

std::vector<std::string> command_word_texts(std::string_view line) {
    std::vector<std::string> out;
    for (auto& w : split_command_words(line)) out.push_back(std::move(w.text));
    return out;
}

std::vector<CommandToken> scan_command_line(std::string_view line) {
    std::vector<CommandToken> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
        CommandToken t;
        t.begin = i;
        if (c == '|') {
            t.kind = TokenKind::pipe;
            ++i;
        } else if (c == '<') {
            t.kind = TokenKind::input;
            ++i;
        } else if (c == '>') {
            // Looks one character ahead, so that >> is one append token; >>> gives an append and
            // then an output.
            bool twice = i + 1 < line.size() && line[i + 1] == '>';
            t.kind = twice ? TokenKind::append : TokenKind::output;
            i += twice ? 2 : 1;
        } else {
            i = read_word(line, i, true, t.word);
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    return out;
}

FirstWord split_first_word(std::string_view line) {
    FirstWord f;
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) return f;
    size_t end = read_word(line, i, false, f.word);
    f.rest.assign(line.substr(end));
    f.found = true;
    return f;
}

std::string quote_command_word(std::string_view text) {
    // An empty text does not count as plain: written bare it would vanish from the line, while ""
    // reads back as a quoted, empty word.
    bool plain = !text.empty();
    for (unsigned char c : text)
        if (!plain_char(c)) plain = false;
    if (plain && text[0] != '"') return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

}  // namespace pc
