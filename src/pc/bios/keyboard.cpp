#include "pc/bios/keyboard.h"

#include "pc/bios/video.h"
#include "pc/host/backend.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace pc {
namespace {

constexpr uint32_t kHead = linear(kBiosDataSeg, 0x1A);
constexpr uint32_t kTail = linear(kBiosDataSeg, 0x1C);
constexpr uint32_t kFlags = linear(kBiosDataSeg, 0x17);
constexpr uint16_t kBufStart = 0x1E;
constexpr uint16_t kBufEnd = 0x3E;

// The shift flags that came with each key in the buffer (the buffer itself
// only holds scan code and ASCII).
uint8_t key_flags[16];
uint8_t held_flags = 0;
bool once_pending = false;
uint8_t once_flags = 0;

uint16_t next_slot(uint16_t off) {
    off = static_cast<uint16_t>(off + 2);
    return off >= kBufEnd ? kBufStart : off;
}

bool buffer_empty() { return rd16(kHead) == rd16(kTail); }

bool buffer_put(uint16_t scan_ascii, uint8_t shift_flags) {
    uint16_t tail = rd16(kTail);
    uint16_t next = next_slot(tail);
    if (next == rd16(kHead)) return false;
    wr16(linear(kBiosDataSeg, tail), scan_ascii);
    key_flags[(tail - kBufStart) / 2] = shift_flags;
    wr16(kTail, next);
    return true;
}

// The key the keyboard has just sent, for the BIOS's own INT 09h handler:
// the model's keyboard has no controller to ask for the character.
bool key_arriving = false;
uint16_t arriving_word = 0;
uint8_t arriving_flags = 0;
bool arriving_stored = false;

// The BIOS's keyboard interrupt: the key that arrived goes into the buffer.
// A handler hooked in front of it (a program's) that does not pass the
// interrupt on keeps the key from ever reaching the buffer.
void bios_keyboard_interrupt(Regs&) {
    if (!key_arriving) return;
    key_arriving = false;
    arriving_stored = buffer_put(arriving_word, arriving_flags);
}

// The make code the key sends for a BIOS key word: the BIOS gives some
// combinations scan codes of their own (Ctrl-Up, Alt-1, Shift-F1 ...),
// which are translated back to the key they come from.
uint8_t make_code_of(uint16_t scan_ascii) {
    int scan = scan_ascii >> 8;
    if (scan >= 0x54 && scan <= 0x5D) return static_cast<uint8_t>(scan - 0x54 + 0x3B);   // Shift-F1..F10
    if (scan >= 0x5E && scan <= 0x67) return static_cast<uint8_t>(scan - 0x5E + 0x3B);   // Ctrl-F1..F10
    if (scan >= 0x68 && scan <= 0x71) return static_cast<uint8_t>(scan - 0x68 + 0x3B);   // Alt-F1..F10
    if (scan >= 0x78 && scan <= 0x83) return static_cast<uint8_t>(scan - 0x78 + 0x02);   // Alt-1..Alt-=
    if (scan >= 0x97 && scan <= 0xA3) return static_cast<uint8_t>(scan - 0x50);          // Alt-Home..Alt-Del
    switch (scan) {
    case 0x73: return 0x4B;   // Ctrl-Left
    case 0x74: return 0x4D;   // Ctrl-Right
    case 0x75: return 0x4F;   // Ctrl-End
    case 0x76: return 0x51;   // Ctrl-PgDn
    case 0x77: return 0x47;   // Ctrl-Home
    case 0x84: return 0x49;   // Ctrl-PgUp
    case 0x85: case 0x87: case 0x89: case 0x8B: return 0x57;   // F11 and its combinations
    case 0x86: case 0x88: case 0x8A: case 0x8C: return 0x58;   // F12 ...
    case 0x8D: return 0x48;   // Ctrl-Up
    case 0x91: return 0x50;   // Ctrl-Down
    case 0x92: return 0x52;   // Ctrl-Ins
    case 0x93: return 0x53;   // Ctrl-Del
    case 0x94: case 0xA5: return 0x0F;   // Ctrl-Tab, Alt-Tab
    default: return static_cast<uint8_t>(scan);
    }
}

}  // namespace

void keyboard_init() {
    wr16(kHead, kBufStart);
    wr16(kTail, kBufStart);
    wr16(linear(kBiosDataSeg, 0x80), kBufStart);
    wr16(linear(kBiosDataSeg, 0x82), kBufEnd);
    held_flags = 0;
    once_pending = false;
    key_arriving = false;
    wr8(kFlags, 0);
    FarPtr handler = rom_code_address();
    register_code(handler, bios_keyboard_interrupt);
    dos_set_vector(0x09, handler);
}

// The keyboard: the make code at port 60h, the modifiers held in the BIOS
// flags, and the keyboard interrupt through its vector.
bool key_stuff(uint16_t scan_ascii, uint8_t shift_flags) {
    wr8(kFlags, static_cast<uint8_t>(shift_flags | (held_flags & 0xF0)));
    io_out(0x60, make_code_of(scan_ascii));
    key_arriving = true;
    arriving_word = scan_ascii;
    arriving_flags = shift_flags;
    arriving_stored = false;
    Regs r;
    call_vector(0x09, r);
    bool reached_bios = !key_arriving;
    key_arriving = false;
    // A key a hook kept for itself was pressed all the same.
    return reached_bios ? arriving_stored : true;
}

void set_shift_flags(uint8_t flags) {
    held_flags = flags;
    once_pending = false;
    wr8(kFlags, flags);
}

int keys_waiting() {
    int n = 0;
    for (uint16_t h = rd16(kHead); h != rd16(kTail); h = next_slot(h)) ++n;
    return n;
}

}  // namespace pc

uint16_t bios_read_key() {
    pc::backend().poll_input();
    while (pc::buffer_empty()) {
        pc::backend().flush();
        pc::backend().wait_input(50);
        pc::backend().poll_input();
    }
    uint16_t head = pc::rd16(pc::kHead);
    uint16_t key = pc::rd16(pc::linear(pc::kBiosDataSeg, head));
    pc::once_flags = pc::key_flags[(head - pc::kBufStart) / 2];
    pc::once_pending = true;
    pc::wr16(pc::kHead, pc::next_slot(head));
    return key;
}

bool bios_peek_key(uint16_t& key) {
    pc::backend().poll_input();
    if (pc::buffer_empty()) return false;
    key = pc::rd16(pc::linear(pc::kBiosDataSeg, pc::rd16(pc::kHead)));
    return true;
}

// A terminal reports modifiers only with a key, so the flags of the key just
// read are what the first flags read after it sees; after that only the
// flags that are really held (known to tests and to the mouse) remain.
uint8_t bios_shift_flags() {
    uint8_t f = pc::held_flags;
    if (pc::once_pending) {
        f = static_cast<uint8_t>(pc::once_flags | (pc::held_flags & 0xF0));
        pc::once_pending = false;
    }
    pc::wr8(pc::kFlags, f);
    return f;
}
