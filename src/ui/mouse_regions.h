// Clickable areas: a screen lists the parts of itself a left click means
// something on, and mouse_regions turns a click (key 0x1F4, position in the
// input context) into the keys that screen already understands, pushed on
// the pending-key stack. Without a mouse it does nothing.
#pragma once

#include <cstdint>

#include "pc/memory.h"

// One area, in an array ended by an entry of type 0 (12 bytes each).
struct MouseRegion {
    le16 top;
    le16 left;
    le16 bottom;
    le16 right;
    le16 type;
    le16 key;
};
static_assert(sizeof(MouseRegion) == 12);
static_assert(offsetof(MouseRegion, type) == 8 && offsetof(MouseRegion, key) == 10);

enum MouseRegionType : uint16_t {
    MR_END = 0,
    // A list, rows top..bottom: a click on the current row pushes Enter,
    // elsewhere as many Down (below) or Up (above) as rows between.
    MR_LIST = 1,
    // The one cell (top, left): pushes the key.
    MR_CELL = 2,
    // A scroll bar in column `left`, rows top..bottom: PgUp above the
    // reference row, PgDn below it, nothing on it.
    MR_SCROLL_BAR = 3,
    // A button rectangle: pushes the key.
    MR_BUTTON = 4,
    // Columns left..right of row `top` (a menu title): the caller gets the
    // left column back instead of keys.
    MR_TITLE = 5,
    // A list whose click also means the key: the moves of MR_LIST (never
    // Enter) and then the key, delivered in that order, so that the key
    // acts on the row clicked.
    MR_LIST_ACTION = 6,
};

// Fills one entry.
void mouse_region_set(MouseRegion& r, int top, int left, int bottom, int right, int type, int key);

// Scans the regions in order and stops at the first that accepts the
// click. Every type except MR_CELL first waits until the button is
// released. Returns -1 (keys pushed, or nothing matched, or no mouse, or
// `key` is not the click), or an MR_TITLE region's left column.
int mouse_regions(FarPtr regions, int current_row, int reference_row, int key);

// Reads the mouse until no enabled button is down (nothing without a mouse
// or a mouse reader).
void mouse_regions_wait_release();
