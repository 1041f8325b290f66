// The one message for a command that exists on a menu or a key but whose
// operation this build does not have: an information box naming it.
#pragma once

// "This operation is not available" over `what` (a short description, may
// be null); waits for a key. Returns 0, the handler code for "nothing to
// redraw", so key tables and menu actions can return it directly.
int not_available_yet(const char* what);
