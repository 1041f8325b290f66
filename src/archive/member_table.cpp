#include "archive/member_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/formats.h"
#include "pc/machine.h"
#include "ui/wildcard.h"

MemberTable members;
DirNameTable dir_names;
char archive_comment[257];
uint32_t archive_length;
int archive_notice;
int not_dos_names;
uint32_t data_offset;
char sfx_name[16];
int sfx_row;
int spanned_zip;
char file_mask[16];

namespace {

// A host-side index of the slots: the hash of each slot's text (0 = empty)
// and the slot found last. Members of one directory usually come together,
// and a path is held by one slot at most, so trying the last one first and
// comparing hashes before texts gives the same answer as the search in slot
// order. The index belongs to one table of one boot; anything else makes it
// be rebuilt from the slots themselves.
struct SlotIndex {
    bool valid = false;   // false: rebuilt at the next look-up
    uint32_t base = 0;
    std::vector<uint32_t> hash;
    int last_hit = -1;
} slot_index;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { slot_index = SlotIndex{}; });

uint32_t text_hash(const char* s) {
    uint32_t h = 2166136261u;
    for (; *s; ++s) h = (h ^ static_cast<uint8_t>(*s)) * 16777619u;
    return h | 1u;
}

SlotIndex& index_for_table() {
    SlotIndex& x = slot_index;
    uint32_t base = dir_names.base.linear();
    if (!x.valid || x.base != base ||
        x.hash.size() != static_cast<size_t>(std::max(dir_names.slots, 0))) {
        x.valid = true;
        x.base = base;
        x.hash.assign(static_cast<size_t>(std::max(dir_names.slots, 0)), 0);
        for (int i = 0; i < dir_names.slots; ++i) {
            const char* t = dir_names.slot(i);
            x.hash[static_cast<size_t>(i)] = t[0] ? text_hash(t) : 0;
        }
        x.last_hit = -1;
    }
    return x;
}

}  // namespace

void clear_dir_names() {
    if (dir_names.base.is_null()) return;
    std::memset(dir_names.slot(0), 0, static_cast<size_t>(dir_names.slots) * kDirNameSlotSize);
    SlotIndex& x = index_for_table();
    std::fill(x.hash.begin(), x.hash.end(), 0u);
    x.last_hit = -1;
}

char* intern_dir_name(const char* path, bool clear_first) {
    if (clear_first) clear_dir_names();
    if (dir_names.base.is_null()) return nullptr;
    char text[kDirNameSlotSize];
    size_t n = std::strlen(path);
    if (n > 50) {
        std::memcpy(text, path + (n - 50), 50);
        text[0] = '.';
        text[1] = '.';
        text[50] = 0;
    } else {
        std::memcpy(text, path, n + 1);
    }
    SlotIndex& x = index_for_table();
    uint32_t h = text_hash(text);
    if (x.last_hit >= 0 && x.hash[static_cast<size_t>(x.last_hit)] == h) {
        char* s = dir_names.slot(x.last_hit);
        if (std::strcmp(s, text) == 0) return s;
    }
    for (int i = 0; i < dir_names.slots; ++i) {
        uint32_t sh = x.hash[static_cast<size_t>(i)];
        char* s = dir_names.slot(i);
        if (sh == 0) {
            std::memcpy(s, text, std::strlen(text) + 1);
            x.hash[static_cast<size_t>(i)] = h;
            x.last_hit = i;
            return s;
        }
        if (sh == h && std::strcmp(s, text) == 0) {
            x.last_hit = i;
            return s;
        }
    }
    return nullptr;
}

void members_begin_read() {
    archive_comment[0] = 0;
    members.last_index = -1;
    members.table_full = 0;
}

namespace {

bool is_separator(char c, PathStyle style) {
    switch (style) {
        case PATHS_ZIP: return c == '/';
        case PATHS_DOS: return c == '\\' || c == '/';
        default: return false;
    }
}

// A name that a DOS archiver could not have stored: more than 12
// characters, or more than 3 after its last dot.
bool is_dos_name(const char* name, int n) {
    if (n > 12) return false;
    int dot = -1;
    for (int i = 0; i < n; ++i) {
        if (name[i] == '.') dot = i;
    }
    return dot < 0 || n - dot <= 4;
}

constexpr char kNotDosName[] = "NOTDOS.$$$";

}  // namespace

int member_append(const char* path, int length, PathStyle style, const MemberRecord& fields,
                  bool& first_intern) {
    // A full table takes nothing more, even from a caller that goes on.
    if (members.table_full) return 1;
    int idx = members.last_index + 1;
    // The table holds capacity - 1 members; it is full only when one more
    // would have been kept, so an archive of exactly that many is read whole.
    bool full = idx >= members.capacity - 1;
    int notdos_before = not_dos_names;
    MemberRecord& r = members[idx];
    r = fields;
    int start = 0;
    while (start < length && is_separator(path[start], style)) ++start;
    int cut = -1;
    for (int i = start; i < length; ++i) {
        if (is_separator(path[i], style)) cut = i;
    }
    const char* name = cut < 0 ? path + start : path + cut + 1;
    int name_len = static_cast<int>(path + length - name);
    if (!is_dos_name(name, name_len)) {
        name = kNotDosName;
        name_len = sizeof kNotDosName - 1;
        not_dos_names = 1;
    }
    std::memcpy(r.name, name, static_cast<size_t>(name_len));
    std::memset(r.name + name_len, 0, sizeof(r.name) - static_cast<size_t>(name_len));
    if (full && (!file_mask[0] || wild_match(r.name, file_mask))) {
        std::memset(&r, 0, sizeof r);
        not_dos_names = notdos_before;
        members.table_full = 1;
        return 1;
    }
    r.dir_name = FarPtr();
    if (cut > start) {
        // The directory's last 255 characters; intern_dir_name keeps 50.
        char dir[256];
        int dl = cut - start < 255 ? cut - start : 255;
        std::memcpy(dir, path + (cut - dl), static_cast<size_t>(dl));
        dir[dl] = 0;
        if (style == PATHS_DOS) {
            for (int i = 0; i < dl; ++i) {
                if (dir[i] == '/') dir[i] = '\\';
            }
        }
        char* slot = intern_dir_name(dir, first_intern);
        first_intern = false;
        if (!slot) return READ_DIR_FULL;
        r.dir_name = far_of(slot);
    }
    if (file_mask[0] && !wild_match(r.name, file_mask)) return 0;
    members.last_index = static_cast<int16_t>(idx);
    return 0;
}

int method_count(char kind) {
    const ArchiveFormat* f = archive_format(kind);
    return f ? f->method_count : 0;
}

const char* method_name(char kind, int index) {
    const ArchiveFormat* f = archive_format(kind);
    if (!f || index < 0 || index >= f->method_count) return "";
    const char* name = f->method_names[index];
    return std::strcmp(name, " ") == 0 ? "" : name;
}
