#include "pc/host/backend.h"

#include "pc/dos/dos_clock.h"
#include "pc/bios/keyboard.h"

namespace pc {
namespace {
std::unique_ptr<Backend> current = std::make_unique<HeadlessBackend>();
}

Backend& backend() { return *current; }
void set_backend(std::unique_ptr<Backend> b) { current = std::move(b); }
HeadlessBackend* headless() { return dynamic_cast<HeadlessBackend*>(current.get()); }

// Waiting without a terminal: a stopped clock moves on by the time waited,
// so delays end; with no key left, the test's starvation hook runs, and a
// program that keeps waiting for keys nobody will type is stopped.
void HeadlessBackend::wait_input(int ms) {
    clock_advance(static_cast<uint32_t>(ms > 0 ? (ms + 9) / 10 : 1));
    if (keys_waiting() > 0) {
        starved_polls = 0;
        return;
    }
    if (on_starved) {
        on_starved();
        if (keys_waiting() > 0) {
            starved_polls = 0;
            return;
        }
    }
    if (++starved_polls > 100000) {
        starved_polls = 0;
        throw NoMoreInput{};
    }
}

void HeadlessBackend::beep(int hz, int hundredths) {
    beeps += std::to_string(hz) + "/" + std::to_string(hundredths) + " ";
}

}  // namespace pc
