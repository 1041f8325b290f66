/*
 * Lists, tests and extracts archives by running lsar and unar. For an extraction, lsar's JSON
 * listing is parsed into a small tree and reduced to the entries that match the patterns and pass
 * the directory check. Their indexes go to unar, which writes into a Staging directory, and
 * move_in brings the files from there to the current directory. The parser signals bad input by
 * returning false or through an exception from the number conversion; lsar_entries turns both into
 * false.
 */
#include "lib/unar.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "lib/adapter.h"
#include "lib/names.h"
#include "lib/spawn.h"

namespace adapt {
namespace {

// Just enough JSON for lsar -j: objects, arrays, strings, numbers and the
// literals.
struct Json {
    // A boolean keeps its value in `num` (1 or 0), so a caller can test `num` for booleans and
    // numbers alike.
    enum Kind { null, boolean, number, string, array, object } kind = null;
    double num = 0;
    std::string str;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;
    // Gives the first member of that name, or null; on a value that is not an object `members` is
    // empty, so the result is null as well. The pointer lasts as long as this object is unchanged.
    const Json* get(const std::string& key) const {
        for (const auto& [k, v] : members) {
            if (k == key) return &v;
        }
        return nullptr;
    }
};

// Recursive descent over the text with one cursor, i_, that the methods move forward. The text is
// held by reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}
    bool parse(Json& out) {
        bool ok = value(out, 0);
        skip();
        // Anything but white space after the top value makes the whole text invalid.
        return ok && i_ == s_.size();
    }

private:
    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    // Moves the cursor only on a match, so value() can try one word after another at the same
    // place.
    bool literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (s_.compare(i_, n, word) != 0) return false;
        i_ += n;
        return true;
    }
    // Appends code point `c` as UTF-8 in one to four bytes: 0xE9 becomes 0xC3 0xA9, from 0xC0 | 3
    // and 0x80 | 0x29.
    static void utf8(uint32_t c, std::string& out) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Reads exactly four hex digits, in either case. The cursor may have moved when it returns
    // false, which does no harm because a failure ends the whole parse.
    bool hex4(uint32_t& v) {
        if (i_ + 4 > s_.size()) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }
    // Reads a string from its opening quote to just past the closing one. False when the text ends
    // first.
    bool text(std::string& out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            char e = s_[i_++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    uint32_t c1 = 0;
                    if (!hex4(c1)) return false;
                    if (c1 >= 0xD800 && c1 < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
                        i_ += 2;
                        uint32_t c2 = 0;
                        if (!hex4(c2)) return false;
                        c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                    }
                    utf8(c1, out);
                    break;
                }
                // Covers the quote, the backslash and the slash, which stand for themselves.
                default: out += e; break;
            }
        }
        return false;
    }
    // Fills `v`, which must be freshly made, since members and items are appended and null sets
    // nothing. The first character picks the kind.
    bool value(Json& v, int depth) {
        // Bounds the recursion, so that deeply nested input fails instead of using up the stack.
        if (depth > 32) return false;
        skip();
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '{') {
            v.kind = Json::object;
            ++i_;
            skip();
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
            for (;;) {
                skip();
                std::string key;
                if (!text(key)) return false;
                skip();
                if (i_ >= s_.size() || s_[i_++] != ':') return false;
                Json item;
                if (!value(item, depth + 1)) return false;
                v.members.emplace_back(std::move(key), std::move(item));
                skip();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    // After a comma another key is required, so a comma just before the closing
                    // brace fails in text().
                    continue;
                }
                return i_ < s_.size() && s_[i_++] == '}';
            }
        }
        if (c == '[') {
            v.kind = Json::array;
            ++i_;
            skip();
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            for (;;) {
                Json item;
                if (!value(item, depth + 1)) return false;
                v.items.push_back(std::move(item));
                skip();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return i_ < s_.size() && s_[i_++] == ']';
            }
        }
        if (c == '"') {
            v.kind = Json::string;
            return text(v.str);
        }
        if (literal("true")) {
            v.kind = Json::boolean;
            v.num = 1;
            return true;
        }
        if (literal("false")) {
            v.kind = Json::boolean;
            return true;
        }
        if (literal("null")) return true;
        size_t start = i_;
        while (i_ < s_.size() && (std::string("+-.eE0123456789").find(s_[i_]) != std::string::npos)) ++i_;
        if (start == i_) return false;
        v.kind = Json::number;
        // The scan above accepts any run of number characters. A run such as "-" makes stod throw,
        // and the caller has to catch it.
        v.num = std::stod(s_.substr(start, i_ - start));
        return true;
    }

    const std::string& s_;
    size_t i_ = 0;
};

// An empty password adds no switch at all. It has to be called before "--" is pushed, or the
// switch would be taken for a file name.
void add_password(std::vector<std::string>& argv, const std::string& password) {
    if (password.empty()) return;
    argv.push_back("-p");
    argv.push_back(password);
}

}  // namespace

// Appends to `out` without clearing it. Nothing is appended when lsar fails or its output cannot
// be parsed.
bool lsar_entries(const std::string& archive, const std::string& password, std::vector<Entry>& out) {
    Run r;
    r.argv = {"lsar", "-j"};
    add_password(r.argv, password);
    r.argv.push_back("--");
    r.argv.push_back(archive);
    std::string text;
    r.output = &text;
    if (run(r) != 0) return false;
    Json top;
    try {
        if (!Parser(text).parse(top)) return false;
    } catch (...) {
        return false;
    }
    const Json* contents = top.get("lsarContents");
    if (!contents || contents->kind != Json::array) return false;
    for (const auto& item : contents->items) {
        const Json* name = item.get("XADFileName");
        const Json* index = item.get("XADIndex");
        // An entry without a text name or a numeric index could be neither matched nor handed to
        // unar, so it is passed over.
        if (!name || !index || name->kind != Json::string || index->kind != Json::number) continue;
        Entry e;
        e.index = static_cast<long>(index->num);
        e.name = name->str;
        // A missing key means a plain file. The slashes at the end of a name are then dropped, so
        // "docs/" is matched as "docs".
        const Json* dir = item.get("XADIsDirectory");
        e.directory = dir && dir->num != 0;
        while (!e.name.empty() && e.name.back() == '/') e.name.pop_back();
        out.push_back(e);
    }
    return true;
}

// Chooses the members first, so nothing is created when the listing fails or no member is left.
// Refused names do not stop the others from being extracted, but they make the final status a
// failure.
int unar_extract(const UnarExtract& x) {
    std::vector<Entry> entries;
    if (!lsar_entries(x.archive, x.password, entries)) return fail("cannot read " + x.archive);
    std::vector<std::string> chosen;
    int refused = 0;
    for (const auto& e : entries) {
        bool take = x.patterns.empty();
        for (const auto& p : x.patterns) take = take || member_matches(p, e.name);
        // Flattened files all land in one directory, so directory entries have no use there.
        if (!take || (e.directory && x.flatten)) continue;
        if (leaves_directory(e.name)) {
            note(e.name + ": leaves the extraction directory, not extracted");
            ++refused;
            continue;
        }
        chosen.push_back(std::to_string(e.index));
    }
    // When refusals emptied the list they have been noted already, so the "no member matched"
    // message would mislead.
    if (chosen.empty()) return refused ? kFailed : fail("no member matched");
    Staging staging;
    if (!staging.ok()) return kFailed;
    Run r;
    // -D keeps unar from adding an enclosing directory of its own, and -f from asking when two
    // members share a name. The user's choice about existing files is applied later, in move_in.
    r.argv = {"unar", "-q", "-D", "-f", "-o", staging.dir()};
    add_password(r.argv, x.password);
    // Makes unar read the arguments after the archive as entry indexes instead of names.
    r.argv.push_back("-i");
    r.argv.push_back("--");
    r.argv.push_back(x.archive);
    r.argv.insert(r.argv.end(), chosen.begin(), chosen.end());
    int status = run(r);
    // This runs even when unar failed, so members that did come out are still delivered;
    // extract_status then returns unar's status.
    Moved moved = staging.move_in(x.flatten, x.existing);
    // Adds the members refused by name above to those refused during the move, so either kind
    // leads to kFailed.
    moved.refused += refused;
    return extract_status(status, moved, true);
}

// The output is not captured, so lsar's report goes straight to the adapter's standard output and
// its status is returned unchanged, or 127 when it cannot be started.
int lsar_test(const std::string& archive, const std::string& password) {
    Run r;
    r.argv = {"lsar", "-t"};
    add_password(r.argv, password);
    r.argv.push_back("--");
    r.argv.push_back(archive);
    return run(r);
}

int lsar_list(const std::string& archive, const std::string& password) {
    Run r;
    r.argv = {"lsar", "-l"};
    add_password(r.argv, password);
    // Ends the switches, so an archive whose name begins with "-" is still read as a file.
    r.argv.push_back("--");
    r.argv.push_back(archive);
    return run(r);
}

}  // namespace adapt
