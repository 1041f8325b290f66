/*
 * Turns BIOS keystrokes, macro playback and mouse input into single key codes. kbd_get waits,
 * serving the shift-state handlers, the mouse and Ctrl-Break meanwhile, then has kbd_translate
 * fetch and decode the key; KEY_NONE from there means the key was used up and the wait begins
 * again. Hot-key callbacks and dialogs may call the reader from inside itself, which kbd_in_reader
 * and kbd_in_hot_key keep track of. The stack of repeated keys stands apart: kbd_get does not draw
 * on it.
 */
#include "ui/kbd.h"

#include "config/config_block.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dos_clock.h"
#include "pc/host/backend.h"
#include "pc/machine.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/macro.h"
#include "ui/multitask.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"

InputContext input_context = {};

uint8_t kbd_last_shift = 0;
int kbd_hot_key = 0;
void (*kbd_hot_key_callback)() = nullptr;
void (*kbd_idle_callback)() = nullptr;
int kbd_in_hot_key = 0;
int kbd_in_reader = 0;

// While this is non-zero, kbd_get calls kbd_break_dialog at each turn of its wait; it does not
// clear the flag itself.
volatile uint16_t ctrl_break_flag = 0;
void (*kbd_break_dialog)() = nullptr;

void (*kbd_mouse_show)(InputContext*) = nullptr;
void (*kbd_mouse_hide)(InputContext*) = nullptr;
void (*kbd_mouse_read)(InputContext*) = nullptr;
int (*kbd_mouse_to_key)(InputContext*) = nullptr;
void (*kbd_mouse_bar)() = nullptr;
int kbd_mouse_button_mask = 3;

namespace {

// The pending-key stack: slots 1 ... 9 are used from the top down; a top
// of 10 means empty, 1 full.
struct PendingKey {
    int16_t key;
    uint8_t count;
};
constexpr int kStackEmpty = 10;
PendingKey pending[kStackEmpty];
int pending_top = kStackEmpty;

// The reader's state belongs to one machine: a new boot starts afresh.
void reset_state() {
    pending_top = kStackEmpty;
    for (auto& p : pending) p = PendingKey{0, 0};
    kbd_last_shift = 0;
    kbd_in_hot_key = 0;
    kbd_in_reader = 0;
    ctrl_break_flag = 0;
}
[[maybe_unused]] const bool reset_registered = pc::on_boot(reset_state);

bool bios_key_waiting() {
    uint16_t k;
    return bios_peek_key(k);
}

void mouse_show(InputContext* ctx) {
    if (ctx->mouse_present && kbd_mouse_show) kbd_mouse_show(ctx);
}
void mouse_hide(InputContext* ctx) {
    if (ctx->mouse_present && kbd_mouse_hide) kbd_mouse_hide(ctx);
}

int screen_rows() { return video_state.rows ? video_state.rows : 25; }

}  // namespace

// Beyond what reset_state clears at a boot, this drops the input context, the hot key and the
// installed callbacks, so they have to be set again afterwards.
void kbd_reset() {
    input_context = InputContext{};
    kbd_hot_key = 0;
    kbd_hot_key_callback = nullptr;
    kbd_idle_callback = nullptr;
    kbd_break_dialog = nullptr;
    kbd_mouse_show = nullptr;
    kbd_mouse_hide = nullptr;
    kbd_mouse_read = nullptr;
    kbd_mouse_to_key = nullptr;
    kbd_mouse_bar = nullptr;
    kbd_mouse_button_mask = 3;
    pending_top = kStackEmpty;
    kbd_last_shift = 0;
    kbd_in_hot_key = 0;
    kbd_in_reader = 0;
    ctrl_break_flag = 0;
}

void kbd_set_hot_key(int key, void (*callback)()) {
    kbd_hot_key = key;
    kbd_hot_key_callback = callback;
}

int kbd_get(InputContext* ctx, int mode) {
    if (!ctx) ctx = &input_context;
    for (;;) {
        if (ctx->mouse_present && kbd_mouse_bar) kbd_mouse_bar();
        mouse_show(ctx);
        while (!bios_key_waiting() && !mac_ready()) {
            kbd_poll_shift(ctx, 0);
            mt_release();
            if (ctrl_break_flag && kbd_break_dialog) kbd_break_dialog();
            if (ctx->mouse_present && kbd_mouse_read) {
                kbd_mouse_read(ctx);
                if ((ctx->button_state & kbd_mouse_button_mask) && kbd_mouse_to_key) {
                    int k = kbd_mouse_to_key(ctx);
                    if (k) {
                        mouse_hide(ctx);
                        // A mouse key goes straight to the caller, past the recording and hot-key
                        // steps of kbd_translate.
                        return k;
                    }
                }
            }
        }
        kbd_last_shift = bios_shift_flags();
        // A macro dialog or the hot key may read keys from inside this one.
        int outer = kbd_in_reader;
        // Makes kbd_translate hand back KEY_NONE for a used-up key, so that the polling above
        // resumes. The old value is put back afterwards because an outer reader may still be
        // running.
        kbd_in_reader = 1;
        mouse_hide(ctx);
        int k = kbd_translate(mode);
        kbd_in_reader = outer;
        if (k != KEY_NONE) return k;
    }
}

int kbd_translate(int mode) {
    for (;;) {
        int key;
        // Macro keys come before typed ones and skip the recording hook and hot-key test below. In
        // raw mode a ready macro ends the wait in kbd_get, but the key is still awaited from the
        // BIOS here.
        if (mode != KBD_RAW && mac_ready()) {
            key = mac_next();
        } else if (!bios_key_waiting()) {
            if (kbd_idle_callback) kbd_idle_callback();
            mt_release();
            continue;
        } else {
            uint16_t raw = bios_read_key();
            // The flags read right after a key are that key's modifiers.
            uint8_t shift = bios_shift_flags();
            int scan = raw >> 8;
            int ascii = raw & 0xFF;
            if (ascii == KEY_BACKQUOTE && cursor_tracking) {
                pc::backend().beep(500, 10);
                pc::backend().beep(1000, 10);
                kbd_review_cursor();
                continue;
            }
            if (ascii == 0) {
                // Keys without a character are numbered above the 8-bit codes: scan code 0x91
                // gives 0x191, which is KEY_CTRL_DOWN.
                key = 0x100 + scan;
            } else if (scan == 0x1C && ascii == 0x0A) {
                key = KEY_CTRL_ENTER;
            } else if ((shift & SHIFT_CTRL) && scan == 0x39) {
                key = KEY_CTRL_SPACE;
            } else {
                bool shifted = (shift & (SHIFT_LEFT | SHIFT_RIGHT)) != 0;
                bool caps = (shift & SHIFT_CAPS_LOCK) != 0;
                char c = static_cast<char>(ascii);
                // Case is worked out again from the flags: Shift and Caps Lock together cancel out
                // to lower case. The cast keeps codes from 0x80 up positive; as negative values
                // they would be dropped below as no key.
                key = static_cast<uint8_t>((shifted != caps) ? char_upper(c) : char_lower(c));
            }
            if (mode != KBD_RAW) key = mac_record_hook(key);
            // While the callback runs, another press of the hot key is returned as an ordinary key
            // instead of starting it again.
            if (key > 0 && !kbd_in_hot_key && key == kbd_hot_key && kbd_hot_key_callback) {
                kbd_in_hot_key = 1;
                kbd_hot_key_callback();
                kbd_in_hot_key = 0;
                return KEY_NONE;
            }
        }
        // Played keys come from a file: one that is no key code at all is
        // passed over like a consumed key.
        if (key >= 1) return key;
        // A direct caller has no polling to go back to, so for it the loop reads on; only the hot
        // key gives it KEY_NONE.
        if (kbd_in_reader) return KEY_NONE;
    }
}

void kbd_poll_shift(InputContext* ctx, int force) {
    if (!ctx) ctx = &input_context;
    if (ctx->on_idle) ctx->on_idle();
    bool redraw = force != 0;
    if (ctx->legend_refresh) {
        ctx->legend_refresh = 0;
        redraw = true;
    }
    uint8_t flags = bios_shift_flags();
    if (flags == kbd_last_shift && !redraw) return;
    mouse_hide(ctx);
    kbd_last_shift = flags;
    void (*handler)();
    // With several modifiers down, Ctrl wins over Alt and Alt over Shift.
    if (flags & SHIFT_CTRL) handler = ctx->on_ctrl;
    else if (flags & SHIFT_ALT) handler = ctx->on_alt;
    else if (flags & (SHIFT_LEFT | SHIFT_RIGHT)) handler = ctx->on_shift;
    else handler = ctx->on_plain;
    if (handler) handler();
    mouse_show(ctx);
}

// Empties the BIOS buffer only; macro keys and the pending stack stay.
void kbd_flush() {
    while (bios_key_waiting()) bios_read_key();
    bios_shift_flags();   // the modifiers of the discarded keys go with them
}

// Reads the BIOS directly, past macros and the hot key, and matches without regard to case but
// returns the character as typed. The set must hold at least one character, because a match is the
// only way out.
int kbd_wait_for(char* out, const char* set) {
    for (;;) {
        int c = bios_read_key() & 0xFF;
        bios_shift_flags();
        if (c == 0) continue;
        char u = char_upper(static_cast<char>(c));
        for (const char* p = set; p && *p; ++p) {
            if (char_upper(*p) == u) {
                if (out) *out = static_cast<char>(c);
                return c;
            }
        }
    }
}

// Hour 0 gives "[12:05am]" and hour 13 "[01:05pm]". The buffer needs 10 bytes, nine characters and
// the NUL; put at column 71, the text ends exactly at column 79.
void kbd_clock_text(char* out, int hour, int minute) {
    int dial = hour % 12;
    if (dial == 0) dial = 12;
    buf_format(out, 10, "[%02d:%02d%s]", dial, minute, hour < 12 ? "am" : "pm");
}

void kbd_show_clock() {
    if (cursor_tracking) return;
    DosTime t = dos_get_time();
    char text[10];
    kbd_clock_text(text, t.hour, t.minute);
    scr_puts(0, 71, colour_attr(cfg().clock_colour), text);
}

void kbd_review_cursor() {
    int home_row = 0, home_col = 0;
    cur_get(home_row, home_col);
    int row = home_row, col = home_col;
    int last_row = screen_rows() - 1;
    for (;;) {
        uint16_t raw = bios_read_key();
        bios_shift_flags();
        int ascii = raw & 0xFF;
        int key = ascii == 0 ? 0x100 + (raw >> 8) : ascii;
        switch (key) {
        case KEY_BACKQUOTE:
            pc::backend().beep(1000, 10);
            pc::backend().beep(500, 10);
            cur_set(home_row, home_col);
            return;
        case KEY_HOME: row = home_row; col = home_col; break;
        case KEY_UP: if (row > 0) --row; break;
        case KEY_DOWN: if (row < last_row) ++row; break;
        case KEY_LEFT: if (col > 0) --col; break;
        case KEY_RIGHT: if (col < 79) ++col; break;
        case KEY_PGUP: row = 0; col = 0; break;
        case KEY_PGDN: row = last_row; col = 0; break;
        case KEY_CTRL_HOME:
            for (int c = 0; c < 80; ++c) {
                uint8_t ch = 0;
                scr_get_char(row, c, ch);
                // Stops at the first character from 0x21 to 0x7A; on a row without one the column
                // stays as it was.
                if (ch > 0x20 && ch < 0x7B) {
                    col = c;
                    break;
                }
            }
            break;
        default: continue;
        }
        cur_set(row, col);
    }
}

// Slots fill downward, so the key pushed last comes out first. A push onto nine used slots, or
// with a count below 1, is ignored.
void key_push(int key, int count) {
    if (count <= 0 || pending_top <= 1) return;
    --pending_top;
    pending[pending_top].key = static_cast<int16_t>(key);
    pending[pending_top].count = static_cast<uint8_t>(count > 255 ? 255 : count);
}

// A key pushed with count 3 comes out three times before its slot is freed. An empty stack gives
// 0.
int key_pop() {
    if (pending_top >= kStackEmpty) return 0;
    PendingKey& p = pending[pending_top];
    int key = p.key;
    if (--p.count == 0) {
        p.key = 0;
        ++pending_top;
    }
    return key;
}

int key_pending() {
    return pending_top != kStackEmpty;
}

// Counts used slots, not repeats: one key pushed with count 5 is a depth of 1.
int key_stack_depth() {
    return kStackEmpty - pending_top;
}
