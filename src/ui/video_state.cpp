/*
 * Finds out which display adapter is present, sets its number of text lines and brings the screen
 * back after another program has changed it. vid_detect fills video_state, which the other
 * routines consult, so it comes first; vid_set_layout follows once the row count is settled. The
 * extended-mode driver is reached through int 10h, and while it is active the line count is left
 * to it.
 */
#include "ui/video_state.h"

#include "config/config_block.h"
#include "pc/bios/video.h"
#include "pc/clib/runtime.h"
#include "pc/machine.h"
#include "pc/memory.h"

VideoState video_state;
int mouse_bar_row = 24;
int legend_row = 24;
int screen_bytes = 25 * 160;
uint16_t cursor_tracking = 0;
void (*vid_mouse_restore)() = nullptr;

namespace {

constexpr uint32_t kBiosRows = pc::linear(pc::kBiosDataSeg, 0x84);     // rows - 1
constexpr uint32_t kBiosCols = pc::linear(pc::kBiosDataSeg, 0x4A);
constexpr uint32_t kBiosPage = pc::linear(pc::kBiosDataSeg, 0x62);
constexpr uint32_t kBiosCrtPort = pc::linear(pc::kBiosDataSeg, 0x63);

// The extended-mode driver's answers, asked once per machine.
bool ext_asked = false;
int ext_present = 0;
uint8_t ext_saved_mode = 0;
int ext_switched_off = 0;

void reset_ext_driver() {
    ext_asked = false;
    ext_present = 0;
    ext_saved_mode = 0;
    ext_switched_off = 0;
}
[[maybe_unused]] const bool reset_registered = pc::on_boot(reset_ext_driver);

int bios_rows() { return pc::rd8(kBiosRows) + 1; }

bool ega_or_better() { return video_state.ega || video_state.vga; }

bool bright_backgrounds_wanted() {
    return ega_or_better() && !video_state.mono_adapter && !video_state.mono_forced &&
           cfg().bright_backgrounds == 'Y';
}

// The register number goes to the index port first, since it selects what the next port writes to.
void crtc_write(uint16_t port, uint8_t reg, uint8_t value) {
    io_out(port, reg);
    io_out(static_cast<uint16_t>(port + 1), value);
}

}  // namespace

// vid_ext_startup runs this a second time after a mode change. The fields zeroed at the top are
// answered afresh, while vga, mono_forced and bios_output are only ever set here.
void vid_detect() {
    VideoState& v = video_state;
    v.ega = 0;
    v.snow_check = 0;
    v.mono_adapter = 0;
    v.color_adapter = 0;

    if ((bios_equipment() & 0x30) == 0x30) {
        v.mono_adapter = 1;
        v.video_segment = 0xB000;
    } else {
        v.color_adapter = 1;
        v.video_segment = 0xB800;
    }
    uint8_t bh = 0, bl = 0x10, ch = 0, cl = 0;
    if (bios_ega_info(bh, bl, ch, cl)) v.ega = 1;
    uint8_t active = 0, alternate = 0;
    if (bios_display_combination(active, alternate) && (active == 7 || active == 8)) v.vga = 1;
    if (v.color_adapter && !v.ega) v.snow_check = 1;

    if (rt_getenv("MONO")) v.mono_forced = 1;
    if (rt_getenv("CGA")) v.snow_check = 1;
    if (rt_getenv("BIOS")) v.bios_output = 1;

    // These adapters are taken as 25 by 80 without asking, because the BIOS row count is kept only
    // from the EGA on.
    if (v.mono_adapter || v.snow_check) {
        v.rows = 25;
        v.cols = 80;
    } else {
        v.rows = static_cast<uint16_t>(bios_rows());
        v.cols = pc::rd16(kBiosCols);
    }
    if (!v.mono_adapter && pc::rd8(kBiosPage) != 0) bios_set_page(0);
}

// Each test lowers the request to what the adapter can show: 50 becomes 43 on an EGA and 25 on a
// CGA.
int vid_choose_lines(int configured, bool lcd_switch) {
    VideoState& v = video_state;
    int n = configured;
    if (v.mono_adapter || v.mono_forced || lcd_switch) n = 25;
    if (n != 25 && n != 43 && n != 50) n = 25;
    if (n > 25 && !ega_or_better()) n = 25;
    if (n == 50 && !v.vga) n = 43;
    // A colour screen already showing more rows keeps them, even over the forced 25 above: 50 rows
    // on the screen and 25 asked gives 50.
    if (v.color_adapter && v.rows > n) n = v.rows;
    if (n != v.rows && !vid_ext_active()) vid_set_lines(n);
    // Comes after the line change because setting a mode turns blinking back on.
    if (bright_backgrounds_wanted()) vid_set_blink(0);
    return n;
}

int vid_set_lines(int lines) {
    VideoState& v = video_state;
    if (v.mono_adapter || v.snow_check || !ega_or_better()) return 1;
    bool keep = false;
    if (lines > 100) {
        lines -= 100;
        keep = true;
    }
    uint8_t row = 0, col = 0, start = 0, end = 0;
    // The cursor is read before the mode set, which moves it home; a row that won't exist
    // afterwards becomes the top left corner.
    bios_get_cursor(0, row, col, start, end);
    if (row >= lines) {
        row = 0;
        col = 0;
    }
    // Bit 7 of the mode number tells the BIOS not to clear the screen, so 143 lines means 43 with
    // the contents kept.
    uint8_t mode = keep ? 0x83 : 0x03;
    if (v.vga) {
        // The scan-line choice takes effect at the next mode set, so it must precede it. 350 lines
        // with 8-line characters give 43 rows, 400 give 50, and 400 with 16-line characters give
        // 25.
        bios_select_scan_lines(lines == 43 ? 1 : 2);
        bios_set_mode(mode);
        bios_load_font(lines == 50 || lines == 43 ? 0x12 : 0x14);
    } else {
        bios_set_mode(mode);
        bios_load_font(lines == 43 ? 0x12 : 0x11);
    }
    if (v.ega && !v.vga) {
        // The EGA BIOS sets a cursor that is wrong for the 8x8 font, so the
        // CRT controller gets the shape directly.
        uint16_t port = pc::rd16(kBiosCrtPort);
        crtc_write(port, 0x0A, lines == 43 ? 5 : 11);
        crtc_write(port, 0x0B, lines == 43 ? 7 : 13);
    } else {
        bios_set_cursor_shape(6, 7);
    }
    // The standard print-screen routine handles just 25 rows.
    bios_alternate_print_screen();
    v.rows = static_cast<uint16_t>(bios_rows());
    v.cols = pc::rd16(kBiosCols);
    if (keep) bios_set_cursor_pos(0, row, col);
    return 0;
}

// The order matters: a mode set resets both line count and blinking, so the mode is put right
// first, then the rows, then blinking, and the mouse last on the finished screen.
void vid_restore() {
    VideoState& v = video_state;
    int mode = vid_get_mode();
    if (v.color_adapter && mode != 3) vid_set_mode(3);
    if (v.mono_adapter && mode != 7) vid_set_mode(7);
    if (bios_rows() != v.rows) {
        if (vid_ext_active()) vid_ext_restore_mode();
        else vid_set_lines(v.rows);
    }
    if (bright_backgrounds_wanted()) vid_set_blink(0);
    if (vid_mouse_restore) vid_mouse_restore();
}

int vid_get_mode() {
    uint8_t mode = 0, columns = 0, page = 0;
    bios_get_mode(mode, columns, page);
    // Drops the keep-contents bit, so 0x83 compares equal to 3.
    return mode & 0x7F;
}

void vid_set_mode(int mode) { bios_set_mode(static_cast<uint8_t>(mode)); }

int vid_set_blink(int blink) {
    if (!ega_or_better()) return 1;
    bios_set_blink(blink ? 1 : 0);
    return 0;
}

// With 25 rows and a mouse the bar is row 24 and the legend row 23; without one both are 24. A row
// takes 160 bytes, 80 cells of character and attribute.
void vid_set_layout(bool mouse_present) {
    int rows = video_state.rows;
    mouse_bar_row = rows - 1;
    legend_row = mouse_present ? rows - 2 : rows - 1;
    screen_bytes = rows * 160;
}

int vid_ext_present() {
    if (!ext_asked) {
        ext_asked = true;
        Regs r;
        r.ax = 0xCC00;
        int10(r);
        ext_present = r.cx == 0xABCD && r.al() == 0;
    }
    return ext_present;
}

// Needs vid_detect's rows and columns. The driver's mode is saved before switching off, for
// vid_ext_end to put back.
void vid_ext_startup() {
    if (!vid_ext_present()) return;
    Regs r;
    r.ax = 0xCD04;
    int10(r);
    ext_saved_mode = r.al();
    if (video_state.cols != 80 || video_state.rows >= 51) {
        Regs off;
        off.ax = 0xCC01;
        int10(off);
        vid_set_mode(3);
        ext_switched_off = 1;
        vid_detect();
    }
}

// The driver is switched on before it is handed its mode; clearing the flag makes a second call do
// nothing.
void vid_ext_end() {
    if (!vid_ext_present() || !ext_switched_off) return;
    Regs on;
    on.ax = 0xCC02;
    int10(on);
    vid_ext_restore_mode();
    ext_switched_off = 0;
}

int vid_ext_active() { return vid_ext_present() && !ext_switched_off; }

void vid_ext_restore_mode() {
    Regs r;
    r.ax = static_cast<uint16_t>(0xCD00 | ext_saved_mode);
    int10(r);
}
