// The viewer's window, status line and keys.
#include "viewer/view_file.h"

#include <cstring>

#include "config/startup_state.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/host/backend.h"
#include "ui/cursor.h"
#include "ui/kbd.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/timing.h"
#include "ui/video_state.h"
#include "ui/window.h"
#include "viewer/view_state.h"

namespace {

// The block and some slack, zero-filled.
constexpr uint32_t kBufferBytes = kViewBlockSize + 10;
// DOS open mode: read only, others may read and write the file meanwhile.
constexpr uint8_t kOpenShared = OPEN_READ | 0x40;

void show_status(const ViewState& v) {
    if (!v.status) return;
    // The blanks are as wide as the number fields, so they wipe an older number.
    if (v.hex || v.line_no < 0) scr_puts(v.status_row, 7, v.text_attr, "     ");
    else scr_printf(v.status_row, 7, v.text_attr, "%5ld", v.line_no);
    if (v.hex) scr_puts(v.status_row, 19, v.text_attr, "    ");
    else scr_printf(v.status_row, 19, v.text_attr, "%4d", v.offset + 1);
}

// Date and time are packed DOS words. Date 0x5264 holds year 41, month 3 and day 4, shown as " 3/
// 4/21" since (41 + 80) % 100 is 21. Seconds are stored halved, hence the doubling.
void write_status_line(const ViewState& v, uint16_t date, uint16_t time) {
    if (!v.status) return;
    // Two-digit years, and minutes and seconds with their leading zero.
    scr_printf(v.status_row, 0, v.text_attr,
               "Line:        Col:           %9lu bytes  %2d/%2d/%02d %2d:%02d:%02d  (F1=help)   ",
               static_cast<unsigned long>(v.file.length), (date >> 5) & 0x0F, date & 0x1F, ((date >> 9) + 80) % 100,
               time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
}

// Also used when H switches modes, so the place in the file is given up and the view restarts at
// offset 0.
void home(ViewState& v) {
    if (v.empty) {
        // The message stands while the tone sounds.
        scr_puts(v.top + 1, v.left + 1, v.text_attr, "File is Empty");
        pc::backend().beep(800, 100);
        delay_cs(100);
        return;
    }
    v.offset = 0;
    v.line_no = v.hex ? -1 : 1;
    view_show_screen(v, 0);
}

// The offset after the last row becomes the new top, so pages do not overlap. The seek comes first
// because the read position may be elsewhere, and the end test keeps the last screen from being
// replaced by an empty one.
void page_down(ViewState& v) {
    vb_seek(v.file, v.starts[v.shown]);
    if (vb_at_end(v.file)) return;
    if (v.line_no > 0) v.line_no += v.shown;
    view_show_screen(v, v.starts[v.shown]);
}

void page_up(ViewState& v) {
    if (v.starts[0] == 0) return;
    vb_seek(v.file, v.starts[0]);
    int back = 0;
    while (back < v.rows && view_back_row(v)) ++back;
    uint32_t to = vb_tell(v.file);
    // Counts the rows really gone back over, which near the start are fewer than a page. Reaching
    // offset 0 makes the number known again after End or a search had lost it.
    if (!v.hex) v.line_no = to == 0 ? 1 : v.line_no > 0 ? v.line_no - back : -1;
    view_show_screen(v, to);
}

// Reads and draws just the one new row; the others are scrolled, or stay put while the window
// still has free rows below.
void line_down(ViewState& v) {
    vb_seek(v.file, v.starts[v.shown]);
    if (!view_read_row(v)) return;
    int r = v.shown;
    if (v.shown == v.rows) {
        scr_scroll_up(v.top + 1, v.left + 1, v.bottom - 1, v.right - 1, v.text_attr, 1);
        // Drops the top row's start and moves the rest down one place. The freed last entry is
        // filled at the end from the read position, which drawing does not move.
        std::memmove(v.starts, v.starts + 1, sizeof v.starts[0] * static_cast<size_t>(v.rows));
        r = v.rows - 1;
        if (v.line_no > 0) ++v.line_no;
    } else {
        ++v.shown;
    }
    view_draw_row(v, r);
    v.starts[v.shown] = vb_tell(v.file);
}

void line_up(ViewState& v) {
    if (v.starts[0] == 0) return;
    vb_seek(v.file, v.starts[0]);
    if (!view_back_row(v)) return;
    uint32_t to = vb_tell(v.file);
    // Going back only moves the position; the row must be read again to have something to draw.
    view_read_row(v);
    scr_scroll_down(v.top + 1, v.left + 1, v.bottom - 1, v.right - 1, v.text_attr, 1);
    // Raised before the move, because shown is also the number of entries to move. With 5 of 23
    // rows shown, it becomes 6 and the end offset moves along; with all 23 shown, the bottom row's
    // start becomes the new end offset.
    if (v.shown < v.rows) ++v.shown;
    std::memmove(v.starts + 1, v.starts, sizeof v.starts[0] * static_cast<size_t>(v.shown));
    v.starts[0] = to;
    view_draw_row(v, 0);
    if (!v.hex) v.line_no = to == 0 ? 1 : v.line_no > 0 ? v.line_no - 1 : -1;
    vb_seek(v.file, v.starts[v.shown]);
}

void end(ViewState& v) {
    v.offset = 0;
    // The rows before the end are found by walking backwards, so the top line's number is not
    // known.
    v.line_no = -1;
    vb_seek(v.file, v.file.length);
    // The last screen keeps its bottom row free; an inside of one row
    // still shows the last line.
    int back = v.rows > 1 ? v.rows - 1 : 1;
    for (int i = 0; i < back && view_back_row(v); ++i) {
    }
    view_show_screen(v, vb_tell(v.file));
}

void sideways(ViewState& v, int step) {
    if (v.hex) return;
    // With 78 inside columns the limit is 921: offset 920 still steps to 925, and there it stops.
    if (step > 0 && v.offset >= kViewLineMax - v.width) return;
    if (step < 0 && v.offset == 0) return;
    v.offset += step;
    if (v.offset < 0) v.offset = 0;
    view_show_screen(v, v.starts[0]);
}

// The key loop: the result of the view.
int run(ViewState& v) {
    home(v);
    for (;;) {
        show_status(v);
        int key = kbd_get(&input_context, KBD_NORMAL);
        if (key == KEY_ESC) return VIEW_CLOSED;
        if (v.window_mode && (key == KEY_ENTER || key == KEY_CTRL_ENTER)) return key;
        // An empty file has no rows to move over or search; Home just repeats the message.
        if (v.empty) {
            if (key == KEY_HOME) home(v);
            continue;
        }
        switch (key) {
        // Skips the reset of showing_find below, since a search sets that flag itself and needs
        // its old value to choose where to start.
        case 'F': case 'f': case 'S': case 's': case 'A': case 'a': view_search(v, key); continue;
        case 'H': case 'h':
            if (v.top != 0 || v.left != 0) continue;
            v.hex = !v.hex;
            home(v);
            break;
        case KEY_HOME: home(v); break;
        case KEY_END: end(v); break;
        case KEY_PGDN: page_down(v); break;
        case KEY_PGUP: page_up(v); break;
        case KEY_DOWN: line_down(v); break;
        case KEY_UP: line_up(v); break;
        case KEY_RIGHT: sideways(v, 5); break;
        case KEY_LEFT: sideways(v, -5); break;
        default: continue;
        }
        // After a move the screen no longer counts as a find, so a search from the top of the file
        // includes its first rows again.
        v.showing_find = false;
    }
}

// Opens the file and reads its first block: 0, or the failure's result.
int open_file(ViewState& v, const char* path, uint16_t& date, uint16_t& time) {
    uint16_t handle = 0;
    if (dos_open(path, kOpenShared, handle) != 0) return VIEW_OPEN_FAILED;
    // A device would be read from as if typed at: not a file to show.
    uint16_t info = 0;
    uint32_t length = 0;
    if (dos_device_info(handle, info) != 0 || (info & 0x80) ||
        dos_seek(handle, 0, SEEK_FROM_END, length) != 0) {
        (void)dos_close(handle);  // only opened to be read, and the open is what failed
        return VIEW_OPEN_FAILED;
    }
    // A missing date does not stop the view; it is shown from zeros.
    if (dos_get_file_time(handle, time, date) != 0) date = time = 0;
    v.file.handle = handle;
    v.file.length = length;
    // The sum is made in 64 bits because a length near 4 GB would wrap in 32. A length of 4097
    // gives 2 blocks.
    v.file.blocks = static_cast<uint32_t>((static_cast<uint64_t>(length) + kViewBlockSize - 1) / kViewBlockSize);
    vb_load(v.file, 0);
    v.empty = length == 0;
    // Needs the block loaded just above. Only that block decides: CR LF text splits at LF and the
    // line reader skips the CR, while a file with no LF in its first 4096 bytes splits at CR.
    v.line_end = std::memchr(v.file.data, '\n', static_cast<size_t>(v.file.count)) ? '\n' : '\r';
    return 0;
}

// Top is settled before bottom, which is limited by it. On 25 rows a top of 30 becomes 22 and the
// bottom 24, leaving one inside row.
void set_geometry(ViewState& v, int bottom, int top, int left) {
    int last = video_state.rows > 3 ? video_state.rows - 1 : 24;
    if (top < 0) top = 0;
    if (top > last - 2) top = last - 2;
    if (left < 0) left = 0;
    if (left > 60) left = 60;
    if (bottom > last) bottom = last;
    if (bottom < top + 2) bottom = top + 2;
    // Keeps the row count within the starts array, which has one more entry for the offset after
    // the last row.
    if (bottom - top - 1 > kViewMaxRows) bottom = top + kViewMaxRows + 1;
    v.top = top;
    v.left = left;
    v.bottom = bottom;
    v.right = 79;
    v.rows = bottom - top - 1;
    v.width = v.right - v.left - 1;
    v.window_mode = top != 0;
    // Needs a free row below the frame: on 25 rows, bottom 23 puts the status on row 24, and
    // bottom 24 leaves none.
    v.status = top == 0 && left == 0 && bottom < last;
    v.status_row = bottom + 1;
}

}  // namespace

// Once the cursor is hidden, success and a failed open leave by the same path, which frees the
// buffer and restores the cursor. The screen underneath is not put back.
int view_file(const char* path, int text_attr, int highlight_attr, int bottom, int top, int left,
              const char* footer, const char* title) {
    if (!path || !path[0]) return VIEW_NO_PATH;
    FarPtr buffer = dos_farcalloc(kBufferBytes);
    if (buffer.is_null()) return VIEW_NO_MEMORY;
    if (!file_exists(path)) {
        dos_farfree(buffer);
        return VIEW_NOT_FOUND;
    }
    ViewState v;
    v.text_attr = text_attr;
    v.highlight_attr = highlight_attr;
    v.file.data = buffer.host();
    set_geometry(v, bottom, top, left);

    int row = 0, col = 0;
    bool hidden = cur_get(row, col) != 0;
    cur_hide();
    int last = video_state.rows - 1;
    // Clears one row beyond the frame, where the status line goes, unless the frame ends on the
    // last row.
    scr_clear_rect(v.top, v.left, v.bottom < last ? v.bottom + 1 : last, 79, text_attr);
    win_open(v.top, v.left, v.bottom, v.right, text_attr, text_attr, WIN_FRAME, title ? title : path, footer);

    uint16_t date = 0, time = 0;
    int result = open_file(v, path, date, time);
    // On failure open_file has already closed any handle it got, so the close belongs to this
    // branch.
    if (result == 0) {
        write_status_line(v, date, time);
        const char* saved_topic = current_help_topic;
        current_help_topic = "view";
        result = run(v);
        current_help_topic = saved_topic;
        (void)dos_close(v.file.handle);  // only read from: its close has nothing to report
    }
    dos_farfree(buffer);
    cur_set(row, col);
    if (!hidden) cur_show(CURSOR_UNDERLINE);
    return result;
}
