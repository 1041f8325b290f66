// Reading rows: text lines forwards and backwards, and the 16-byte rows of
// the hex dump; drawing them.
#include <cstring>

#include "ui/screen.h"
#include "viewer/view_state.h"

bool view_read_text_line(ViewState& v) {
    int n = 0;
    bool any = false;
    // Past a NUL, or once the line is full, the bytes up to the line end
    // are passed over: the next line starts after the line end, as it does
    // when the lines are walked backwards.
    bool full = false;
    for (;;) {
        int c = vb_next(v.file);
        if (c < 0) break;
        any = true;
        if (c == v.line_end) break;
        if (full) continue;
        switch (c) {
        case '\r':
        case '\n': continue;
        case 0: full = true; continue;
        case '\t':
            do v.line[n++] = ' ';
            while (n % 4 && n < kViewLineMax);
            break;
        case 0x07: v.line[n++] = ' '; break;
        case 0x08:
            if (n > 0) v.line[n++] = static_cast<char>(c);
            break;
        default: v.line[n++] = static_cast<char>(c); break;
        }
        if (n >= kViewLineMax) full = true;
    }
    v.line[n] = 0;
    return any;
}

namespace {

bool read_hex_row(ViewState& v) {
    v.hex_offset = vb_tell(v.file);
    v.hex_count = 0;
    int c;
    while (v.hex_count < kHexRowBytes && (c = vb_next(v.file)) >= 0)
        v.hex_bytes[v.hex_count++] = static_cast<uint8_t>(c);
    return v.hex_count > 0;
}

// The start of the text line before the read position: over that line's
// line end (when the position is just after one), then back to the byte
// after the line end before it, or to the start of the file.
bool back_text_line(ViewState& v) {
    if (vb_prev(v.file) < 0) return false;
    for (;;) {
        int c = vb_prev(v.file);
        if (c < 0) return true;
        if (c == v.line_end) {
            vb_next(v.file);
            return true;
        }
    }
}

// Hex rows start at multiples of 16 from the start of the file.
bool back_hex_row(ViewState& v) {
    uint32_t at = vb_tell(v.file);
    if (at == 0) return false;
    vb_seek(v.file, at % kHexRowBytes ? at - at % kHexRowBytes : at - kHexRowBytes);
    return true;
}

// NUL, BEL, backspace, TAB, LF and CR stand as "." beside the hex bytes.
int hex_glyph(uint8_t b) {
    switch (b) {
    case 0x00: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0D: return '.';
    default: return b;
    }
}

void draw_hex_row(const ViewState& v, int row, int attr) {
    int col = v.left + 1;
    scr_repc(row, col, attr, ' ', v.width);
    scr_printf(row, col, attr, " %06lx ", static_cast<unsigned long>(v.hex_offset));
    for (int i = 0; i < v.hex_count; ++i) {
        // The second eight bytes stand two columns further, behind "- ".
        scr_printf(row, v.left + 10 + 3 * i + (i >= 8 ? 2 : 0), attr, "%02x ", v.hex_bytes[i]);
        scr_putc(row, v.left + 61 + i, attr, hex_glyph(v.hex_bytes[i]));
    }
    if (v.hex_count > 8) scr_puts(row, v.left + 34, attr, "- ");
}

}  // namespace

bool view_read_row(ViewState& v) { return v.hex ? read_hex_row(v) : view_read_text_line(v); }

bool view_back_row(ViewState& v) { return v.hex ? back_hex_row(v) : back_text_line(v); }

void view_draw_row(ViewState& v, int r) {
    int row = v.top + 1 + r;
    if (v.hex) {
        bool hit = v.found && view_search_in(v.hex_bytes, v.hex_count) >= 0;
        draw_hex_row(v, row, hit ? v.highlight_attr : v.text_attr);
        return;
    }
    int n = static_cast<int>(std::strlen(v.line));
    bool hit = v.found && view_search_in(reinterpret_cast<const uint8_t*>(v.line), n) >= 0;
    scr_field(row, v.left + 1, hit ? v.highlight_attr : v.text_attr, v.line, v.offset + 1, v.width);
}

void view_show_screen(ViewState& v, uint32_t from) {
    scr_clear_inside(v.top, v.left, v.bottom, v.right, v.text_attr);
    vb_seek(v.file, from);
    v.starts[0] = vb_tell(v.file);
    v.shown = 0;
    while (v.shown < v.rows && view_read_row(v)) {
        view_draw_row(v, v.shown);
        v.starts[++v.shown] = vb_tell(v.file);
    }
    v.found = false;
}
