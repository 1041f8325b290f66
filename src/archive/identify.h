// Archive identification: which format a file holds, found from its bytes
// (also behind a self-extractor's program code), never from its name except
// for the PAK extension and the parts of a split ZIP set.
#pragma once

#include <cstdint>

#include "archive/formats.h"

// One row of the self-extractor probe table: where a known stub puts its
// archive, the name shown for it, and the kind expected there. Row 0 is
// never used; rows 1-3 stand for the three searches; a row with offset 0
// ends the table.
struct SfxProbeRow {
    uint32_t offset;
    char name[12];
    ArchiveKind kind;
};
extern const SfxProbeRow SfxProbeTable[];
constexpr int kSfxRowArj = 1;
constexpr int kSfxRowRar = 2;
constexpr int kSfxRowZip = 3;

// Identifies the file at the DOS `path` (full, upper case). Sets
// data_offset, sfx_name, sfx_row and spanned_zip (member_table.h).
ArchiveKind identify_archive(const char* path);

// Offset of the first occurrence of `bytes` in the file, searching start
// offsets up to limit + 49 - length (no bound for limit <= 0); -1 when not
// found or the file does not open.
int32_t find_signature(const char* path, const uint8_t* bytes, int length, int32_t limit);

// The type name ("ZIP", "ARC", ...) of a supported archive whose archiver is
// configured, or null. Sets last_extension. The result stays valid until the
// next call.
const char* archive_type_name(const char* path);
extern char last_extension[4];
