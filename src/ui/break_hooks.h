// The Ctrl-C / Break intercept: a keyboard handler (INT 09h) that keeps
// Ctrl-C from DOS and a Ctrl-Break handler (INT 1Bh), both only setting
// ctrl_break_flag; the key reader's wait loops then ask, in break_dialog,
// whether to end the program. The handlers come off around child programs
// and at the end.
#pragma once

// Each call does nothing when the handlers are already in the state asked
// for.
void break_hook();
void break_unhook();
// True while the handlers are on the vectors.
bool break_hooked();

// "CTRL-C/BREAK INTERCEPT": clears the flag and the keyboard, then asks
// "Exit TRUX (Y or N)?->" until Y (the program ends with exit code 0,
// through the exit routine) or N (the screen is put back and the reader
// waits on). The key reader runs it when the flag is set.
void break_dialog();
