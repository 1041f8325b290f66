// What one call of the viewer keeps while it runs, and what its parts (the
// screen and keys, the line reader, the search) share. Only src/viewer/
// includes this.
#pragma once

#include <cstdint>

#include "viewer/view_block.h"

// A text line holds at most 999 characters and its NUL.
constexpr int kViewLineSize = 1000;
constexpr int kViewLineMax = kViewLineSize - 1;
constexpr int kHexRowBytes = 16;
// Rows of the window's inside: more than any screen has.
constexpr int kViewMaxRows = 64;

struct ViewState {
    ViewBlock file;
    int line_end = '\n';          // LF when the first block holds one, else CR
    bool empty = false;

    // The window and its colours.
    int top = 0, left = 0, bottom = 0, right = 79;
    int text_attr = 0, highlight_attr = 0;
    int rows = 1;                 // inside rows
    int width = 1;                // inside columns: right - left - 1
    bool window_mode = false;     // Enter and Ctrl-Enter close the view
    bool status = false;          // the status line below the window
    int status_row = 0;

    // What is shown.
    bool hex = false;
    int offset = 0;               // horizontal offset of the text: 0, 5, 10 ...
    long line_no = 1;             // number of the top line; -1 when not known
    // Where each shown row starts, and after the last one (starts[shown]),
    // which is where reading goes on.
    uint32_t starts[kViewMaxRows + 1] = {};
    int shown = 0;
    bool found = false;           // the next screen highlights the rows holding the search text
    bool showing_find = false;    // the screen is the one a search put up

    // The row read last: a text line, or up to 16 bytes and their offset.
    char line[kViewLineSize] = {};
    uint8_t hex_bytes[kHexRowBytes] = {};
    int hex_count = 0;
    uint32_t hex_offset = 0;
};

// Rows (view_lines.cpp). A row is a text line, or 16 bytes in hex mode.
//
// Reads the text line at the read position into v.line. False when not one
// byte was left.
bool view_read_text_line(ViewState& v);
// Reads the next row of the current mode; false at the end.
bool view_read_row(ViewState& v);
// Moves the read position to the start of the row before the one it is at;
// false at the start of the file.
bool view_back_row(ViewState& v);
// Draws the row read last on inside row `r` (0 = first), in the highlight
// colour when the found flag is set and it holds the search text.
void view_draw_row(ViewState& v, int r);
// Clears the inside and shows rows from `from` until the inside is full or
// the file ends; the read position ends after the last row shown and the
// found flag is cleared.
void view_show_screen(ViewState& v, uint32_t from);

// The search (view_search.cpp).
//
// F, S or A: asks for the text when needed, searches forwards and shows the
// screen of the line found, or says it was not found and stays.
void view_search(ViewState& v, int key);
// Where the search text begins in `n` bytes (case as the last search set
// it), or -1.
int view_search_in(const uint8_t* s, int n);
