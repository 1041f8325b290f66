#include "dirbrowse/file_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "ui/format.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/timing.h"
#include "ui/wildcard.h"

namespace {

const char* no_description(const char*, int) { return nullptr; }

FileTable tables[2];

template <typename T>
int compare_values(T a, T b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// The find record: our own disk transfer area, made once per boot.
FarPtr find_area() {
    static pc::StaticBlock record(sizeof(DosFindData));
    return record.get();
}

// The record count a table may be walked over: its capacity, as far as the
// table lies inside memory.
int usable_capacity(const FileTable& t) {
    if (t.base.is_null() || t.capacity <= 0) return 0;
    uint32_t room = static_cast<uint32_t>((pc::kMemorySize - t.base.linear()) / sizeof(FileRecord));
    return static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(t.capacity), room));
}

// The name stored in an entry, at most 12 characters.
void entry_name(const FileRecord& e, char* out) {
    size_t n = strnlen(e.name, 12);
    std::memcpy(out, e.name, n);
    out[n] = 0;
}

// Name part and extension (without the dot) of a name.
void split(const char* name, char* part, char* ext) {
    const char* dot = std::strchr(name, '.');
    size_t n = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    if (n > 12) n = 12;
    std::memcpy(part, name, n);
    part[n] = 0;
    if (dot) {
        size_t e = strnlen(dot + 1, 12);
        std::memcpy(ext, dot + 1, e);
        ext[e] = 0;
    } else {
        ext[0] = 0;
    }
}

// The extension order's key: the extension padded with blanks to 3, then
// the name part.
void extension_key(const FileRecord& e, char* key) {
    char name[13], part[13], ext[13];
    entry_name(e, name);
    split(name, part, ext);
    size_t ext_len = strnlen(ext, 3);
    for (size_t i = 0; i < 3; ++i) key[i] = i < ext_len ? ext[i] : ' ';
    std::strcpy(key + 3, part);
}

// 1 when `ext` (with its dot) is a whole entry of the configured archive
// extension list.
bool archive_extension(const char* ext) {
    const ConfigBlock& c = cfg();
    const char* list = c.archive_extensions;
    size_t list_len = strnlen(list, sizeof c.archive_extensions);
    size_t ext_len = std::strlen(ext);
    if (ext_len == 0) return false;
    size_t start = 0;
    while (start <= list_len) {
        size_t end = start;
        while (end < list_len && list[end] != ',') ++end;
        if (end - start == ext_len && text_compare_nocase(list + start, ext, ext_len) == 0) return true;
        start = end + 1;
    }
    return false;
}

int ascending(const FileRecord& a, const FileRecord& b, char key) {
    switch (key) {
    case 'N':
        return text_compare_nocase(a.name, b.name, sizeof a.name);
    case 'E': {
        char ka[20], kb[20];
        extension_key(a, ka);
        extension_key(b, kb);
        return text_compare_nocase(ka, kb, sizeof ka);
    }
    case 'D': {
        int c = compare_values<uint16_t>(a.date, b.date);
        return c ? c : compare_values<uint16_t>(a.time, b.time);
    }
    case 'S':
        return compare_values<uint32_t>(a.size, b.size);
    case 'T': {
        // Ascending puts untagged and smaller first; the tag order is used
        // descending, which gives tagged first, larger first.
        int c = compare_values<int>(a.state == FILE_TAGGED, b.state == FILE_TAGGED);
        return c ? c : compare_values<uint32_t>(a.size, b.size);
    }
    default:
        return 0;
    }
}

}  // namespace

const char* (*file_description)(const char* name, int max_length) = no_description;

FileTable& file_table(int which) {
    FileTable& t = tables[which == 1 ? 1 : 0];
    FarPtr area = file_table_area[which == 1 ? 1 : 0];
    if (!(t.base == area)) t.count = 0;
    t.base = area;
    t.capacity = files_per_directory;
    return t;
}

int file_count(const FileTable& table) {
    int limit = usable_capacity(table);
    int n = 0;
    while (n < limit && table[n].name[0]) ++n;
    return n;
}

int file_read_dir(FileTable& table, const char* spec, int mode) {
    table.count = 0;
    int capacity = usable_capacity(table);
    if (capacity > 0) std::memset(&table[0], 0, static_cast<size_t>(capacity) * sizeof(FileRecord));
    if (!spec) return 1;

    // Directory part (up to and including the last "\" or ":") and mask.
    size_t len = std::strlen(spec);
    if (len >= static_cast<size_t>(kPathSize)) return 1;
    char dir[kPathSize + 8];
    char mask[kPathSize];
    size_t split_at = 0;
    for (size_t i = 0; i < len; ++i)
        if (spec[i] == '\\' || spec[i] == ':') split_at = i + 1;
    std::memcpy(dir, spec, split_at);
    dir[split_at] = 0;
    std::strcpy(mask, spec + split_at);
    for (char* p = mask; *p; ++p) *p = char_upper(*p);
    if (!mask[0]) std::strcpy(mask, "*.*");

    // The archives-only mask: "$.$" lists every archive, "A*.$" the
    // archives whose names match A*.
    bool archives_only = false;
    if (char* dot = std::strchr(mask, '.'); dot && std::strcmp(dot, ".$") == 0) {
        archives_only = true;
        *dot = 0;
        if (std::strcmp(mask, "$") == 0) std::strcpy(mask, "*");
        if (std::strlen(mask) > 12) mask[12] = 0;
        std::strcat(mask, ".*");
    }

    // The directory must exist. Its name without the trailing "\", except
    // for a root; an empty directory part is the current directory.
    char check[kPathSize];
    std::strcpy(check, dir);
    size_t clen = std::strlen(check);
    bool root = clen == 0 || (clen == 1 && check[0] == '\\') || (clen == 2 && check[1] == ':') ||
                (clen == 3 && check[1] == ':' && check[2] == '\\');
    if (!root) {
        if (check[clen - 1] == '\\') check[clen - 1] = 0;
        if (!dir_exists(check)) return 1;
    }

    std::strcat(dir, "*.*");
    FarPtr area = find_area();
    if (area.is_null()) return 0;
    const DosFindData* found = dos_ref<DosFindData>(area);
    FarPtr saved_dta = dos_get_dta();
    dos_set_dta(area);
    int stored = 0;
    const uint8_t search = ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;
    for (uint16_t err = dos_find_first(dir, search); err == 0 && stored < capacity - 1; err = dos_find_next()) {
        char name[13];
        size_t n = strnlen(found->name, 12);
        for (size_t i = 0; i < n; ++i) name[i] = char_upper(found->name[i]);
        name[n] = 0;
        if (!name[0]) continue;
        uint8_t attr = static_cast<uint8_t>(found->attr & ~ATTR_LINK);
        FileRecord& e = table[stored];
        if (attr & ATTR_DIRECTORY) {
            if (mode == 2 || std::strcmp(name, ".") == 0) continue;
            std::memcpy(e.name, name, n + 1);
            e.attributes = attr;
            ++stored;
            continue;
        }
        if (archives_only) {
            const char* ext = std::strchr(name, '.');
            if (!ext || !archive_extension(ext)) continue;
        }
        if (!wild_match(name, mask)) continue;
        std::memcpy(e.name, name, n + 1);
        e.attributes = attr;
        e.date = found->date;
        e.time = found->time;
        e.size = found->size;
        ++stored;
    }
    dos_set_dta(saved_dta);
    table.count = stored;
    if (stored >= 2) file_sort(table, stored, cfg().dir_sort_key);
    return 0;
}

int file_compare(const FileRecord& a, const FileRecord& b, char key, char direction) {
    if (key != 'T') {
        bool ad = a.attributes & ATTR_DIRECTORY, bd = b.attributes & ATTR_DIRECTORY;
        if (ad != bd) return ad ? -1 : 1;
        if (ad) {
            int c = text_compare_nocase(a.name, b.name, sizeof a.name);
            return key == 'N' && direction == 'D' ? -c : c;
        }
    }
    return direction == 'D' ? ascending(b, a, key) : ascending(a, b, key);
}


namespace {

// A record's place in an order, worked out once per record: what
// file_compare looks at, upper-cased and packed, so that sorting thousands
// of files compares keys and never takes names apart again.
struct SortKey {
    uint8_t group;       // 0 directories, 1 files (one group for the tag order)
    uint64_t number;     // date and time, size, or tag and size
    char text[20];       // upper-cased name, or the extension key
    uint32_t index;
};

SortKey sort_key(const FileRecord& e, char key, uint32_t index) {
    SortKey k{};
    k.index = index;
    bool dir = e.attributes & ATTR_DIRECTORY;
    k.group = key == 'T' || dir ? 0 : 1;
    if (key == 'T') {
        k.number = (static_cast<uint64_t>(e.state == FILE_TAGGED) << 32) | uint32_t(e.size);
    } else if (dir || key == 'N') {
        entry_name(e, k.text);
    } else if (key == 'E') {
        extension_key(e, k.text);
    } else if (key == 'D') {
        k.number = (static_cast<uint64_t>(uint16_t(e.date)) << 16) | uint16_t(e.time);
    } else {
        k.number = uint32_t(e.size);
    }
    for (char* p = k.text; *p; ++p) *p = char_upper(*p);
    return k;
}

}  // namespace

void file_sort(FileTable& table, int count, char key) {
    if (!key || !std::strchr("NEDST", key)) return;
    count = std::min(count, usable_capacity(table) - 1);
    if (count < 2) return;
    char direction = cfg_sort_direction(key);
    std::vector<SortKey> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) keys.push_back(sort_key(table[i], key, static_cast<uint32_t>(i)));
    // The same order as file_compare: directories first by name (reversed
    // only by the descending name order), files by the key in its
    // direction; records that compare equal keep their order.
    bool reverse_dirs = key == 'N' && direction == 'D';
    bool reverse_files = direction == 'D';
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.group != b.group) return a.group < b.group;
        bool reverse = a.group == 0 && key != 'T' ? reverse_dirs : reverse_files;
        int c = std::strcmp(a.text, b.text);
        if (c == 0) c = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        if (c != 0) return reverse ? c > 0 : c < 0;
        return a.index < b.index;
    });
    std::vector<FileRecord> sorted;
    sorted.reserve(keys.size());
    for (const SortKey& k : keys) sorted.push_back(table[static_cast<int>(k.index)]);
    std::memcpy(&table[0], sorted.data(), sorted.size() * sizeof(FileRecord));
}

void file_format_line(const FileRecord& e, char* out, size_t size) {
    if (!out || size == 0) return;
    char name[13], part[13], ext[13];
    entry_name(e, name);
    split(name, part, ext);
    char mark = e.state == FILE_TAGGED ? static_cast<char>(0xFB)
                : (e.state == FILE_DELETED || e.state == FILE_MOVED) ? '#'
                                                                      : ' ';
    const char* state_text = e.state == FILE_DELETED ? "<--DELETED-->" : e.state == FILE_MOVED ? "<--MOVED-->" : "";
    if (e.attributes & ATTR_DIRECTORY) {
        int name_len = static_cast<int>(std::strlen(name));
        int gap = name_len < 12 ? 1 : name_len - 11;
        buf_format(out, size, "%c<%s>%-*.*s%-22.22s", mark, name, gap, gap, "", state_text);
        return;
    }
    if (state_text[0]) {
        buf_format(out, size, "%c%-8.8s %-3.3s %-23.23s", mark, part, ext, state_text);
        return;
    }
    char date[12], time[12];
    buf_format(date, sizeof date, "%s", fmt_file_date(8, e.date));
    buf_format(time, sizeof time, "%s", fmt_file_time(8, e.time));
    // Unsigned, in its 8 columns (fmt_size): the list's half window ends
    // just after them.
    char bytes[16];
    fmt_size(bytes, sizeof bytes, e.size, 8);
    char r = (e.attributes & ATTR_READONLY) ? 'R' : '_';
    char h = (e.attributes & ATTR_HIDDEN) ? 'H' : '_';
    char s = (e.attributes & ATTR_SYSTEM) ? 'S' : '_';
    char a = (e.attributes & ATTR_ARCHIVE) ? 'A' : '_';
    const char* description = file_description ? file_description(name, 200) : nullptr;
    if (description) {
        const ConfigBlock& c = cfg();
        // Layout '2' puts the description in place of the details; '1', or
        // the with-details switch, after them.
        if (c.descriptions_with_details == 'Y' || c.description_layout != '2')
            buf_format(out, size, "%c%-8.8s %-3.3s %8.8s %5.5s %s %c%c%c%c %-80.80s", mark, part, ext, date, time,
                       bytes, r, h, s, a, description);
        else
            buf_format(out, size, "%c%-8.8s %-3.3s %-80.80s", mark, part, ext, description);
        return;
    }
    buf_format(out, size, "%c%-8.8s %-3.3s %8.8s %5.5s %s %c%c%c%c", mark, part, ext, date, time, bytes, r, h, s,
               a);
}

void file_draw_line(const FileRecord& entry, int row, int col, int colour, int width, int offset) {
    char line[kLineBufSize];
    file_format_line(entry, line, sizeof line);
    scr_field(row, col, colour, line, offset, width);
}

int file_tagged_totals(const FileTable& table, uint32_t& size) {
    int limit = usable_capacity(table);
    int count = 0;
    size = 0;
    for (int i = 0; i < limit; ++i) {
        const FileRecord& e = table[i];
        if (!e.name[0]) break;
        if (e.state == FILE_TAGGED && !(e.attributes & ATTR_DIRECTORY)) {
            ++count;
            // Held to the largest figure instead of wrapping round.
            size = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(size) + e.size, 0xFFFFFFFFu));
        }
    }
    return count;
}

int file_totals_line(const FileTable& table, int show, int colour, int row, int col) {
    uint32_t size = 0;
    int count = show ? file_tagged_totals(table, size) : 0;
    char total[16];
    fmt_size(total, sizeof total, size, 9);
    scr_printf(row + 1, col, colour, "[FILES TAGGED=%5.5d TOT-SIZE=%s]", count, total);
    return count;
}
