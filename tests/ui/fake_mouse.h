// A mouse for UI tests: a click at a cell whose left button stays down for
// a given number of reads, seen through the reader's mouse hooks.
#pragma once

#include "ui/kbd.h"

struct FakeMouse {
    static inline int row = 0, col = 0;
    static inline int held_reads = 0;   // reads that still see the button down
    static inline int reads = 0;

    static void read(InputContext* ctx) {
        ++reads;
        ctx->button_state = held_reads > 0 ? 1 : 0;
        if (held_reads > 0) --held_reads;
        ctx->mouse_row = static_cast<int16_t>(row);
        ctx->mouse_col = static_cast<int16_t>(col);
    }
    // The work-area click of the mouse layer, without its waiting.
    static int to_key(InputContext* ctx) { return (ctx->button_state & 1) ? KEY_MOUSE_CLICK : 0; }

    static void install() {
        input_context.mouse_present = 1;
        input_context.buttons = 2;
        kbd_mouse_read = read;
        kbd_mouse_to_key = to_key;
        held_reads = 0;
        reads = 0;
    }
    // Presses the left button at (r, c), held for `hold` reads.
    static void click(int r, int c, int hold = 3) {
        row = r;
        col = c;
        held_reads = hold;
    }
    // As the reader leaves it after turning a press into 0x1F4.
    static void pressed_at(int r, int c, int hold = 3) {
        click(r, c, hold);
        input_context.mouse_row = static_cast<int16_t>(r);
        input_context.mouse_col = static_cast<int16_t>(c);
        input_context.button_state = 1;
    }
};
