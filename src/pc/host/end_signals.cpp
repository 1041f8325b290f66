#include "pc/host/end_signals.h"

#include <csignal>
#include <cstring>

#include "pc/clib/runtime.h"

namespace pc {
namespace {

volatile sig_atomic_t requested = 0;

void on_end_signal(int sig) { request_end(sig); }

}  // namespace

void end_signals_install() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a wait for a child or for input comes back at once, so
    // the request is acted on without delay.
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) sigaction(sig, &sa, nullptr);
}

void request_end(int sig) {
    if (!requested) requested = sig;
}

int end_requested() { return requested; }

void end_if_requested(bool key_wait) {
    if (!requested) return;
    if (exit_in_progress() && !key_wait) return;
    rt_exit(0);
}

void end_request_clear() { requested = 0; }

}  // namespace pc
