#include "pc/shell/descriptions.h"

#include <cstdio>
#include <vector>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/dos_memory.h"
#include "pc/shell/shell.h"
#include "pc/shell/shell_files.h"

namespace pc::shell {
namespace {

// A descript.ion larger than this is not a description file: it is left
// alone.
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr int kTempNames = 1000;

struct Lines {
    std::vector<std::string> raw;   // each line as read, without its LF
};

// The name field of a line: up to the first blank (a quoted one to its
// closing quote).
std::string name_field(const std::string& line) {
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        return line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return line.substr(0, line.find_first_of(" \t"));
}

bool same_name(const std::string& a, const std::string& b) {
    return dosfs::upper_ascii(a) == dosfs::upper_ascii(b);
}

// The description part of a line: after the name and its blanks, up to
// ^D, CR or the end.
std::string text_of(const std::string& line) {
    size_t at = line[0] == '"' ? line.find('"', 1) : line.find_first_of(" \t");
    if (at == std::string::npos) return {};
    if (line[0] == '"') ++at;
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return {};
    size_t end = line.find_first_of("\x04\r", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Reads the directory's file; false when it exists but cannot be read
// (it must then not be rewritten).
bool read_lines(const std::string& path, Lines& out, bool& exists) {
    out.raw.clear();
    exists = false;
    uint16_t h = 0;
    uint16_t e = dos_open(path.c_str(), OPEN_READ, h);
    if (e == DOSERR_FILE_NOT_FOUND || e == DOSERR_PATH_NOT_FOUND) return true;
    if (e) return false;
    exists = true;
    std::string text;
    std::vector<char> buf(16384);
    bool ok = true;
    for (;;) {
        uint16_t got = 0;
        if (dos_read(h, buf.data(), static_cast<uint16_t>(buf.size()), got) != 0) ok = false;
        if (!ok || got == 0) break;
        text.append(buf.data(), got);
        if (text.size() > kMaxFileBytes) {
            ok = false;
            break;
        }
    }
    (void)dos_close(h);   // read only
    if (!ok) return false;
    size_t eof = text.find('\x1A');
    if (eof != std::string::npos) text.resize(eof);
    size_t i = 0;
    while (i < text.size()) {
        size_t nl = text.find('\n', i);
        if (nl == std::string::npos) nl = text.size();
        out.raw.push_back(text.substr(i, nl - i));
        i = nl + 1;
    }
    return true;
}

bool write_all(uint16_t h, const std::string& s) {
    size_t put = 0;
    while (put < s.size()) {
        uint16_t chunk = static_cast<uint16_t>(std::min<size_t>(s.size() - put, 32768));
        uint16_t done = 0;
        if (dos_write(h, s.data() + put, chunk, done) != 0 || done != chunk) return false;
        put += done;
    }
    return true;
}

// Replaces the directory's file by the lines: written to a new file first,
// which then takes the old one's place.
bool write_lines(const std::string& dir, const Lines& l, bool exists) {
    std::string path = join_path(dir, kDescriptionFile);
    if (l.raw.empty()) return !exists || dos_delete(path.c_str()) == 0;
    std::string text;
    for (const auto& line : l.raw) text += line + "\n";
    std::string temp;
    uint16_t h = 0;
    for (int n = 0; n < kTempNames; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "DESC%04d.$$$", n);
        temp = join_path(dir, name);
        uint16_t e = dos_create_new(temp.c_str(), 0, h);
        if (e == 0) break;
        if (e != DOSERR_FILE_EXISTS && e != DOSERR_ACCESS_DENIED) return false;
        temp.clear();
    }
    if (temp.empty()) return false;
    bool ok = write_all(h, text);
    ok = dos_close(h) == 0 && ok;
    if (!ok) {
        (void)dos_delete(temp.c_str());   // the old file stands
        return false;
    }
    if (exists && dos_delete(path.c_str()) != 0) {
        (void)dos_delete(temp.c_str());
        return false;
    }
    return dos_rename(temp.c_str(), join_path(dir, "descript.ion").c_str()) == 0;
}

// Lower case, as 4DOS writes names.
std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

bool is_description_file(const std::string& name) { return same_name(name, kDescriptionFile); }

std::string description_of(const std::string& file) {
    std::string full = full_path(file);
    if (full.empty()) return {};
    Lines l;
    bool exists = false;
    if (!read_lines(join_path(dir_part(full), kDescriptionFile), l, exists)) return {};
    std::string name = name_part(full);
    for (const auto& line : l.raw)
        if (!line.empty() && same_name(name_field(line), name)) return text_of(line);
    return {};
}

bool set_description(const std::string& file, const std::string& text) {
    std::string full = full_path(file);
    if (full.empty()) return false;
    std::string dir = dir_part(full), name = name_part(full);
    std::string clean;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\x1A' && c != '\x04') clean += c;
    while (!clean.empty() && (clean.back() == ' ' || clean.back() == '\t')) clean.pop_back();
    if (clean.size() > kMaxDescription) clean.resize(kMaxDescription);
    Lines l;
    bool exists = false;
    if (!read_lines(join_path(dir, kDescriptionFile), l, exists)) return false;
    // What other programs keep after ^D on the file's line stays with it.
    std::string extra;
    size_t at = l.raw.size();
    bool found = false;
    for (size_t i = 0; i < l.raw.size();) {
        const std::string& line = l.raw[i];
        if (line.empty() || !same_name(name_field(line), name)) {
            ++i;
            continue;
        }
        size_t d = line.find('\x04');
        if (d != std::string::npos && extra.empty()) {
            extra = line.substr(d);
            if (!extra.empty() && extra.back() == '\r') extra.pop_back();
        }
        if (at == l.raw.size()) at = i;
        found = true;
        l.raw.erase(l.raw.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (clean.empty() && !found) return true;
    if (!clean.empty() || !extra.empty()) {
        std::string line = lower(name) + " " + clean + extra + "\r";
        l.raw.insert(l.raw.begin() + static_cast<std::ptrdiff_t>(std::min(at, l.raw.size())), line);
    }
    return write_lines(dir, l, exists);
}

// DESCRIBE file... [["]description["]] ...: each file (wildcards too)
// gets the description that follows it, or the one typed (read from the
// standard input when that is redirected); an empty one removes it.
int cmd_describe(Shell&, const Command& c) {
    // /D"text" is a description as well.
    std::string args = c.args;
    for (size_t i = 0; i + 2 < args.size(); ++i)
        if (args[i] == '/' && (args[i + 1] == 'D' || args[i + 1] == 'd') && args[i + 2] == '"') args.replace(i, 2, " ");
    auto words = argument_words(args);
    struct Item {
        std::string spec;
        bool has_text = false;
        std::string text;
    };
    std::vector<Item> items;
    for (const auto& w : words) {
        if (w.quoted && !items.empty() && !items.back().has_text) {
            items.back().has_text = true;
            items.back().text = w.text;
        } else if (is_switch(w)) {
            return fail("Invalid switch - " + w.raw);
        } else {
            items.push_back(Item{w.text, false, {}});
        }
    }
    if (items.empty()) return fail("Required parameter missing");
    int code = 0;
    for (const auto& item : items) {
        std::vector<FileEntry> found;
        if (find_files(item.spec, ATTR_DIRECTORY, found) != 0) {
            code = fail("File not found - " + item.spec);
            continue;
        }
        for (const auto& f : found) {
            if (f.name == "." || f.name == ".." || is_description_file(f.name)) continue;
            std::string path = join_path(dir_part(item.spec), f.name);
            std::string text = item.text;
            if (!item.has_text) {
                // Typed, the old description stands ready to be edited.
                out_text(*c.io, "Describe \"" + f.name + "\" : ");
                text = c.io->in >= 0 ? std::string() : description_of(path);
                read_line(*c.io, text, kMaxDescription);
            }
            if (!set_description(path, text)) code = fail("Unable to write " + join_path(dir_part(path), kDescriptionFile));
        }
    }
    return code;
}

}  // namespace pc::shell
