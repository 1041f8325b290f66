// The DOS window: a framed "DOS WINDOW" that catches what child programs
// (and TRUX's own progress lines) write through DOS console output, and the
// "[PRESS ANY KEY TO RETURN TO TRUX]" bar that closes it.
#pragma once

#include <cstdint>

#include "pc/memory.h"

// The window while it is open. Coordinates are the inner rectangle (the
// frame is one cell outside it on every side) and the window cursor.
struct DosWindowState {
    int16_t top, left, bottom, right;
    int16_t row, col;
    int16_t attr;
    int16_t lines;          // line feeds since the last pause
    int16_t page_limit;     // line feeds per page; 0 = no paging
    FarPtr saved_int21;
    FarPtr saved_int29;
    int16_t open;
};
extern DosWindowState dos_window;

// Setup code whose window pauses every page.
constexpr int kDosWindowPaged = 100;

// Draws the frame (top, left, bottom, right) in the DOS-window colour, puts
// the window cursor and the hardware cursor at the inner top-left, and puts
// the window's console handlers on INT 21h and INT 29h. Setup 100 pauses
// the output every bottom - 3 lines.
void dos_window_open(int top, int left, int bottom, int right, int setup);
// Gives INT 21h and INT 29h back. Unless setup is 0 (and TRACE does not
// start with "1"), draws the key bar on the bottom row and waits for a key
// or a mouse click.
void dos_window_close(int top, int left, int bottom, int right, int setup);

// One character through the window as the console handlers write it
// (bell ignored; backspace, tab, line feed and carriage return; wrap,
// scroll and paging). Nothing when the window is not open.
void dos_window_putc(uint8_t ch);

// Waits for a key (read and discarded) or a click of a mouse button.
void wait_key_or_click();
