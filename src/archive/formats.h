// The archive formats TRUX reads, one row each: the kind, how
// identification recognises the format (a test of the bytes at a probe
// position, or of the file's name, or a search through the file), the
// directory reader and the method names. Each row lives in its format's
// reader file; the table puts them in the order identification tries them.
// A new format is one reader file with its row, and one line in the table.
#pragma once

#include <cstdint>

// The kind letters; identification also answers the two small numbers.
enum ArchiveKind : int {
    KIND_OPEN_FAILED = 1,     // the file did not open, or the first backup disk is missing
    KIND_UNKNOWN = 2,         // no format recognised
    KIND_ARC = 'a',
    KIND_HAP = 'h',
    KIND_PAK = 'k',
    KIND_LZH = 'l',
    KIND_ZOO = 'o',
    KIND_RAR = 'q',
    KIND_ARJ = 'r',
    KIND_SQZ = 's',
    KIND_UC2 = 'u',
    KIND_WINDOWS = 'w',       // one file compressed as SZDD or KWAJ
    KIND_ZIP_BACKUP = 'x',    // starts with the spanning marker
    KIND_ZIP = 'z',
    KIND_NONE = ' ',          // a probe at the file start, where every test runs
};

// How many bytes identification reads at each probe position.
constexpr int kProbeBytes = 41;

// What identification has in hand at one probe position.
struct ProbeBytes {
    const uint8_t* at;           // kProbeBytes bytes at the probe position
    const uint8_t* file_start;   // the file's first kProbeBytes bytes (zeros past a short file's end)
    const uint8_t* last_two;     // the file's last two bytes
    // A program compressed by PKLITE carries its mark at offset 30; one
    // whose bytes 5-6 are "$L" was packed by a compressor of that family.
    // The compressed code of either can look like an ARC or ZOO header.
    bool pklite;
    bool packed_program;
};

// Where a search through the file found an archive: its offset, the
// self-extractor row it counts as (0 = plain archive), and the row whose
// name is shown for it (0 = none).
struct SearchHit {
    uint32_t offset = 0;
    int sfx_row = 0;
    int name_row = 0;
};

// A search: true, and where it found the archive, when it did.
using ArchiveSearch = bool (*)(const char* path, SearchHit& hit);

struct ArchiveFormat {
    ArchiveKind kind;
    const char* type_name;          // "ZIP", "ARC" ...; null for a kind no operation takes as a type
    // The kinds of self-extractor probe rows at which `bid` runs too (at the
    // file start it always runs).
    const char* probe_kinds;
    // The test of the bytes at a probe position; null for none.
    bool (*bid)(const ProbeBytes& probe);
    // The test of the file's name, before its bytes are looked at; null for
    // none.
    bool (*name_bid)(const char* path);
    // Searches through the file, tried in table order when no probe found
    // anything: `search` first for every format, then `wide_search`, which
    // may read more of the file. Null for none.
    ArchiveSearch search;
    ArchiveSearch wide_search;
    // The directory reader: the archive's DOS path and the offset where its
    // data starts; returns a ReadResult.
    int (*read)(const char* path, uint32_t offset);
    const char* const* method_names;   // " " for a blank entry
    int method_count;
};

// The formats, in the order identification tries them; null-terminated.
extern const ArchiveFormat* const archive_formats[];

// The row of `kind`, or null.
const ArchiveFormat* archive_format(int kind);

// The rows, each defined in its reader's file.
extern const ArchiveFormat format_arj;
extern const ArchiveFormat format_rar;
extern const ArchiveFormat format_ms_compressed;
extern const ArchiveFormat format_hap;
extern const ArchiveFormat format_uc2;
extern const ArchiveFormat format_pak;
extern const ArchiveFormat format_sqz;
extern const ArchiveFormat format_lzh;
extern const ArchiveFormat format_zip;
extern const ArchiveFormat format_zip_backup;
extern const ArchiveFormat format_arc;
extern const ArchiveFormat format_zoo;
