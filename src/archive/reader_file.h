// An archive file opened by a reader: DOS file services behind a read-ahead
// buffer (normally the reader buffer), so that walking headers a few dozen
// bytes long takes one DOS read per buffer load rather than one or more per
// header. Positions are those of the file; seeking beyond its end is allowed
// (as with DOS), reading there returns nothing.
#pragma once

#include <cstdint>
#include <cstring>

struct ReaderFile {
    uint16_t handle = 0;
    bool is_open = false;
    uint32_t length = 0;       // length of the file when it was opened
    uint32_t pos = 0;          // the next byte to read
    uint32_t buf_start = 0;    // file offset of buf[0]
    uint16_t buf_count = 0;    // bytes of the file held in buf
    uint8_t* buf = nullptr;
    uint16_t buf_size = 0;
};

// Opens `path` for reading through `buf` (`size` bytes; null or 0 reads
// without read-ahead). Returns 0 or the DOS error.
uint16_t reader_open(ReaderFile& f, const char* path, uint8_t* buf, uint16_t size);
void reader_close(ReaderFile& f);
// Reads up to `n` bytes at the current position; returns how many arrived
// (fewer only at the end of the file or on a read error).
uint16_t reader_read(ReaderFile& f, void* dst, uint16_t n);
// True when exactly `n` bytes arrived. Bytes already in the buffer are
// taken at once: walking a directory is mostly this.
inline bool reader_read_all(ReaderFile& f, void* dst, uint16_t n) {
    if (f.pos >= f.buf_start && f.pos - f.buf_start + n <= f.buf_count) {
        std::memcpy(dst, f.buf + (f.pos - f.buf_start), n);
        f.pos += n;
        return true;
    }
    return reader_read(f, dst, n) == n;
}
// The next `n` bytes read in place: a pointer into the buffer, valid until
// the next call on `f`, or null when the file has fewer bytes (or `n` is
// more than the buffer holds). Advances the position like a read.
const uint8_t* reader_view(ReaderFile& f, uint16_t n);
// The first `byte` in [from, end), or null: a search for a signature looks
// only where its first byte is.
inline const uint8_t* next_byte(const uint8_t* from, const uint8_t* end, uint8_t byte) {
    if (from >= end) return nullptr;
    return static_cast<const uint8_t*>(std::memchr(from, byte, static_cast<size_t>(end - from)));
}
// Moves to `pos` (false only for a position a 32-bit file offset cannot
// hold); reader_skip moves by `delta` from the current position.
bool reader_seek(ReaderFile& f, int64_t pos);
inline bool reader_skip(ReaderFile& f, int64_t delta) { return reader_seek(f, static_cast<int64_t>(f.pos) + delta); }
