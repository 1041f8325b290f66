// The directory file lists: the 23-byte FileRecord, the FileTable in DOS
// memory, reading a directory into a table (with the archives-only mask
// "$.$"), the file comparators and sort, the file line and the file totals
// line that the directory browser shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

// One entry of a directory file list.
struct FileRecord {
    uint8_t state;        // FILE_UNTAGGED, FILE_TAGGED, FILE_DELETED, FILE_MOVED
    uint8_t attributes;   // DOS attributes (0x01 R, 0x02 H, 0x04 S, 0x10 directory, 0x20 A)
    le16 date;            // DOS packed date
    le16 time;            // DOS packed time
    le32 size;            // bytes
    char name[13];        // name and extension, upper case, NUL-terminated
};
static_assert(sizeof(FileRecord) == 23);
static_assert(offsetof(FileRecord, date) == 2 && offsetof(FileRecord, size) == 6 &&
              offsetof(FileRecord, name) == 10);

enum FileState : uint8_t {
    FILE_UNTAGGED = 0,
    FILE_TAGGED = 1,
    FILE_DELETED = 2,     // deleted by an operation: "<--DELETED-->"
    FILE_MOVED = 3,       // moved by an operation: "<--MOVED-->"
};

// A table of `capacity` records in DOS memory. The list ends at the first
// record with an empty name and holds at most capacity - 1 entries, so the
// last record always stays empty.
struct FileTable {
    FarPtr base;
    int capacity = 0;
    int count = 0;        // entries stored by the last read

    FileRecord& operator[](int i) const {
        return *reinterpret_cast<FileRecord*>(pc::at(base.linear() + static_cast<uint32_t>(i) * 23u));
    }
};

// The two tables start-up allocates (file_table_area of config/startup_state.h),
// with the files-per-directory capacity: 0 the main table (the archive
// browser's directory list), 1 the second table (second file window,
// tagging lists, file chooser). The count is kept between calls.
FileTable& file_table(int which);

// Reads the directory named by `spec` ("C:\DIR\*.ZIP", "C:\DIR\$.$", ...)
// into `table`: the table is zeroed; with a mask whose extension is ".$"
// only files with an extension from the configuration's archive extension
// list are taken; at most capacity - 1 entries; mode 2 leaves directories
// out; "." is left out, ".." kept. Two or more entries are sorted by the
// configuration's directory sort key. 0, or 1 when the directory does not
// exist.
int file_read_dir(FileTable& table, const char* spec, int mode);

// Entries up to the first empty name (at most capacity - 1).
int file_count(const FileTable& table);

// The comparators: key 'N' name, 'E' extension, 'D' date and time, 'S'
// size, 'T' tagged first then larger first; direction 'A' or 'D'. Except in
// 'T' directories come first, ordered by name ascending (in 'N' the
// direction applies to them too). < 0, 0, > 0.
int file_compare(const FileRecord& a, const FileRecord& b, char key, char direction);
// Sorts the first `count` entries of the table by `key` with the
// configuration's direction for it (cfg_sort_direction). Any other key leaves them alone.
void file_sort(FileTable& table, int count, char key);

// The line of one entry, formatted whole (mark, name, extension, then the
// state text, or date, time, size and attribute letters, or a
// description).
void file_format_line(const FileRecord& entry, char* out, size_t size);
// Written at (row, col) in `colour`: `width` characters of the formatted
// line from the 1-based horizontal `offset`.
void file_draw_line(const FileRecord& entry, int row, int col, int colour, int width, int offset = 1);

// The number of tagged files (state 1, not directories) and their summed
// size, counting up to the first empty name.
int file_tagged_totals(const FileTable& table, uint32_t& size);
// "[FILES TAGGED=... TOT-SIZE=...]" at (row + 1, col) in `colour`; with
// `show` 0 nothing is counted (zeros shown). Returns the tagged count.
int file_totals_line(const FileTable& table, int show, int colour, int row, int col);

// The description lookup of the file lines: the description of `name` in
// the listed directory, at most `max_length` characters, or null. Answers
// "no description" until descriptions are implemented and installed here;
// the installed lookup answers null while descriptions are not shown.
extern const char* (*file_description)(const char* name, int max_length);
