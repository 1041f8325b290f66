// The extended-memory driver (XMS, version 2.00 interface).
//
// Present when pc::settings().xms_kb is not 0, with that many kilobytes of
// extended memory (at most 65535, what a 16-bit size can name). A program
// finds it through INT 2Fh: AX = 4300h answers AL = 80h, AX = 4310h gives
// the driver's entry point in ES:BX. The entry is code in the ROM that the
// program calls with AH = function; AX = 1 is success, AX = 0 failure with
// the error code in BL. The blocks' contents live in host memory, not in
// the PC's address space, so only the move function (0Bh) reaches them.
//
// Functions: 00h version (AX = 0200h, BX = revision, DX = 0: no HMA),
// 01h/02h HMA (BL = 90h, there is none), 03h-07h A20 (always succeed; 07h
// reports the state), 08h query free (AX = largest, DX = total, in KB),
// 09h allocate DX KB (DX = handle), 0Ah free, 0Bh move (DS:SI = XmsMove),
// 0Ch/0Dh lock/unlock (DX:BX = the block's linear address), 0Eh handle
// information, 0Fh reallocate to BX KB. Everything else, the upper memory
// block functions included, answers BL = 80h.
#pragma once

#include <cstdint>

#include "pc/interrupts.h"
#include "pc/memory.h"

// The move structure of function 0Bh. A handle of 0 names conventional
// memory: the offset is then segment:offset, offset in the low word.
struct XmsMove {
    le32 length;          // bytes; must be even
    le16 source_handle;
    le32 source_offset;
    le16 dest_handle;
    le32 dest_offset;
};
static_assert(sizeof(XmsMove) == 16);
static_assert(offsetof(XmsMove, source_handle) == 4 && offsetof(XmsMove, source_offset) == 6 &&
              offsetof(XmsMove, dest_handle) == 10 && offsetof(XmsMove, dest_offset) == 12);

enum XmsError : uint8_t {
    XMSERR_NOT_IMPLEMENTED = 0x80,
    XMSERR_NO_HMA = 0x90,
    XMSERR_ALL_ALLOCATED = 0xA0,
    XMSERR_NO_HANDLES = 0xA1,
    XMSERR_INVALID_HANDLE = 0xA2,
    XMSERR_INVALID_SOURCE_HANDLE = 0xA3,
    XMSERR_INVALID_SOURCE_OFFSET = 0xA4,
    XMSERR_INVALID_DEST_HANDLE = 0xA5,
    XMSERR_INVALID_DEST_OFFSET = 0xA6,
    XMSERR_INVALID_LENGTH = 0xA7,
    XMSERR_INVALID_OVERLAP = 0xA8,
    XMSERR_PARITY = 0xA9,
    XMSERR_NOT_LOCKED = 0xAA,
    XMSERR_LOCKED = 0xAB,
    XMSERR_LOCK_OVERFLOW = 0xAC,
};

// Calls the model's driver directly (as a far call to its entry would).
// Without a driver every call fails with BL = 80h.
void xms_driver_call(Regs& r);

namespace pc {

// The driver has this many handles.
constexpr int kXmsHandles = 32;

// Installs the driver when the settings ask for one (boot calls it after
// the multiplex interrupt is set up).
void xms_init();
// The entry point INT 2Fh 4310h gives; null when there is no driver.
FarPtr xms_entry();
// Tests: the version function's answer (BCD, 0200h by default).
void xms_model_set_version(uint16_t bcd);

}  // namespace pc
