/*
 * Draws the pop-up boxes and reads their answers. A box lives as long as its BoxFrame object: the
 * constructor saves the cursor and the covered rectangle, the caller draws and then calls drawn()
 * before it waits, and the destructor puts everything back on each way out. The yes/no reader has
 * no box and looks after the cursor itself, while the memory report writes plain console text and
 * restores nothing.
 */
#include "ui/msgbox.h"

#include <cerrno>
#include <cstring>

#include "config/archivers.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "pc/dos/dos_console.h"
#include "pc/dos/dos_memory.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/screen.h"
#include "ui/timing.h"
#include "ui/video_state.h"
#include "ui/window.h"

uint16_t yes_no_prompt_active = 0;

namespace {

// What every box does around its drawing and waiting: the cursor is
// remembered and hidden, the covered rectangle saved; in cursor-tracking
// mode the drawing goes through the BIOS, and the configured path is back
// before the box waits.
class BoxFrame {
public:
    BoxFrame(int top, int left, int bottom, int right)
        : top_(top), left_(left), bottom_(bottom), right_(right) {
        hidden_ = cur_get(row_, col_);
        cur_hide();
        saved_output_ = video_state.bios_output;
        if (cursor_tracking) video_state.bios_output = 1;
        scr_get_rect(top_, left_, bottom_, right_, buffer_);
    }
    // Drawing is done; the box is about to wait.
    void drawn() { video_state.bios_output = saved_output_; }
    // The rectangle goes back before the cursor. A cursor that was visible returns as an
    // underline, whatever its shape was; one that was hidden is left alone, so code that shows it
    // inside a box must hide it again.
    ~BoxFrame() {
        video_state.bios_output = saved_output_;
        scr_put_rect(top_, left_, bottom_, right_, buffer_);
        cur_set(row_, col_);
        if (!hidden_) cur_show(CURSOR_UNDERLINE);
    }

private:
    int top_, left_, bottom_, right_;
    int row_ = 0, col_ = 0, hidden_ = 0;
    uint16_t saved_output_ = 0;
    // Room for five full rows of character and attribute pairs, 800 bytes. A larger rectangle
    // would overrun it; the largest used here is 4 rows of 80 columns, 640 bytes.
    uint8_t buffer_[5 * 80 * 2];
};


bool lzh_archive_open() { return CurrentArchiver.type_letter == 'L'; }

int two_line_box(const char* title, const char* line1, const char* line2, const char* footer,
                 int attr, int seconds, bool wait_key) {
    BoxFrame frame(0, 0, 3, 79);
    win_open(0, 0, 3, 79, attr, attr, WIN_FRAME, title, footer);
    // Formatted here rather than in line_buf: a caller may pass line_buf itself.
    char line[80];
    // Width and precision of 78 pad short text and cut long text, so each line fills columns 1 to
    // 78 and leaves the frame in columns 0 and 79 intact.
    buf_format(line, sizeof line, "%|78.78s", line1 ? line1 : "");
    scr_puts(1, 1, attr, line);
    buf_format(line, sizeof line, "%|78.78s", line2 ? line2 : "");
    scr_puts(2, 1, attr, line);
    frame.drawn();
    if (!wait_key) {
        delay_cs(seconds * 100);
        return 0;
    }
    return kbd_get(&input_context, KBD_RAW);
}

}  // namespace

int msg_swap_attr(int attr) {
    // Swaps the two three-bit colours and keeps bits 3 and 7 in place: 0x1E becomes 0x60 + 0x01 +
    // 0x08 = 0x69.
    return ((attr & 0x07) << 4) | ((attr >> 4) & 0x07) | (attr & 0x88);
}

int msg_error_code(int code, const char* program) {
    // Taken first, since the drawing calls below may change errno before its text is needed.
    int system_error = errno;
    if (code == 1 && lzh_archive_open()) return 0;
    // The saved area is one row and one column larger than the window, so the shadow is removed
    // with it.
    BoxFrame frame(0, 0, 4, 62);
    win_open(0, 0, 3, 61, kErrorColour, kErrorColour, video_state.win_style_base + WIN_FRAME_SHADOW,
             "ERROR MESSAGE", "Press any key to continue");
    scr_printf(1, 1, kErrorColour, "ERROR CODE=%d", code);
    if (code == -1) {
        // Kept inside the frame: a long program path must not run over it.
        char line[kLineBufSize];
        buf_format(line, sizeof line, "Program %s %s", program ? program : "", std::strerror(system_error));
        scr_putn(2, 1, kErrorColour, line, 60);
    }
    frame.drawn();
    kbd_get(&input_context, KBD_RAW);
    return code;
}

int msg_error(const char* line1, const char* line2) {
    two_line_box("ERROR MESSAGE", line1, line2, "Press any key to continue", kErrorColour, 0, true);
    return 0;
}

int msg_info(const char* line1, const char* line2, const char* footer, int seconds) {
    return two_line_box("INFO/WARNING MESSAGE", line1, line2, footer, colour_attr(cfg().message_colour),
                        seconds, seconds == 0);
}

int msg_ask(const char* title, const char* text, const char* keys, const char* default_answer) {
    // The cast keeps characters from 0x80 up positive; 0 stands for no default.
    int def = default_answer && default_answer[0] ? static_cast<uint8_t>(default_answer[0]) : 0;
    int attr = colour_attr(cfg().prompt_colour);
    if (!text) text = "";
    int answer = 0;
    {
        BoxFrame frame(5, 1, 8, 78);
        win_open(5, 1, 7, 76, attr, attr, WIN_FRAME_SHADOW, title, nullptr);
        scr_puts(6, 2, attr, text);
        // The text starts in column 2, so a text of 10 characters puts the default and the cursor
        // in column 12.
        int col = static_cast<int>(std::strlen(text)) + 2;
        if (def) scr_putc(6, col, attr, def);
        if (!cursor_tracking) {
            cur_set(6, col);
            cur_show(CURSOR_UNDERLINE);
        }
        if (input_context.mouse_present && keys) {
            char letters[kLineBufSize];
            int n = 0;
            // Esc has no letter to show, so it is left out of the clickable line, though it is
            // still accepted if keys contains it.
            for (const char* k = keys; *k && n < kLineBufSize - 1; ++k)
                if (*k != KEY_ESC) letters[n++] = *k;
            letters[n] = 0;
            scr_printf(7, 2, msg_swap_attr(attr), "{%s}", letters);
        }
        frame.drawn();
        for (;;) {
            int k = kbd_get(&input_context, KBD_NORMAL);
            if (keys) {
                // The default replaces Enter before the check below, so it must itself be among
                // the keys to end the loop.
                if (k == KEY_ENTER && def) k = def;
                // A click on the answer line counts as typing the character under the pointer; a
                // blank or a brace is ignored unless keys lists it.
                if (k == KEY_MOUSE_CLICK && input_context.mouse_row == 7) {
                    uint8_t ch = 0;
                    scr_get_char(7, input_context.mouse_col, ch);
                    k = ch;
                }
            }
            // Letters in keys must be capitals, as a small one could never match after this.
            if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
            // The range test comes before strchr, which would find the closing null for 0 and
            // would cut a code such as 0x1F4 down to one byte, 0xF4.
            if (!keys || (k > 0 && k < 0x100 && std::strchr(keys, k))) {
                answer = k;
                break;
            }
        }
        // Needed before the frame ends, because its destructor never hides the cursor and would
        // leave it showing where it had been hidden.
        cur_hide();
    }
    return answer;
}

// Yes is the zero result, so a caller testing for nonzero gets No and Esc together.
int msg_yes_no(int row, int col) {
    int old_row = 0, old_col = 0;
    int hidden = cur_get(old_row, old_col);
    cur_set(row, col);
    cur_show(CURSOR_UNDERLINE);
    yes_no_prompt_active = 1;
    int result = 0;
    for (;;) {
        int k = kbd_get(&input_context, KBD_NORMAL);
        if (k == 'y' || k == 'Y') {
            result = 0;
            break;
        }
        if (k == 'n' || k == 'N') {
            result = 1;
            break;
        }
        if (k == KEY_ESC) {
            result = KEY_ESC;
            break;
        }
    }
    yes_no_prompt_active = 0;
    cur_set(old_row, old_col);
    if (hidden) cur_hide();
    return result;
}

void out_of_memory_report() {
    scr_clear(cfg().list_colour);
    // Without a start-up measurement the figure is what is free now, not what was free at the
    // start.
    uint32_t initial = free_memory_measured ? initial_free_memory : dos_coreleft();
    dos_format("Insufficient memory for current allocation scheme.\n");
    dos_format("Amount of memory initially available = %lu\n", static_cast<unsigned long>(initial));
    dos_format("Files Per COMPR to handle = %d Files per dir=%d\n", members_per_archive, files_per_directory);
    dos_format("\nPress any key to continue");
    dos_getch();
}
