#include "archive/identify.h"

#include <cstdio>
#include <cstring>

#include "archive/member_table.h"
#include "archive/reader_file.h"
#include "config/config_block.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "ui/msgbox.h"
#include "ui/strings.h"

const SfxProbeRow SfxProbeTable[] = {
    {0, "", KIND_NONE},
    {1, "[ARJ      ]", KIND_ARJ},
    {1, "[RAR      ]", KIND_RAR},
    {1, "[ZIP      ]", KIND_ZIP},
    {1260, "[LHARC112 ]", KIND_LZH},
    {1263, "[LHARC113C]", KIND_LZH},
    {1290, "[LHARC10  ]", KIND_LZH},
    {1292, "[LHARC?2  ]", KIND_LZH},
    {1295, "[LHARC113 ]", KIND_LZH},
    {1322, "[LHARC10  ]", KIND_LZH},
    {1635, "[LHA205-S ]", KIND_LZH},
    {1636, "[LHA211-S ]", KIND_LZH},
    {1637, "[LHA210-S ]", KIND_LZH},
    {1839, "[LHARC112 ]", KIND_LZH},
    {1870, "[LHARC113C]", KIND_LZH},
    {1871, "[LHARC?1  ]", KIND_LZH},
    {1944, "[LHA205-L ]", KIND_LZH},
    {1945, "[LHA211-L ]", KIND_LZH},
    {1946, "[LHA210-L ]", KIND_LZH},
    {6744, "[PAK16    ]", KIND_PAK},
    {6867, "[PAK250   ]", KIND_PAK},
    {7168, "[CENTRALsx]", KIND_ZIP},
    {7716, "[ARC6     ]", KIND_ARC},
    {7746, "[ARC5     ]", KIND_ARC},
    {8601, "[PAK21    ]", KIND_PAK},
    {9758, "[PKARC35  ]", KIND_ARC},
    {13138, "[PKPAK361 ]", KIND_ARC},
    {13474, "[SQZ1082s ]", KIND_SQZ},
    {20624, "[SQZ1082l ]", KIND_SQZ},
    {0, "", KIND_NONE},
};

char last_extension[4];

namespace {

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

// Backup sets on floppies: the first disk must be in the drive. False when
// it was asked for and is not there.
bool first_backup_disk_present(const char* path) {
    char drive = path[0];
    if ((drive != 'A' && drive != 'B') || path[1] != ':') return true;
    char spec[16];
    std::snprintf(spec, sizeof spec, "%c:\\PKBACK#.*", drive);
    char found[13];
    if (!find_file(spec, found) || std::strcmp(found, "PKBACK#.001") == 0) return true;
    msg_info("Insert first disk of backup set", " ", "Press any key when ready..", 0);
    std::snprintf(spec, sizeof spec, "%c:\\PKBACK#.001", drive);
    return find_file(spec, nullptr);
}

void set_row(int row, uint32_t offset) {
    sfx_row = row;
    data_offset = offset;
    std::memcpy(sfx_name, SfxProbeTable[row].name, sizeof SfxProbeTable[row].name);
    sfx_name[sizeof SfxProbeTable[row].name] = 0;
}

// Whether the format's probe test runs at a probe row of kind `expected`
// (KIND_NONE: the file start, where every test runs).
bool runs_at(const ArchiveFormat& f, ArchiveKind expected) {
    if (!f.bid) return false;
    if (expected == KIND_NONE) return true;
    return std::strchr(f.probe_kinds, static_cast<char>(expected)) != nullptr;
}

// The first format whose test succeeds on the bytes at one probe position,
// or null.
const ArchiveFormat* probe(const ProbeBytes& bytes, ArchiveKind expected) {
    for (const ArchiveFormat* const* f = archive_formats; *f; ++f) {
        if (runs_at(**f, expected) && (*f)->bid(bytes)) return *f;
    }
    return nullptr;
}

// A spanned ZIP, recognised by its name or its spanning marker, is marked
// as such whatever a probe row calls it.
void note_spanned(const ArchiveFormat& f) {
    if (f.kind == KIND_ZIP_BACKUP) spanned_zip = 1;
}

// The probes of the file start and of the self-extractor rows. Returns the
// kind found, or KIND_UNKNOWN.
ArchiveKind probe_file(const char* path, bool& opened) {
    uint16_t h;
    opened = dos_open(path, OPEN_READ, h) == 0;
    if (!opened) return KIND_UNKNOWN;
    uint8_t file_start[kProbeBytes] = {};
    uint8_t last_two[2] = {};
    uint32_t pos;
    uint16_t got = 0;
    ArchiveKind kind = KIND_UNKNOWN;
    // A file of fewer than two bytes is left to the searches.
    bool probe_it = dos_seek(h, -2, SEEK_FROM_END, pos) == 0 && dos_read(h, last_two, 2, got) == 0 && got == 2 &&
                    dos_seek(h, 0, SEEK_FROM_START, pos) == 0;
    int row = 0;
    uint32_t at = 0;
    ArchiveKind expected = KIND_NONE;
    while (probe_it) {
        uint8_t buf[kProbeBytes];
        got = 0;
        if (dos_read(h, buf, kProbeBytes, got) != 0) got = 0;
        if (row == 0) std::memcpy(file_start, buf, got);
        if (got == kProbeBytes) {
            ProbeBytes bytes{buf, file_start, last_two, std::memcmp(file_start + 30, "PKLITE Copr", 11) == 0,
                             file_start[5] == '$' && file_start[6] == 'L'};
            if (const ArchiveFormat* f = probe(bytes, expected)) {
                note_spanned(*f);
                kind = f->kind;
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
    (void)dos_close(h);  // only read from: its close has nothing to report
    return kind;
}

// The searches through the file, each format's in table order.
ArchiveKind search_file(const char* path, ArchiveSearch ArchiveFormat::*which) {
    for (const ArchiveFormat* const* f = archive_formats; *f; ++f) {
        ArchiveSearch search = (*f)->*which;
        SearchHit hit;
        if (search && search(path, hit)) {
            set_row(hit.name_row, hit.offset);
            sfx_row = hit.sfx_row;
            return (*f)->kind;
        }
    }
    return KIND_UNKNOWN;
}

}  // namespace

ArchiveKind identify_archive(const char* path) {
    spanned_zip = 0;
    data_offset = 0;
    sfx_row = 0;
    sfx_name[0] = 0;

    if (!first_backup_disk_present(path)) return KIND_OPEN_FAILED;
    for (const ArchiveFormat* const* f = archive_formats; *f; ++f) {
        if ((*f)->name_bid && (*f)->name_bid(path)) {
            note_spanned(**f);
            return (*f)->kind;
        }
    }
    bool opened = false;
    ArchiveKind kind = probe_file(path, opened);
    if (!opened) return KIND_OPEN_FAILED;
    if (kind != KIND_UNKNOWN) return kind;
    kind = search_file(path, &ArchiveFormat::search);
    if (kind != KIND_UNKNOWN) return kind;
    return search_file(path, &ArchiveFormat::wide_search);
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
        for (const uint8_t* at = window; (at = next_byte(at, window + 50, bytes[0])); ++at) {
            int i = static_cast<int>(at - window);
            if (i + length <= avail && std::memcmp(at, bytes, static_cast<size_t>(length)) == 0) {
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
    (void)dos_close(h);  // only read from: its close has nothing to report
    return found;
}

const char* archive_type_name(const char* path) {
    static char name[4];
    last_extension[0] = 0;
    const char* dot = std::strrchr(path, '.');
    if (dot && std::strlen(dot + 1) <= 3) std::strcpy(last_extension, dot + 1);

    ArchiveKind kind = identify_archive(path);
    if (kind == KIND_ZIP_BACKUP) {
        msg_error("Operation can not be performed on", "a spanned ZIP file.");
        return nullptr;
    }
    const ArchiveFormat* format = archive_format(kind);
    if (!format || !format->type_name) return nullptr;
    // The program that must be configured for the type.
    const ConfigBlock& c = cfg();
    const char* program = nullptr;
    switch (kind) {
        case KIND_ZIP: program = c.pkzip_program; break;
        case KIND_ARC: program = c.pkunpak_program; break;
        case KIND_HAP: program = c.hap_program; break;
        case KIND_PAK: program = c.pak_program; break;
        case KIND_LZH: program = c.lha_program; break;
        case KIND_ZOO: program = c.zoo_program; break;
        case KIND_RAR: program = c.rar_program; break;
        case KIND_ARJ: program = c.arj_program; break;
        case KIND_SQZ: program = c.sqz_program; break;
        case KIND_UC2: program = c.uc_program; break;
        default: return nullptr;
    }
    if (program[0] == 0) return nullptr;
    copy_text(name, sizeof name, format->type_name);
    return name;
}
