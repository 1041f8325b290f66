#include "ui/break_hooks.h"

#include "config/config_block.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/clib/runtime.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "ui/kbd.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace {

constexpr uint8_t kScanC = 0x2E;
constexpr uint16_t kShiftFlags = 0x17;

// The handlers' code addresses (made once per machine) and the vectors
// they replaced.
FarPtr keyboard_code;
FarPtr break_code;
FarPtr saved_int09;
FarPtr saved_int1b;
bool hooked = false;

void reset_state() {
    keyboard_code = break_code = saved_int09 = saved_int1b = FarPtr();
    hooked = false;
}
[[maybe_unused]] const bool reset_registered = pc::on_boot(reset_state);

void chain(FarPtr to, Regs& r) {
    const CodeHandler* h = pc::code_at(to);
    if (!h || !*h) return;
    CodeHandler fn = *h;
    fn(r);
}

// Ctrl-C never reaches the BIOS: the keyboard is acknowledged and the
// interrupt ended here. Every other key goes on to the handler before us.
void keyboard_interrupt(Regs& r) {
    uint8_t scan = io_in(0x60);
    uint8_t flags = pc::rd8(pc::linear(pc::kBiosDataSeg, kShiftFlags));
    if (scan == kScanC && (flags & SHIFT_CTRL)) {
        uint8_t control = io_in(0x61);
        io_out(0x61, static_cast<uint8_t>(control | 0x80));
        io_out(0x61, control);
        io_out(0x20, 0x20);
        ctrl_break_flag = 1;
        return;
    }
    chain(saved_int09, r);
}

void break_interrupt(Regs&) { ctrl_break_flag = 0xFFFF; }

void make_code() {
    if (!keyboard_code.is_null()) return;
    keyboard_code = pc::trux_code_address(true);
    pc::register_code(keyboard_code, keyboard_interrupt);
    break_code = pc::trux_code_address(true);
    pc::register_code(break_code, break_interrupt);
}

}  // namespace

void break_hook() {
    if (hooked) return;
    make_code();
    saved_int09 = dos_get_vector(0x09);
    saved_int1b = dos_get_vector(0x1B);
    dos_set_vector(0x09, keyboard_code);
    dos_set_vector(0x1B, break_code);
    kbd_break_dialog = break_dialog;
    hooked = true;
}

void break_unhook() {
    if (!hooked) return;
    dos_set_vector(0x09, saved_int09);
    dos_set_vector(0x1B, saved_int1b);
    hooked = false;
}

bool break_hooked() { return hooked; }

void break_dialog() {
    ctrl_break_flag = 0;
    kbd_flush();
    uint8_t saved[3 * 29 * 2];
    scr_get_rect(2, 2, 4, 30, saved);
    int attr = colour_attr(cfg().prompt_colour);
    win_open(2, 2, 4, 30, attr, attr, WIN_FRAME, "CTRL-C/BREAK INTERCEPT", nullptr);
    scr_puts(3, 3, attr, "Exit TRUX (Y or N)?->");
    // Only Y and N answer (either case); every other key is passed over.
    if (char_upper(static_cast<char>(kbd_wait_for(nullptr, "YN"))) == 'Y') rt_exit(0);
    scr_put_rect(2, 2, 4, 30, saved);
    mouse_show(&input_context);
}
