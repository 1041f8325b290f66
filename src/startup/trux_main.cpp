// The program: boots the PC model with the host's arguments and
// environment, runs the start-up and hands over to the archive browser.
#include <string>
#include <vector>

#include "browser/main_loop.h"
#include "pc/clib/runtime.h"
#include "pc/host/backend.h"
#include "pc/host/host_boot.h"
#include "startup/config.h"
#include "startup/startup.h"
#include "ui/break_hooks.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!pc::boot_on_host(args)) return 1;
    try {
        int r = startup_init();
        if (r != 0) rt_exit(r);
        if (cfg().ctrl_break_intercept == 'Y') break_hook();
        browser_main_loop();
    } catch (const pc::NoMoreInput&) {
        // Headless with nobody to type: end as the exit routine would.
        rt_exit(0);
    }
}
