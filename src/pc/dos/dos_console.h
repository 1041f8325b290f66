// DOS console I/O (INT 21h 02h/06h/07h/08h/09h/0Bh, handles 0-2, INT 29h).
//
// Before TRUX takes over the screen, console output goes straight to the
// user's terminal as lines of text and console input reads keys from it.
// Once the program has begun to use the screen (the back-end shows video
// memory, or will at its next flush), output goes through the BIOS teletype
// onto the screen at the cursor, scrolling, as on a PC. Output passes
// through INT 29h, so a program that hooks that vector (the DOS window)
// sees every character; while the vector is DOS's own, a whole write is
// handed on in one piece.
#pragma once

#include <cstddef>
#include <cstdint>

void dos_putc(char c);                 // 02h (through INT 29h)
void dos_puts(const char* s);          // handle-1 write of a NUL-terminated string
void dos_console_write(const char* data, size_t n);   // a handle write to the console device
int dos_getch();                       // 08h: wait for a key, no echo; extended keys give 0 then the scan code
int dos_kbhit();                       // 0Bh: non-zero when a key is waiting

namespace pc {
// True once console output goes onto the PC screen (see above).
bool screen_taken_over();
}  // namespace pc
