/*
 * Walks a table of screen areas, reached through a far pointer, and lets the first one that
 * accepts a left click decide what happens. The clicked cell comes from the shared input_context,
 * and the outcome is mostly keys put on the pending-key stack, so the screen handles a click as if
 * it had been typed. Only a title area answers through the return value.
 */
#include "ui/mouse_regions.h"

#include "pc/host/backend.h"
#include "ui/kbd.h"

void mouse_region_set(MouseRegion& r, int top, int left, int bottom, int right, int type, int key) {
    r.top = static_cast<uint16_t>(top);
    r.left = static_cast<uint16_t>(left);
    r.bottom = static_cast<uint16_t>(bottom);
    r.right = static_cast<uint16_t>(right);
    r.type = static_cast<uint16_t>(type);
    r.key = static_cast<uint16_t>(key);
}

void mouse_regions_wait_release() {
    if (!input_context.mouse_present || !kbd_mouse_read) return;
    for (;;) {
        kbd_mouse_read(&input_context);
        if (!(input_context.button_state & kbd_mouse_button_mask)) return;
        // Held: the terminal's next report is waited for, not spun on.
        pc::backend().wait_time(10);
    }
}

namespace {

// All four edges belong to the area: top 5 and bottom 7 accept rows 5, 6 and 7.
bool inside(const MouseRegion& r, int row, int col) {
    return row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
}

// The moves from the current row to the clicked one.
void push_moves(int row, int current_row) {
    // With row 6 current, a click on row 9 pushes Down three times; equal rows push nothing.
    if (row > current_row) key_push(KEY_DOWN, row - current_row);
    else if (row < current_row) key_push(KEY_UP, current_row - row);
}

}  // namespace

int mouse_regions(FarPtr regions, int current_row, int reference_row, int key) {
    if (!input_context.mouse_present || key != KEY_MOUSE_CLICK || regions.is_null()) return -1;
    // Copied before any wait for the release, because the wait reads the mouse into the same
    // context and would replace the clicked cell.
    int row = input_context.mouse_row;
    int col = input_context.mouse_col;
    // The scan has no count, so a table without its MR_END entry would be read past its end.
    for (const MouseRegion* r = dos_ref<MouseRegion>(regions); r->type != MR_END; ++r) {
        switch (r->type) {
        case MR_LIST:
            if (!inside(*r, row, col)) break;
            mouse_regions_wait_release();
            if (row == current_row) key_push(KEY_ENTER, 1);
            else push_moves(row, current_row);
            return -1;
        case MR_CELL:
            if (row != r->top || col != r->left) break;
            key_push(r->key, 1);
            return -1;
        case MR_SCROLL_BAR:
            if (col != r->left || row < r->top || row > r->bottom) break;
            mouse_regions_wait_release();
            // A click on the reference row pushes nothing but still ends the scan.
            if (row < reference_row) key_push(KEY_PGUP, 1);
            else if (row > reference_row) key_push(KEY_PGDN, 1);
            return -1;
        case MR_BUTTON:
            if (!inside(*r, row, col)) break;
            mouse_regions_wait_release();
            key_push(r->key, 1);
            return -1;
        case MR_TITLE:
            if (row != r->top || col < r->left || col > r->right) break;
            mouse_regions_wait_release();
            // Column 0 is a possible result here, so callers must test for -1 and not for zero.
            return r->left;
        case MR_LIST_ACTION:
            if (!inside(*r, row, col)) break;
            mouse_regions_wait_release();
            // The stack gives back the last push first: the key goes under
            // the moves so that it acts on the row the click went to.
            key_push(r->key, 1);
            push_moves(row, current_row);
            return -1;
        default:
            break;
        }
    }
    return -1;
}
