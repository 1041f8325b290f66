/*
 * Shows a notice, waits for a key and discards it.
 */
#include "ui/not_available.h"

#include "ui/msgbox.h"

int not_available_yet(const char* what) {
    msg_info("This operation is not available", what ? what : "", "Press any key to continue", 0);
    return 0;
}
