// Times the screen layer's hot paths on the headless PC: string output,
// whole-screen saves and restores, window drawing and the formatter, on
// each output path. Prints microseconds per operation.
#include <chrono>
#include <cstdio>
#include <vector>

#include "pc/machine.h"
#include "ui/format.h"
#include "ui/screen.h"
#include "ui/video_state.h"
#include "ui/window.h"

namespace {

// Hands the repetition number to f so that a case can vary its work, and divides the whole elapsed
// time by reps. The figure is therefore a mean that includes the loop itself, and reps must not be
// 0.
template <typename F>
void measure(const char* name, int reps, F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) f(i);
    auto t1 = std::chrono::steady_clock::now();
    double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / reps;
    std::printf("%-40s %10.3f us\n", name, us);
}

void run(const char* path) {
    std::printf("-- %s\n", path);
    // A row takes 160 bytes, two for each of 80 columns, so 25 rows need 4000. The rectangle calls
    // below use inclusive bounds, hence rows - 1 and 79.
    std::vector<uint8_t> buf(static_cast<size_t>(video_state.rows) * 160);
    // The remainder keeps the row within 0 to 24 while i runs up to 19999.
    measure("scr_puts, 78 characters", 20000, [](int i) {
        scr_puts(i % 25, 1, 0x1F, "The quick brown fox jumps over the lazy dog, again and again and again..");
    });
    measure("scr_get_rect + scr_put_rect, whole screen", 5000, [&](int) {
        scr_get_rect(0, 0, video_state.rows - 1, 79, buf.data());
        scr_put_rect(0, 0, video_state.rows - 1, 79, buf.data());
    });
    measure("win_open 60x10 with shadow and title", 5000,
            [](int) { win_open(5, 10, 15, 70, 0x1F, 0x70, WIN_FRAME_SHADOW, "TITLE", "footer"); });
    measure("scr_printf, three directives", 20000,
            [](int i) { scr_printf(3, 2, 0x1F, "%-12s %,10ld %05d", "MEMBER.TXT", 1234567L + i, i); });
}

}  // namespace

int main() {
    pc::boot_for_tests();
    vid_detect();
    run("direct");
    video_state.snow_check = 1;
    run("retrace wait");
    // Cleared before bios_output is set, so that the last pass does not run with both flags on.
    video_state.snow_check = 0;
    video_state.bios_output = 1;
    run("video BIOS");
    return 0;
}
