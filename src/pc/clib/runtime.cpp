/*
 * Keeps the program's exit list and environment, and ends the program through a replaceable hook.
 * runtime_init loads the environment and clears the exit state, so handlers added before it are
 * lost. rt_exit empties the list, then passes the code to the hook, which by default shuts the
 * back-end down before the process ends.
 */
#include "pc/clib/runtime.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pc/host/backend.h"
#include "pc/host/end_signals.h"

namespace pc {
namespace {

std::vector<ExitHandler> exit_handlers;
std::vector<std::string> environment;
bool exiting = false;

// A program asked to end by a signal ends by that signal once its exit
// handlers have run, so that its parent sees why it ended.
void default_terminate(int code) {
    backend().shutdown();
    if (int sig = end_requested()) {
        // The default action must be back and the signal unblocked before the raise, or a handler
        // could swallow it or it would stay pending. The exit code plays no part in this ending.
        std::signal(sig, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        std::raise(sig);
    }
    std::exit(code);
}
TerminateHook terminate_hook = default_terminate;

size_t name_length(const std::string& entry) {
    size_t eq = entry.find('=');
    return eq == std::string::npos ? entry.size() : eq;
}

}  // namespace

void set_terminate_hook(TerminateHook hook) { terminate_hook = hook ? hook : default_terminate; }
void throw_process_exit(int code) { throw ProcessExit{code}; }
void runtime_init(const std::vector<std::string>& env) {
    environment = env;
    exit_handlers.clear();
    // A hook that throws leaves rt_exit with this flag still true, so a new run has to clear it
    // here.
    exiting = false;
}
bool exit_in_progress() { return exiting; }
void runtime_clear_exit_handlers() { exit_handlers.clear(); }

}  // namespace pc

int rt_atexit(ExitHandler handler) {
    // The list holds 32 handlers; the 33rd is refused with -1.
    if (pc::exit_handlers.size() >= 32) return -1;
    pc::exit_handlers.push_back(handler);
    return 0;
}

void rt_exit(int code) {
    pc::exiting = true;
    // The list is tested afresh each time round, so a handler added by a running handler runs
    // next.
    while (!pc::exit_handlers.empty()) {
        ExitHandler h = pc::exit_handlers.back();
        pc::exit_handlers.pop_back();
        h();
    }
    pc::terminate_hook(code);
    // A terminate hook must not return; make sure of it.
    std::abort();
}

// The result points into the stored entry, so a later rt_putenv of that name can invalidate it.
// Names are compared with case.
const char* rt_getenv(const char* name) {
    size_t n = std::strlen(name);
    for (const auto& e : pc::environment) {
        if (pc::name_length(e) == n && e.compare(0, n, name) == 0) return e.c_str() + n + 1;
    }
    return nullptr;
}

int rt_putenv(const char* entry) {
    std::string e(entry);
    size_t n = e.find('=');
    if (n == std::string::npos || n == 0) return -1;
    for (auto it = pc::environment.begin(); it != pc::environment.end(); ++it) {
        if (pc::name_length(*it) == n && it->compare(0, n, e, 0, n) == 0) {
            // Nothing follows the equals sign: "A=" has n = 1 and size 2, so the entry goes.
            // Removing an unknown name also returns 0.
            if (n + 1 == e.size()) {
                pc::environment.erase(it);
            } else {
                *it = e;
            }
            return 0;
        }
    }
    if (n + 1 < e.size()) pc::environment.push_back(e);
    return 0;
}

const std::vector<std::string>& rt_environ() { return pc::environment; }

const char* rt_error_text(unsigned dos_error) {
    int e;
    switch (dos_error) {
    case 2:    // file not found
    case 3:    // path not found
    case 18: e = ENOENT; break;   // no more files
    case 4: e = EMFILE; break;
    case 6: e = EBADF; break;
    case 8: e = ENOMEM; break;
    case 15: e = ENODEV; break;
    case 17: e = EXDEV; break;
    case 19: e = EROFS; break;
    case 21:   // not ready
    case 31: e = EIO; break;
    case 80: e = EEXIST; break;
    case 5:    // access denied
    case 16:   // the current directory
    case 32:   // sharing violation
    case 82: e = EACCES; break;   // cannot make
    default: e = EINVAL; break;
    }
    return std::strerror(e);
}
