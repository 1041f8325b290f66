// The display adapter and its BIOS. What an adapter can do follows the
// setting: an MDA has one monochrome text page and no EGA BIOS; a CGA has
// colour, four pages and a snowy screen whose status port must be watched;
// an EGA adds the EGA BIOS (information call, fonts, 43 lines) and eight
// pages; a VGA adds the scan-line call and the display-combination answer
// (50 lines). The BIOS keeps its state in the BIOS data area, where the
// program reads it; what the screen really shows (cursor shape and place,
// display start, blink) is the CRT controller's, which the program can also
// program through the ports.
#include <algorithm>
#include <cstring>

#include "pc/host/backend.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/bios/video.h"

namespace pc {
namespace {

constexpr uint32_t bda(uint16_t off) { return linear(kBiosDataSeg, off); }
constexpr uint32_t kEquipment = bda(0x10);
constexpr uint32_t kMode = bda(0x49);
constexpr uint32_t kColumns = bda(0x4A);
constexpr uint32_t kPageSize = bda(0x4C);
constexpr uint32_t kPageStart = bda(0x4E);
constexpr uint32_t kCursorPos = bda(0x50);     // eight words: column, row
constexpr uint32_t kCursorEnd = bda(0x60);
constexpr uint32_t kCursorStart = bda(0x61);
constexpr uint32_t kActivePage = bda(0x62);
constexpr uint32_t kCrtPort = bda(0x63);
constexpr uint32_t kModeSelect = bda(0x65);    // bit 5: blink
constexpr uint32_t kPalette = bda(0x66);
constexpr uint32_t kRowsLess1 = bda(0x84);
constexpr uint32_t kCharHeight = bda(0x85);
constexpr uint32_t kEgaByte = bda(0x87);       // bit 0: cursor emulation off; bit 7: memory kept
constexpr uint32_t kEgaSwitches = bda(0x88);
constexpr uint32_t kVgaFlags = bda(0x89);      // bits 4 and 7: 400 / 200 scan lines

constexpr uint8_t kBlinkBit = 0x20;
constexpr uint8_t kExtStandardMode = 0x03;
constexpr uint8_t kExtOwnMode = 0x40;          // the driver's extended text mode

struct Hardware {
    uint8_t crt_index = 0;
    uint8_t crt[0x20] = {};
    bool blink = true;
    uint8_t char_height = 16;
    uint16_t scan_lines = 400;
    int rows = 25;
    int cols = 80;
    uint32_t status_reads = 0;
    bool ext_on = false;
    uint8_t ext_mode = kExtStandardMode;
    // System-board ports, as plain latches: the interrupt controller's mask
    // (21h), the keyboard data (60h) and control (61h) ports.
    uint8_t pic_mask = 0;
    uint8_t keyboard_data = 0;
    uint8_t keyboard_control = 0;
};
Hardware hw;

Adapter adapter() { return settings().adapter; }
bool ega_plus() { return adapter() == Adapter::EGA || adapter() == Adapter::VGA; }
bool vga() { return adapter() == Adapter::VGA; }
bool mono() { return adapter() == Adapter::MDA || (ega_plus() && settings().mono_monitor); }
bool ext_present() { return settings().ext_driver && ega_plus(); }

uint16_t base_segment() { return mono() ? kVideoMonoSeg : kVideoColourSeg; }
uint32_t vram_bytes() {
    switch (adapter()) {
    case Adapter::MDA: return 0x1000;
    case Adapter::CGA: return 0x4000;
    default: return 0x8000;
    }
}
uint32_t vram_base() { return linear(base_segment(), 0); }
uint16_t crt_base() { return mono() ? 0x3B4 : 0x3D4; }

uint16_t page_size() {
    uint32_t bytes = static_cast<uint32_t>(hw.rows * hw.cols * 2);
    return static_cast<uint16_t>((bytes + 0xFF) & ~0xFFu);
}
int page_count() {
    if (adapter() == Adapter::MDA) return 1;
    return static_cast<int>(std::min<uint32_t>(8, vram_bytes() / page_size()));
}
uint32_t page_linear(int page) { return vram_base() + static_cast<uint32_t>(page) * page_size(); }

uint16_t crt_word(uint8_t hi) { return static_cast<uint16_t>((hw.crt[hi] << 8) | hw.crt[hi + 1]); }
void set_crt_word(uint8_t hi, uint16_t v) {
    hw.crt[hi] = static_cast<uint8_t>(v >> 8);
    hw.crt[hi + 1] = static_cast<uint8_t>(v);
}

void cursor_of(int page, int& row, int& col) {
    uint32_t at_ = kCursorPos + static_cast<uint32_t>(page) * 2;
    col = rd8(at_);
    row = rd8(at_ + 1);
}

// The hardware cursor follows the BIOS position of the shown page.
void sync_crt_cursor() {
    int page = rd8(kActivePage);
    int row, col;
    cursor_of(page, row, col);
    uint32_t start_words = static_cast<uint32_t>(rd16(kPageStart)) / 2;
    set_crt_word(0x0E, static_cast<uint16_t>(start_words + static_cast<uint32_t>(row * hw.cols + col)));
}

// What the CRT controller gets for a BIOS cursor shape. With cursor
// emulation on (EGA and VGA), a shape given in the CGA's eight scan lines
// is scaled to the font's height, so "6-7" stays an underline and "0-7" a
// block whatever the line count.
void program_cursor_shape(uint8_t start, uint8_t end) {
    uint8_t s = start, e = end;
    bool emulate = ega_plus() && !(rd8(kEgaByte) & 1);
    int h = hw.char_height;
    if (emulate && h > 8 && e < 8 && s < 0x20) {
        if (e != s + 1) s = static_cast<uint8_t>((s + 1) * h / 8 - 1);
        else s = static_cast<uint8_t>((e + 1) * h / 8 - 2);
        e = static_cast<uint8_t>((e + 1) * h / 8 - 1);
    }
    hw.crt[0x0A] = s;
    hw.crt[0x0B] = e;
}

void fill_cells(uint32_t lin, uint32_t cells, uint8_t ch, uint8_t attr) {
    for (uint32_t i = 0; i < cells; ++i) {
        memory[lin + i * 2] = ch;
        memory[lin + i * 2 + 1] = attr;
    }
}

uint32_t cell_linear(int page, int row, int col) {
    return page_linear(page) + static_cast<uint32_t>((row * hw.cols + col) * 2);
}

void update_geometry_bda() {
    wr16(kColumns, static_cast<uint16_t>(hw.cols));
    wr16(kPageSize, page_size());
    if (ega_plus()) {
        wr8(kRowsLess1, static_cast<uint8_t>(hw.rows - 1));
        wr16(kCharHeight, hw.char_height);
    }
}

uint16_t scan_lines_from_flags() {
    uint8_t f = rd8(kVgaFlags);
    if (f & 0x80) return 200;
    if (f & 0x10) return 400;
    return 350;
}

void set_mode(uint8_t requested) {
    bool keep = (requested & 0x80) && ega_plus();
    uint8_t m = requested & 0x7F;
    if (mono()) m = 7;
    else if (m == 7) m = 3;   // no monochrome mode on a colour display

    switch (adapter()) {
    case Adapter::MDA: hw.scan_lines = 350; hw.char_height = 14; break;
    case Adapter::CGA: hw.scan_lines = 200; hw.char_height = 8; break;
    case Adapter::EGA: hw.scan_lines = 350; hw.char_height = 14; break;
    case Adapter::VGA:
        hw.scan_lines = scan_lines_from_flags();
        hw.char_height = hw.scan_lines == 400 ? 16 : hw.scan_lines == 350 ? 14 : 8;
        break;
    }
    hw.rows = 25;
    hw.cols = 80;
    if (!keep) fill_cells(vram_base(), vram_bytes() / 2, ' ', 0x07);

    wr8(kMode, m);
    for (int i = 0; i < 8; ++i) wr16(kCursorPos + i * 2, 0);
    wr16(kPageStart, 0);
    wr8(kActivePage, 0);
    wr16(kCrtPort, crt_base());
    wr8(kModeSelect, 0x29);
    wr8(kPalette, 0x30);
    uint16_t eq = rd16(kEquipment);
    wr16(kEquipment, static_cast<uint16_t>((eq & ~0x30u) | (mono() ? 0x30 : 0x20)));
    if (ega_plus()) wr8(kEgaByte, static_cast<uint8_t>((rd8(kEgaByte) & 0x7F) | (keep ? 0x80 : 0)));
    update_geometry_bda();

    std::memset(hw.crt, 0, sizeof hw.crt);
    hw.crt[0x09] = static_cast<uint8_t>(hw.char_height - 1);
    hw.blink = true;
    uint8_t start = mono() ? 11 : 6, end = mono() ? 12 : 7;
    wr8(kCursorStart, start);
    wr8(kCursorEnd, end);
    program_cursor_shape(start, end);
    sync_crt_cursor();
    if (hw.ext_on) hw.ext_mode = kExtStandardMode;
}

// The extended-mode driver's own text mode: the geometry the setting names.
void set_ext_own_mode() {
    set_mode(3);
    hw.cols = settings().ext_cols;
    hw.rows = settings().ext_rows;
    update_geometry_bda();
    sync_crt_cursor();
    hw.ext_mode = kExtOwnMode;
}

void set_cursor_shape(uint8_t start, uint8_t end) {
    wr8(kCursorStart, start);
    wr8(kCursorEnd, end);
    program_cursor_shape(start, end);
}

void set_cursor_pos(uint8_t page, uint8_t row, uint8_t col) {
    if (page >= 8) return;
    wr8(kCursorPos + page * 2u, col);
    wr8(kCursorPos + page * 2u + 1, row);
    if (page == rd8(kActivePage)) sync_crt_cursor();
}

void set_page(uint8_t page) {
    if (page >= page_count()) return;
    wr8(kActivePage, page);
    uint16_t start = static_cast<uint16_t>(page * page_size());
    wr16(kPageStart, start);
    set_crt_word(0x0C, static_cast<uint16_t>(start / 2));
    sync_crt_cursor();
}

void scroll(bool up, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    int b = std::min<int>(bottom, hw.rows - 1);
    int r = std::min<int>(right, hw.cols - 1);
    if (top > b || left > r) return;
    int page = rd8(kActivePage);
    int height = b - top + 1;
    int width = r - left + 1;
    int n = (lines == 0 || lines >= height) ? height : lines;
    if (up) {
        for (int row = top; row + n <= b; ++row)
            std::memmove(at(cell_linear(page, row, left)), at(cell_linear(page, row + n, left)),
                         static_cast<size_t>(width * 2));
        for (int row = b - n + 1; row <= b; ++row)
            fill_cells(cell_linear(page, row, left), static_cast<uint32_t>(width), ' ', attr);
    } else {
        for (int row = b; row - n >= top; --row)
            std::memmove(at(cell_linear(page, row, left)), at(cell_linear(page, row - n, left)),
                         static_cast<size_t>(width * 2));
        for (int row = top; row < top + n; ++row)
            fill_cells(cell_linear(page, row, left), static_cast<uint32_t>(width), ' ', attr);
    }
}

bool cursor_cell(uint8_t page, uint32_t& lin, uint32_t& cells_left) {
    if (page >= page_count()) return false;
    int row, col;
    cursor_of(page, row, col);
    if (row >= hw.rows || col >= hw.cols) return false;
    lin = cell_linear(page, row, col);
    cells_left = static_cast<uint32_t>(hw.rows * hw.cols - (row * hw.cols + col));
    return true;
}

void write_at_cursor(uint8_t page, uint8_t ch, const uint8_t* attr, uint16_t count) {
    uint32_t lin, left;
    if (!cursor_cell(page, lin, left)) return;
    uint32_t n = std::min<uint32_t>(count, left);   // never past the end of the page
    for (uint32_t i = 0; i < n; ++i) {
        memory[lin + i * 2] = ch;
        if (attr) memory[lin + i * 2 + 1] = *attr;
    }
}

void teletype(uint8_t ch, uint8_t page) {
    if (page >= page_count()) return;
    int row, col;
    cursor_of(page, row, col);
    if (row >= hw.rows) row = hw.rows - 1;
    if (col >= hw.cols) col = hw.cols - 1;
    switch (ch) {
    case 0x07: backend().beep(896, 50); return;
    case 0x08: if (col > 0) --col; break;
    case 0x0D: col = 0; break;
    case 0x0A: ++row; break;
    default:
        memory[cell_linear(page, row, col)] = ch;
        if (++col >= hw.cols) {
            col = 0;
            ++row;
        }
        break;
    }
    if (row >= hw.rows) {
        // The new bottom line takes the attribute of the cell the cursor is on.
        uint8_t attr = memory[cell_linear(page, hw.rows - 1, col) + 1];
        uint8_t active = rd8(kActivePage);
        wr8(kActivePage, page);
        scroll(true, 1, attr, 0, 0, static_cast<uint8_t>(hw.rows - 1), static_cast<uint8_t>(hw.cols - 1));
        wr8(kActivePage, active);
        row = hw.rows - 1;
    }
    set_cursor_pos(page, static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void set_blink(uint8_t enable) {
    hw.blink = enable != 0;
    uint8_t ms = rd8(kModeSelect);
    wr8(kModeSelect, static_cast<uint8_t>(hw.blink ? ms | kBlinkBit : ms & ~kBlinkBit));
}

// Fonts with recalculation: the rows are what the scan lines hold.
void load_font(uint8_t al) {
    uint8_t h;
    switch (al) {
    case 0x11: h = 14; break;
    case 0x12: h = 8; break;
    case 0x14:
        if (!vga()) return;   // the EGA has no 8x16 font
        h = 16;
        break;
    default: return;
    }
    hw.char_height = h;
    hw.rows = std::min(hw.scan_lines / h, 60);
    hw.crt[0x09] = static_cast<uint8_t>(h - 1);
    hw.crt[0x0A] = static_cast<uint8_t>(h - 2);
    hw.crt[0x0B] = static_cast<uint8_t>(h - 1);
    update_geometry_bda();
}

void ega_info(Regs& r) {
    r.set_bh(mono() ? 1 : 0);
    r.set_bl(3);   // 256 KB
    r.cx = static_cast<uint16_t>(rd8(kEgaSwitches) & 0x0F);
}

void alt_function(Regs& r) {
    switch (r.bl()) {
    case 0x10: ega_info(r); break;
    case 0x20: break;   // alternate print-screen routine: nothing to see
    case 0x30:
        if (!vga() || r.al() > 2) return;
        {
            uint8_t f = static_cast<uint8_t>(rd8(kVgaFlags) & ~0x90u);
            if (r.al() == 0) f |= 0x80;
            if (r.al() == 2) f |= 0x10;
            wr8(kVgaFlags, f);
        }
        r.set_al(0x12);
        break;
    default: break;
    }
}

void ext_driver_call(Regs& r) {
    if (!ext_present()) return;   // no driver: the registers come back as they went
    if (r.ah() == 0xCC) {
        switch (r.al()) {
        case 0x00: r.cx = 0xABCD; r.set_al(0); break;
        case 0x01: hw.ext_on = false; break;
        case 0x02: hw.ext_on = true; break;
        default: break;
        }
        return;
    }
    if (r.al() == 0x04) {
        r.set_al(hw.ext_mode);
        return;
    }
    if (!hw.ext_on) return;
    if (r.al() == kExtOwnMode) set_ext_own_mode();
    else set_mode(r.al());
}

}  // namespace

void video_init() {
    hw = Hardware{};
    uint16_t eq = 0x0041;   // a floppy controller with two drives
    wr16(kEquipment, eq);
    if (ega_plus()) {
        wr8(kEgaByte, static_cast<uint8_t>(0x60 | (mono() ? 0x02 : 0x00)));
        wr8(kEgaSwitches, mono() ? 0x0B : 0x09);
    }
    if (vga()) wr8(kVgaFlags, static_cast<uint8_t>(0x11 | (mono() ? 0x04 : 0x00)));
    set_mode(mono() ? 7 : 3);
    if (ext_present()) {
        hw.ext_on = true;
        if (settings().ext_cols != 80 || settings().ext_rows != 25) set_ext_own_mode();
    }
}

uint16_t video_segment() {
    uint32_t start = static_cast<uint32_t>(crt_word(0x0C)) * 2 % vram_bytes();
    return static_cast<uint16_t>(base_segment() + start / 16);
}
int video_rows() { return hw.rows; }
int video_cols() { return hw.cols; }
bool video_blink_enabled() { return hw.blink; }
bool video_mono() { return mono(); }

int display_rows() { return backend().display_rows(); }

bool video_as_at_boot() {
    if (hw.rows != 25 || hw.cols != 80) return false;
    int row, col;
    bool visible, block;
    video_cursor(row, col, visible, block);
    if (row != 0 || col != 0 || !visible || block) return false;
    uint32_t base = linear(video_segment(), 0);
    for (uint32_t i = 0; i < 25 * 80; ++i)
        if (rd16(base + i * 2) != 0x0720) return false;
    return true;
}

void video_cursor(int& row, int& col, bool& visible, bool& block) {
    uint8_t s = hw.crt[0x0A], e = hw.crt[0x0B];
    int pos = static_cast<int>(crt_word(0x0E)) - static_cast<int>(crt_word(0x0C));
    int cells = hw.rows * hw.cols;
    visible = !(s & 0x20) && pos >= 0 && pos < cells;
    s &= 0x1F;
    e &= 0x1F;
    if (vga() && s > e) visible = false;
    if (pos < 0 || pos >= cells) pos = 0;
    row = pos / hw.cols;
    col = pos % hw.cols;
    int lines = e >= s ? e - s + 1 : hw.char_height;
    block = lines * 2 > hw.char_height;
}

}  // namespace pc

uint16_t bios_equipment() { return pc::rd16(pc::kEquipment); }

void bios_set_mode(uint8_t mode) { pc::set_mode(mode); }
void bios_set_cursor_shape(uint8_t start, uint8_t end) { pc::set_cursor_shape(start, end); }
void bios_set_cursor_pos(uint8_t page, uint8_t row, uint8_t col) { pc::set_cursor_pos(page, row, col); }

void bios_get_cursor(uint8_t page, uint8_t& row, uint8_t& col, uint8_t& start, uint8_t& end) {
    int r = 0, c = 0;
    if (page < 8) pc::cursor_of(page, r, c);
    row = static_cast<uint8_t>(r);
    col = static_cast<uint8_t>(c);
    start = pc::rd8(pc::kCursorStart);
    end = pc::rd8(pc::kCursorEnd);
}

void bios_set_page(uint8_t page) { pc::set_page(page); }

void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    pc::scroll(true, lines, attr, top, left, bottom, right);
}
void bios_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    pc::scroll(false, lines, attr, top, left, bottom, right);
}

void bios_read_char_attr(uint8_t page, uint8_t& ch, uint8_t& attr) {
    uint32_t lin, left;
    if (!pc::cursor_cell(page, lin, left)) {
        ch = ' ';
        attr = 0x07;
        return;
    }
    ch = pc::memory[lin];
    attr = pc::memory[lin + 1];
}

void bios_write_char_attr(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count) {
    pc::write_at_cursor(page, ch, &attr, count);
}
void bios_write_char(uint8_t page, uint8_t ch, uint16_t count) { pc::write_at_cursor(page, ch, nullptr, count); }
void bios_teletype(uint8_t ch, uint8_t page) { pc::teletype(ch, page); }

void bios_get_mode(uint8_t& mode, uint8_t& columns, uint8_t& page) {
    mode = pc::rd8(pc::kMode);
    if (pc::ega_plus()) mode = static_cast<uint8_t>(mode | (pc::rd8(pc::kEgaByte) & 0x80));
    columns = static_cast<uint8_t>(pc::hw.cols);
    page = pc::rd8(pc::kActivePage);
}

void bios_set_blink(uint8_t enable) {
    if (pc::ega_plus()) pc::set_blink(enable);
}

void bios_load_font(uint8_t al) {
    if (pc::ega_plus()) pc::load_font(al);
}

bool bios_ega_info(uint8_t& bh_mono, uint8_t& bl_memory, uint8_t& ch_features, uint8_t& cl_switches) {
    if (!pc::ega_plus()) return false;
    Regs r;
    r.ax = 0x1200;
    r.bx = 0x0010;
    pc::ega_info(r);
    bh_mono = r.bh();
    bl_memory = r.bl();
    ch_features = r.ch();
    cl_switches = r.cl();
    return true;
}

void bios_select_scan_lines(uint8_t al) {
    Regs r;
    r.ax = static_cast<uint16_t>(0x1200 | al);
    r.bx = 0x30;
    if (pc::ega_plus()) pc::alt_function(r);
}

void bios_alternate_print_screen() {}

bool bios_display_combination(uint8_t& active, uint8_t& alternate) {
    if (!pc::vga()) return false;
    active = pc::mono() ? 7 : 8;
    alternate = 0;
    return true;
}

void int10(Regs& r) {
    switch (r.ah()) {
    case 0x00: bios_set_mode(r.al()); break;
    case 0x01: bios_set_cursor_shape(r.ch(), r.cl()); break;
    case 0x02: bios_set_cursor_pos(r.bh(), r.dh(), r.dl()); break;
    case 0x03: {
        uint8_t row, col, s, e;
        bios_get_cursor(r.bh(), row, col, s, e);
        r.dx = static_cast<uint16_t>((row << 8) | col);
        r.cx = static_cast<uint16_t>((s << 8) | e);
        break;
    }
    case 0x05: bios_set_page(r.al()); break;
    case 0x06: bios_scroll_up(r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl()); break;
    case 0x07: bios_scroll_down(r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl()); break;
    case 0x08: {
        uint8_t ch, attr;
        bios_read_char_attr(r.bh(), ch, attr);
        r.ax = static_cast<uint16_t>((attr << 8) | ch);
        break;
    }
    case 0x09: bios_write_char_attr(r.bh(), r.al(), r.bl(), r.cx); break;
    case 0x0A: bios_write_char(r.bh(), r.al(), r.cx); break;
    case 0x0E: bios_teletype(r.al(), r.bh()); break;
    case 0x0F: {
        uint8_t mode, cols, page;
        bios_get_mode(mode, cols, page);
        r.ax = static_cast<uint16_t>((cols << 8) | mode);
        r.set_bh(page);
        break;
    }
    case 0x10:
        if (r.al() == 0x03) bios_set_blink(r.bl());
        break;
    case 0x11:
        if (!pc::ega_plus()) break;
        if (r.al() == 0x30) {
            r.cx = pc::hw.char_height;
            r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | (pc::hw.rows - 1));
            break;
        }
        pc::load_font(r.al());
        break;
    case 0x12:
        if (pc::ega_plus()) pc::alt_function(r);
        break;
    case 0x1A:
        if (!pc::vga()) break;
        if (r.al() == 0x00) {
            uint8_t a = 0, b = 0;
            bios_display_combination(a, b);
            r.set_al(0x1A);
            r.bx = static_cast<uint16_t>((b << 8) | a);
        } else if (r.al() == 0x01) {
            r.set_al(0x1A);
        }
        break;
    case 0xCC:
    case 0xCD: pc::ext_driver_call(r); break;
    default: break;   // functions the adapter does not have change nothing
    }
}

void io_out(uint16_t port, uint8_t value) {
    uint16_t crt = pc::crt_base();
    if (port == 0x21) {
        pc::hw.pic_mask = value;
    } else if (port == 0x60) {
        pc::hw.keyboard_data = value;
    } else if (port == 0x61) {
        pc::hw.keyboard_control = value;
    } else if (port == crt) {
        pc::hw.crt_index = static_cast<uint8_t>(value & 0x1F);
    } else if (port == crt + 1) {
        pc::hw.crt[pc::hw.crt_index] = value;
    } else if (port == crt + 4 && !pc::ega_plus()) {
        // The CGA/MDA mode-control register: bit 5 chooses blink.
        pc::hw.blink = (value & 0x20) != 0;
    }
}

uint8_t io_in(uint16_t port) {
    uint16_t crt = pc::crt_base();
    if (port == 0x21) return pc::hw.pic_mask;
    if (port == 0x60) return pc::hw.keyboard_data;
    if (port == 0x61) return pc::hw.keyboard_control;
    if (port == crt) return pc::hw.crt_index;
    if (port == crt + 1) return pc::hw.crt[pc::hw.crt_index];
    if (port == crt + 6) {
        // Status: bit 0 (display enable off, horizontal retrace) changes on
        // every read, bit 3 (vertical retrace) every eight reads.
        uint32_t n = pc::hw.status_reads++;
        return static_cast<uint8_t>((n & 1) | ((n >> 3) & 1) << 3);
    }
    return 0xFF;
}
