// The multiplex interrupt (INT 2Fh), the system-services interrupt (INT 15h)
// and the DOS set-date call, as far as programs use them to find
// multitaskers, 4DOS and drivers.
//
// INT 2Fh is a chain of sub-function handlers keyed by AH: each driver the
// model emulates (XMS answers 43h, ...) registers its own. The built-in
// answers are those of a plain DOS with no multitasker: 1600h gives AL = 0
// (no Windows), 1680h gives up the time slice by waiting briefly and answers
// AL = 0, and the 4DOS check (AX = D44Dh, BX = 0) is answered only when
// pc::settings().four_dos says 4DOS is loaded. INT 15h knows no DESQview.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/interrupts.h"

// INT 2Fh and INT 15h as a program issues them: through the vector, so a
// program that hooks it sees the call. A null vector leaves the registers
// alone.
void int2f(Regs& r);
void int15(Regs& r);

// INT 21h 2Bh (set date: CX = year, DH = month, DL = day). The model never
// changes the host's clock, so every request is refused with AL = FFh, as
// DOS refuses a date it cannot set; DESQview's probe (AL = 01h,
// CX = 4445h, DX = 5351h) thus finds no DESQview.
void dos_set_date(Regs& r);

namespace pc {

// A sub-function handler: returns true when it answered the call (it then
// has set the registers), false to let the next handler see it.
using MultiplexHandler = std::function<bool(Regs&)>;

// Adds a handler for calls with this AH; the newest handler for an AH is
// asked first.
void multiplex_register(uint8_t ah, MultiplexHandler handler);

// Installs the model's INT 2Fh and INT 15h handlers on their vectors and
// forgets every registered handler; boot calls it.
void multiplex_init();

// The 4DOS answer to D44Dh: AX = 44DDh, BL = major, BH = minor version.
constexpr uint8_t kFourDosMajor = 4;
constexpr uint8_t kFourDosMinor = 2;

}  // namespace pc
