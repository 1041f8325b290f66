/*
 * Picks the screen's back-end from the settings and standard output, then boots with it and the
 * signal handling already in place.
 */
#include "pc/host/host_boot.h"

#include <unistd.h>

#include "pc/host/backend.h"
#include "pc/host/end_signals.h"
#include "pc/host/terminal_backend.h"
#include "pc/machine.h"

extern char** environ;

namespace pc {

bool boot_on_host(const std::vector<std::string>& args) {
    Settings s = settings_from_environment();
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    if (!s.headless && !isatty(STDOUT_FILENO)) s.headless = true;
    if (!s.headless && refuse_unusable_terminal()) return false;
    set_backend(s.headless ? make_stream_backend(true) : make_terminal_backend());
    // The terminal back-end's constructor installs signal handlers too, so this later call wins
    // for any signal both handle.
    end_signals_install();
    boot(s, args, env);
    return true;
}

}  // namespace pc
