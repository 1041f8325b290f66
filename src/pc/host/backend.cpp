#include "pc/host/backend.h"

#include <time.h>

#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/dos/dos_clock.h"
#include "pc/host/end_signals.h"

namespace pc {
namespace {
std::unique_ptr<Backend> current = std::make_unique<HeadlessBackend>();

// Waits in a row that a starvation hook may answer with nothing (a test
// that only moves the mouse or changes the shift flags) before the input
// counts as exhausted.
constexpr int kStarvedWaits = 1000;

uint32_t ticks_of(int ms) { return static_cast<uint32_t>(ms > 0 ? (ms + 9) / 10 : 1); }
}  // namespace

Backend& backend() { return *current; }
void set_backend(std::unique_ptr<Backend> b) { current = std::move(b); }
HeadlessBackend* headless() { return dynamic_cast<HeadlessBackend*>(current.get()); }

long long steady_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waiting without a terminal: a stopped clock moves on by the time waited;
// with no key left, the test's starvation hook runs, and without a key
// from it nobody will ever type one.
void HeadlessBackend::wait_input(int ms) {
    end_if_requested(true);
    clock_advance(ticks_of(ms));
    if (keys_waiting() > 0) {
        starved_polls = 0;
        return;
    }
    if (!on_starved) throw NoMoreInput{};
    on_starved();
    if (keys_waiting() > 0) {
        starved_polls = 0;
        return;
    }
    if (++starved_polls > kStarvedWaits) {
        starved_polls = 0;
        throw NoMoreInput{};
    }
}

void HeadlessBackend::wait_time(int ms) {
    end_if_requested(false);
    clock_advance(ticks_of(ms));
}

bool HeadlessBackend::screen_shown() {
    if (!taken && shows_screen && !video_as_at_boot()) taken = true;
    return taken && !suspended;
}

void HeadlessBackend::reset() {
    taken = false;
    suspended = false;
    starved_polls = 0;
    mouse_reports = false;
    console_output.clear();
    beeps.clear();
}

void HeadlessBackend::beep(int hz, int hundredths) {
    beeps += std::to_string(hz) + "/" + std::to_string(hundredths) + " ";
}

}  // namespace pc
