// The program: boots the PC model with the host's arguments and
// environment, runs the start-up and hands over to the archive browser.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "browser/main_loop.h"
#include "pc/host/backend.h"
#include "pc/host/end_signals.h"
#include "pc/host/terminal_backend.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "startup/config.h"
#include "startup/startup.h"
#include "ui/break_hooks.h"

extern char** environ;

int main(int argc, char** argv) {
    pc::Settings s = pc::settings_from_environment();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    if (!s.headless && !isatty(1)) s.headless = true;
    if (!s.headless && pc::refuse_unusable_terminal()) return 1;
    // Without a terminal the screen is only memory, but what TRUX writes on
    // the DOS console before it draws on the screen (usage text, start-up
    // messages) still reaches standard output.
    pc::set_backend(s.headless ? pc::make_stream_backend(true) : pc::make_terminal_backend());
    pc::end_signals_install();
    pc::boot(s, args, env);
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
