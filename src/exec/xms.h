// Access to the extended-memory driver (XMS 2.0 interface) for TRUX's own
// data. Every call returns a status byte: 0 success, 1 no driver (or none
// detected yet), anything else the driver's error code from BL (80h and
// up). xms_detect alone answers 1 for "found" and 0 for "none".
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"
#include "pc/drivers/xms_driver.h"

// The driver's move structure (function 0Bh): the record the driver reads,
// so both sides use its one definition. Handle 0 names conventional memory,
// and the offset is then segment:offset with the offset in the low word;
// with a block's handle it is a byte offset into that block.
using XmsMoveBlock = XmsMove;

// What xms_detect found: the driver's far entry point and whether there is
// one. Forgotten when the machine boots again.
struct XmsState {
    FarPtr entry;
    uint16_t present;
};
extern XmsState xms_state;

// INT 2Fh 4300h must answer AL = 80h; the entry comes from 4310h (ES:BX).
uint8_t xms_detect();
// Function 09h with DX = kilobytes. The handle is stored even on failure.
uint8_t xms_alloc(uint16_t kilobytes, uint16_t* handle);
// Function 0Ah.
uint8_t xms_free(uint16_t handle);
// Function 0Bh with DS:SI = the move structure.
uint8_t xms_move(FarPtr move);

// One move between conventional memory and an XMS block through a move
// structure of TRUX's own.
uint8_t xms_move_conventional(bool to_xms, FarPtr conventional, uint16_t handle, uint32_t offset,
                              uint32_t length);
