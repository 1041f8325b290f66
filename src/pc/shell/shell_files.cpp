/*
 * Gives the shell's commands their file work as plain functions over strings, vectors and the
 * model's DOS calls. The path helpers cut and join text, while searching, resolving and copying
 * ask DOS and hand its error code or an empty result back. Patterns are compared and applied in
 * the 11-character FCB form, eight places for the name and three for the extension, filled up with
 * blanks. A copy appends to a handle the caller has opened and still owns, so several sources can
 * follow one another; the ^Z is written separately, after the last of them.
 */
#include "pc/shell/shell_files.h"

#include <cstring>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/dos_memory.h"

namespace pc::shell {
namespace {

constexpr uint16_t kCopyChunk = 32768;

// A search record of the command processor's own, so that a search of the
// program that started it (its DTA) is left as it was.
class OwnDta {
public:
    // saved_ is declared first, so the old DTA is read before anything changes.
    OwnDta() : saved_(dos_get_dta()), mine_(dos_farcalloc(sizeof(DosFindData))) {
        if (!mine_.is_null()) dos_set_dta(mine_);
    }
    ~OwnDta() {
        // The old DTA goes back before the memory is freed, so DOS is not left pointing at a freed
        // record.
        dos_set_dta(saved_);
        if (!mine_.is_null()) dos_farfree(mine_);
    }
    OwnDta(const OwnDta&) = delete;
    OwnDta& operator=(const OwnDta&) = delete;
    DosFindData* record() { return mine_.is_null() ? nullptr : dos_ref<DosFindData>(mine_); }

private:
    FarPtr saved_;
    FarPtr mine_;
};

std::string trimmed(const char* field, size_t n) {
    std::string s(field, n);
    // For a field of blanks the search gives npos, and npos + 1 is 0, so the whole string goes.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

}  // namespace

uint16_t find_files(const std::string& spec, uint8_t attr, std::vector<FileEntry>& out) {
    out.clear();
    OwnDta dta;
    DosFindData* r = dta.record();
    if (!r) return DOSERR_INSUFFICIENT_MEMORY;
    uint16_t e = dos_find_first(spec.c_str(), attr);
    if (e) return e;
    // Each search refills the same record, so an entry is copied out before the next call. An
    // error after the first match just ends the list.
    while (e == 0) {
        FileEntry f;
        f.name = std::string(r->name, strnlen(r->name, sizeof r->name));
        f.attr = static_cast<uint8_t>(r->attr & ~ATTR_LINK);
        f.date = r->date;
        f.time = r->time;
        f.size = r->size;
        out.push_back(std::move(f));
        e = dos_find_next();
    }
    return 0;
}

std::string dir_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string name_part(const std::string& path) { return path.substr(dir_part(path).size()); }

std::string join_path(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    // "D:" gets no backslash: "D:X.TXT" is relative to that drive's current directory, "D:\X.TXT"
    // is in the root.
    if (last == '\\' || last == '/' || last == ':') return dir + name;
    return dir + "\\" + name;
}

std::string full_path(const std::string& path) {
    char out[128] = {};
    std::string p = path.empty() ? std::string(".") : path;
    if (p.back() == ':') p += '.';
    if (dos_truename(p.c_str(), out) != 0) return {};
    return out;
}

bool is_directory(const std::string& path) {
    std::string full = full_path(path);
    if (full.empty()) return false;
    uint8_t attr = 0;
    return dos_get_attr(full.c_str(), attr) == 0 && (attr & ATTR_DIRECTORY);
}

bool has_wildcard(const std::string& s) { return dosfs::has_wildcard(s); }

std::string apply_pattern(const std::string& name, const std::string& pattern) {
    char from[11], pat[11], out[11];
    dosfs::fcb_form(name, from);
    dosfs::fcb_form(pattern, pat);
    for (int i = 0; i < 11; ++i) out[i] = pat[i] == '?' ? from[i] : pat[i];
    std::string base = trimmed(out, 8), ext = trimmed(out + 8, 3);
    return ext.empty() ? base : base + "." + ext;
}

bool name_matches(const std::string& name, const std::string& pattern) {
    char n[11], p[11];
    dosfs::fcb_form(name, n);
    dosfs::fcb_form(pattern, p);
    return dosfs::fcb_match(p, n);
}

CopyResult append_file(const std::string& source, CopyMode mode, uint16_t to) {
    CopyResult r;
    uint16_t from = 0;
    if ((r.error = dos_open(source.c_str(), OPEN_READ, from)) != 0) return r;
    std::vector<char> buf(kCopyChunk);
    for (;;) {
        uint16_t got = 0;
        if ((r.error = dos_read(from, buf.data(), kCopyChunk, got)) != 0 || got == 0) break;
        bool at_end = false;
        if (mode == CopyMode::ascii) {
            if (const void* eof = std::memchr(buf.data(), 0x1A, got)) {
                // The ^Z itself is not copied. As the first byte it leaves got at 0, and the write
                // is skipped, since DOS takes a write of no bytes as setting the file's length.
                got = static_cast<uint16_t>(static_cast<const char*>(eof) - buf.data());
                at_end = true;
            }
        }
        uint16_t put = 0;
        if (got > 0 && (r.error = dos_write(to, buf.data(), got, put)) != 0) break;
        // DOS reports a full disk as a short count without an error.
        if (put < got) {
            r.disk_full = true;
            break;
        }
        if (at_end) break;
    }
    (void)dos_close(from);   // read only: nothing to lose
    return r;
}

uint16_t write_eof(uint16_t to) {
    const char eof = 0x1A;
    uint16_t put = 0;
    uint16_t e = dos_write(to, &eof, 1, put);
    return e ? e : put == 1 ? 0 : static_cast<uint16_t>(DOSERR_WRITE_PROTECT);
}

}  // namespace pc::shell
