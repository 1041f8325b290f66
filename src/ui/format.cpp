/*
 * Expands a format string into a sink function, one character at a time. fmt_format does the
 * parsing and padding, and the wrappers below it supply the sink: memory, a DOS handle, a run-time
 * stream, DOS output or the BIOS. The context pointer carries a sink's state between characters.
 * The core counts what it hands over, not what a sink drops or adds, so the CR put before an LF is
 * not in the result.
 */
#include "ui/format.h"

#include "pc/dos/dos_console.h"
#include "pc/dos/dos_files.h"
#include "pc/memory.h"
#include "pc/bios/video.h"
#include "pc/clib/stdio.h"

char line_buf[kLineBufSize];

namespace {

// Widths and precisions beyond this are taken as this: no screen line or
// record is longer, and it keeps a stray "%99999d" from running for ages.
constexpr int kMaxWidth = 32767;

constexpr const char kDigits[] = "0123456789ABCDEF";

struct Out {
    FmtSink sink;
    void* context;
    int count;
    void put(char c) {
        sink(context, c);
        ++count;
    }
    void repeat(char c, int n) {
        for (int i = 0; i < n; ++i) put(c);
    }
    void text(const char* s, int n) {
        for (int i = 0; i < n; ++i) put(s[i]);
    }
};

// Digits of `value` in `base`, written backwards from `end`; returns the
// first character. With `group`, decimal digits get "," every three.
char* convert(uint32_t value, unsigned base, bool group, char* end) {
    // Digits come out lowest first, hence the backward writing; the loop runs at least once, so 0
    // gives "0". With group, 1234567 becomes "1,234,567". The longest result, 32 binary digits,
    // fits the caller's 48 bytes.
    char* p = end;
    int digits = 0;
    do {
        if (group && digits > 0 && digits % 3 == 0) *--p = ',';
        *--p = kDigits[value % base];
        value /= base;
        ++digits;
    } while (value != 0);
    return p;
}

// Takes both references so that the caller goes on behind the digits or the "*" argument. A
// negative "*" counts as 0. Once v is past the limit further digits are skipped but not added, so
// it cannot overflow: "99999" gives 32767.
int read_number(const char*& f, va_list& args) {
    if (*f == '*') {
        ++f;
        int v = va_arg(args, int);
        if (v < 0) v = 0;
        return v > kMaxWidth ? kMaxWidth : v;
    }
    int v = 0;
    while (*f >= '0' && *f <= '9') {
        if (v <= kMaxWidth) v = v * 10 + (*f - '0');
        ++f;
    }
    return v > kMaxWidth ? kMaxWidth : v;
}

}  // namespace

int fmt_format(FmtSink sink, void* context, const char* format, va_list args_in) {
    Out out{sink, context, 0};
    if (!format) return 0;
    va_list args;
    // Reads from a copy, so the caller's own list is not advanced.
    va_copy(args, args_in);
    const char* f = format;
    while (*f) {
        if (*f != '%') {
            out.put(*f++);
            continue;
        }
        ++f;
        bool left = false, centre = false, zero = false, group = false;
        // Each flag is tested once, in this order. In "%0-5d" the "-" comes too late and is taken
        // as the conversion, which prints "-5d".
        if (*f == '-') left = true, ++f;
        if (*f == '|') centre = true, ++f;
        if (*f == '0') zero = true, ++f;
        if (*f == ',') group = true, ++f;
        int width = 0;
        if (*f == '*' || (*f >= '0' && *f <= '9')) width = read_number(f, args);
        int precision = -1;
        if (*f == '.') {
            ++f;
            precision = read_number(f, args);
        }
        bool wide = false;
        if (*f == 'l' || *f == 'L') wide = true, ++f;
        char conv = *f;
        if (conv == 0) break;
        ++f;

        char numbuf[48];
        char* end = numbuf + sizeof numbuf;
        const char* body = nullptr;   // what is padded to the width
        int length = 0;
        bool negative = false;

        switch (conv) {
        case 'd': {
            // Without "l" the cast keeps 16 bits, so 40000 prints as -25536.
            int32_t v = wide ? static_cast<int32_t>(va_arg(args, long))
                             : static_cast<int16_t>(va_arg(args, int));
            negative = v < 0;
            // Negated as unsigned because -2147483648 has no positive int32_t; this gives
            // 2147483648.
            uint32_t mag = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
            body = convert(mag, 10, group, end);
            break;
        }
        case 'u':
        case 'x':
        case 'o':
        case 'b': {
            uint32_t v = wide ? static_cast<uint32_t>(va_arg(args, unsigned long))
                              : static_cast<uint16_t>(va_arg(args, unsigned));
            unsigned base = conv == 'u' ? 10 : conv == 'x' ? 16 : conv == 'o' ? 8 : 2;
            body = convert(v, base, group && base == 10, end);
            break;
        }
        case 'c':
            numbuf[0] = static_cast<char>(va_arg(args, int));
            body = numbuf;
            end = numbuf + 1;
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            if (!s) s = "(null)";
            int n = 0;
            while (s[n] && (precision < 0 || n < precision)) ++n;
            body = s;
            end = const_cast<char*>(s) + n;
            break;
        }
        case 'p': {
            FarPtr p = va_arg(args, FarPtr);
            // Built backwards too, so the offset goes first. Neither part is zero-padded: segment
            // 40h, offset 17h prints as "40:17".
            char* q = convert(p.off, 16, false, end);
            *--q = ':';
            q = convert(p.seg, 16, false, q);
            body = q;
            break;
        }
        default:
            // Goes straight on with the format loop, so a width given here has no effect.
            out.put(conv);
            continue;
        }
        // The sign is kept out of the body so that zeros can go between them: -42 under "%06d" has
        // total 3 and pad 3 and prints "-00042". When flags are combined, left wins over centre
        // and centre over zero.
        length = static_cast<int>(end - body);
        int total = length + (negative ? 1 : 0);
        int pad = width > total ? width - total : 0;

        if (left) {
            if (negative) out.put('-');
            out.text(body, length);
            out.repeat(' ', pad);
        } else if (centre) {
            // An odd blank goes to the right: "ab" centred in 7 gets 2 before and 3 after.
            out.repeat(' ', pad / 2);
            if (negative) out.put('-');
            out.text(body, length);
            out.repeat(' ', pad - pad / 2);
        } else if (zero) {
            if (negative) out.put('-');
            out.repeat('0', pad);
            out.text(body, length);
        } else {
            out.repeat(' ', pad);
            if (negative) out.put('-');
            out.text(body, length);
        }
    }
    va_end(args);
    return out.count;
}

namespace {

struct BufSink {
    char* p;
    size_t room;   // characters that still fit before the NUL
    int stored;
};

void buf_put(void* ctx, char c) {
    // Characters that no longer fit are dropped while the formatting runs on; p then rests on the
    // byte kept for the NUL.
    auto* b = static_cast<BufSink*>(ctx);
    if (b->room == 0) return;
    *b->p++ = c;
    --b->room;
    ++b->stored;
}

struct FileSink {
    uint16_t handle;
    uint16_t used;
    char chunk[128];
    void flush() {
        uint16_t done = 0;
        // Formatted output to a handle has no one to report a failure to.
        if (used) (void)dos_write(handle, chunk, used, done);
        used = 0;
    }
};

void file_put(void* ctx, char c) {
    auto* s = static_cast<FileSink*>(ctx);
    // Flushes just when the next character needs the space, so the last part of the text stays in
    // the chunk until file_format flushes it.
    if (s->used == sizeof s->chunk) s->flush();
    s->chunk[s->used++] = c;
}

// The cast keeps a character such as 0xFF from being passed on as a negative number.
void stream_put(void* ctx, char c) { rt_fputc(static_cast<unsigned char>(c), static_cast<RtFile*>(ctx)); }

void dos_put(void*, char c) {
    if (c == '\n') dos_putc('\r');
    dos_putc(c);
}

void bios_put(void*, char c) {
    if (c == '\n') bios_teletype('\r');
    bios_teletype(static_cast<uint8_t>(c));
}

}  // namespace

int buf_vformat(char* buffer, size_t size, const char* format, va_list args) {
    if (!buffer || size == 0) return 0;
    BufSink b{buffer, size - 1, 0};
    fmt_format(buf_put, &b, format, args);
    *b.p = 0;
    return b.stored;
}

int buf_format(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = buf_vformat(buffer, size, format, args);
    va_end(args);
    return n;
}

void fmt_size(char* out, size_t size, uint32_t bytes, int width) {
    // A figure that fits is padded to exactly width, so a larger count means it was too long. The
    // count is of characters stored, so size must be at least width + 2 for that to show. With
    // width 7, 12345678 is too long and becomes " 12057K".
    if (buf_format(out, size, "%*lu", width, static_cast<unsigned long>(bytes)) <= width) return;
    // Widened to 64 bits because adding 1023 to a size near 4 GB would wrap in 32.
    unsigned long kb = static_cast<unsigned long>((static_cast<uint64_t>(bytes) + 1023) / 1024);
    buf_format(out, size, "%*luK", width > 1 ? width - 1 : 0, kb);
}

int file_format(uint16_t handle, const char* format, ...) {
    FileSink s;
    s.handle = handle;
    s.used = 0;
    va_list args;
    va_start(args, format);
    int n = fmt_format(file_put, &s, format, args);
    va_end(args);
    s.flush();
    return n;
}

int stream_format(RtFile* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = fmt_format(stream_put, f, format, args);
    va_end(args);
    return n;
}

int dos_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = fmt_format(dos_put, nullptr, format, args);
    va_end(args);
    return n;
}

int bios_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = fmt_format(bios_put, nullptr, format, args);
    va_end(args);
    return n;
}
