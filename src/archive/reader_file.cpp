/*
 * Serves reads from an open DOS file through a window of its bytes, described by buf_start and
 * buf_count. Seeking only changes pos; the DOS file pointer is moved when read_at runs, so skips
 * cost no DOS call. Reads and views take from the window where they can and reload it at pos
 * otherwise.
 */
#include "archive/reader_file.h"

#include <cstring>

#include "pc/dos/dos_files.h"

uint16_t reader_open(ReaderFile& f, const char* path, uint8_t* buf, uint16_t size) {
    f = ReaderFile{};
    uint16_t err = dos_open(path, OPEN_READ, f.handle);
    if (err) return err;
    uint32_t end = 0, start = 0;
    err = dos_seek(f.handle, 0, SEEK_FROM_END, end);
    if (!err) err = dos_seek(f.handle, 0, SEEK_FROM_START, start);
    if (err) {
        (void)dos_close(f.handle);  // the seek failure is what the caller hears
        return err;
    }
    f.is_open = true;
    f.length = end;
    // A null buffer or a zero size clears both fields, so that every later read takes the direct
    // path.
    f.buf = size ? buf : nullptr;
    f.buf_size = buf ? size : 0;
    return 0;
}

void reader_close(ReaderFile& f) {
    if (f.is_open) (void)dos_close(f.handle);  // only read from: its close has nothing to report
    f.is_open = false;
}

namespace {

// One DOS read of `n` bytes at `at`; returns the bytes that arrived.
uint16_t read_at(ReaderFile& f, uint32_t at, uint8_t* dst, uint16_t n) {
    uint32_t landed;
    // A failed seek or read gives 0, which callers cannot tell from the end of the file.
    if (dos_seek(f.handle, static_cast<int32_t>(at), SEEK_FROM_START, landed) != 0 || landed != at) return 0;
    uint16_t done = 0;
    if (dos_read(f.handle, dst, n, done) != 0) return 0;
    return done;
}

}  // namespace

uint16_t reader_read(ReaderFile& f, void* dst, uint16_t n) {
    if (!f.is_open || n == 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(dst);
    uint16_t total = 0;
    while (total < n) {
        if (f.pos >= f.length) break;
        if (f.pos >= f.buf_start && f.pos < f.buf_start + f.buf_count) {
            uint32_t in_buf = f.buf_start + f.buf_count - f.pos;
            uint16_t take = static_cast<uint16_t>(in_buf < static_cast<uint32_t>(n - total) ? in_buf : n - total);
            std::memcpy(out + total, f.buf + (f.pos - f.buf_start), take);
            total = static_cast<uint16_t>(total + take);
            f.pos += take;
            continue;
        }
        uint16_t want = static_cast<uint16_t>(n - total);
        // With 100 bytes buffered and a buffer of 512, a read of 700 copies 100, then reads 600
        // directly. The window is left as it was and still matches its bytes.
        if (want >= f.buf_size) {
            // Larger than the read-ahead: straight into the caller's memory.
            uint16_t got = read_at(f, f.pos, out + total, want);
            total = static_cast<uint16_t>(total + got);
            f.pos += got;
            break;
        }
        f.buf_start = f.pos;
        f.buf_count = read_at(f, f.pos, f.buf, f.buf_size);
        if (f.buf_count == 0) break;
    }
    return total;
}

const uint8_t* reader_view(ReaderFile& f, uint16_t n) {
    if (!f.is_open || n > f.buf_size || static_cast<uint64_t>(f.pos) + n > f.length) return nullptr;
    // The bytes must lie in one piece, so a partly buffered range is reloaded from pos. On null
    // pos has not moved, and the caller can still read the same bytes by copying.
    if (f.pos < f.buf_start || f.pos - f.buf_start + n > f.buf_count) {
        f.buf_start = f.pos;
        f.buf_count = read_at(f, f.pos, f.buf, f.buf_size);
        if (f.buf_count < n) return nullptr;
    }
    const uint8_t* p = f.buf + (f.pos - f.buf_start);
    f.pos += n;
    return p;
}

bool reader_seek(ReaderFile& f, int64_t pos) {
    if (pos < 0 || pos > 0x7FFFFFFF) return false;
    f.pos = static_cast<uint32_t>(pos);
    return true;
}
