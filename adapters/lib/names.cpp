/*
 * Translates between DOS names and host names and matches one against the other. The matching side
 * builds up from glob through dos_match, for one name, to member_matches, which compares paths
 * part by part. The path side goes from host_path, which maps a drive to a directory and finds the
 * spelling on disk, through absolute to archive_path. List files are read by read_list, with
 * take_list deciding whether a word names one.
 */
#include "lib/names.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/adapter.h"

namespace adapt {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Glob matching of a whole name: "*" any run, "?" one character.
bool glob(const char* p, const char* s) {
    // Only the latest star is remembered; on a mismatch it takes one more character and matching
    // resumes after it. For "*ab" and "aab", the first "a" matches, the second is not "b", so the
    // star takes the first "a" and "ab" fits the rest.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p == '?' || (*p && lower(*p) == lower(*s))) {
            ++p;
            ++s;
        } else if (star) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and "/" gives none.
std::vector<std::string> parts(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

bool same_nocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// An absolute host path whose parts are found without regard to case, as
// DOS names them; parts that exist nowhere stay as written.
std::string resolve_case(const std::string& path) {
    if (exists(path)) return path;
    std::string out;
    std::vector<std::string> names = parts(path);
    for (size_t i = 0; i < names.size(); ++i) {
        std::string dir = out.empty() ? "/" : out;
        std::string next = out + "/" + names[i];
        // An exact spelling wins; only without one is the directory searched, and its first entry
        // that differs just in case is taken.
        if (!exists(next)) {
            std::error_code ec;
            // With the error code, a directory that cannot be opened gives an empty loop instead
            // of an exception, and the part stays as written.
            for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
                std::string n = e.path().filename().string();
                if (same_nocase(n, names[i])) {
                    next = out + "/" + n;
                    break;
                }
            }
        }
        out = next;
    }
    // parts() loses a slash at the end, which callers need to tell a directory from a file.
    if (!path.empty() && path.back() == '/') out += '/';
    return out.empty() ? path : out;
}

}  // namespace

std::string to_slash(std::string s) {
    for (auto& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool dos_match(const std::string& pattern, const std::string& name) {
    size_t n = pattern.size();
    if (n >= 2 && pattern.compare(n - 2, 2, ".*") == 0) {
        // "A.*" takes "A.TXT" by the plain match; "A" has no dot and is matched against "A", the
        // pattern without its ending.
        if (glob(pattern.c_str(), name.c_str())) return true;
        return name.find('.') == std::string::npos && glob(pattern.substr(0, n - 2).c_str(), name.c_str());
    }
    // ".." is left out because there the last dot belongs to the name.
    if (n >= 2 && pattern.back() == '.' && pattern != "..") {
        return name.find('.') == std::string::npos && glob(pattern.substr(0, n - 1).c_str(), name.c_str());
    }
    return glob(pattern.c_str(), name.c_str());
}

bool leaves_directory(const std::string& name) {
    std::string s = to_slash(name);
    // An empty name gives false, a leading separator true.
    if (s.empty() || s[0] == '/') return !s.empty();
    if (s.size() >= 2 && s[1] == ':') return true;
    for (const auto& part : parts(s)) {
        if (part == "..") return true;
    }
    return false;
}

bool is_every_member(const std::string& pattern) { return pattern == "*.*" || pattern == "*"; }

bool member_matches(const std::string& pattern_in, const std::string& path) {
    std::string pattern = to_slash(pattern_in);
    if (is_every_member(pattern)) return true;
    std::vector<std::string> want = parts(pattern), have = parts(path);
    if (want.empty() || have.empty()) return false;
    // "*.c" is compared with the last part alone, so it takes "src/x.c".
    if (want.size() == 1 && has_wildcard(pattern)) return dos_match(want[0], have.back());
    if (want.size() != have.size()) return false;
    for (size_t i = 0; i < want.size(); ++i) {
        if (!dos_match(want[i], have[i])) return false;
    }
    return true;
}

bool read_list(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Everything from the first ^Z on is cut off, even if more lines follow.
    size_t eof = text.find('\x1a');
    if (eof != std::string::npos) text.resize(eof);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return true;
}

bool take_list(const std::string& word, char prefix, std::vector<std::string>& names) {
    if (word.size() < 2 || word[0] != prefix) return false;
    struct stat st;
    std::string file = word.substr(1);
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // An existing file makes the word a list even if it cannot be read, so the result stays true
    // and the caller does not take "@FILE" for a member name.
    if (!read_list(file, names)) note("cannot read the list " + file);
    return true;
}

std::string host_path(const std::string& word) {
    // The backslash is required: "C:X", relative to a drive, comes back unchanged.
    if (word.size() < 3 || word[1] != ':' || word[2] != '\\') return word;
    char letter = word[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return word;
    std::string var = std::string("PC_DRIVE_") + letter;
    const char* root = std::getenv(var.c_str());
    // Only C: has a default. Another drive without its variable, or with an empty one, leaves the
    // word as it was.
    std::string dir = root && *root ? root : (letter == 'C' ? "/" : "");
    if (dir.empty()) return word;
    if (dir.back() != '/') dir += '/';
    // With PC_DRIVE_D set to "/mnt/d", "D:\SRC\A.C" becomes "/mnt/d/SRC/A.C", which resolve_case
    // then fits to the spelling on disk.
    return resolve_case(dir + to_slash(word.substr(3)));
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return path;
    // Normalizing works on the text alone: "/a/b/../c/" becomes "/a/c" without looking at links.
    // The root keeps its slash.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string archive_path(const std::string& word) {
    std::string p = absolute(host_path(word));
    // A file whose name really ends in a dot comes first; the dot is dropped only if the name
    // without it exists.
    if (p.size() > 1 && p.back() == '.' && !exists(p)) {
        std::string bare = p.substr(0, p.size() - 1);
        if (exists(bare)) return bare;
    }
    return p;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dir_name(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace adapt
