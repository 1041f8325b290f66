// The mouse: the driver's calls (INT 33h), the mouse bar on the bottom row,
// and the turning of a press into a key code, so that every screen works
// with the mouse without knowing about it.
//
// Positions are text cells: the driver's pixel position divided by 8.
// Buttons: bit 0 the left, bit 1 the right, bit 2 the middle button.
#pragma once

#include <cstdint>

#include "ui/kbd.h"

// 1 when INT 33h points at something other than null or an IRET.
int mouse_detect(InputContext* ctx);
// Resets the driver (function 0, or 21h for the software reset): sets the
// present flag and the number of buttons, and enables the middle button
// for a mouse of more than two. Returns the present flag.
int mouse_reset(InputContext* ctx, int software);
// The pointer (functions 1 and 2); nothing without a mouse.
void mouse_show(InputContext* ctx);
void mouse_hide(InputContext* ctx);
// Buttons held and the cell the pointer is on (function 3).
void mouse_read(InputContext* ctx);
// Reads until no enabled button is down, giving the time to others.
void mouse_wait_release(InputContext* ctx);
// Puts the pointer on a cell (function 4).
void mouse_move(int row, int col);
// The vertical range for the screen's rows (function 8).
void mouse_set_rows();
// 7 mickeys per 8 pixels both ways (function 0Fh); also the menu's "Reset
// Mouse speed".
void mouse_set_speed();

// Start-up: when the configuration asks for the mouse, looks for the
// driver and resets it (the software reset when configured); without one
// the configuration's mouse field becomes 'N'. With a mouse, the key reader
// and the screen restore are given the mouse's calls. Call before the
// screen's rows are laid out; mouse_set_rows and mouse_set_speed follow
// once they are.
void mouse_startup();

// The bar of clickable labels on the mouse-bar row (80 columns).
extern const char kMouseBar[81];
// Writes it in the pick-list colour (the key reader does, each time it
// starts waiting while a mouse is present).
void mouse_bar();

// A screen's clickable key-legend entries: columns first..last of the
// legend row send `key`; the table ends at an entry whose marker is 0.
struct LegendSpot {
    int16_t first;
    int16_t last;
    int16_t marker;
    int16_t key;
};
// Registers a table (null clears it; screens clear it when they leave).
void mouse_set_legend(const LegendSpot* table);

// Set while the hot-key callback runs because of a click; a left press
// then only scrolls (Up), as it does while help is shown.
extern int mouse_hot_key_from_click;

// The key for the buttons held now (called by the key reader when an
// enabled button is down), or 0:
// - the right button: after the release, 0x1FA when the left was also
//   seen down meanwhile, else Esc; the middle button: 0x1FA;
// - the left button while help is shown: Up;
// - on the legend row, an entry of the registered table: its key (F1 runs
//   the help instead and gives 0);
// - on the mouse bar, the label's key: click labels after the release,
//   repeat labels at once, again and again while the button is held;
// - anywhere else the left button gives 0x1F4 (the caller reads the cell
//   from the context).
int mouse_to_key(InputContext* ctx);
