#include "filemgmt/descriptions.h"

#include <cstring>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/multiplex.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

constexpr int kResultSize = 516;
// What one read of a FILE_ID.DIZ takes, and the longest text made of it.
constexpr size_t kDizTextMax = 600;

struct Loaded {
    FarPtr buffer;
    char dir[kPathSize] = "";
};
Loaded loaded;
char result[kResultSize];
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { loaded = Loaded{}; });

// The end of a description line: ^D (what follows belongs to other
// programs), CR, ^Z or the buffer's end.
bool ends_text(char c) { return c == 0 || c == 0x04 || c == '\r' || c == 0x1A; }

// Reads at most `max` bytes of the file into `out`; false when it cannot be
// opened.
bool read_file(const char* path, std::string& out, size_t max) {
    uint16_t h = 0;
    if (dos_open(path, 0, h) != 0) return false;
    out.clear();
    char chunk[4096];
    while (out.size() < max) {
        uint16_t want = static_cast<uint16_t>(std::min(sizeof chunk, max - out.size()));
        uint16_t done = 0;
        if (dos_read(h, chunk, want, done) != 0 || done == 0) break;
        out.append(chunk, done);
    }
    (void)dos_close(h);   // read only: nothing to lose
    return true;
}

}  // namespace

int is_4dos() {
    FarPtr vector = dos_get_vector(0x2F);
    // No multiplex handler at all, or one that only returns.
    if (vector.is_null() || *vector.host() == 0xCF) return 0;
    Regs r;
    r.ax = 0xD44D;
    r.bx = 0;
    int2f(r);
    if (r.ax == 0x44DD) return 1;
    r = Regs{};
    r.ax = 0xE44D;
    r.bx = 0;
    int2f(r);
    return r.ax == 0x44EE ? 1 : 0;
}

const char* desc_load(const char* path) {
    if (!path) {
        if (!loaded.buffer.is_null()) dos_farfree(loaded.buffer);
        loaded = Loaded{};
        return nullptr;
    }
    if (!four_dos_present) return nullptr;
    const char* slash = std::strrchr(path, '\\');
    size_t dir_len = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (!slash && path[0] && path[1] == ':') dir_len = 2;
    char file[kPathSize + 16];
    if (dir_len + sizeof "descript.ion" > sizeof file) return nullptr;
    std::memcpy(file, path, dir_len);
    std::strcpy(file + dir_len, "descript.ion");
    if (loaded.buffer.is_null()) {
        loaded.buffer = dos_farmalloc(kDescBufferSize);
        if (loaded.buffer.is_null()) {
            msg_error("Insufficient Memory to", "perform requested operation");
            return nullptr;
        }
    }
    char* buffer = loaded.buffer.str();
    buffer[0] = '\n';
    buffer[1] = 0;
    std::memcpy(loaded.dir, path, std::min(dir_len, sizeof loaded.dir - 1));
    loaded.dir[std::min(dir_len, sizeof loaded.dir - 1)] = 0;
    std::string text;
    if (!read_file(file, text, kDescReadMax) || text.empty()) return nullptr;
    std::memcpy(buffer + 1, text.data(), text.size());
    buffer[text.size() + 1] = 0;
    return buffer;
}

const char* desc_loaded_dir() { return loaded.dir; }

const char* desc_find(const char* name, const char* buffer, int max_length) {
    if (!buffer || !name || !name[0]) return nullptr;
    if (max_length > kDescMaxLength) max_length = kDescMaxLength;
    if (max_length < 0) max_length = 0;
    size_t n = std::strlen(name);
    // Only a line's first field counts: the hit must follow a line feed
    // and be followed by a blank, so that neither a longer name that begins
    // with this one nor a description that mentions it is taken.
    for (const char* p = buffer; (p = std::strchr(p, '\n')) != nullptr;) {
        ++p;
        if (text_compare_nocase(p, name, n) != 0 || p[n] != ' ') continue;
        const char* d = p + n;
        while (*d == ' ') ++d;
        if (ends_text(*d) || *d == '\n') return nullptr;
        int k = 0;
        while (k < max_length && !ends_text(d[k]) && d[k] != '\n') {
            result[k] = d[k];
            ++k;
        }
        result[k] = 0;
        return result;
    }
    return nullptr;
}

int desc_length_setting() {
    int n = cfg().description_length;
    return n < 20 || n > 500 ? 20 : n;
}

std::string diz_text(const std::string& raw, int max_length, bool clean) {
    std::string text = raw.substr(0, std::min(raw.find('\x1A'), kDizTextMax));
    std::string out;
    for (char c : text) {
        if (c == '\r' || c == '\n') c = ' ';
        if (clean && (static_cast<unsigned char>(c) < 26 || static_cast<unsigned char>(c) >= 0x7E)) continue;
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    // Blanks at either end (a line end at the last line, a box character
    // taken away at the first, a cut after a word) are no part of the
    // description.
    size_t first = out.find_first_not_of(' ');
    out.erase(0, first == std::string::npos ? out.size() : first);
    if (max_length < 0) max_length = 0;
    if (out.size() > static_cast<size_t>(max_length)) out.resize(static_cast<size_t>(max_length));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int diz_to_text(const char* in, const char* out, int max_length) {
    std::string raw;
    if (!read_file(in, raw, kDizTextMax)) return 1;
    std::string line = diz_text(raw, max_length, cfg().clean_description == 'Y') + "\r\n";
    uint16_t h = 0;
    if (dos_create(out, 0, h) != 0) return 1;
    uint16_t done = 0;
    bool ok = dos_write(h, line.data(), static_cast<uint16_t>(line.size()), done) == 0 && done == line.size();
    ok = dos_close(h) == 0 && ok;
    if (!ok) (void)dos_delete(out);   // a short file would give a wrong description
    return ok ? 0 : 1;
}

std::string desc_wrap(const std::string& text, int width) {
    std::string s = text;
    for (char& c : s)
        if (c == '\t' || c == '\n') c = ' ';
    int line = 0;
    size_t i = 0;
    while (i < s.size()) {
        // A segment: blanks, then a word.
        size_t j = i;
        while (j < s.size() && s[j] == ' ') ++j;
        while (j < s.size() && s[j] != ' ') ++j;
        int len = static_cast<int>(j - i);
        if (line + len >= width && s[i] == ' ') {
            s[i] = '\n';
            line = len - 1;
        } else {
            line += len;
        }
        i = j;
    }
    return s;
}

std::vector<std::string> desc_box_lines(const std::string& text, int width) {
    std::vector<std::string> lines;
    if (width <= 0) return lines;
    std::string cur;
    int word_start = -1;   // where the word being written began on this line
    size_t n = text.size();
    auto at = [&](size_t k) { return k < n ? text[k] : '\0'; };
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (cur.empty() && c == ' ' && !(at(i + 1) == ' ' && at(i + 2) == ' ')) continue;
        cur += c;
        if (c == ' ') word_start = -1;
        else if (word_start < 0) word_start = static_cast<int>(cur.size()) - 1;
        if (static_cast<int>(cur.size()) < width || i + 1 >= n) continue;
        if (c == ' ' || at(i + 1) == ' ' || word_start <= 0) {
            lines.push_back(cur);
            cur.clear();
            word_start = -1;
            continue;
        }
        std::string word = cur.substr(static_cast<size_t>(word_start));
        cur.replace(static_cast<size_t>(word_start), std::string::npos, word.size(), ' ');
        lines.push_back(cur);
        cur = word;
        word_start = 0;
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}
