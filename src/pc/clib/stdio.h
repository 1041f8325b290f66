// The run-time library's buffered files (a DOS compiler's stdio) over DOS
// handles.
//
// The mode is "r", "w" or "a" (append: every write goes to the end of the
// file, which is made when missing), then "t" (the default) or "b". In text
// mode a line feed written goes out as CR LF; reading drops the CR of each
// CR LF, and a Ctrl-Z (1Ah) ends the file. Binary mode passes every byte.
// A device (PRN, LPT1, NUL ...) opens like a file.
#pragma once

#include <cstddef>
#include <cstdint>

struct RtFile;

constexpr int kRtEof = -1;

// Null when the file cannot be opened (or the mode is not one above).
RtFile* rt_fopen(const char* path, const char* mode);
// Writes what is buffered and closes: 0, or kRtEof when a write failed
// (now or before).
int rt_fclose(RtFile* f);
int rt_fflush(RtFile* f);

// The next byte, or kRtEof at the end of the file or after an error.
int rt_fgetc(RtFile* f);
// Puts one byte back (one at most); kRtEof when `c` is kRtEof.
int rt_ungetc(int c, RtFile* f);
// Reads up to size - 1 bytes, stopping after a line feed; null when
// nothing was read before the end of the file.
char* rt_fgets(char* buffer, int size, RtFile* f);
size_t rt_fread(void* buffer, size_t size, size_t count, RtFile* f);

int rt_fputc(int c, RtFile* f);
int rt_fputs(const char* text, RtFile* f);
size_t rt_fwrite(const void* buffer, size_t size, size_t count, RtFile* f);

bool rt_feof(const RtFile* f);
bool rt_ferror(const RtFile* f);
// The DOS handle behind the file.
uint16_t rt_fileno(const RtFile* f);
