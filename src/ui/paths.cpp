/*
 * Tests, enters and rewrites DOS paths through the DOS calls for drives, directories, searches and
 * attributes. The existence tests share one find record and one search routine, while the validity
 * test and the scoped restore both go through the routine that enters a directory. The routines
 * that rewrite a path work in the caller's buffer and add nothing to it when the result would not
 * fit kPathSize bytes.
 */
#include "ui/paths.h"

#include <cstring>

#include "config/startup_state.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "ui/critical.h"
#include "ui/format.h"
#include "ui/strings.h"

namespace {

// The find record the existence tests search through; it lives in the
// program's data segment, as DOS writes it at the disk transfer address.
FarPtr find_record() {
    // One record serves every search, so its contents last only until the next find_one; the
    // attribute is copied out for that reason.
    static pc::StaticBlock record(sizeof(DosFindData));
    return record.get();
}

// One find-first with our own DTA; the caller's DTA (and with it any search
// the caller has going) is put back afterwards. 0 when nothing was found,
// else 1 and the entry's attribute.
int find_one(const char* path, uint8_t mask, uint8_t& attr) {
    FarPtr record = find_record();
    if (record.is_null()) return 0;
    // From here until the DTA is put back there must be no early return, or later searches of the
    // caller would write into this record.
    FarPtr saved = dos_get_dta();
    dos_set_dta(record);
    int found = dos_find_first(path, mask) == 0;
    attr = found ? dos_ref<DosFindData>(record)->attr : 0;
    dos_set_dta(saved);
    return found;
}

}  // namespace

int change_dir(const char* path) {
    size_t len = std::strlen(path);
    // The copy needs a byte for the NUL, so 79 characters is the longest path taken.
    if (len >= static_cast<size_t>(kPathSize)) return -1;
    char dir[kPathSize];
    std::memcpy(dir, path, len + 1);
    // DOS does not enter a directory spelled with a trailing backslash unless it is a root.
    // "C:\DOS\" becomes "C:\DOS", while "C:\" keeps its backslash because a colon stands before
    // it.
    if (len > 1 && dir[len - 1] == '\\' && dir[len - 2] != ':') dir[len - 1] = 0;
    if (dos_chdir(dir) != 0) return -1;
    // Changing the directory of another drive does not select that drive, so this is a second
    // step. It comes after the chdir has succeeded, so that a failure leaves the drive alone; 'c'
    // and 'C' both give 2.
    if (path[1] == ':' && char_is_letter(path[0])) dos_set_drive(static_cast<uint8_t>(char_upper(path[0]) - 'A'));
    return 0;
}

KeepCwd::KeepCwd() {
    char d[68] = "";
    (void)dos_get_cwd(0, d);  // a current directory that cannot be told counts as the root
    // DOS gives the directory without drive and leading backslash: drive 2 and "WORK" become
    // "C:\WORK".
    buf_format(path, sizeof path, "%c:\\%s", 'A' + dos_get_drive(), d);
}

KeepCwd::~KeepCwd() { change_dir(path); }

int dir_valid(const char* path) {
    char here[kPathSize];
    here[0] = static_cast<char>('A' + dos_get_drive());
    here[1] = ':';
    here[2] = '\\';
    if (dos_get_cwd(0, here + 3) != 0) here[3] = 0;
    int ok = change_dir(path) == 0;
    // Runs whether or not the first change succeeded; `here` carries its drive letter, so the
    // drive comes back as well.
    change_dir(here);
    return ok;
}

void full_path(char* path) {
    if (!path[0] || path[1] != ':' || path[2] == '\\') return;
    for (char* p = path; *p; ++p) *p = char_upper(*p);
    if (!char_is_letter(path[0])) return;
    char dir[kPathSize];
    // This call counts drives from 1 for A:, with 0 for the current one, so 'C' gives 3;
    // dos_get_drive counts from 0.
    if (dos_get_cwd(static_cast<uint8_t>(path[0] - 'A' + 1), dir) != 0) return;
    size_t dir_len = std::strlen(dir);
    size_t rest_len = std::strlen(path + 2);
    // "C:SUB\X" with C: in \WORK needs 3 + 4 + 1 + 5 = 13 characters for "C:\WORK\SUB\X". In a
    // root the directory is empty and its separator is not counted.
    size_t total = 3 + dir_len + (dir_len ? 1 : 0) + rest_len;
    if (total >= static_cast<size_t>(kPathSize)) return;
    // Built from the back, so the rest can move up in place.
    char* rest_to = path + 3 + dir_len + (dir_len ? 1 : 0);
    std::memmove(rest_to, path + 2, rest_len + 1);
    path[2] = '\\';
    std::memcpy(path + 3, dir, dir_len);
    if (dir_len) path[3 + dir_len] = '\\';
}

int dir_exists(const char* path) {
    // A root has no directory entry that a search could find, so it is answered from its spelling.
    if (std::strlen(path) == 3 && path[1] == ':' && path[2] == '\\') return 1;
    // A search for a wildcard finds "." as well: a mask names no directory.
    if (text_has_wildcard(path)) return 0;
    uint8_t attr = 0;
    // The mask adds directories to the search but does not shut out plain files, so the attribute
    // found has to decide.
    if (!find_one(path, ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM, attr)) return 0;
    return (attr & ATTR_DIRECTORY) ? 1 : 0;
}

int file_exists(const char* path) {
    uint8_t attr = 0;
    return find_one(path, ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE, attr);
}

void path_add_slash(char* path) {
    const char* last = std::strrchr(path, '\\');
    if (!last || last[1] == 0) return;
    // A dot anywhere counts, so "C:\A.B\SUB" gets no backslash either.
    if (std::strpbrk(path, ".*?")) return;
    size_t len = std::strlen(path);
    if (len + 1 >= static_cast<size_t>(kPathSize)) return;
    path[len] = '\\';
    path[len + 1] = 0;
}

bool path_extension_is(const char* path, const char* ext) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        // Restarting after each separator keeps a dot in a directory name from counting: "A.B\C"
        // has no extension.
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    }
    const char* dot = std::strrchr(base, '.');
    if (!dot) return false;
    return text_equal_nocase(dot + 1, ext);
}

bool is_file(const char* path) {
    uint8_t attr = 0;
    return dos_get_attr(path, attr) == 0 && !(attr & ATTR_DIRECTORY);
}

void take_extraction_dir() {
    if (extraction_dir[0] && extraction_dir[1] == ':') {
        char d = char_upper(extraction_dir[0]);
        if (d >= 'A' && d <= 'Z') extraction_drive = d - 'A';
        path_add_slash(extraction_dir);
    }
}

int path_search(const char* name, char* out, int out_size) {
    if (!name || !name[0] || out_size <= 0) return 0;
    char candidate[160];
    if (is_file(name)) {
        if (dos_truename(name, candidate) != 0) copy_text(candidate, sizeof candidate, name);
        copy_text(out, static_cast<size_t>(out_size), candidate);
        return 1;
    }
    const char* path = rt_getenv("PATH");
    while (path && *path) {
        const char* end = std::strchr(path, ';');
        size_t len = end ? static_cast<size_t>(end - path) : std::strlen(path);
        // Empty entries and those of 100 characters or more are passed over, which leaves room in
        // candidate for the name.
        if (len > 0 && len < 100) {
            std::memcpy(candidate, path, len);
            candidate[len] = 0;
            // After a bare "C:" no backslash is added, so the entry still means the current
            // directory of that drive.
            if (candidate[len - 1] != '\\' && candidate[len - 1] != ':') append_text(candidate, sizeof candidate, "\\");
            append_text(candidate, sizeof candidate, name);
            if (is_file(candidate)) {
                copy_text(out, static_cast<size_t>(out_size), candidate);
                return 1;
            }
        }
        if (!end) break;
        path = end + 1;
    }
    return 0;
}

bool probe_drive(const char* spec) { return crit_probe(spec) == 0; }

void path_split(const char* path, PathParts& out) {
    out = PathParts{};
    if (!path) return;
    const char* p = path;
    if (p[0] && p[1] == ':') {
        out.drive[0] = p[0];
        out.drive[1] = ':';
        p += 2;
    }
    const char* last = std::strrchr(p, '\\');
    // "C:\DIR\A.B.TXT" splits into "C:", "\DIR\", "A.B" and ".TXT"; without a backslash the
    // directory part is empty.
    const char* base = last ? last + 1 : p;
    size_t dir_len = static_cast<size_t>(base - p);
    if (dir_len >= sizeof out.dir) dir_len = sizeof out.dir - 1;
    std::memcpy(out.dir, p, dir_len);
    out.dir[dir_len] = 0;
    const char* dot = std::strrchr(base, '.');
    // "." and ".." are names, not extensions.
    if (dot && (std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0)) dot = nullptr;
    size_t name_len = dot ? static_cast<size_t>(dot - base) : std::strlen(base);
    if (name_len >= sizeof out.name) name_len = sizeof out.name - 1;
    std::memcpy(out.name, base, name_len);
    out.name[name_len] = 0;
    if (dot) copy_text(out.ext, sizeof out.ext, dot);
}
