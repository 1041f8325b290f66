/*
 * Draws framed text windows straight onto the screen through the scr_ calls and keeps no record of
 * them, so nothing here puts back what a window covered. win_open chooses the drawing by style,
 * adds the shadow, and lays the captions last because the frame would overwrite them. win_explode
 * reaches the final window by repeating win_frame at growing sizes.
 */
#include "ui/window.h"

#include <cstring>

#include "ui/screen.h"
#include "ui/timing.h"
#include "ui/video_state.h"

namespace {

constexpr int kTopLeft = 0xD5, kTopRight = 0xB8, kBottomLeft = 0xD4, kBottomRight = 0xBE;
constexpr int kHorizontal = 0xCD, kVertical = 0xB3;

// "[text]" centred on `row` when it fits strictly inside the window width.
void put_caption(int row, int left, int right, int attr, const char* text) {
    if (!text) return;
    size_t len = std::strlen(text);
    long width = static_cast<long>(right) - left + 1;
    if (len < 1 || len > 32765 || static_cast<long>(len) + 2 >= width) return;
    // An odd spare column goes to the right. For columns 0 to 79 and "Help", (80 - 6) / 2 puts "["
    // at 37 and "]" at 42.
    int col = left + static_cast<int>((width - (static_cast<long>(len) + 2)) / 2);
    scr_putc(row, col, attr, '[');
    scr_puts(row, col + 1, attr, text);
    scr_putc(row, col + 1 + static_cast<int>(len), attr, ']');
}

}  // namespace

void win_frame(int top, int left, int bottom, int right, int fill, int frame) {
    scr_clear_inside(top, left, bottom, right, fill);
    scr_putc(top, left, frame, kTopLeft);
    scr_putc(top, right, frame, kTopRight);
    scr_putc(bottom, left, frame, kBottomLeft);
    scr_putc(bottom, right, frame, kBottomRight);
    int across = right - left - 1;
    if (across > 0) {
        scr_repc(top, left + 1, frame, kHorizontal, across);
        scr_repc(bottom, left + 1, frame, kHorizontal, across);
    }
    for (int row = top + 1; row < bottom; ++row) {
        scr_putc(row, left, frame, kVertical);
        scr_putc(row, right, frame, kVertical);
    }
}

void win_open(int top, int left, int bottom, int right, int fill, int frame, int style,
              const char* title, const char* footer) {
    switch (style) {
    case WIN_EXPLODE:
    case WIN_EXPLODE_SHADOW: win_explode(top, left, bottom, right, fill, frame); break;
    case WIN_PLAIN:
    case WIN_PLAIN_SHADOW: scr_clear_rect(top, left, bottom, right, fill); break;
    default: win_frame(top, left, bottom, right, fill, frame); break;
    }
    // The shadow's result is dropped: a window without room for one opens without it.
    if (style == WIN_FRAME_SHADOW || style == WIN_EXPLODE_SHADOW || style == WIN_PLAIN_SHADOW)
        win_shadow(top, left, bottom, right);
    put_caption(top, left, right, frame, title);
    put_caption(bottom, left, right, frame, footer);
}

void win_explode(int top, int left, int bottom, int right, int fill, int frame) {
    int b = top, r = left;
    int frames = 0;
    do {
        // Columns grow by three and rows by one, each stopping at its own edge. Columns 0 to 79
        // take 27 passes, the last cut from 81 to 79.
        if (r < right) {
            r += 3;
            if (r > right) r = right;
        }
        if (b < bottom) ++b;
        win_frame(top, left, b, r, fill, frame);
        if (++frames % 5 == 0) delay_cs(1);
    } while (r < right || b < bottom);
}

int win_shadow(int top, int left, int bottom, int right) {
    if (bottom - top < 2 || bottom + 1 > video_state.rows - 1 || right + 1 > 79) return 1;
    // Both strips start one cell in and meet at (bottom + 1, right + 1).
    scr_set_attr(bottom + 1, left + 1, kShadowAttr, right - left + 1);
    scr_set_attr_down(top + 1, right + 1, kShadowAttr, bottom - top + 1);
    return 0;
}
