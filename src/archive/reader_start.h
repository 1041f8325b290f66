// What every directory reader does first, and the name fields the
// fixed-header formats share.
#pragma once

#include <cstdint>

#include "archive/formats.h"
#include "archive/member_table.h"
#include "archive/reader_file.h"
#include "archive/readers.h"

// Opens the archive with the first `read_ahead` bytes of the reader buffer
// as its read-ahead (none without a reader buffer, or for 0), and stores
// archive_length. False when the file did not open.
inline bool reader_open_archive(ReaderFile& f, const char* path, uint16_t read_ahead = kReaderBufferSize) {
    bool buffered = reader_buffer_init() && read_ahead > 0;
    if (reader_open(f, path, buffered ? reader_buffer_bytes() : nullptr, buffered ? read_ahead : 0)) return false;
    archive_length = f.length;
    return true;
}

// Starts a read (empty table and comment) and opens the archive as
// reader_open_archive does.
inline bool reader_start(ReaderFile& f, const char* path, uint16_t read_ahead = kReaderBufferSize) {
    members_begin_read();
    return reader_open_archive(f, path, read_ahead);
}

// The shape of most readers: start the read, walk the archive from
// `offset`, close it. READ_OPEN when the file did not open.
using ArchiveWalk = int (*)(ReaderFile& f, uint32_t offset);
inline int reader_walk(const char* path, uint32_t offset, ArchiveWalk walk, uint16_t read_ahead = kReaderBufferSize) {
    ReaderFile f;
    if (!reader_start(f, path, read_ahead)) return READ_OPEN;
    int result = walk(f, offset);
    reader_close(f);
    return result;
}

// Length of the NUL-terminated name in a 13-byte name field; at most 12
// characters count even when the field has no terminator. Bytes after the
// NUL are whatever the archiver's memory held (arc on Linux leaves them).
inline int field_name_length(const char* field) {
    int n = 0;
    while (n < 12 && field[n]) ++n;
    return n;
}
