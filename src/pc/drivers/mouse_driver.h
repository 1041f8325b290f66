// The mouse driver (INT 33h), over the mouse reports of the user's terminal.
//
// Present when pc::settings().mouse asks for one, or, when the setting is
// left to the terminal, when the terminal reports the mouse. A program
// finds it as DOS programs do: INT 33h points at the driver's code. Without
// a driver the vector is null.
//
// Positions are in the driver's pixel units: a text cell is 8 by 8, so the
// cell (row, column) is at x = column * 8, y = row * 8. Buttons: bit 0 the
// left, bit 1 the right, bit 2 the middle button.
//
// The terminal reports each press and release as it happens; what it sends
// between two reads of the program arrives together. A press released again
// before the program looked is therefore still shown down by the next read
// of the buttons (function 03h), as a PC's driver would have shown it, so
// that no click is lost.
//
// The terminal draws its own pointer: showing and hiding only keep the
// driver's count, and video memory is never touched.
//
// Functions (AX):
//   0000h reset: AX = FFFFh, BX = buttons; pointer hidden, at the centre of
//         the screen, ranges 0-639 by 0-(rows * 8 - 1), counts cleared.
//   0001h show, 0002h hide: the pointer's count (shown at 0; below 0 hidden).
//   0003h BX = buttons down, CX = x, DX = y.
//   0004h CX = x, DX = y: puts the pointer there (within the ranges).
//   0005h BX = button (0 left, 1 right, 2 middle): AX = buttons down,
//         BX = presses of that button since the last call, CX, DX = where
//         the last press was. 0006h the same for releases.
//   0007h CX, DX = horizontal range; 0008h CX, DX = vertical range.
//   000Fh CX, DX = mickeys per 8 pixels, horizontally and vertically.
//   0021h software reset: as 0000h, without touching the device.
// Other functions leave the registers as they were.
#pragma once

#include <cstdint>

#include "pc/interrupts.h"

// INT 33h as a program issues it (through the vector): does nothing when no
// driver is installed.
void int33(Regs& r);

namespace pc {

constexpr uint16_t kMouseDriverSeg = 0x0580;   // the driver's code

// Installs the driver when the settings (or the terminal) give a mouse
// (boot calls it).
void mouse_init();

// A report of the mouse: the buttons now held and the text cell the
// pointer is on (row and column from 0). Presses and releases are counted
// from the change of the buttons.
void mouse_event(uint8_t buttons, int row, int col);

// What a test may want to see of the driver.
struct MouseDriverView {
    bool installed;
    int buttons;          // the device's buttons: 2 or 3
    int pointer_count;    // 0 shown, below 0 hidden
    int x, y;             // pixel position
    int y_max;            // the vertical range's end
    int mickeys_x, mickeys_y;
    int resets;           // function 0000h and 0021h calls
};
MouseDriverView mouse_driver_view();

}  // namespace pc
