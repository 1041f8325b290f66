#include "ui/break_hooks.h"

// The intercept handlers are not installed by anything yet, so there is
// nothing to put on or take off the vectors.
void break_hook() {}
void break_unhook() {}
