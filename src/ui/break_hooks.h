// The keyboard (INT 09h) and Ctrl-Break (INT 1Bh) handlers of the Ctrl-C /
// Break intercept. Each call does nothing when the handlers are already in
// the state asked for.
#pragma once

void break_hook();
void break_unhook();
