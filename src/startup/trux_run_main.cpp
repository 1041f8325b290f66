// trux-run: a test tool that starts up as trux does and then, instead of
// the browsers, runs one command through the exec front end on TRUX's
// screen: trux-run TYPE SETUP [COMMAND WORDS...] (no words: a null
// command). The screen gets a marker line at the top and the bottom
// before the run; afterwards the result is shown on the top line and a key
// ends the program.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "exec/run_program.h"
#include "pc/bios/keyboard.h"
#include "pc/clib/runtime.h"
#include "pc/host/backend.h"
#include "pc/host/host_boot.h"
#include "startup/startup.h"
#include "ui/screen.h"
#include "ui/video_state.h"

namespace {
const char kMarker[] = "TRUX-RUN SCREEN MARKER";
}

int main(int argc, char** argv) {
    if (argc < 3) {
        const char usage[] = "usage: trux-run TYPE SETUP [COMMAND...]\n";
        ssize_t w = ::write(2, usage, sizeof usage - 1);
        (void)w;
        return 2;
    }
    int type = std::atoi(argv[1]);
    int setup = std::atoi(argv[2]);
    std::string command;
    for (int i = 3; i < argc; ++i) {
        if (i > 3) command += ' ';
        command += argv[i];
    }

    if (!pc::boot_on_host({})) return 1;
    try {
        int r = startup_init();
        if (r != 0) rt_exit(r);
        int attr = colour_attr(cfg().list_colour);
        scr_fill(0, 0, 0, 79, ' ', attr);
        scr_puts(0, 0, attr, kMarker);
        scr_fill(video_state.rows - 1, 0, video_state.rows - 1, 79, ' ', attr);
        scr_puts(video_state.rows - 1, 0, attr, kMarker);
        char line[256];
        size_t n = command.size() < sizeof line - 1 ? command.size() : sizeof line - 1;
        command.copy(line, n);
        line[n] = 0;
        int result = run_program(argc > 3 ? line : nullptr, type, setup);
        scr_printf(0, 0, attr, "run_program returned %d   ", result);
        bios_read_key();
    } catch (const pc::NoMoreInput&) {
    }
    rt_exit(0);
}
