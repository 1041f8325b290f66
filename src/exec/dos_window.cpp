/*
 * Shows a child program's console output inside a framed window by taking over interrupts 21h and
 * 29h. dos_window_open saves the old vectors and then installs the handlers; dos_window_close puts
 * the old ones back. Both handlers and dos_window_putc feed put, which acts on control characters,
 * draws the rest at the tracked row and column, and scrolls within the inner rectangle. Interrupt
 * 21h calls that are not console output go on to the saved handler. The state is one shared
 * dos_window, so opening a second window first releases the first.
 */
#include "exec/dos_window.h"

#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "ui/kbd.h"
#include "ui/screen.h"
#include "ui/timing.h"
#include "ui/window.h"

DosWindowState dos_window;

namespace {

constexpr int kTabWidth = 8;
constexpr int kBarAttr = 0x70;
constexpr uint8_t kBarChar = 0xCD;
const char kBarText[] = "[PRESS ANY KEY TO RETURN TO TRUX]";

// The console handlers' addresses in TRUX's resident low code, one pair
// per boot of the machine (null until first installed).
struct Handlers {
    FarPtr int21;
    FarPtr int29;
};
Handlers handlers;
// Forgetting the addresses at boot makes install_handlers obtain and register a new pair; between
// boots it reuses the one it has.
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { handlers = Handlers{}; });

bool inside(int row, int col) {
    const DosWindowState& w = dos_window;
    return row >= w.top && row <= w.bottom && col >= w.left && col <= w.right;
}

void place_cursor() {
    bios_set_cursor_pos(0, static_cast<uint8_t>(dos_window.row), static_cast<uint8_t>(dos_window.col));
}

// A child that put the cursor somewhere through the BIOS is followed, as
// long as it stays inside the window.
void follow_cursor() {
    uint8_t row = 0, col = 0, start = 0, end = 0;
    bios_get_cursor(0, row, col, start, end);
    if (inside(row, col)) {
        dos_window.row = row;
        dos_window.col = col;
    }
}

void scroll() {
    DosWindowState& w = dos_window;
    scr_scroll_up(w.top, w.left, w.bottom, w.right, w.attr, 1);
}

void line_feed() {
    DosWindowState& w = dos_window;
    ++w.lines;
    if (w.row < w.bottom) {
        ++w.row;
        return;
    }
    // The count can pass the limit when the cursor was moved up meanwhile;
    // the next line feed at the bottom still pauses.
    if (w.page_limit != 0 && w.lines >= w.page_limit) {
        w.lines = 0;
        bios_read_key();
    }
    scroll();
}

void put_ordinary(uint8_t ch) {
    DosWindowState& w = dos_window;
    scr_putc(w.row, w.col, w.attr, ch);
    // A wrap moves down without touching the line count, so long lines alone do not bring on the
    // page pause.
    if (++w.col > w.right) {
        w.col = w.left;
        if (w.row < w.bottom) ++w.row;
        else scroll();
    }
}

void put(uint8_t ch) {
    DosWindowState& w = dos_window;
    switch (ch) {
    case 0x07:
        return;
    case 0x08:
        if (w.col > w.left) {
            --w.col;
            scr_putc(w.row, w.col, w.attr, ' ');
        }
        break;
    case 0x09:
        follow_cursor();
        // Stops are counted from the window's left edge: with left 1 and col 4, five blanks lead
        // to col 9, offset 8. A wrap puts col back at left, offset 0, which also ends the loop.
        do put_ordinary(' ');
        while ((w.col - w.left) % kTabWidth != 0);
        break;
    case 0x0A:
        line_feed();
        break;
    case 0x0D:
        w.col = w.left;
        break;
    default:
        follow_cursor();
        put_ordinary(ch);
        break;
    }
    place_cursor();
}

void chain_int21(Regs& r) {
    const CodeHandler* h = pc::code_at(dos_window.saved_int21);
    if (h && *h) {
        (*h)(r);
        return;
    }
    // Error 1 with carry set is DOS's "invalid function" answer, given when no handler is found at
    // the saved address.
    r.ax = 1;
    r.carry = true;
}

// Bytes at DS:DX that lie inside the PC's memory, at most `count`.
uint32_t readable(uint16_t seg, uint16_t off, uint32_t count) {
    uint32_t lin = pc::linear(seg, off);
    if (lin >= pc::kMemorySize) return 0;
    uint32_t room = pc::kMemorySize - lin;
    return count < room ? count : room;
}

void int21_handler(Regs& r) {
    switch (r.ah()) {
    case 0x02:
        put(r.dl());
        break;
    case 0x06:
        // DL = FFh asks for keyboard input instead of output, so the old handler must answer it.
        if (r.dl() == 0xFF) return chain_int21(r);
        put(r.dl());
        break;
    case 0x09: {
        // A string without its "$" ends at the end of its segment.
        uint32_t n = readable(r.ds, r.dx, 0x10000u - r.dx);
        uint32_t lin = pc::linear(r.ds, r.dx);
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t c = pc::rd8(lin + i);
            if (c == '$') break;
            put(c);
        }
        break;
    }
    case 0x40: {
        if (r.bx != 1 && r.bx != 2) return chain_int21(r);
        uint32_t n = readable(r.ds, r.dx, r.cx);
        uint32_t lin = pc::linear(r.ds, r.dx);
        for (uint32_t i = 0; i < n; ++i) put(pc::rd8(lin + i));
        // Programs take an AX below CX as a short write, so the whole count is reported.
        r.ax = r.cx;
        break;
    }
    default:
        return chain_int21(r);
    }
    // Reached only by calls handled here; chained ones return earlier and keep the carry they were
    // given.
    r.carry = false;
}

void int29_handler(Regs& r) { put(r.al()); }

void install_handlers() {
    if (handlers.int21.is_null()) {
        handlers.int21 = pc::trux_code_address(true);
        handlers.int29 = pc::trux_code_address(true);
        pc::register_code(handlers.int21, int21_handler);
        pc::register_code(handlers.int29, int29_handler);
    }
    dos_set_vector(0x21, handlers.int21);
    dos_set_vector(0x29, handlers.int29);
}

void remove_handlers() {
    // The saved vectors belong to an open window only; this test also makes a second call
    // harmless.
    if (!dos_window.open) return;
    dos_set_vector(0x21, dos_window.saved_int21);
    dos_set_vector(0x29, dos_window.saved_int29);
    dos_window.open = 0;
}

}  // namespace

void dos_window_putc(uint8_t ch) {
    if (dos_window.open) put(ch);
}

void dos_window_open(int top, int left, int bottom, int right, int setup) {
    // Opening over an open window would chain the handlers to themselves.
    remove_handlers();
    int attr = colour_attr(cfg().dos_window_colour);
    win_open(top, left, bottom, right, attr, attr, WIN_FRAME, "DOS WINDOW", nullptr);
    DosWindowState& w = dos_window;
    w.top = static_cast<int16_t>(top + 1);
    w.left = static_cast<int16_t>(left + 1);
    w.bottom = static_cast<int16_t>(bottom - 1);
    w.right = static_cast<int16_t>(right - 1);
    w.row = w.top;
    w.col = w.left;
    w.attr = static_cast<int16_t>(attr);
    // Must come before install_handlers, or the saved vector would be this window's own handler
    // and chain_int21 would call itself without end.
    w.saved_int21 = dos_get_vector(0x21);
    w.saved_int29 = dos_get_vector(0x29);
    place_cursor();
    // A paged window with bottom 24 pauses at 21 line feeds; 0 turns pausing off.
    w.page_limit = static_cast<int16_t>(setup == kDosWindowPaged ? bottom - 3 : 0);
    w.lines = 0;
    install_handlers();
    w.open = 1;
}

void dos_window_close(int top, int left, int bottom, int right, int setup) {
    (void)top;
    remove_handlers();
    if (trace_setting[0] == '1' && setup == 0) setup = 1;
    if (setup == 0) return;
    scr_repc(bottom, left + 1, kBarAttr, kBarChar, right - left - 1);
    scr_puts(bottom, left + 1, kBarAttr, kBarText);
    wait_key_or_click();
}

void wait_key_or_click() {
    if (!input_context.mouse_present || !kbd_mouse_read) {
        bios_read_key();
        return;
    }
    for (;;) {
        uint16_t key = 0;
        if (bios_peek_key(key)) {
            // Peeking leaves the key in the buffer; unless it is taken out here, the next reader
            // would get it.
            bios_read_key();
            return;
        }
        kbd_mouse_read(&input_context);
        if (input_context.button_state & kbd_mouse_button_mask) {
            // Waiting for the release keeps a button still held from being taken as a fresh click
            // by the next code that polls the mouse.
            while (input_context.button_state & kbd_mouse_button_mask) {
                delay_cs(1);
                kbd_mouse_read(&input_context);
            }
            return;
        }
        delay_cs(1);
    }
}
