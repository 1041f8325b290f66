// Interrupt vectors and "code in memory". The model has no CPU: a handler is
// a C++ function registered at a far address, and a vector is that address
// in the vector table. Services that DOS or the BIOS would reach through a
// vector (INT 24h for critical errors, INT 1Bh for Ctrl-Break, INT 29h for
// fast console output ...) look the vector up and call what it points at,
// so a program that hooks a vector sees its handler called, and a vector
// that points into a block of memory really "lies in" that block.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/memory.h"

// Register image handed to and returned by a handler.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
    bool carry = false;

    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    uint8_t cl() const { return static_cast<uint8_t>(cx); }
    uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
};

using CodeHandler = std::function<void(Regs&)>;

namespace pc {

// Places `handler` at the far address `where` (replacing what was there).
void register_code(FarPtr where, CodeHandler handler);
void unregister_code(FarPtr where);
// The handler at an address, or null when no code is known there.
const CodeHandler* code_at(FarPtr where);

// Calls the code the vector points at. Returns false (and leaves the
// registers alone) when the vector is null or points at no known code.
bool call_vector(uint8_t vector, Regs& r);

// Addresses of the model's own ROM BIOS / DOS kernel code (segment F000h and
// the DOS area), given out in order so each handler has its own address.
FarPtr rom_code_address();
FarPtr dos_code_address();

}  // namespace pc

// INT 21h 35h / 25h: get and set an interrupt vector.
FarPtr dos_get_vector(uint8_t vector);
void dos_set_vector(uint8_t vector, FarPtr handler);
