// What every directory reader of the fixed-header formats does first, and
// the name fields they share.
#pragma once

#include <cstdint>

#include "archive/member_table.h"
#include "archive/reader_file.h"
#include "archive/readers.h"

// Starts a read (empty table and comment), opens the archive with the first
// `read_ahead` bytes of the reader buffer as its read-ahead, and stores
// archive_length. False when the file did not open. Without a reader buffer
// the file is read without read-ahead.
inline bool reader_start(ReaderFile& f, const char* path, uint16_t read_ahead = kReaderBufferSize) {
    members_begin_read();
    bool buffered = reader_buffer_init();
    if (reader_open(f, path, buffered ? reader_buffer_bytes() : nullptr, buffered ? read_ahead : 0)) return false;
    archive_length = f.length;
    return true;
}

// Length of the NUL-terminated name in a 13-byte name field; at most 12
// characters count even when the field has no terminator. Bytes after the
// NUL are whatever the archiver's memory held (arc on Linux leaves them).
inline int field_name_length(const char* field) {
    int n = 0;
    while (n < 12 && field[n]) ++n;
    return n;
}
