// Text output on the 80-column screen. Coordinates are (row, column) from
// 0; a cell is a character (code page 437) and an attribute. Every writer
// takes one of three paths, as video_state says: the video BIOS
// (bios_output), video memory directly, or video memory with a wait for the
// horizontal retrace around each access (snow_check).
//
// The string writers do not clip: a string that runs past column 79 goes
// on in the next row (direct paths). Only scr_repc wraps on purpose.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the string's characters until its NUL or `max` characters.
void scr_write(int row, int col, int attr, const char* s, int max);
void scr_puts(int row, int col, int attr, const char* s);
void scr_putn(int row, int col, int attr, const char* s, int n);
void scr_putc(int row, int col, int attr, int ch);
// `count` cells; after column 79 the next row, after the last row row 0.
void scr_repc(int row, int col, int attr, int ch, int count);
// Exactly `width` cells: the string from 1-based position `start`, cut to
// width, then blanks.
void scr_field(int row, int col, int attr, const char* s, int start, int width);
// Formats into line_buf (format.h) and writes it.
void scr_printf(int row, int col, int attr, const char* format, ...);
// Each row gets right - left + 1 copies of the character, at most 84.
void scr_fill(int top, int left, int bottom, int right, int ch, int attr);
// Attributes only: `count` cells to the right.
void scr_set_attr(int row, int col, int attr, int count);
// Attributes only: `count` cells downwards, not past the last screen row.
void scr_set_attr_down(int row, int col, int attr, int count);
void scr_set_cell_attr(int row, int col, int attr);
void scr_get_char(int row, int col, uint8_t& ch);
// Highlights the key names of a key legend ("F1=Help Alt-X=Exit": F1 and
// Alt-X) in the clock colour.
void scr_hilite_keys(int row);
// A key legend: the text over the whole row in `attr`, its key names
// highlighted.
void scr_key_legend(int row, int attr, const char* text);

// Clearing and scrolling through the video BIOS; the attribute fills the
// vacated lines.
void scr_clear(int attr);                       // the whole screen, cursor to (0, 0)
void scr_clear_rect(int top, int left, int bottom, int right, int attr);
void scr_clear_inside(int top, int left, int bottom, int right, int attr);
void scr_scroll_up(int top, int left, int bottom, int right, int attr, int lines);
void scr_scroll_down(int top, int left, int bottom, int right, int attr, int lines);

// Bytes a rectangle takes in a buffer: cells row by row, two bytes each.
size_t scr_rect_bytes(int top, int left, int bottom, int right);
// The rectangle copied into (out of) `buffer`, which holds scr_rect_bytes.
// (A whole screen kept in XMS goes through exec/screen_store.h.)
void scr_get_rect(int top, int left, int bottom, int right, void* buffer);
void scr_put_rect(int top, int left, int bottom, int right, const void* buffer);
