#include "pc/bios/keyboard.h"

#include "pc/host/backend.h"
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

}  // namespace

void keyboard_init() {
    wr16(kHead, kBufStart);
    wr16(kTail, kBufStart);
    wr16(linear(kBiosDataSeg, 0x80), kBufStart);
    wr16(linear(kBiosDataSeg, 0x82), kBufEnd);
    held_flags = 0;
    once_pending = false;
    wr8(kFlags, 0);
}

bool key_stuff(uint16_t scan_ascii, uint8_t shift_flags) {
    uint16_t tail = rd16(kTail);
    uint16_t next = next_slot(tail);
    if (next == rd16(kHead)) return false;
    wr16(linear(kBiosDataSeg, tail), scan_ascii);
    key_flags[(tail - kBufStart) / 2] = shift_flags;
    wr16(kTail, next);
    return true;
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
