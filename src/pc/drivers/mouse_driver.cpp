/*
 * Keeps one mouse state that two sides share. Terminal reports come in through terminal_report and
 * mouse_event, which update position, held buttons and press and release counters; programs read
 * and change the same state through INT 33h, which lands in dispatch. mouse_init must have
 * installed the driver first, as events are dropped until then. Positions are in pixels of 8 by 8
 * cells and are kept inside the current limits.
 */
#include "pc/drivers/mouse_driver.h"

#include <algorithm>

#include "pc/host/backend.h"
#include "pc/host/terminal_backend.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace pc {
namespace {

constexpr int kButtonBits = 3;
constexpr uint8_t kAllButtons = 0x07;

// The position is that of the latest counted event; reading the counter zeroes the count but
// leaves the position.
struct Counter {
    uint16_t count = 0;
    int x = 0, y = 0;
};

struct Driver {
    bool installed = false;
    int buttons = 3;
    // The device: what is held, and presses the program has not yet seen
    // in a read of the buttons although they were released meanwhile.
    uint8_t held = 0;
    uint8_t unseen_presses = 0;
    // The software state that a reset puts back.
    int pointer_count = -1;
    int x = 0, y = 0;
    int x_min = 0, x_max = 639, y_min = 0, y_max = 199;
    int mickeys_x = 8, mickeys_y = 16;
    Counter presses[kButtonBits];
    Counter releases[kButtonBits];
    int resets = 0;
};
Driver drv;

int text_rows() {
    // The BIOS byte holds the rows less one: 49 means 50 rows, and an unset 0 falls back to 25.
    int rows = rd8(linear(kBiosDataSeg, 0x84)) + 1;
    return rows < 25 ? 25 : rows;
}

void clamp_position() {
    // std::clamp needs its low bound not above its high one, which the inner max ensures.
    drv.x = std::clamp(drv.x, drv.x_min, std::max(drv.x_min, drv.x_max));
    drv.y = std::clamp(drv.y, drv.y_min, std::max(drv.y_min, drv.y_max));
}

// Leaves `held` alone, because a reset by the program does not release a button. With 25 rows
// y_max is 199 and y starts at 100.
void software_reset() {
    drv.pointer_count = -1;
    drv.x_min = 0;
    drv.x_max = 639;
    drv.y_min = 0;
    drv.y_max = text_rows() * 8 - 1;
    drv.x = 320;
    drv.y = (drv.y_max + 1) / 2;
    drv.mickeys_x = 8;
    drv.mickeys_y = 16;
    for (auto& c : drv.presses) c = Counter{};
    for (auto& c : drv.releases) c = Counter{};
    drv.unseen_presses = 0;
}

// The device's buttons as a program sees them: a driver of two buttons
// never reports the middle one.
uint8_t device_mask() { return drv.buttons > 2 ? kAllButtons : 0x03; }

void counted(Counter* counters, uint8_t bits) {
    for (int b = 0; b < kButtonBits; ++b) {
        if (!(bits & (1 << b))) continue;
        Counter& c = counters[b];
        // Stops at FFFFh, since a wrap to 0 would read as no events.
        if (c.count < 0xFFFF) ++c.count;
        c.x = drv.x;
        c.y = drv.y;
    }
}

void report_counter(Regs& r, Counter* counters) {
    backend().poll_input();
    int b = r.bx;
    r.ax = static_cast<uint16_t>(drv.held & device_mask());
    // On a two-button driver button 2 fails the mask test (03h & 04h is 0) and reports a count of
    // 0, with CX and DX untouched.
    if (b < 0 || b >= kButtonBits || !(device_mask() & (1 << b))) {
        r.bx = 0;
        return;
    }
    Counter& c = counters[b];
    r.bx = c.count;
    r.cx = static_cast<uint16_t>(c.x);
    r.dx = static_cast<uint16_t>(c.y);
    c.count = 0;
}

void dispatch(Regs& r) {
    switch (r.ax) {
    case 0x0000:
    case 0x0021:
        software_reset();
        ++drv.resets;
        // The program wants the mouse: the terminal is asked for its reports.
        backend().mouse_reporting(true);
        r.ax = 0xFFFF;
        r.bx = static_cast<uint16_t>(drv.buttons);
        return;
    case 0x0001:
        // The count never rises above 0, so extra shows are not saved up, while two hides from 0
        // need two shows.
        if (drv.pointer_count < 0) ++drv.pointer_count;
        return;
    case 0x0002:
        if (drv.pointer_count > -32768) --drv.pointer_count;
        return;
    case 0x0003: {
        backend().poll_input();
        // A click pressed and released between two reads has `held` at 0 but its bit still in
        // unseen_presses, so it shows in one read and is gone in the next.
        uint8_t shown = static_cast<uint8_t>((drv.held | drv.unseen_presses) & device_mask());
        drv.unseen_presses = 0;
        r.bx = shown;
        r.cx = static_cast<uint16_t>(drv.x);
        r.dx = static_cast<uint16_t>(drv.y);
        return;
    }
    case 0x0004:
        drv.x = static_cast<int16_t>(r.cx);
        drv.y = static_cast<int16_t>(r.dx);
        clamp_position();
        return;
    case 0x0005: report_counter(r, drv.presses); return;
    case 0x0006: report_counter(r, drv.releases); return;
    case 0x0007:
        // Limits may come in either order: CX=600, DX=100 gives 100 to 600.
        drv.x_min = std::min<int>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
        drv.x_max = std::max<int>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
        clamp_position();
        return;
    case 0x0008:
        drv.y_min = std::min<int>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
        drv.y_max = std::max<int>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
        clamp_position();
        return;
    case 0x000F:
        drv.mickeys_x = r.cx;
        drv.mickeys_y = r.dx;
        return;
    default:
        return;
    }
}

// An SGR report: the button number in the low two bits (0 left, 1 middle,
// 2 right), 32 for a motion, 64 for the wheel (not a button here); the
// cell counted from 1.
void terminal_report(const TermEvent& ev) {
    if (!drv.installed) return;
    int code = ev.mouse_button;
    if (code & 64) return;
    // Maps the report's order of left, middle, right to the driver's bits 1, 4, 2; code 3 names no
    // button and changes nothing.
    static const uint8_t kBitOf[4] = {0x01, 0x04, 0x02, 0x00};
    uint8_t bit = kBitOf[code & 3];
    uint8_t held = drv.held;
    // A motion leaves the held buttons as they are and only moves the pointer.
    if (!(code & 32)) {
        if (ev.mouse_press) held = static_cast<uint8_t>(held | bit);
        else held = static_cast<uint8_t>(held & ~bit);
    }
    mouse_event(held, ev.mouse_row - 1, ev.mouse_col - 1);
}

void reset_state() { drv = Driver{}; }
[[maybe_unused]] const bool reset_registered = on_boot(reset_state);

}  // namespace

void mouse_init() {
    drv = Driver{};
    int wanted = settings().mouse;
    // 0 turns the mouse off, a negative setting leaves it to the backend, and a positive one
    // installs it regardless.
    if (wanted == 0 || (wanted < 0 && !backend().mouse_available())) return;
    drv.installed = true;
    drv.buttons = wanted == 2 ? 2 : 3;
    software_reset();
    // The resident driver: a little code (not a bare return) at its entry.
    FarPtr entry(kMouseDriverSeg, 0x0010);
    wr8(entry.linear(), 0x55);   // push bp
    register_code(entry, dispatch);
    dos_set_vector(0x33, entry);
    // The sink stays set if a later init returns early; terminal_report then drops reports by its
    // `installed` test.
    set_mouse_report_sink(terminal_report);
}

void mouse_event(uint8_t buttons, int row, int col) {
    if (!drv.installed) return;
    buttons = static_cast<uint8_t>(buttons & kAllButtons);
    drv.x = col * 8;
    drv.y = row * 8;
    // Comes before the counting, which records the clamped position of this event.
    clamp_position();
    // `buttons` is the whole new state, so changes come from comparing it with `held`: 01h held
    // and 03h now gives 02h pressed and nothing released.
    uint8_t pressed = static_cast<uint8_t>(buttons & ~drv.held);
    uint8_t released = static_cast<uint8_t>(drv.held & ~buttons);
    counted(drv.presses, pressed);
    counted(drv.releases, released);
    drv.unseen_presses = static_cast<uint8_t>(drv.unseen_presses | pressed);
    drv.held = buttons;
}

MouseDriverView mouse_driver_view() {
    return MouseDriverView{drv.installed, drv.buttons, drv.pointer_count, drv.x, drv.y,
                           drv.y_max,     drv.mickeys_x, drv.mickeys_y,   drv.resets};
}

}  // namespace pc

void int33(Regs& r) { pc::call_vector(0x33, r); }
