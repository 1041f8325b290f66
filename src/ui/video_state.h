// The display: which adapter is present, how many rows it shows, which
// output path the screen writers take, the screen layout rows derived from
// the row count, and the optional extended-text-mode driver.
#pragma once

#include <cstdint>

// Filled by vid_detect at start-up and read by every output routine.
// mono_forced and bios_output are also set from the configuration before
// vid_detect runs; vid_detect only adds to them.
struct VideoState {
    uint16_t mono_forced;     // monochrome cursor shapes, no blink control
    uint16_t vga;             // display-combination code 7 or 8
    uint16_t bios_output;     // all output through the video BIOS
    uint16_t video_segment;   // 0xB000 monochrome, 0xB800 colour
    uint16_t ega;             // EGA or better
    uint16_t snow_check;      // wait for horizontal retrace around every access
    uint16_t mono_adapter;    // the equipment word reports a monochrome adapter
    uint16_t color_adapter;   // the opposite of mono_adapter
    uint16_t rows;            // text rows on the screen
    uint16_t cols;            // columns as the BIOS reports them (output always addresses 80)
    uint16_t win_style_base;  // 0, or 10 when windows open exploding
};
extern VideoState video_state;

// Layout rows, set once at start-up by vid_set_layout.
extern int mouse_bar_row;     // the bottom row; used only with a mouse
extern int legend_row;        // the key-legend row
extern int screen_bytes;      // rows * 160: a whole-screen save

// Cursor-tracking mode (the configuration's "cursor follows selection"):
// cur_hide does nothing, the message boxes draw through the BIOS, and the
// lists put the cursor on their selection bar.
extern uint16_t cursor_tracking;

// Called by vid_restore to put the mouse pointer back (row range, speed
// ratio, show, last position, hide). The mouse code installs it when a
// mouse is present; null means no mouse.
extern void (*vid_mouse_restore)();

void vid_detect();
// The start-up choice of 25, 43 or 50 lines from the configured count;
// `lcd_switch` is the command-line /L. Returns the count chosen.
int vid_choose_lines(int configured, bool lcd_switch = false);
// Reprograms an EGA or VGA for 25, 43 or 50 lines (add 100 to keep the
// screen contents). 0, or 1 when refused.
int vid_set_lines(int lines);
// Re-establishes text mode, line count, blink state and mouse after a child
// program has run.
void vid_restore();
int vid_get_mode();            // BIOS mode & 0x7F
void vid_set_mode(int mode);
// 0 = bright backgrounds, 1 = blink. 0, or 1 when not EGA or better.
int vid_set_blink(int blink);
// The layout rows from video_state.rows.
void vid_set_layout(bool mouse_present);

// The extended-text-mode driver. vid_ext_present asks once (AX = CC00h) and
// caches the answer; vid_ext_startup keeps the driver's mode and switches it
// off (re-detecting the adapter) when the screen is not 80 columns or has 51
// rows or more; vid_ext_end switches it back on at program end.
int vid_ext_present();
void vid_ext_startup();
void vid_ext_end();
// Present and not switched off: line-count restores go through the driver.
int vid_ext_active();
// Puts the driver's saved mode back (AH = CDh, AL = mode).
void vid_ext_restore_mode();
