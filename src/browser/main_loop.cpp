#include "browser/main_loop.h"

#include "pc/runtime.h"
#include "startup/startup.h"
#include "ui/msgbox.h"

// Stand-in until the archive browser exists: shows what would be opened
// and ends the program.
void browser_main_loop() {
    msg_info("TRUX would open", startup_spec, "PRESS ANY KEY", 0);
    rt_exit(0);
}
