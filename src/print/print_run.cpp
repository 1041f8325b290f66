// One print run: the destination and the source opened, the layout
// dispatched, a printer fault reported afterwards.
#include <cstring>

#include "config/config_block.h"
#include "pc/clib/stdio.h"
#include "print/print.h"
#include "print/print_output.h"
#include "ui/critical.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace {

// Landscape, 17 characters per inch, 9.6 lines per inch, 72 lines of
// text below a top margin of 5 lines.
constexpr const char* kPclSetup = "\x1B" "E\x1B&l1O\x1B(s17H\x1B&l5.00C\x1B&l72F\x1B&l5E";

// A text shorter than the prefix fails at its closing zero, so nothing beyond it is read.
bool starts_nocase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (char_upper(*text) != char_upper(*prefix)) return false;
    return true;
}

void show_printing_window() {
    int attr = colour_attr(cfg().message_colour);
    win_open(0, 0, 3, 79, attr, attr, WIN_FRAME, "INFO/WARNING MESSAGE", nullptr);
    scr_puts(1, 1, attr, "Printing in progress");
}

}  // namespace

bool print_crit_happened() { return crit_record.happened != 0; }

int print_run(const char* source, const char* layout, const char* destination, const char* setup,
              const char* endup, int chars_per_line, int lines_per_page) {
    // The 1UP layout widens line_width to 166 and the plain 2UP turns shading off. The shaded 2UP
    // sets neither and counts on the defaults restored here.
    print_state = PrintRunState{};
    // Cleared before the hook and the open, so a fault seen later belongs to this run.
    crit_record = CriticalRecord{};
    crit_hook();
    print_state.out = rt_fopen(destination, "at");
    // A fault while opening skips the printing but still reaches the report below. The result is
    // then PRINT_DONE, so the caller adds no message of its own.
    if (!crit_record.happened) {
        if (!print_state.out) {
            crit_unhook();
            return PRINT_NO_DESTINATION;
        }
        print_state.in = rt_fopen(source, "rb");
        if (!print_state.in) {
            rt_fclose(print_state.out);
            print_state.out = nullptr;
            crit_unhook();
            return PRINT_NO_SOURCE;
        }
        show_printing_window();
        if (starts_nocase(layout, kLayoutTwoUp) || starts_nocase(layout, kLayoutOneUp)) {
            print_put(kPclSetup);
            // Pushes the set-up out of the buffer, so that a printer fault shows before any page
            // is laid out.
            rt_fflush(print_state.out);
            if (!crit_record.happened) {
                print_two_up(source, layout);
                // The literal is split because E is a hex digit and would otherwise be read as
                // part of the \x escape.
                print_put("\r\x1B" "E");
            }
        } else if (std::strcmp(layout, kLayoutHex) == 0) {
            print_hex(source);
        } else if (std::strcmp(layout, kLayoutDos80) == 0) {
            // With the header, 60 gives 57 text lines a page; without it, print_text raises its
            // limit and 60 fit.
            print_text(source, 80, 60, nullptr, nullptr);
        } else if (std::strcmp(layout, kLayoutDos132) == 0) {
            print_text(source, 132, 60, nullptr, nullptr);
        } else if (std::strcmp(layout, kLayoutUser) == 0) {
            print_text(source, chars_per_line, lines_per_page, setup, endup);
        }
    }
    // What is still buffered goes out before the fault is looked at.
    if (print_state.out) rt_fclose(print_state.out);
    if (print_state.in) rt_fclose(print_state.in);
    print_state.in = print_state.out = nullptr;
    crit_report();
    crit_unhook();
    return PRINT_DONE;
}
