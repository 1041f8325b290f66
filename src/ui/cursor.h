// The hardware cursor (page 0), through the video BIOS.
#pragma once

// Reads the position; 1 when the cursor is hidden (bit 5 of its start line).
int cur_get(int& row, int& col);
void cur_set(int row, int col);
// Invisible shape (start 0x26, end 7); does nothing in cursor-tracking mode.
void cur_hide();
// 9 = block, anything else = underline; monochrome shapes on a monochrome
// adapter or when monochrome is forced.
void cur_show(int mode);
// A raw shape. On EGA/VGA the BIOS cursor emulation is switched on first.
void cur_shape(int start, int end);

constexpr int CURSOR_UNDERLINE = 0;
constexpr int CURSOR_BLOCK = 9;
