#include "ui/paths.h"

#include <cstring>

#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "ui/strings.h"

namespace {

// The find record the existence tests search through; it lives in the
// program's data segment, as DOS writes it at the disk transfer address.
FarPtr find_record() {
    static pc::StaticBlock record(sizeof(DosFindData));
    return record.get();
}

// One find-first with our own DTA; the caller's DTA (and with it any search
// the caller has going) is put back afterwards. 0 when nothing was found,
// else 1 and the entry's attribute.
int find_one(const char* path, uint8_t mask, uint8_t& attr) {
    FarPtr record = find_record();
    if (record.is_null()) return 0;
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
    if (len >= static_cast<size_t>(kPathSize)) return -1;
    char dir[kPathSize];
    std::memcpy(dir, path, len + 1);
    if (len > 1 && dir[len - 1] == '\\' && dir[len - 2] != ':') dir[len - 1] = 0;
    if (dos_chdir(dir) != 0) return -1;
    if (path[1] == ':' && char_is_letter(path[0])) dos_set_drive(static_cast<uint8_t>(char_upper(path[0]) - 'A'));
    return 0;
}

int dir_valid(const char* path) {
    char here[kPathSize];
    here[0] = static_cast<char>('A' + dos_get_drive());
    here[1] = ':';
    here[2] = '\\';
    if (dos_get_cwd(0, here + 3) != 0) here[3] = 0;
    int ok = change_dir(path) == 0;
    change_dir(here);
    return ok;
}

void full_path(char* path) {
    if (!path[0] || path[1] != ':' || path[2] == '\\') return;
    for (char* p = path; *p; ++p) *p = char_upper(*p);
    if (!char_is_letter(path[0])) return;
    char dir[kPathSize];
    if (dos_get_cwd(static_cast<uint8_t>(path[0] - 'A' + 1), dir) != 0) return;
    size_t dir_len = std::strlen(dir);
    size_t rest_len = std::strlen(path + 2);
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
    if (std::strlen(path) == 3 && path[1] == ':' && path[2] == '\\') return 1;
    uint8_t attr = 0;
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
    if (std::strpbrk(path, ".*?")) return;
    size_t len = std::strlen(path);
    if (len + 1 >= static_cast<size_t>(kPathSize)) return;
    path[len] = '\\';
    path[len + 1] = 0;
}

bool path_extension_is(const char* path, const char* ext) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    }
    const char* dot = std::strrchr(base, '.');
    if (!dot) return false;
    const char* a = dot + 1;
    for (; *a && *ext; ++a, ++ext) {
        if (char_upper(*a) != char_upper(*ext)) return false;
    }
    return *a == *ext;
}
