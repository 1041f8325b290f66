// The video BIOS (INT 10h) and the adapter. Video memory is part of the
// PC's memory (B800:0000 for colour, B000:0000 for monochrome); the BIOS
// data area holds the mode, columns (0040:004A), rows - 1 (0040:0084),
// cursor positions and shape, active page (0040:0062), CRT port (0040:0063)
// and the EGA byte (0040:0087). The adapter kind is a setting of the model.
#pragma once

#include <cstdint>

#include "pc/interrupts.h"

// INT 11h: the equipment word (bits 4-5 = 11b for a monochrome adapter).
uint16_t bios_equipment();

// INT 10h services, one function each.
void bios_set_mode(uint8_t mode);                         // 00h (bit 7: keep video memory)
void bios_set_cursor_shape(uint8_t start, uint8_t end);   // 01h
void bios_set_cursor_pos(uint8_t page, uint8_t row, uint8_t col);  // 02h
void bios_get_cursor(uint8_t page, uint8_t& row, uint8_t& col, uint8_t& start, uint8_t& end);  // 03h
void bios_set_page(uint8_t page);                         // 05h
void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right);                       // 06h
void bios_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                      uint8_t right);                     // 07h
void bios_read_char_attr(uint8_t page, uint8_t& ch, uint8_t& attr);  // 08h
void bios_write_char_attr(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count);  // 09h
void bios_write_char(uint8_t page, uint8_t ch, uint16_t count);      // 0Ah
void bios_teletype(uint8_t ch, uint8_t page = 0);         // 0Eh
void bios_get_mode(uint8_t& mode, uint8_t& columns, uint8_t& page);  // 0Fh
void bios_set_blink(uint8_t enable);                      // 10h/03h
void bios_load_font(uint8_t al);                          // 11h (AL = 11h, 12h, 14h ...), BL = 0
// 12h with BL = 10h: EGA information. Returns false (BL unchanged) when no EGA.
bool bios_ega_info(uint8_t& bh_mono, uint8_t& bl_memory, uint8_t& ch_features, uint8_t& cl_switches);
void bios_select_scan_lines(uint8_t al);                  // 12h/30h: AL 0 = 200, 1 = 350, 2 = 400
void bios_alternate_print_screen();                       // 12h/20h
// 1Ah/00h: display combination. Returns false when not supported (AL != 1Ah).
bool bios_display_combination(uint8_t& active, uint8_t& alternate);
// The generic entry, for what the few exotic calls need (CC00h, CD04h, FEh ...).
void int10(Regs& r);

// Port I/O the screen code uses: the CRT controller index/data ports and the
// CGA status port 3DAh (bit 0 toggles as retraces come and go). Also the
// system-board ports the swapping executor touches, as plain latches that
// read back what was last written: the interrupt controller's mask (21h),
// the keyboard data port (60h: the model's keyboard has no controller, so
// the scan code a keyboard interrupt handler reads is whatever was put
// there) and the keyboard control port (61h). End-of-interrupt writes to
// 20h are taken and ignored.
void io_out(uint16_t port, uint8_t value);
uint8_t io_in(uint16_t port);

namespace pc {
// Sets up the adapter and BIOS data area from the settings (mode 3 or 7,
// 25 rows, cleared screen).
void video_init();
// The segment of the visible text page (B800h or B000h).
uint16_t video_segment();
// Rows and columns the back-end must show (from the BIOS data area).
int video_rows();
int video_cols();
// True when attribute bit 7 means blink (false: bright background).
bool video_blink_enabled();
// Cursor position and visibility, for the back-end: where the CRT
// controller shows it, hidden by bit 5 of its start line, a block when it
// covers more than half the character cell.
void video_cursor(int& row, int& col, bool& visible, bool& block);
// True when the display is monochrome (MDA, or EGA/VGA on a mono monitor):
// attributes then mean underline, bright and reverse rather than colours.
bool video_mono();
// True while the screen is as the boot left it (80 x 25 blanks in
// attribute 07h, the underline cursor at the top left): the program has
// not begun to use it, so its console output can still go to the host.
bool video_as_at_boot();
// The most text rows the monitor -- the host's terminal -- can show; 0 when
// there is no limit (no terminal).
int display_rows();
}  // namespace pc
