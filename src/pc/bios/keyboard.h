// The BIOS keyboard: the 16-word key buffer at 0040:001E (head 0040:001A,
// tail 0040:001C) and the shift flags at 0040:0017, behind INT 16h. The
// terminal back-end decodes the user's input into (scan code, ASCII) words
// and puts them in the buffer; tests put keys there directly.
#pragma once

#include <cstdint>

enum ShiftFlag : uint8_t {
    SHIFT_RIGHT = 0x01,
    SHIFT_LEFT = 0x02,
    SHIFT_CTRL = 0x04,
    SHIFT_ALT = 0x08,
    SHIFT_SCROLL_LOCK = 0x10,
    SHIFT_NUM_LOCK = 0x20,
    SHIFT_CAPS_LOCK = 0x40,
    SHIFT_INSERT = 0x80,
};

// INT 16h 00h: waits for a key; high byte scan code, low byte ASCII.
uint16_t bios_read_key();
// INT 16h 01h: the next key without removing it, or false when none waits.
bool bios_peek_key(uint16_t& key);
// INT 16h 02h: the shift flags byte.
uint8_t bios_shift_flags();

namespace pc {
// A key pressed on the keyboard: its make code at port 60h, its modifiers
// in the BIOS shift flags (0040:0017), and the keyboard interrupt (INT 09h)
// through its vector. The BIOS's handler puts the key word into the buffer
// (false when the buffer is full), together with the shift flags that go
// with it: a terminal reports no modifier on its own, so the flags read
// just after a key show that key's modifiers. A program's handler hooked in
// front may keep the key from the buffer.
bool key_stuff(uint16_t scan_ascii, uint8_t shift_flags = 0);
void set_shift_flags(uint8_t flags);
void keyboard_init();
// Keys waiting in the BIOS buffer.
int keys_waiting();
}  // namespace pc
