/*
 * Keeps an argument line as two strings of equal length, the characters and a mark of origin for
 * each, and puts off all quoting until the line is written out. text() collapses into copies,
 * splits those into words and quotes where needed, so the held line stays as it was and can still
 * be edited or extended. Every change has to treat both strings alike, or the marks no longer
 * match their characters.
 */
#include "browser/command_line.h"

#include <cstring>
#include <vector>

namespace {

// One outside character marks the whole word. The editing methods split the held line itself, so
// there the positions refer to the characters before collapsing.
struct Word {
    size_t begin, end;   // in the collapsed characters
    bool outside;
};

// The characters a word may hold without quotes: letters, digits and the
// DOS name characters, with the wildcards.
bool plain_word_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating NUL, so without the first test a zero character would
    // count as plain.
    return c != 0 && std::strchr("\\:._-~!#$&'()@^{}`*?", c) != nullptr;
}

std::string quote_word(std::string_view text) {
    std::string q = "\"";
    for (char c : text) {
        q += c;
        if (c == '"') q += '"';
    }
    q += '"';
    return q;
}

}  // namespace

void CommandLine::clear() {
    chars_.clear();
    from_outside_.clear();
}

void CommandLine::syntax(std::string_view text) {
    chars_ += text;
    // The marks are the byte values 0 and 1, not digits, so they can be tested directly as
    // conditions.
    from_outside_.append(text.size(), 0);
}

void CommandLine::outside(std::string_view text) {
    chars_ += text;
    from_outside_.append(text.size(), 1);
}

bool CommandLine::holds_line_end() const {
    for (size_t i = 0; i < chars_.size(); ++i)
        if (from_outside_[i] && (chars_[i] == '\r' || chars_[i] == '\n')) return true;
    return false;
}

namespace {

// The characters after collapsing, with their origin.
void collapse(const std::string& in, const std::string& origin, std::string& out, std::string& out_origin) {
    out.clear();
    out_origin.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        bool syntax_blank = c == ' ' && !origin[i];
        if (!out.empty()) {
            // A "\" is dropped whatever its origin, so a directory "C:\" followed by the
            // template's "\" gives one. Blanks merge only when both are syntax.
            if (c == '\\' && out.back() == '\\') continue;
            if (syntax_blank && out.back() == ' ' && !out_origin.back()) continue;
        }
        out += c;
        out_origin += origin[i];
    }
}

// Words are separated by the template's blanks.
std::vector<Word> words_of(const std::string& chars, const std::string& origin) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < chars.size()) {
        if (chars[i] == ' ' && !origin[i]) {
            ++i;
            continue;
        }
        Word w{i, i, false};
        // Only a syntax blank ends the word; one inside a name such as "MY FILE.TXT" is passed
        // over.
        while (i < chars.size() && !(chars[i] == ' ' && !origin[i])) {
            if (origin[i]) w.outside = true;
            ++i;
        }
        w.end = i;
        words.push_back(w);
    }
    return words;
}

}  // namespace

std::string CommandLine::text() const {
    std::string chars, origin;
    collapse(chars_, from_outside_, chars, origin);
    std::string out;
    size_t at = 0;
    for (const Word& w : words_of(chars, origin)) {
        out.append(chars, at, w.begin - at);   // the blanks before it
        std::string_view t(chars.data() + w.begin, w.end - w.begin);
        bool plain = true;
        for (char c : t) plain = plain && plain_word_char(c);
        // The quotes enclose the entire word, glued syntax included: "@" followed by the outside
        // text MY FILE.LST becomes "@MY FILE.LST". A word of syntax alone is never quoted, so "|"
        // and "<" keep their effect.
        if (w.outside && !plain) out += quote_word(t);
        else out += t;
        at = w.end;
    }
    out.append(chars, at, std::string::npos);
    return out;
}

void CommandLine::remove_words(std::initializer_list<std::string_view> words) {
    std::vector<Word> ws = words_of(chars_, from_outside_);
    // From the end, so that earlier positions stay valid.
    for (size_t k = ws.size(); k-- > 0;) {
        const Word& w = ws[k];
        if (w.outside) continue;
        std::string_view t(chars_.data() + w.begin, w.end - w.begin);
        bool hit = false;
        for (std::string_view x : words) hit = hit || t == x;
        if (!hit) continue;
        size_t end = w.end;
        // Taking one following blank along leaves a single separator: removing -x from "a -x b"
        // gives "a b".
        if (end < chars_.size() && chars_[end] == ' ' && !from_outside_[end]) ++end;
        chars_.erase(w.begin, end - w.begin);
        from_outside_.erase(w.begin, end - w.begin);
    }
}

void CommandLine::replace_word(std::string_view from, std::string_view to) {
    std::vector<Word> ws = words_of(chars_, from_outside_);
    for (size_t k = ws.size(); k-- > 0;) {
        const Word& w = ws[k];
        if (w.outside || std::string_view(chars_.data() + w.begin, w.end - w.begin) != from) continue;
        chars_.replace(w.begin, w.end - w.begin, to);
        // The new word is marked as syntax with one mark for each character, which keeps both
        // strings equal in length even when it is longer or shorter than the old one.
        from_outside_.replace(w.begin, w.end - w.begin, std::string(to.size(), 0));
    }
}
