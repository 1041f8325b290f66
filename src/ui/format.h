// The toolkit's own formatter and its sinks.
//
// A directive is "%", then in this order: flags "-" (left-justify), "|"
// (centre), "0" (zero padding), "," (thousands separators); a width (digits
// or "*"); a precision ("." and digits or "*", strings only); "l" or "L"
// (32-bit argument); and the conversion:
//   d signed, u unsigned, x hexadecimal (upper case), o octal, b binary,
//   c character, s string (precision limits it), p far pointer SEG:OFF;
//   any other character stands for itself ("%%" gives "%").
// Without "l" numbers are 16-bit: the argument is an int (or unsigned) and
// only its low 16 bits count. With "l" the argument must be a long (or
// unsigned long) and its low 32 bits count. "%s" takes a const char*, "%p"
// a FarPtr, "*" an int. A value longer than its width is never cut.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Receives the output one character at a time.
using FmtSink = void (*)(void* context, char c);

// The core. Returns the number of characters given to the sink.
int fmt_format(FmtSink sink, void* context, const char* format, va_list args);

// Into memory, NUL-terminated, at most size - 1 characters (the rest is
// dropped). Returns the number of characters stored.
int buf_format(char* buffer, size_t size, const char* format, ...);
int buf_vformat(char* buffer, size_t size, const char* format, va_list args);
// A size in bytes, right-aligned in `width` columns: the figure itself when
// it fits, else in kilobytes (rounded up) with "K", so that a column of
// sizes keeps its width and no figure is cut (4,294,967,295 bytes is
// "4194304K"). `out` holds 16 bytes at least.
void fmt_size(char* out, size_t size, uint32_t bytes, int width);
// Onto an open DOS file handle. Returns the number of characters formatted.
int file_format(uint16_t handle, const char* format, ...);
// Onto a buffered file of the run-time library (in text mode each LF goes
// out as CR LF). Returns the number of characters formatted.
struct RtFile;
int stream_format(RtFile* f, const char* format, ...);
// DOS character output; each LF is preceded by a CR.
int dos_format(const char* format, ...);
// Video BIOS teletype; each LF is preceded by a CR.
int bios_format(const char* format, ...);

// The buffer scr_printf formats into; valid until the next call.
constexpr int kLineBufSize = 160;
extern char line_buf[kLineBufSize];
