// The single-line editors every dialog uses for text. Both read keys with
// kbd_get in normal mode (so macros record and play them), leave the
// result in the caller's buffer and return the key that ended editing:
// Enter (0x0D) accepts, Esc (0x1B) cancels, anything else is the caller's
// to interpret (Tab, Up, Down, F9 ...).
#pragma once

// The fixed field: `buffer` holds `length` characters plus a NUL; the
// field shows `width` of them at (row, col) in `attr`, scrolling
// sideways. The caller's text is the default: a printable first key
// replaces it, an editing key keeps it. On return the buffer holds the
// text without trailing blanks.
int edit_field(int row, int col, char* buffer, int length, int attr, int width);

// The prompted editor: writes `prompt` (may be null) at (row, col) over
// `width` columns (0: prompt length + maxlen; at most 80) and edits the
// NUL-terminated string in `buffer` (maxlen bytes, so at most maxlen - 1
// characters) after it. Row 99 edits at the cursor and writes the prompt
// through DOS output, for use before the screen is set up. With maxlen 1
// the field holds one character and the first printable key ends it like
// Enter. Returns 0 without editing when there is no screen to edit on.
int edit_line(int row, int col, int width, const char* prompt, char* buffer, int maxlen, int attr);

// Row value for edit_line: edit at the cursor.
constexpr int kEditAtCursor = 99;
