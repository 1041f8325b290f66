#include "archive/identify.h"

#include <cstdio>
#include <cstring>

#include "archive/member_table.h"
#include "archive/readers.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "startup/config_block.h"
#include "ui/msgbox.h"

const SfxProbeRow SfxProbeTable[] = {
    {0, "", ' '},
    {1, "[ARJ      ]", 'r'},
    {1, "[RAR      ]", 'q'},
    {1, "[ZIP      ]", 'z'},
    {1260, "[LHARC112 ]", 'l'},
    {1263, "[LHARC113C]", 'l'},
    {1290, "[LHARC10  ]", 'l'},
    {1292, "[LHARC?2  ]", 'l'},
    {1295, "[LHARC113 ]", 'l'},
    {1322, "[LHARC10  ]", 'l'},
    {1635, "[LHA205-S ]", 'l'},
    {1636, "[LHA211-S ]", 'l'},
    {1637, "[LHA210-S ]", 'l'},
    {1839, "[LHARC112 ]", 'l'},
    {1870, "[LHARC113C]", 'l'},
    {1871, "[LHARC?1  ]", 'l'},
    {1944, "[LHA205-L ]", 'l'},
    {1945, "[LHA211-L ]", 'l'},
    {1946, "[LHA210-L ]", 'l'},
    {6744, "[PAK16    ]", 'k'},
    {6867, "[PAK250   ]", 'k'},
    {7168, "[CENTRALsx]", 'z'},
    {7716, "[ARC6     ]", 'a'},
    {7746, "[ARC5     ]", 'a'},
    {8601, "[PAK21    ]", 'k'},
    {9758, "[PKARC35  ]", 'a'},
    {13138, "[PKPAK361 ]", 'a'},
    {13474, "[SQZ1082s ]", 's'},
    {20624, "[SQZ1082l ]", 's'},
    {0, "", ' '},
};

char last_extension[4];

namespace {

constexpr int kProbeBytes = 41;

const uint8_t kRarStart[] = {'R', 'a', 'r', '!', 0x1A};
const uint8_t kRarMarker[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
const uint8_t kSzdd[] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
const uint8_t kKwaj[] = {'K', 'W', 'A', 'J', 0x88, 0xF0, 0x27, 0xD1};
const uint8_t kHap[] = {0x91, 0x33, 'H', 'F'};
const uint8_t kZipLocal[] = {'P', 'K', 3, 4};
const uint8_t kZipSpanning[] = {'P', 'K', 7, 8};
const uint8_t kZipEnd[] = {'P', 'K', 5, 6};

bool starts_with(const uint8_t* buf, const uint8_t* sig, size_t n) { return std::memcmp(buf, sig, n) == 0; }

// The extension of the last path component (without the dot), or null.
const char* path_extension(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    }
    const char* dot = std::strrchr(base, '.');
    return dot ? dot + 1 : nullptr;
}

bool equal_nocase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// A private disk transfer area, so that a caller's own find-first/next walk
// is not disturbed by the backup-set search.
FarPtr identify_dta() {
    static pc::StaticBlock dta(sizeof(DosFindData));
    return dta.get();
}

bool find_file(const char* spec, char* found_name) {
    FarPtr saved = dos_get_dta();
    FarPtr dta = identify_dta();
    if (!dta.is_null()) dos_set_dta(dta);
    bool ok = dos_find_first(spec, 0) == 0;
    if (ok && found_name) {
        const DosFindData* d = dos_ref<DosFindData>(dos_get_dta());
        std::memcpy(found_name, d->name, sizeof d->name);
        found_name[12] = 0;
    }
    dos_set_dta(saved);
    return ok;
}

// The first `n` bytes of a file; false when it does not open or is shorter.
bool file_starts_with(const char* path, const uint8_t* sig, uint16_t n) {
    uint16_t h;
    if (dos_open(path, OPEN_READ, h) != 0) return false;
    uint8_t buf[8];
    uint16_t got = 0;
    bool ok = n <= sizeof buf && dos_read(h, buf, n, got) == 0 && got == n && starts_with(buf, sig, n);
    dos_close(h);
    return ok;
}

// The last part of a split ZIP set (NAME.ZIP) is recognised by its first
// part NAME.Z01 beside it, which starts with the spanning marker; its own
// bytes start in the middle of a member.
bool is_split_set_last_part(const char* path) {
    const char* ext = path_extension(path);
    if (!ext || !equal_nocase(ext, "ZIP")) return false;
    char first[160];
    size_t stem = static_cast<size_t>(ext - path);
    if (stem + 4 > sizeof first) return false;
    std::memcpy(first, path, stem);
    std::memcpy(first + stem, "Z01", 4);
    return file_starts_with(first, kZipSpanning, 4);
}

void set_row(int row, uint32_t offset) {
    sfx_row = row;
    data_offset = offset;
    std::memcpy(sfx_name, SfxProbeTable[row].name, sizeof SfxProbeTable[row].name);
    sfx_name[sizeof SfxProbeTable[row].name] = 0;
}

// The tests on the 41 bytes at one probe position. `expected` is blank at
// the file start (every test runs) and the row's kind at a probe row (only
// that kind's tests run). Returns the kind found, or 0.
int probe_tests(const uint8_t* buf, const uint8_t* file_start, const uint8_t* last_two, char expected) {
    bool all = expected == ' ';
    if (all && starts_with(buf, kRarStart, sizeof kRarStart)) return 'q';
    if (all && (starts_with(buf, kKwaj, sizeof kKwaj) || starts_with(buf, kSzdd, sizeof kSzdd))) return 'w';
    if (all && starts_with(buf, kHap, sizeof kHap)) return 'h';
    if (all && buf[0] == 'U' && buf[1] == 'C' && buf[2] == '2' && buf[3] == 0x1A) return 'u';
    if ((all || expected == 'k') && buf[0] == 0x1A && last_two[0] == 0xFE && last_two[1] == 0x00) return 'k';
    if ((all || expected == 's') && std::memcmp(buf, "HLSQZ", 5) == 0) return 's';
    if ((all || expected == 'l') && buf[2] == '-' && buf[3] == 'l' && buf[4] == 'h' && buf[6] == '-') return 'l';
    if (all || expected == 'z') {
        if (starts_with(buf, kZipLocal, 4)) return 'z';
        if (starts_with(buf, kZipSpanning, 4)) {
            spanned_zip = 1;
            return 'x';
        }
    }
    // A program compressed by PKLITE carries "$L" at bytes 5-6 of the file;
    // its compressed code can look like an ARC or ZOO header anywhere.
    if (file_start[5] == '$' && file_start[6] == 'L') return 0;
    if (all || expected == 'a' || expected == 'k') {
        bool pklite = std::memcmp(file_start + 30, "PKLITE Copr", 11) == 0;
        if (!pklite && buf[0] == 0x1A) {
            if (buf[1] >= 1 && buf[1] <= 15) return 'a';
            return 0;
        }
    }
    if ((all || expected == 'o') && std::memcmp(buf, "ZOO", 3) == 0) return 'o';
    return 0;
}

}  // namespace

int identify_archive(const char* path) {
    spanned_zip = 0;
    data_offset = 0;
    sfx_row = 0;
    sfx_name[0] = 0;

    // Backup sets on floppies: the first disk must be in the drive.
    char drive = path[0];
    if ((drive == 'A' || drive == 'B') && path[1] == ':') {
        char spec[16];
        std::snprintf(spec, sizeof spec, "%c:\\PKBACK#.*", drive);
        char found[13];
        if (find_file(spec, found) && std::strcmp(found, "PKBACK#.001") != 0) {
            msg_info("Insert first disk of backup set", " ", "Press any key when ready..", 0);
            std::snprintf(spec, sizeof spec, "%c:\\PKBACK#.001", drive);
            if (!find_file(spec, nullptr)) return KIND_OPEN_FAILED;
        }
    }

    const char* ext = path_extension(path);
    if (ext && equal_nocase(ext, "PAK")) return 'k';
    if (is_split_set_last_part(path)) {
        spanned_zip = 1;
        return 'x';
    }

    uint16_t h;
    if (dos_open(path, OPEN_READ, h) != 0) return KIND_OPEN_FAILED;

    uint8_t file_start[kProbeBytes] = {};
    uint16_t start_count = 0;
    uint8_t last_two[2] = {};
    uint32_t pos;
    uint16_t got = 0;
    int kind = 0;
    bool probe = dos_seek(h, -2, SEEK_FROM_END, pos) == 0 && dos_read(h, last_two, 2, got) == 0 && got == 2 &&
                 dos_seek(h, 0, SEEK_FROM_START, pos) == 0;
    if (probe) {
        int row = 0;
        uint32_t at = 0;
        char expected = ' ';
        for (;;) {
            uint8_t buf[kProbeBytes];
            got = 0;
            if (dos_read(h, buf, kProbeBytes, got) != 0) got = 0;
            if (row == 0) {
                std::memcpy(file_start, buf, got);
                start_count = got;
            }
            if (got == kProbeBytes) {
                kind = probe_tests(buf, file_start, last_two, expected);
                if (kind) {
                    if (row != 0) {
                        kind = SfxProbeTable[row].kind;
                        set_row(row, at);
                    }
                    break;
                }
            }
            // Next probe row; one whose offset cannot be reached is passed.
            for (;;) {
                ++row;
                if (SfxProbeTable[row].offset == 0) break;
                if (dos_seek(h, static_cast<int32_t>(SfxProbeTable[row].offset), SEEK_FROM_START, pos) == 0 &&
                    pos == SfxProbeTable[row].offset)
                    break;
            }
            if (SfxProbeTable[row].offset == 0) {
                sfx_row = 0;
                break;
            }
            at = SfxProbeTable[row].offset;
            expected = SfxProbeTable[row].kind;
        }
    } else {
        // A file of fewer than two bytes: keep what there is of its start.
        if (dos_seek(h, 0, SEEK_FROM_START, pos) == 0 && dos_read(h, file_start, kProbeBytes, got) == 0)
            start_count = got;
    }
    dos_close(h);
    if (kind) return kind;

    uint32_t arj_offset = 1;
    if (read_arj(path, arj_offset) == 0) {
        set_row(kSfxRowArj, arj_offset);
        if (arj_offset == 0) sfx_row = 0;
        return 'r';
    }
    int32_t at = find_signature(path, kRarMarker, sizeof kRarMarker, 10000);
    if (at >= 0) {
        set_row(kSfxRowRar, static_cast<uint32_t>(at));
        return 'q';
    }
    at = find_signature(path, kZipLocal, sizeof kZipLocal, 50000);
    if (at >= 0) {
        set_row(kSfxRowZip, static_cast<uint32_t>(at));
        return 'z';
    }
    // A ZIP without members is nothing but its end record.
    if (start_count >= 4 && starts_with(file_start, kZipEnd, 4)) return 'z';
    return KIND_UNKNOWN;
}

int32_t find_signature(const char* path, const uint8_t* bytes, int length, int32_t limit) {
    if (length <= 0 || length > 50) return -1;
    uint16_t h;
    if (dos_open(path, OPEN_READ, h) != 0) return -1;
    // Two 50-byte halves: the block being searched and the one after it, so
    // that a signature crossing a block boundary is seen.
    uint8_t window[100] = {};
    uint16_t last = 0;
    if (dos_read(h, window, 50, last) != 0) last = 0;
    int32_t found = -1;
    int32_t blocks = 0;
    bool at_limit = false;
    while (last > 0 && found < 0) {
        uint16_t next = 0;
        if (dos_read(h, window + 50, 50, next) != 0) next = 0;
        int avail = last + next;
        for (int i = 0; i < 50; ++i) {
            if (i + length <= avail && std::memcmp(window + i, bytes, static_cast<size_t>(length)) == 0) {
                found = blocks * 50 + i;
                break;
            }
        }
        if (found >= 0) break;
        std::memmove(window, window + 50, 50);
        std::memset(window + 50, 0, 50);
        ++blocks;
        last = next;
        if (limit > 0 && blocks * 50 > limit - 50) {
            at_limit = true;
            break;
        }
    }
    // Stopped at the limit: the block read last is searched where the whole
    // signature lies inside it.
    if (found < 0 && at_limit) {
        for (int i = 0; i + length < 50 && i + length <= last; ++i) {
            if (std::memcmp(window + i, bytes, static_cast<size_t>(length)) == 0) {
                found = blocks * 50 + i;
                break;
            }
        }
    }
    dos_close(h);
    return found;
}

const char* archive_type_name(const char* path) {
    static char name[4];
    last_extension[0] = 0;
    const char* dot = std::strrchr(path, '.');
    if (dot && std::strlen(dot + 1) <= 3) std::strcpy(last_extension, dot + 1);

    int kind = identify_archive(path);
    const ConfigBlock& c = cfg();
    const char* type = nullptr;
    const char* program = nullptr;
    switch (kind) {
        case 'z': type = "ZIP"; program = c.pkzip_program; break;
        case 'a': type = "ARC"; program = c.pkunpak_program; break;
        case 'h': type = "HAP"; program = c.hap_program; break;
        case 'k': type = "PAK"; program = c.pak_program; break;
        case 'l': type = "LZH"; program = c.lha_program; break;
        case 'o': type = "ZOO"; program = c.zoo_program; break;
        case 'q': type = "RAR"; program = c.rar_program; break;
        case 'r': type = "ARJ"; program = c.arj_program; break;
        case 's': type = "SQZ"; program = c.sqz_program; break;
        case 'u': type = "UC2"; program = c.uc_program; break;
        case 'x':
            msg_error("Operation can not be performed on", "a spanned ZIP file.");
            return nullptr;
        default:
            return nullptr;
    }
    if (program[0] == 0) return nullptr;
    std::strcpy(name, type);
    return name;
}
