// Decoding what a terminal sends into PC keys. A terminal sends bytes:
// printable characters (UTF-8), control characters, and escape sequences
// for function, cursor and editing keys (the CSI and SS3 forms of xterm and
// screen/tmux, with the modifier parameters 2-8, and the cheap rxvt and
// Linux console forms). Each key becomes the BIOS key word (scan code << 8
// | ASCII) that a PC keyboard gives for it, with the shift flags that go
// with it, since a terminal reports modifiers only together with a key.
//
// Pure: no terminal is needed, so every sequence is testable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

enum class TermEventKind : uint8_t {
    None,    // bytes consumed that make no key (an unknown sequence, paste marks)
    Key,
    Mouse,   // an SGR mouse report (ESC [ < b ; col ; row M/m)
};

struct TermEvent {
    TermEventKind kind = TermEventKind::None;
    uint16_t key = 0;        // BIOS word: scan code << 8 | ASCII
    uint8_t shift = 0;       // ShiftFlag bits (keyboard.h)
    // Mouse reports, as sent: button code with its modifier and motion bits,
    // 1-based column and row, press (M) or release (m).
    int mouse_button = 0;
    int mouse_col = 0;
    int mouse_row = 0;
    bool mouse_press = false;
};

// Decodes the event at the front of buf[0..n) into `ev` and returns the
// number of bytes it took. Returns 0 only when the bytes so far begin a
// longer sequence and more may still come; with `final` (nothing more
// arrived within the escape timeout) it always takes at least one byte
// when n > 0, so a lone ESC is the Esc key and a cut sequence is read as
// Alt and the characters that follow. Never reads past buf[n - 1].
size_t term_decode(const uint8_t* buf, size_t n, bool final, TermEvent& ev);

}  // namespace pc
