// The internal file viewer: a file shown read-only in a framed window, as
// text lines or as a hex dump, moved through in both directions, with a
// text search. Files of any length are read 4096 bytes at a time.
//
// The window spans rows top ... bottom and columns left ... 79 in the text
// colour; the search highlights in the highlight colour. With top row 0 the
// view is full-screen: a status line (line, column, size, date) stands on
// the row below the window and H switches to the hex dump; with a left
// column other than 0 there is neither. With a top row other than 0 the
// view is a window (a preview) that Enter and Ctrl-Enter also close.
//
// Keys: Esc closes; Home End PgUp PgDn Up Down move; Left and Right move
// the text 5 columns sideways; F finds a text in any case, S in exact case,
// A finds the last text again.
#pragma once

// What view_file returns besides the key that closed a window-mode view
// (Enter, or Ctrl-Enter 0x10A). Failures to start show nothing; the caller
// reports them.
enum ViewResult {
    VIEW_CLOSED = 0,        // Esc
    VIEW_NO_PATH = 1,       // empty path
    VIEW_NO_MEMORY = 2,     // no memory for the block buffer
    VIEW_NOT_FOUND = 3,     // no such file
    VIEW_OPEN_FAILED = 4,   // the file (or a device of that name) did not open
};

// Shows `path`. `title` defaults to the path; `footer` may be null.
int view_file(const char* path, int text_attr, int highlight_attr, int bottom, int top, int left,
              const char* footer, const char* title);
