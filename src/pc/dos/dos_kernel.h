// The DOS kernel's INT 21h entry, for the calls that programs make through
// the vector rather than through the typed services: console output that
// a program hooking INT 21h must see (02h, 06h, 09h, 40h), the terminate
// call (4Ch, 31h), and the few queries a resident program makes (0Dh, 19h,
// 25h, 30h, 34h, 35h, 4Dh, 51h, 62h). Anything else returns with carry set
// and AX = 1 (invalid function).
//
// The model has no CPU, so a terminate call through the vector does not
// end anything: programs end on the host, and EXEC reports each end
// through the vector afterwards (AH = 4Ch, AL = the return code) so that a
// handler chained on INT 21h sees every one.
#pragma once

#include <cstdint>

#include "pc/interrupts.h"
#include "pc/memory.h"

// INT 21h as a program issues it: through the vector.
void int21(Regs& r);

// INT 21h 34h: the InDOS flag (a byte that is 0 while no DOS call is in
// progress; the model never interrupts itself, so it stays 0).
FarPtr dos_indos_address();

namespace pc {

// DOS kernel data in its own segment, below the code addresses it hands out.
constexpr uint16_t kInDosOff = 0x0100;
constexpr uint16_t kTransferOff = 0x0200;    // a buffer for calls the model makes itself
constexpr uint16_t kTransferBytes = 0x0100;

// Installs the INT 21h entry and the drivers loaded at boot (XMS, EMS and
// their devices). Boot calls it last.
void dos_kernel_init();
// The kernel's own INT 21h entry and its console output (what the INT 21h
// and INT 29h vectors hold after boot).
FarPtr dos_kernel_entry();
FarPtr kernel_console_entry();

// Reports the end of a program through the INT 21h vector (AX = 4Cxxh).
void report_terminate(uint8_t return_code);

}  // namespace pc
