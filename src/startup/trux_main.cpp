// The program: boots the PC model with the host's arguments and
// environment, runs the start-up and hands over to the archive browser.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "browser/main_loop.h"
#include "pc/host/backend.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "startup/config.h"
#include "startup/startup.h"
#include "ui/break_hooks.h"

extern char** environ;

namespace {

// Without a terminal the screen is only memory, but what TRUX writes on the
// DOS console before it takes the screen over (usage text, start-up
// messages) still reaches standard output.
class ConsoleHeadlessBackend : public pc::HeadlessBackend {
public:
    void console_write(const char* data, size_t n) override {
        while (n > 0) {
            ssize_t w = ::write(1, data, n);
            if (w <= 0) break;
            data += w;
            n -= static_cast<size_t>(w);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    pc::Settings s = pc::settings_from_environment();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    if (!s.headless && !isatty(1)) s.headless = true;
    if (s.headless) {
        pc::set_backend(std::make_unique<ConsoleHeadlessBackend>());
    } else {
        pc::set_backend(pc::make_terminal_backend());
    }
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
