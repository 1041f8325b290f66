// The result of reading an archive directory: one 34-byte MemberRecord per
// member in one block of DOS memory, the distinct directory paths in the
// DirNameTable, and the archive-level values the browser shows.
#pragma once

#include <cstdint>

#include "pc/memory.h"

struct MemberRecord {
    char name[13];        // file name without directory, NUL-terminated, at most 12 characters
    FarPtr dir_name;      // DirNameTable slot of the member's directory, null for none
    le32 packed_size;     // compressed size (UC2: version; SZDD/KWAJ: expanded size)
    le16 date;            // DOS packed date
    le16 time;            // DOS packed time
    le32 expanded_size;   // uncompressed size (SZDD/KWAJ: length of the file itself)
    le16 method;          // index into the kind's method names
    le16 flags;           // bit 0 encrypted ("#"), bit 3 volume label ("v"); ZIP: the whole flag word
    uint8_t tag;          // bit 0: tagged by the user
};
static_assert(sizeof(MemberRecord) == 34);

enum MemberFlag : uint16_t {
    MEMBER_ENCRYPTED = 0x0001,
    MEMBER_VOLUME_LABEL = 0x0008,
};

struct MemberTable {
    FarPtr base;              // capacity + 2 records
    int16_t capacity = 0;     // the members-per-archive setting
    int16_t last_index = -1;  // last filled record, -1 = empty
    uint8_t table_full = 0;   // the reader stopped at the limit

    MemberRecord& operator[](int i) const {
        return *reinterpret_cast<MemberRecord*>(pc::at(base.linear() + static_cast<uint32_t>(i) * 34u));
    }
    int count() const { return last_index + 1; }
};

constexpr int kDirNameSlotSize = 51;   // 50 characters and the NUL

struct DirNameTable {
    FarPtr base;
    int slots = 0;
    char* slot(int i) const { return reinterpret_cast<char*>(pc::at(base.linear() + static_cast<uint32_t>(i) * kDirNameSlotSize)); }
};

// ReadResult values.
enum ReadResult : int {
    READ_OK = 0,
    READ_STRUCTURE = 1,   // not the expected structure
    READ_SEEK = 2,        // a seek failed or the header chain broke off
    READ_OPEN = 3,        // the file did not open
    READ_DIR_FULL = 4,    // the DirNameTable is full
    READ_NOT_CONFIGURED = 9,
};

extern MemberTable members;
extern DirNameTable dir_names;

// Archive-level values, owned by the browser and filled by the readers and
// by identification.
extern char archive_comment[257];
extern uint32_t archive_length;
extern int archive_notice;            // 0 none, 1 authenticity, 3 envelope, 2 shown
extern int not_dos_names;
extern uint32_t data_offset;
extern char sfx_name[16];
extern int sfx_row;                   // self-extractor probe row, 0 = plain archive
extern int spanned_zip;
extern char file_mask[16];            // the member file mask; empty = all members

// The slot holding `path` (interned on first use), or null when every slot
// holds another path. A path longer than 50 characters keeps its last 50,
// the first two of them replaced by "..".
char* intern_dir_name(const char* path, bool clear_first);
void clear_dir_names();

// Starts a read: empties the comment, empties the table.
void members_begin_read();

// How a format separates the directories of a member's path.
enum PathStyle {
    PATHS_ZIP,    // "/" (ZIP)
    PATHS_DOS,    // "\", or "/" as archivers on other systems write it; shown as "\"
    PATHS_NONE,   // a name field without directories
};

// Appends the member whose stored path is `path` (`length` bytes), split at
// its last separator, with the other fields taken from `fields`. Leading
// separators are dropped, so an absolute path keeps its directories as a
// relative one. A name that is no DOS 8.3 name (longer than 12 characters,
// or an extension of more than 3) is shown as NOTDOS.$$$ and sets
// not_dos_names. `first_intern` is true until the read's first directory
// has been interned (the table is cleared then).
// Returns 0 to go on, 1 when the table is now full (the reader stops with
// result 0), 4 when the directory table is full.
int member_append(const char* path, int length, PathStyle style, const MemberRecord& fields,
                  bool& first_intern);

// The method name of `index` for the archive kind letter (a, h, k, l, o, q,
// r, s, u, w, x, z); empty for an index outside the table or a blank entry.
const char* method_name(char kind, int index);
int method_count(char kind);
