// The position arithmetic of a list shown a page at a time, which the
// archive browser's member list and the directory browser's file lists
// share.
#pragma once

// The position arithmetic on a list of `count` entries shown `page` rows at
// a time, with 0-based `top` (first entry on the page) and `current`
// (highlighted entry). Each returns 1 when the position changed, else 0.
// Nothing is drawn: the callers redraw.
int view_down(int& top, int& current, int count, int page);     // one line; scrolls at the last row
int view_up(int& top, int& current, int count, int page);       // one line; scrolls at the first row
// A page forward, only when the list is longer than a page and an entry
// exists at the new top; the highlight goes to the first row.
int view_page_down(int& top, int& current, int count, int page);
// A page back, not before the first entry; the highlight goes to the first row.
int view_page_up(int& top, int& current, int count, int page);
int view_page_top(int& top, int& current, int count, int page);     // Home
int view_page_bottom(int& top, int& current, int count, int page);  // End: last row of the page or the last entry
// Ctrl-End: the last entry on the bottom row, the highlight on the first row
// (the callers then push End).
int view_last_page(int& top, int& current, int count, int page);
int view_first(int& top, int& current, int count, int page);        // Ctrl-Home
