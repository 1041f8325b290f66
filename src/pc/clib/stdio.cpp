/*
 * Buffered files over DOS handles, with text-mode line ends translated a byte at a time. A stream
 * either reads or writes, so one buffer with pos and len serves both ways. Block and string calls
 * go through rt_fgetc and rt_fputc, which do the translation; below them raw_byte refills the
 * buffer and flush empties it. Written bytes reach DOS only when the buffer fills, or on rt_fflush
 * or rt_fclose.
 */
#include "pc/clib/stdio.h"

#include <cstring>

#include "pc/dos/dos_files.h"
#include "pc/machine.h"

struct RtFile {
    bool in_use = false;
    uint16_t handle = 0;
    bool text = true;
    bool reading = false;   // opened with "r"
    bool append = false;
    bool eof = false;
    bool error = false;
    int pushed = kRtEof;    // the byte ungetc put back
    uint8_t buf[512];
    size_t pos = 0, len = 0;   // reading: the unread part of buf; writing: len bytes waiting
};

namespace {

// As many files as a DOS program's handle table allows.
constexpr int kFiles = 20;
RtFile files[kFiles];

// A new machine has none of the old one's handles.
[[maybe_unused]] const bool reset_registered = pc::on_boot([] {
    // Slots are freed without flushing or closing, as the handles would mean nothing to the new
    // machine. rt_fopen sets the other fields again.
    for (RtFile& f : files) f.in_use = false;
});

bool write_out(RtFile* f, const uint8_t* data, size_t n) {
    // Seeks to the end before each write-out, so appended data lands after whatever the file has
    // gained since the last one.
    if (f->append) {
        uint32_t at = 0;
        if (dos_seek(f->handle, 0, SEEK_FROM_END, at) != 0) return false;
    }
    while (n > 0) {
        uint16_t chunk = static_cast<uint16_t>(n > 0x8000 ? 0x8000 : n);
        uint16_t done = 0;
        // DOS reports a full disk as a short count without an error code, so the count is checked
        // too.
        if (dos_write(f->handle, data, chunk, done) != 0 || done != chunk) return false;
        data += chunk;
        n -= chunk;
    }
    return true;
}

int flush(RtFile* f) {
    if (f->reading || f->len == 0) return 0;
    bool ok = write_out(f, f->buf, f->len);
    // The bytes are dropped even if the write failed, which makes room for more; the error flag
    // stays set so that rt_fclose still reports the loss.
    f->len = 0;
    if (!ok) {
        f->error = true;
        return kRtEof;
    }
    return 0;
}

int put_byte(RtFile* f, uint8_t c) {
    if (f->len == sizeof f->buf && flush(f) != 0) return kRtEof;
    f->buf[f->len++] = c;
    return c;
}

// The next raw byte of the file.
int raw_byte(RtFile* f) {
    // On success pos is at least 1 afterwards, even just after a refill, which lets rt_fgetc step
    // back one byte.
    if (f->pos == f->len) {
        uint16_t got = 0;
        if (dos_read(f->handle, f->buf, sizeof f->buf, got) != 0) {
            f->error = true;
            return kRtEof;
        }
        if (got == 0) {
            f->eof = true;
            return kRtEof;
        }
        f->pos = 0;
        f->len = got;
    }
    return f->buf[f->pos++];
}

}  // namespace

RtFile* rt_fopen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    char kind = mode[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
    bool text = true;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == 'b') text = false;
        else if (*m == 't') text = true;
        else return nullptr;
    }
    RtFile* f = nullptr;
    for (RtFile& c : files)
        if (!c.in_use) {
            f = &c;
            break;
        }
    if (!f) return nullptr;
    uint16_t h = 0;
    uint16_t e = 0;
    if (kind == 'r') {
        e = dos_open(path, OPEN_READ, h);
    } else if (kind == 'w') {
        e = dos_create(path, 0, h);
    } else {
        e = dos_open(path, OPEN_WRITE, h);
        // Create would empty an existing file, so it is tried only when the file is not there;
        // other errors fail the open.
        if (e == DOSERR_FILE_NOT_FOUND) e = dos_create(path, 0, h);
    }
    if (e != 0) return nullptr;
    // The slot is claimed only now, so a failed open leaves it free.
    f->in_use = true;
    f->handle = h;
    f->text = text;
    f->reading = kind == 'r';
    f->append = kind == 'a';
    f->eof = f->error = false;
    f->pushed = kRtEof;
    f->pos = f->len = 0;
    return f;
}

int rt_fflush(RtFile* f) { return f ? flush(f) : kRtEof; }

int rt_fclose(RtFile* f) {
    if (!f || !f->in_use) return kRtEof;
    int r = flush(f);
    if (dos_close(f->handle) != 0) r = kRtEof;
    if (f->error) r = kRtEof;
    f->in_use = false;
    return r;
}

int rt_fgetc(RtFile* f) {
    if (!f->reading) return kRtEof;
    // The byte put back comes first, ahead of the end-of-file test, and is not translated again.
    if (f->pushed != kRtEof) {
        int c = f->pushed;
        f->pushed = kRtEof;
        return c;
    }
    if (f->eof) return kRtEof;
    int c = raw_byte(f);
    if (!f->text || c == kRtEof) return c;
    // Ctrl-Z ends a text file even if more bytes follow; binary files returned above.
    if (c == 0x1A) {
        f->eof = true;
        return kRtEof;
    }
    // CR LF becomes one newline, also when the pair straddles a refill. A CR before any other byte
    // is returned as it is: "\rX" gives CR, then X.
    if (c == '\r') {
        int next = raw_byte(f);
        if (next == '\n') return '\n';
        if (next != kRtEof) --f->pos;   // the byte just read is still in the buffer
        else f->eof = false;            // the end is met again on the next read
    }
    return c;
}

int rt_ungetc(int c, RtFile* f) {
    if (c == kRtEof || f->pushed != kRtEof) return kRtEof;
    f->pushed = c & 0xFF;
    f->eof = false;
    return f->pushed;
}

// Reads at most size - 1 bytes and keeps the newline: with size 5, "hello\n" comes as "hell", then
// "o\n". A last line without a newline is still returned.
char* rt_fgets(char* buffer, int size, RtFile* f) {
    if (size <= 0) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = rt_fgetc(f);
        if (c == kRtEof) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = 0;
    return n == 0 ? nullptr : buffer;
}

size_t rt_fread(void* buffer, size_t size, size_t count, RtFile* f) {
    if (size == 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t want = size * count, got = 0;
    while (got < want) {
        int c = rt_fgetc(f);
        if (c == kRtEof) break;
        out[got++] = static_cast<uint8_t>(c);
    }
    // Only whole items count: 10 bytes read with size 4 give 2, though the 2 odd bytes are
    // consumed and stored. In text mode the bytes are counted after translation.
    return got / size;
}

int rt_fputc(int c, RtFile* f) {
    if (f->reading) return kRtEof;
    uint8_t b = static_cast<uint8_t>(c);
    // The CR goes in first, so a newline takes two bytes of the buffer and may be split between
    // two write-outs.
    if (f->text && b == '\n' && put_byte(f, '\r') == kRtEof) return kRtEof;
    return put_byte(f, b);
}

int rt_fputs(const char* text, RtFile* f) {
    for (; *text; ++text)
        if (rt_fputc(static_cast<unsigned char>(*text), f) == kRtEof) return kRtEof;
    return 0;
}

size_t rt_fwrite(const void* buffer, size_t size, size_t count, RtFile* f) {
    if (size == 0) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    size_t n = size * count;
    for (size_t i = 0; i < n; ++i)
        if (rt_fputc(in[i], f) == kRtEof) return i / size;
    return count;
}

// Becomes true only after a read has met the end, not when the last byte is handed out.
bool rt_feof(const RtFile* f) { return f->eof && f->pushed == kRtEof; }
bool rt_ferror(const RtFile* f) { return f->error; }
uint16_t rt_fileno(const RtFile* f) { return f->handle; }
