// One print run: the destination and the source opened, the layout
// dispatched, a printer fault reported afterwards.
#include <cstring>

#include "config/config_block.h"
#include "pc/clib/stdio.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "print/print.h"
#include "print/print_output.h"
#include "ui/format.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace {

// Landscape, 17 characters per inch, 9.6 lines per inch, 72 lines of
// text below a top margin of 5 lines.
constexpr const char* kPclSetup = "\x1B" "E\x1B&l1O\x1B(s17H\x1B&l5.00C\x1B&l72F\x1B&l5E";

const char* const kCriticalTexts[] = {
    "Write Protect Error", "Invalid Drive Specified", "Drive Not Ready", "Invalid Command",
    "CRC Error",           "Bad Request Structure Length", "Seek Error", "Unknown Medium",
    "Sector Not Found",    "Printer Out Of Paper", "Write Error", "Read Error", "General Failure",
};

struct CriticalRecord {
    bool happened = false;
    uint16_t ax = 0;
    int code = 0;
    char device[9] = {};
} critical;

FarPtr handler_address;
FarPtr previous_handler;
bool hooked = false;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] {
    handler_address = FarPtr();
    hooked = false;
    critical = CriticalRecord{};
});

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

void print_crit_hook() {
    if (hooked) return;
    if (handler_address.is_null()) {
        handler_address = pc::trux_code_address(true);
        pc::register_code(handler_address, [](Regs& r) {
            critical.happened = true;
            critical.ax = r.ax;
            critical.code = r.di & 0xFF;
            const uint8_t* header = FarPtr(r.bp, r.si).host();
            std::memcpy(critical.device, header + 10, 8);
            critical.device[8] = 0;
            r.set_al(3);   // fail the call: the write returns an error
        });
    }
    previous_handler = dos_get_vector(0x24);
    dos_set_vector(0x24, handler_address);
    hooked = true;
}

void print_crit_unhook() {
    if (!hooked) return;
    dos_set_vector(0x24, previous_handler);
    hooked = false;
}

bool print_crit_happened() { return critical.happened; }

void print_crit_report() {
    if (!critical.happened) return;
    char text[80];
    int code = critical.code;
    if (static_cast<int16_t>(critical.ax) >= 1) {
        buf_format(text, sizeof text, "Critical Error=%d on drive %c: Function cancelled.", code,
                   'A' + (critical.ax & 0xFF));
    } else {
        buf_format(text, sizeof text, "Critical Error=%d on device %8s, Function cancelled.", code, critical.device);
    }
    msg_error(text, kCriticalTexts[code >= 0 && code <= 12 ? code : 12]);
    critical = CriticalRecord{};
}

int print_run(const char* source, const char* layout, const char* destination, const char* setup,
              const char* endup, int chars_per_line, int lines_per_page) {
    print_state = PrintRunState{};
    critical = CriticalRecord{};
    print_crit_hook();
    print_state.out = rt_fopen(destination, "at");
    if (!critical.happened) {
        if (!print_state.out) {
            print_crit_unhook();
            return PRINT_NO_DESTINATION;
        }
        print_state.in = rt_fopen(source, "rb");
        if (!print_state.in) {
            rt_fclose(print_state.out);
            print_state.out = nullptr;
            print_crit_unhook();
            return PRINT_NO_SOURCE;
        }
        show_printing_window();
        if (starts_nocase(layout, kLayoutTwoUp) || starts_nocase(layout, kLayoutOneUp)) {
            print_put(kPclSetup);
            rt_fflush(print_state.out);
            if (!critical.happened) {
                print_two_up(source, layout);
                print_put("\r\x1B" "E");
            }
        } else if (std::strcmp(layout, kLayoutHex) == 0) {
            print_hex(source);
        } else if (std::strcmp(layout, kLayoutDos80) == 0) {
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
    print_crit_report();
    print_crit_unhook();
    return PRINT_DONE;
}
