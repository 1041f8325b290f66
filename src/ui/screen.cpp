/*
 * Writes, reads and recolours screen cells and copies rectangles of them to and from memory. The
 * public routines for these jobs end in a few helpers that choose between the BIOS, direct and
 * snow paths on each call, so a change in video_state takes effect at the next call. Clearing and
 * scrolling skip that choice and go to the video BIOS. On the memory paths a position becomes one
 * running cell index, and cells outside the range are passed over without any report to the
 * caller.
 */
#include "ui/screen.h"

#include <cstdarg>
#include <cstring>

#include "config/config_block.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/memory.h"
#include "ui/format.h"
#include "ui/video_state.h"

namespace {

// Output addressing is always 80 columns. Cells outside the 32 KB of the
// adapter's video memory are never touched, whatever a caller asks.
constexpr int kCols = 80;
// 16384 cells of two bytes make up the 32 KB; the last index, 0x3FFF, gives offset 0x7FFE.
constexpr long kVideoCells = 0x4000;
constexpr uint16_t kStatusPort = 0x3DA;
// A retrace comes within a few hundred reads on real hardware; the bound
// only keeps a stuck status port from hanging the program.
constexpr int kRetraceSpin = 1000;

enum class Path { Bios, Direct, Snow };

// bios_output is looked at first, so snow_check has an effect only when output goes to video
// memory.
Path path() {
    if (video_state.bios_output) return Path::Bios;
    return video_state.snow_check ? Path::Snow : Path::Direct;
}

// The column is not limited to 79: (0, 85) gives cell 85, the same as (1, 5). This is what carries
// long strings into the next row.
long cell_index(int row, int col) { return static_cast<long>(row) * kCols + col; }
// The test is against video memory, not the visible screen, so a cell below the last screen row
// can still pass.
bool cell_ok(long cell) { return cell >= 0 && cell < kVideoCells; }
uint32_t cell_linear(long cell) {
    // Call this only after cell_ok: the offset then stays within 16 bits, and the cast loses
    // nothing.
    return pc::linear(video_state.video_segment, static_cast<uint16_t>(cell * 2));
}

// Waits for the start of a horizontal retrace: first for the running one
// to end, then for the next to begin.
void wait_retrace() {
    // Bit 0 is set while a retrace runs. One already under way may have too little time left for
    // an access, so it is waited out first. Either loop gives up after kRetraceSpin reads, and the
    // access then goes ahead.
    for (int i = 0; i < kRetraceSpin && (io_in(kStatusPort) & 1); ++i) {
    }
    for (int i = 0; i < kRetraceSpin && !(io_in(kStatusPort) & 1); ++i) {
    }
}

// The BIOS path works at the cursor, so each operation puts the cursor back
// where it found it.
struct CursorKeeper {
    uint8_t row = 0, col = 0, start = 0, end = 0;
    CursorKeeper() { bios_get_cursor(0, row, col, start, end); }
    // Only the position is put back, since the moves in between do not change the cursor's shape.
    ~CursorKeeper() { bios_set_cursor_pos(0, row, col); }
};

// The BIOS takes row and column as bytes. Without this test the casts in bios_move would turn
// column 256 into column 0. It does not compare with the screen size.
bool bios_cell_ok(int row, int col) { return row >= 0 && row <= 0xFF && col >= 0 && col <= 0xFF; }

void bios_move(int row, int col) {
    bios_set_cursor_pos(0, static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

// Writes n cells starting at (row, col), running on in memory order.
void put_cells(int row, int col, int attr, const char* chars, int n) {
    if (n <= 0) return;
    uint8_t a = static_cast<uint8_t>(attr);
    switch (path()) {
    case Path::Bios: {
        CursorKeeper keep;
        for (int i = 0; i < n; ++i) {
            if (!bios_cell_ok(row, col + i)) break;
            // The BIOS character write leaves the cursor where it is, so each cell needs its own
            // move.
            bios_move(row, col + i);
            bios_write_char_attr(0, static_cast<uint8_t>(chars[i]), a, 1);
        }
        break;
    }
    case Path::Direct:
    case Path::Snow: {
        bool snow = path() == Path::Snow;
        long cell = cell_index(row, col);
        for (int i = 0; i < n; ++i, ++cell) {
            // The run goes on past a bad cell, as later ones may be good: starting at (0, -2), the
            // first two characters are dropped and the third lands in cell 0.
            if (!cell_ok(cell)) continue;
            if (snow) wait_retrace();
            // The character is the low byte and the attribute the high one: 'A' in 0x07 is stored
            // as 0x0741. The cast to uint8_t keeps the sign bits of characters above 0x7F out of
            // the attribute.
            pc::wr16(cell_linear(cell), static_cast<uint16_t>(a << 8 | static_cast<uint8_t>(chars[i])));
        }
        break;
    }
    }
}

void read_cell(int row, int col, uint8_t& ch, uint8_t& attr) {
    // These values are what the caller gets for a cell that cannot be read: a blank in attribute
    // 0x07.
    ch = ' ';
    attr = 0x07;
    if (path() == Path::Bios) {
        if (!bios_cell_ok(row, col)) return;
        CursorKeeper keep;
        bios_move(row, col);
        bios_read_char_attr(0, ch, attr);
        return;
    }
    long cell = cell_index(row, col);
    if (!cell_ok(cell)) return;
    uint32_t lin = cell_linear(cell);
    if (path() == Path::Snow) wait_retrace();
    ch = pc::rd8(lin);
    // The character and the attribute are two accesses to video memory, so on the snow path each
    // has its own wait.
    if (path() == Path::Snow) wait_retrace();
    attr = pc::rd8(lin + 1);
}

// Changes the attributes of n cells in memory order from (row, col).
void set_attrs(int row, int col, int attr, int n) {
    uint8_t a = static_cast<uint8_t>(attr);
    if (path() == Path::Bios) {
        CursorKeeper keep;
        for (int i = 0; i < n; ++i) {
            if (!bios_cell_ok(row, col + i)) break;
            bios_move(row, col + i);
            uint8_t ch = 0, old = 0;
            // The BIOS writes an attribute only together with a character, so the one on the
            // screen is read first and written back.
            bios_read_char_attr(0, ch, old);
            bios_write_char_attr(0, ch, a, 1);
        }
        return;
    }
    bool snow = path() == Path::Snow;
    long cell = cell_index(row, col);
    for (int i = 0; i < n; ++i, ++cell) {
        if (!cell_ok(cell)) continue;
        if (snow) wait_retrace();
        pc::wr8(cell_linear(cell) + 1, a);
    }
}

// Copies a rectangle between video memory and a buffer (row by row).
void copy_rect(int top, int left, int bottom, int right, uint8_t* buffer, bool to_screen) {
    if (bottom < top || right < left) return;
    int width = right - left + 1;
    Path p = path();
    uint8_t* b = buffer;
    // b moves on by a whole row in the loop header, so the `continue` statements below keep buffer
    // and screen in step. The layout is the same on each path.
    for (int row = top; row <= bottom; ++row, b += width * 2) {
        if (p == Path::Bios) {
            CursorKeeper keep;
            for (int i = 0; i < width; ++i) {
                uint8_t* cell = b + i * 2;
                if (!bios_cell_ok(row, left + i)) continue;
                bios_move(row, left + i);
                if (to_screen) bios_write_char_attr(0, cell[0], cell[1], 1);
                else bios_read_char_attr(0, cell[0], cell[1]);
            }
            continue;
        }
        long first = cell_index(row, left);
        // If the first and the last cell of the row are in range, so are those between, and the
        // row can go in one copy.
        if (p == Path::Direct && cell_ok(first) && cell_ok(first + width - 1)) {
            uint8_t* v = pc::at(cell_linear(first));
            if (to_screen) std::memcpy(v, b, static_cast<size_t>(width) * 2);
            else std::memcpy(b, v, static_cast<size_t>(width) * 2);
            continue;
        }
        // Here i counts bytes: even ones are characters, odd ones attributes, and i / 2 is the
        // cell within the row.
        for (int i = 0; i < width * 2; ++i) {
            long cell = first + i / 2;
            if (!cell_ok(cell)) {
                // Cells outside video memory are saved as blanks in 0x07, so the buffer gets a
                // defined value for them.
                if (!to_screen) b[i] = i % 2 ? 0x07 : ' ';
                continue;
            }
            uint32_t lin = cell_linear(cell) + static_cast<uint32_t>(i % 2);
            if (p == Path::Snow) wait_retrace();
            if (to_screen) pc::wr8(lin, b[i]);
            else b[i] = pc::rd8(lin);
        }
    }
}

}  // namespace

void scr_write(int row, int col, int attr, const char* s, int max) {
    if (!s) return;
    // The limit is tested before the character is read, so text of at least max characters needs
    // no NUL.
    int n = 0;
    while (n < max && s[n]) ++n;
    put_cells(row, col, attr, s, n);
}

void scr_puts(int row, int col, int attr, const char* s) {
    if (!s) return;
    put_cells(row, col, attr, s, static_cast<int>(std::strlen(s)));
}

void scr_putn(int row, int col, int attr, const char* s, int n) { scr_write(row, col, attr, s, n); }

void scr_putc(int row, int col, int attr, int ch) {
    char c = static_cast<char>(ch);
    put_cells(row, col, attr, &c, 1);
}

void scr_repc(int row, int col, int attr, int ch, int count) {
    int rows = video_state.rows > 0 ? video_state.rows : 25;
    char c = static_cast<char>(ch);
    for (int i = 0; i < count; ++i) {
        put_cells(row, col, attr, &c, 1);
        // Cells go out one at a time because put_cells would run on beyond the last row; here, on
        // 25 rows, (24, 79) is followed by (0, 0).
        if (++col > kCols - 1) {
            col = 0;
            if (++row > rows - 1) row = 0;
        }
    }
}

void scr_field(int row, int col, int attr, const char* s, int start, int width) {
    if (width <= 0) return;
    if (!s) s = "";
    if (start < 1) start = 1;
    size_t len = std::strlen(s);
    // A start beyond the text points at its NUL and gives a blank field. "ABCDE" from position 3
    // in width 5 gives "CDE" and two blanks.
    const char* from = static_cast<size_t>(start - 1) < len ? s + start - 1 : s + len;
    char chunk[kCols];
    for (int done = 0; done < width;) {
        // chunk holds 80 cells, so wider fields go out in pieces, with `from` keeping its place
        // between them.
        int n = width - done < kCols ? width - done : kCols;
        for (int i = 0; i < n; ++i) chunk[i] = *from ? *from++ : ' ';
        put_cells(row, col + done, attr, chunk, n);
        done += n;
    }
}

void scr_printf(int row, int col, int attr, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Overwrites line_buf, so text a caller still needs there is lost; longer output is cut to its
    // size.
    buf_vformat(line_buf, sizeof line_buf, format, args);
    va_end(args);
    scr_puts(row, col, attr, line_buf);
}

void scr_fill(int top, int left, int bottom, int right, int ch, int attr) {
    int n = right - left + 1;
    if (n > 84) n = 84;
    if (n <= 0) return;
    char line[84];
    std::memset(line, ch, sizeof line);
    for (int row = top; row <= bottom; ++row) put_cells(row, left, attr, line, n);
}

void scr_set_attr(int row, int col, int attr, int count) { set_attrs(row, col, attr, count); }

void scr_set_attr_down(int row, int col, int attr, int count) {
    for (int i = 0; i < count && row + i < video_state.rows; ++i) set_attrs(row + i, col, attr, 1);
}

void scr_set_cell_attr(int row, int col, int attr) { set_attrs(row, col, attr, 1); }

void scr_get_char(int row, int col, uint8_t& ch) {
    uint8_t attr = 0;
    read_cell(row, col, ch, attr);
}

void scr_hilite_keys(int row) {
    uint8_t chars[kCols];
    for (int col = 0; col < kCols; ++col) scr_get_char(row, col, chars[col]);
    int attr = colour_attr(cfg().clock_colour);
    bool on = false;
    // Going from right to left, "=" switches the colouring on, and a blank, "(" or "[" switches it
    // off. In "F1=Help" the letters of Help are passed unchanged, "=" itself keeps its attribute,
    // and then "1" and "F" are coloured.
    for (int col = kCols - 1; col >= 0; --col) {
        uint8_t c = chars[col];
        if (on && (c == ' ' || c == '(' || c == '[')) on = false;
        else if (!on && c == '=') on = true;
        else if (on && c != '=') set_attrs(row, col, attr, 1);
    }
}

void scr_key_legend(int row, int attr, const char* text) {
    scr_printf(row, 0, attr, "%-80.80s", text);
    // Must follow the write, because the key names are found by reading the row back from the
    // screen.
    scr_hilite_keys(row);
}

void scr_clear(int attr) {
    int last = video_state.rows > 0 ? video_state.rows - 1 : 24;
    // Zero lines is the BIOS request to blank the whole window instead of scrolling it.
    bios_scroll_up(0, static_cast<uint8_t>(attr), 0, 0, static_cast<uint8_t>(last), kCols - 1);
    bios_set_cursor_pos(0, 0, 0);
}

void scr_clear_rect(int top, int left, int bottom, int right, int attr) {
    if (bottom < top || right < left) return;
    bios_scroll_up(0, static_cast<uint8_t>(attr), static_cast<uint8_t>(top), static_cast<uint8_t>(left),
                   static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
}

void scr_clear_inside(int top, int left, int bottom, int right, int attr) {
    // A box of two rows has nothing inside: rows 5 and 6 give top 6 and bottom 5, which
    // scr_clear_rect ignores.
    scr_clear_rect(top + 1, left + 1, bottom - 1, right - 1, attr);
}

void scr_scroll_up(int top, int left, int bottom, int right, int attr, int lines) {
    // The BIOS reads a line count of 0 as a request to clear the whole rectangle.
    bios_scroll_up(static_cast<uint8_t>(lines), static_cast<uint8_t>(attr), static_cast<uint8_t>(top),
                   static_cast<uint8_t>(left), static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
}

void scr_scroll_down(int top, int left, int bottom, int right, int attr, int lines) {
    bios_scroll_down(static_cast<uint8_t>(lines), static_cast<uint8_t>(attr), static_cast<uint8_t>(top),
                     static_cast<uint8_t>(left), static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
}

size_t scr_rect_bytes(int top, int left, int bottom, int right) {
    // copy_rect moves nothing for such a rectangle, so a size of 0 matches it.
    if (bottom < top || right < left) return 0;
    return static_cast<size_t>(bottom - top + 1) * static_cast<size_t>(right - left + 1) * 2;
}

void scr_get_rect(int top, int left, int bottom, int right, void* buffer) {
    if (buffer) copy_rect(top, left, bottom, right, static_cast<uint8_t*>(buffer), false);
}

void scr_put_rect(int top, int left, int bottom, int right, const void* buffer) {
    // The cast below may drop const because copy_rect only reads the buffer when it copies to the
    // screen.
    if (buffer)
        copy_rect(top, left, bottom, right, static_cast<uint8_t*>(const_cast<void*>(buffer)), true);
}
