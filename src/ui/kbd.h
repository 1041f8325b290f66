// The key reader. Every interactive screen reads its keys through kbd_get,
// which keeps the screen alive while it waits (clock, key legend, mouse,
// idle-time release), turns the BIOS key into a 16-bit key code, feeds the
// macro recorder, substitutes keys from macro playback and runs the global
// hot key (F1, help) without the caller seeing it.
//
// A key code is the BIOS ASCII code (1-255), or 0x100 + the scan code for
// keys whose ASCII code is 0, plus a few codes of our own (Ctrl-Enter,
// Ctrl-Space, the mouse codes).
#pragma once

#include <cstdint>

// Character keys as the BIOS gives them.
constexpr int KEY_CTRL_A = 0x01;
constexpr int KEY_BACKSPACE = 0x08;
constexpr int KEY_TAB = 0x09;
constexpr int KEY_ENTER = 0x0D;
constexpr int KEY_CTRL_Q = 0x11;
constexpr int KEY_ESC = 0x1B;
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_BACKQUOTE = 0x60;

// Our own codes.
constexpr int KEY_NONE = -1;            // nothing for the caller; kbd_get never returns it
constexpr int KEY_CTRL_ENTER = 0x10A;   // scan code 1Ch with ASCII 0Ah
constexpr int KEY_CTRL_SPACE = 0x139;   // Space with Ctrl held
constexpr int KEY_MOUSE_CLICK = 0x1F4;  // left click in the work area
constexpr int KEY_MOUSE_MENU = 0x1FA;   // both buttons, or the middle button

// Extended keys: 0x100 + BIOS scan code.
constexpr int key_extended(int scan) { return 0x100 + scan; }

constexpr int KEY_SHIFT_TAB = 0x10F;
constexpr int KEY_F1 = 0x13B;
constexpr int KEY_F2 = 0x13C;
constexpr int KEY_F3 = 0x13D;
constexpr int KEY_F4 = 0x13E;
constexpr int KEY_F5 = 0x13F;
constexpr int KEY_F6 = 0x140;
constexpr int KEY_F7 = 0x141;
constexpr int KEY_F8 = 0x142;
constexpr int KEY_F9 = 0x143;
constexpr int KEY_F10 = 0x144;
constexpr int KEY_HOME = 0x147;
constexpr int KEY_UP = 0x148;
constexpr int KEY_PGUP = 0x149;
constexpr int KEY_LEFT = 0x14B;
constexpr int KEY_RIGHT = 0x14D;
constexpr int KEY_END = 0x14F;
constexpr int KEY_DOWN = 0x150;
constexpr int KEY_PGDN = 0x151;
constexpr int KEY_INS = 0x152;
constexpr int KEY_DEL = 0x153;
constexpr int KEY_SHIFT_F1 = 0x154;     // Shift-F1 ... Shift-F10: 0x154 ... 0x15D
constexpr int KEY_CTRL_F1 = 0x15E;      // Ctrl-F1 ... Ctrl-F10: 0x15E ... 0x167
constexpr int KEY_ALT_F1 = 0x168;       // Alt-F1 ... Alt-F10: 0x168 ... 0x171
constexpr int KEY_CTRL_LEFT = 0x173;
constexpr int KEY_CTRL_RIGHT = 0x174;
constexpr int KEY_CTRL_END = 0x175;
constexpr int KEY_CTRL_PGDN = 0x176;
constexpr int KEY_CTRL_HOME = 0x177;
constexpr int KEY_ALT_1 = 0x178;        // Alt-1 ... Alt-9, Alt-0: 0x178 ... 0x181
constexpr int KEY_ALT_2 = 0x179;
constexpr int KEY_ALT_3 = 0x17A;
constexpr int KEY_ALT_4 = 0x17B;
constexpr int KEY_ALT_5 = 0x17C;
constexpr int KEY_ALT_6 = 0x17D;
constexpr int KEY_ALT_7 = 0x17E;
constexpr int KEY_ALT_8 = 0x17F;
constexpr int KEY_ALT_9 = 0x180;
constexpr int KEY_ALT_0 = 0x181;
constexpr int KEY_CTRL_PGUP = 0x184;

// Alt + letter (the scan code of the letter's key).
constexpr int KEY_ALT_Q = 0x110;
constexpr int KEY_ALT_W = 0x111;
constexpr int KEY_ALT_E = 0x112;
constexpr int KEY_ALT_R = 0x113;
constexpr int KEY_ALT_T = 0x114;
constexpr int KEY_ALT_Y = 0x115;
constexpr int KEY_ALT_U = 0x116;
constexpr int KEY_ALT_I = 0x117;
constexpr int KEY_ALT_O = 0x118;
constexpr int KEY_ALT_P = 0x119;
constexpr int KEY_ALT_A = 0x11E;
constexpr int KEY_ALT_S = 0x11F;
constexpr int KEY_ALT_D = 0x120;
constexpr int KEY_ALT_F = 0x121;
constexpr int KEY_ALT_G = 0x122;
constexpr int KEY_ALT_H = 0x123;
constexpr int KEY_ALT_J = 0x124;
constexpr int KEY_ALT_K = 0x125;
constexpr int KEY_ALT_L = 0x126;
constexpr int KEY_ALT_Z = 0x12C;
constexpr int KEY_ALT_X = 0x12D;
constexpr int KEY_ALT_C = 0x12E;
constexpr int KEY_ALT_V = 0x12F;
constexpr int KEY_ALT_B = 0x130;
constexpr int KEY_ALT_N = 0x131;
constexpr int KEY_ALT_M = 0x132;

// kbd_get modes: 2 reads raw keys (no macro playback, no recording);
// anything else is normal.
constexpr int KBD_NORMAL = 0;
constexpr int KBD_RAW = 2;

// The reader's context: the mouse state (filled by the mouse code) and the
// handlers a screen installs for its idle work and its key legend. A null
// handler is skipped.
struct InputContext {
    int16_t mouse_present;    // non-zero when a mouse driver was found
    int16_t buttons;          // number of mouse buttons
    int16_t button_state;     // last button bits read
    int16_t mouse_col;        // last mouse position in text cells
    int16_t mouse_row;
    int16_t legend_refresh;   // redraw the legend at the next poll even if the shift state is unchanged
    void (*on_idle)();        // every idle poll
    void (*on_ctrl)();        // legend for Ctrl-held keys
    void (*on_plain)();       // the normal legend
    void (*on_alt)();         // legend for Alt-held keys
    void (*on_shift)();       // legend for Shift-held keys
};

// The one context every screen passes.
extern InputContext input_context;

// The reader's globals.
extern uint8_t kbd_last_shift;       // the BIOS shift flags last seen
extern int kbd_hot_key;              // the global hot key (0 = none)
extern void (*kbd_hot_key_callback)();
extern void (*kbd_idle_callback)();  // called while waiting when no mouse is present
extern int kbd_in_hot_key;           // set while the hot-key callback runs
extern int kbd_in_reader;            // set while kbd_get translates a key

// Forgets every handler, hook and hot key and empties the pending-key stack
// (start-up, and tests that want a clean reader). The stack and the
// reader's flags also start empty after every boot of the machine.
void kbd_reset();

// Installs the global hot key and the routine it runs (help installs F1).
void kbd_set_hot_key(int key, void (*callback)());

// The only key reader for interactive code: a key code >= 0.
int kbd_get(InputContext* ctx, int mode);
// Reads and translates one key; -1 when the key was consumed (macro
// command, hot key).
int kbd_translate(int mode);
// Idle work and legend switching.
void kbd_poll_shift(InputContext* ctx, int force);
// Reads and discards every key waiting in the BIOS buffer.
void kbd_flush();
// Reads BIOS keys until one whose character, upper-cased, is in `set`
// (compared upper-cased); keys with ASCII 0 are ignored. Stores that
// character, as typed, in `out` (when not null) and returns it.
int kbd_wait_for(char* out, const char* set);

// The title-line clock (the idle callback installed at start-up): "[hh:mmam]"
// at row 0, column 71, on a 12-hour dial.
void kbd_show_clock();
// The clock text for a time of day, into `out` (at least 10 bytes).
void kbd_clock_text(char* out, int hour, int minute);

// The review cursor: the user moves the hardware cursor over the screen.
void kbd_review_cursor();

// The pending-key stack: keys a menu or dialog injects for the next reader.
// Nine slots; a push onto a full stack, or with count 0, is dropped.
void key_push(int key, int count);
// One delivery of the top key, or 0 when the stack is empty.
int key_pop();
int key_pending();
// Keys (slots) on the stack.
int key_stack_depth();

// Set to non-zero by the Ctrl-C and Ctrl-Break handlers; the wait loops
// run kbd_break_dialog when they see it.
extern volatile uint16_t ctrl_break_flag;
extern void (*kbd_break_dialog)();

// Mouse services the reader calls when input_context.mouse_present is set;
// installed by the mouse code (null: not called).
extern void (*kbd_mouse_show)(InputContext* ctx);
extern void (*kbd_mouse_hide)(InputContext* ctx);
extern void (*kbd_mouse_read)(InputContext* ctx);
extern int (*kbd_mouse_to_key)(InputContext* ctx);   // a click as a key code, or 0
extern void (*kbd_mouse_bar)();                       // writes the mouse bar
extern int kbd_mouse_button_mask;                     // enabled buttons: 3, or 7
