/*
 * Translates command-line arguments, list files and environment variables between host and DOS
 * forms, using the drive map for the paths. dos_argument goes from host to DOS; host_argument and
 * host_environment go from DOS to host. For a word that names a list file, host_argument has
 * ListCopies write a translated copy into a temporary directory and passes that copy's name on.
 * The copies are deleted with the ListCopies object, so it must outlive whatever reads them. Where
 * no drive maps a path, the text is generally passed on as it was.
 */
#include "pc/host/host_arguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/machine.h"

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace pc {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The result stands in an argument as a file path, so an empty setting or one that starts with "|"
// gives the null device instead.
std::string printer_host() {
    const std::string& p = settings().printer[0];
    if (!p.empty() && p[0] != '|') return p;
    return "/dev/null";
}

// The device a whole word names, or empty.
std::string device_word(const std::string& word) {
    // Case does not matter and one trailing colon is dropped, so "nul:" is the null device, while
    // "NUL.TXT" is no device.
    std::string u = dosfs::upper_ascii(word);
    if (!u.empty() && u.back() == ':') u.pop_back();
    if (u == "NUL") return "/dev/null";
    if (u == "CON") return "/dev/tty";
    if (u == "PRN" || u == "LPT1") return printer_host();
    return {};
}

// A relative TMPDIR is ignored, as the paths built on it must hold whatever the current directory
// is.
std::string temp_root() {
    const char* t = std::getenv("TMPDIR");
    if (t && t[0] == '/') return t;
    return "/tmp";
}

bool read_small_file(const std::string& host, std::string& out) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the fstat below then
    // refuses whatever is not a regular file.
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kMaxListBytes) {
        close(fd);
        return false;
    }
    out.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        // The file can grow after the fstat, so the limit is checked again here. On a false return
        // `out` may hold part of the text.
        if (out.size() > kMaxListBytes) break;
    }
    close(fd);
    return out.size() <= kMaxListBytes;
}

// The host path a DOS path names, relative ones against the DOS current
// directory; empty when no drive maps it.
std::string host_of_any(const std::string& dos) {
    if (dos.empty()) return {};
    return host_path_of(dos.c_str());
}

namespace fs = std::filesystem;

fs::path absolute_host(const std::string& path, const std::string& host_cwd) {
    // Folds "." and ".." by text alone, without following symbolic links.
    return (path[0] == '/' ? fs::path(path) : fs::path(host_cwd) / path).lexically_normal();
}

bool host_entry_exists(const fs::path& p) {
    std::error_code ec;
    // Looks at the link itself, so a dangling symbolic link counts as present; the error_code form
    // keeps a failure from throwing.
    return fs::exists(fs::symlink_status(p, ec));
}

// A host path in DOS form: what exists of it through the drive map
// (aliases where needed), the rest upper-cased as typed. Empty when no
// drive maps it, or (with `existing`) when it is not there.
std::string dos_form_of_host(const std::string& path, const std::string& host_cwd, bool existing) {
    fs::path p = absolute_host(path, host_cwd);
    if (host_entry_exists(p)) return dos_path_of_host(p.string());
    if (existing) return {};
    std::vector<std::string> missing;
    std::error_code ec;
    fs::path dir = p;
    if (!dir.has_filename()) dir = dir.parent_path();   // "x/" names x
    // Climbs to the nearest directory that exists, collecting the names below it deepest first;
    // the root, which has no relative part, ends the climb. For /home/u/new/a.txt with only
    // /home/u there, `missing` is "a.txt", "new".
    while (dir.has_relative_path() && !fs::is_directory(dir, ec)) {
        missing.push_back(dir.filename().string());
        dir = dir.parent_path();
    }
    std::string d = dos_path_of_host(dir.string());
    if (d.empty()) return d;
    // Walked backwards to restore the order, here adding \NEW\A.TXT. A drive's root already ends
    // in a backslash and gets no second one.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (d.back() != '\\') d += '\\';
        d += dosfs::upper_ascii(*it);
    }
    return d;
}

// Also true for "C:NAME", unlike is_absolute_dos_path, which wants the backslash as well.
bool has_drive(const std::string& s) { return s.size() >= 2 && is_letter(s[0]) && s[1] == ':'; }

// Whether an argument that begins with "/" is a host path, not an option.
bool host_path_not_option(const std::string& arg) {
    if (host_entry_exists(fs::path(arg).lexically_normal())) return true;
    // Something that does not exist yet is a path when its first component is a directory:
    // "/home/new.txt" is one if /home exists, while "/E/tmp" is an option unless there is a
    // directory /E.
    size_t second = arg.find('/', 1);
    if (second == std::string::npos || second == 1) return false;
    std::error_code ec;
    return fs::is_directory(arg.substr(0, second), ec);
}

}  // namespace

// Paths are tried first and options second; an argument that fits neither comes back as typed.
std::string dos_argument(const std::string& arg, const std::string& host_cwd) {
    if (arg.empty()) return arg;
    if (arg[0] != '/' || host_path_not_option(arg)) {
        std::string d = dos_form_of_host(arg, host_cwd, true);
        if (!d.empty()) return d;
        // What does not exist: a DOS path or a bare name goes as typed, a
        // host path with a directory part as its DOS path.
        if (has_drive(arg) || arg.find('/') == std::string::npos) return arg;
        d = dos_form_of_host(arg, host_cwd, false);
        return d.empty() ? arg : d;
    }
    std::string u = dosfs::upper_ascii(arg);
    size_t value = 0;
    // `value` is where the path inside the option starts, 0 for none. "/C" and "/E" take one only
    // when "/", "." or "~" follows, so that other options beginning with those letters are left
    // alone.
    if (u.compare(0, 6, "/PLAY=") == 0) value = 6;
    else if (u.size() > 2 && (u[1] == 'E' || u[1] == 'C') && (arg[2] == '/' || arg[2] == '.' || arg[2] == '~'))
        value = 2;
    if (value == 0 || value >= arg.size()) return arg;
    std::string host = arg.substr(value);
    // A shell expands "~" only at the start of a word, so in "/E~/cfg" it is still there. With
    // HOME=/home/u the path looked up is /home/u/cfg.
    if (host[0] == '~') {
        const char* home = std::getenv("HOME");
        if (home) host = std::string(home) + host.substr(1);
    }
    // A macro file not found as given is looked for in TRUX's own
    // directory under the name as typed; a directory or configuration file
    // that does not exist yet is named by its DOS path.
    std::string d = dos_form_of_host(host, host_cwd, value == 6);
    return d.empty() ? arg : arg.substr(0, value) + d;
}

// Each copy has a directory to itself, and the file must go first because rmdir removes only empty
// directories.
ListCopies::~ListCopies() {
    for (const auto& f : made_) {
        unlink(f.c_str());
        size_t slash = f.rfind('/');
        if (slash != std::string::npos) rmdir(f.substr(0, slash).c_str());
    }
}

// Returns the copy's host path, or an empty string when the list cannot be read, is too large or
// cannot be written. The copy keeps the list's own file name.
std::string ListCopies::copy_of(const std::string& host_path) {
    std::string text;
    if (!read_small_file(host_path, text)) return {};
    std::string dir = temp_root() + "/trux-list-XXXXXX";
    // mkdtemp overwrites the X's in place, so `dir` holds the real name from here on.
    if (!mkdtemp(dir.data())) return {};
    size_t slash = host_path.rfind('/');
    std::string base = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") base = "list";
    std::string copy = dir + "/" + base;
    int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        rmdir(dir.c_str());
        return {};
    }
    std::string out = translate_list(text);
    size_t put = 0;
    bool ok = true;
    while (put < out.size()) {
        ssize_t n = write(fd, out.data() + put, out.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        put += static_cast<size_t>(n);
    }
    close(fd);
    // Recorded even after a failed write, so that the destructor removes the partial file too.
    made_.push_back(copy);
    return ok ? copy : std::string();
}

// `at` lets callers test behind a prefix such as "@" or a switch letter. Needs a letter, a colon
// and a backslash; "C:NAME" and "C:/NAME" do not count.
bool is_absolute_dos_path(const std::string& s, size_t at) {
    return s.size() >= at + 3 && is_letter(s[at]) && s[at + 1] == ':' && s[at + 2] == '\\';
}

std::string host_path_of_dos(const std::string& dos_path) {
    std::string h = host_of_any(dos_path);
    if (h.empty()) return h;
    // Keeps a trailing backslash as a trailing slash, without doubling one that is already there.
    if (!dos_path.empty() && dos_path.back() == '\\' && h.back() != '/') h += '/';
    return h;
}

// The order matters: device names come first, then list files, whole paths and paths glued to a
// switch. Relative names outside "@" and "!" words stay as typed.
std::string host_argument(const std::string& word, ListCopies& lists) {
    if (word.empty()) return word;
    std::string dev = device_word(word);
    if (!dev.empty()) return dev;
    char c0 = word[0];
    if ((c0 == '@' || c0 == '!') && word.size() > 1) {
        std::string name = word.substr(1);
        std::string host = host_of_any(name);
        if (!host.empty()) {
            std::string copy = lists.copy_of(host);
            if (!copy.empty()) return std::string(1, c0) + copy;
        }
        // Without a copy, an absolute name is still translated and then points at the untranslated
        // list.
        if (is_absolute_dos_path(name)) {
            std::string h = host_path_of_dos(name);
            if (!h.empty()) return std::string(1, c0) + h;
        }
        return word;
    }
    if (is_absolute_dos_path(word)) {
        std::string h = host_path_of_dos(word);
        return h.empty() ? word : h;
    }
    if (c0 == '-' || c0 == '/') {
        // A switch with a path glued to it: the path starts at the first
        // drive letter, colon and backslash.
        for (size_t i = 1; i + 2 < word.size(); ++i) {
            // In "-pC:\TMP\A.TXT" the test first holds at i = 2, so "-p" is kept and the rest
            // translated. The first match decides, even if no drive maps it.
            if (!is_absolute_dos_path(word, i)) continue;
            std::string h = host_path_of_dos(word.substr(i));
            return h.empty() ? word : word.substr(0, i) + h;
        }
        // "-zNUL": the switch's value is the null device.
        if (word.size() > 4 && word.compare(word.size() - 3, 3, "NUL") == 0 &&
            word.find_first_of(":\\") == std::string::npos)
            return word.substr(0, word.size() - 3) + "/dev/null";
    }
    return word;
}

// Rewrites the lines that are absolute DOS paths and keeps the text of the others. Every line, the
// last included, ends in a bare LF.
std::string translate_list(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    size_t end = text.size();
    // 1Ah marks the end of a DOS text file, so it and what follows are dropped.
    size_t eof = text.find('\x1A');
    if (eof != std::string::npos) end = eof;
    size_t i = 0;
    while (i < end) {
        size_t nl = text.find('\n', i);
        if (nl == std::string::npos || nl > end) nl = end;
        std::string line = text.substr(i, nl - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line may also name its directory behind "@" (the ARC lists).
        size_t at = line.size() > 1 && line[0] == '@' ? 1 : 0;
        if (is_absolute_dos_path(line, at)) {
            std::string trimmed = line.substr(at);
            while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
            // Blanks behind the path are left out of the lookup and vanish with a translated line;
            // a line that no drive maps keeps them.
            std::string h = host_path_of_dos(trimmed);
            if (!h.empty()) line = line.substr(0, at) + h;
        }
        out += line;
        out += '\n';
        i = nl + 1;
    }
    return out;
}

// The DOS variables go in first, and a name already taken is skipped, so they win over host
// variables of the same name and the first of two duplicates counts.
std::vector<std::string> host_environment(const std::vector<std::string>& dos_env) {
    std::vector<std::string> out;
    std::set<std::string> names;
    for (const auto& e : dos_env) {
        size_t eq = e.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::string name = e.substr(0, eq);
        std::string value = e.substr(eq + 1);
        if (!names.insert(name).second) continue;
        if (name == "PATH") {
            std::string list;
            size_t s = 0;
            while (s <= value.size()) {
                size_t semi = value.find(';', s);
                if (semi == std::string::npos) semi = value.size();
                std::string dir = value.substr(s, semi - s);
                // Empty and unmapped directories are left out; an empty entry in a host PATH would
                // mean the current directory.
                std::string h = dir.empty() ? std::string() : host_of_any(dir);
                if (!h.empty()) {
                    if (!list.empty()) list += ':';
                    list += h;
                }
                s = semi + 1;
            }
            // With no usable directory left, the host's own PATH is used so that programs can
            // still be found.
            if (list.empty()) {
                const char* own = std::getenv("PATH");
                list = own ? own : "/usr/bin:/bin";
            }
            value = list;
        } else if (is_absolute_dos_path(value) && value.find(';') == std::string::npos) {
            // Only a value that is one absolute path gets here; other lists with semicolons are
            // passed on unchanged.
            std::string h = host_path_of_dos(value);
            if (!h.empty()) value = h;
        }
        out.push_back(name + "=" + value);
    }
    // The host's variables fill in the names DOS does not set, copied as they are.
    for (char** p = environ; p && *p; ++p) {
        const char* eq = std::strchr(*p, '=');
        if (!eq || eq == *p) continue;
        std::string name(*p, static_cast<size_t>(eq - *p));
        if (names.insert(name).second) out.push_back(*p);
    }
    return out;
}

}  // namespace pc
