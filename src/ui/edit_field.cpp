/*
 * Two keyboard loops that edit a line of text in place. edit_field treats the buffer as a fixed
 * row of blank-padded cells and trims it at the end, while edit_line keeps a NUL-terminated string
 * that grows and shrinks. Both scroll a window sideways to keep the cursor in view. They work
 * directly in the caller's buffer, so a caller that wants the old text back after Esc must keep
 * its own copy.
 */
#include "ui/edit_field.h"

#include <cstring>

#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/screen.h"
#include "ui/video_state.h"

namespace {

bool printable(int key) { return key >= 0x20 && key <= 0xFE; }

}  // namespace

// The buffer needs length + 1 bytes, as the setup writes up to buffer[length]. A null buffer or a
// length below 1 returns as if Esc had been pressed, the latter with the buffer emptied.
int edit_field(int row, int col, char* buffer, int length, int attr, int width) {
    if (!buffer) return KEY_ESC;
    if (length < 1) {
        buffer[0] = 0;
        return KEY_ESC;
    }
    if (width < 1) width = 1;
    cur_set(row, col);
    int entry_row = 0, entry_col = 0;
    int was_hidden = cur_get(entry_row, entry_col);
    cur_show(CURSOR_UNDERLINE);
    scr_set_attr(row, col, attr, width);

    // Everything from the first NUL on, and every control or 0xFF byte,
    // becomes a blank: the field is a row of `length` cells.
    bool ended = false;
    for (int i = 0; i <= length; ++i) {
        unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (c == 0) ended = true;
        if (ended || c < 0x20 || c == 0xFF) buffer[i] = ' ';
    }
    buffer[length] = 0;

    int cursor = 0;
    int offset = 0;
    int max_offset = length > width ? length - width : 0;
    bool insert = false;
    bool first_key = true;
    scr_field(row, col, attr, buffer, offset + 1, width);
    cur_set(row, col);

    int key;
    for (;;) {
        cur_show(insert ? CURSOR_BLOCK : CURSOR_UNDERLINE);
        key = kbd_get(&input_context, KBD_NORMAL);
        if (key == KEY_MOUSE_CLICK) continue;
        // Mouse clicks were skipped above and do not use up the first key. Typing "x" over "ABC"
        // leaves "x" alone, while Left as the first key keeps "ABC" for editing.
        if (first_key && printable(key)) std::memset(buffer, ' ', length);
        first_key = false;

        if (printable(key)) {
            // The last cell falls off the end: with length 5 and the cursor at 1, cells 1-3 move
            // to 2-4 and the old cell 4 is lost.
            if (insert) std::memmove(buffer + cursor + 1, buffer + cursor, length - cursor - 1);
            buffer[cursor] = static_cast<char>(key);
            ++cursor;
        } else if (key == KEY_RIGHT) {
            ++cursor;
        } else if (key == KEY_LEFT) {
            --cursor;
        } else if (key == KEY_BACKSPACE) {
            if (cursor != length - 1 && cursor > 0) --cursor;
            buffer[cursor] = ' ';
        } else if (key == KEY_DEL) {
            // Del closes the gap, where Backspace just blanks a cell; the freed last cell must
            // become a blank to keep the row full.
            std::memmove(buffer + cursor, buffer + cursor + 1, length - cursor - 1);
            buffer[length - 1] = ' ';
        } else if (key == KEY_HOME) {
            cursor = 0;
            offset = 0;
        } else if (key == KEY_END) {
            int n = length;
            while (n > 0 && buffer[n - 1] == ' ') --n;
            // One past the last character, ready to append. With width 10, length 20 and 15
            // characters, the cursor is 15 and the offset 6, which shows it in the window's last
            // column. A full field gives 20, which the limits below turn into 19 with offset 10.
            cursor = n;
            offset = n > width ? n - width + 1 : 0;
        } else if (key == KEY_INS) {
            insert = !insert;
        } else if (key == KEY_CTRL_END) {
            std::memset(buffer + cursor, ' ', length - cursor);
        } else {
            break;
        }

        // The branches above may step one cell too far; the cursor is put right first, because the
        // window offset is worked out from it.
        if (cursor < 0) cursor = 0;
        if (cursor > length - 1) cursor = length - 1;
        if (cursor - offset >= width) offset = cursor - width + 1;
        if (cursor < offset) offset = cursor;
        if (offset > max_offset) offset = max_offset;
        if (offset < 0) offset = 0;
        scr_field(row, col, attr, buffer, offset + 1, width);
        cur_set(row, col + cursor - offset);
    }

    int n = length;
    while (n > 0 && buffer[n - 1] == ' ') --n;
    buffer[n] = 0;
    if (was_hidden) cur_hide();
    return key;
}

int edit_line(int row, int col, int width, const char* prompt, char* buffer, int maxlen, int attr) {
    if (video_state.video_segment == 0 || video_state.rows == 0) return 0;
    if (!buffer || maxlen < 1) return 0;
    int entry_row = 0, entry_col = 0;
    int was_hidden = cur_get(entry_row, entry_col);
    cur_show(CURSOR_UNDERLINE);

    const char* text = prompt ? prompt : "";
    int prompt_len = static_cast<int>(std::strlen(text));
    // A prompt of 10 and a maxlen of 20 give 30 columns, 20 of them for the field. A prompt that
    // takes up the whole width still leaves a field of one column.
    if (width == 0) width = prompt_len + maxlen;
    if (width > 80) width = 80;
    int field_col;
    if (row == kEditAtCursor) {
        dos_format("%s", text);
        cur_get(row, field_col);
    } else {
        scr_printf(row, col, attr, "%-*.*s", width, width, text);
        field_col = col + prompt_len;
    }
    int field_width = width - prompt_len;
    if (field_width < 1) field_width = 1;

    // With maxlen 1 the byte is a bare character with no room for a NUL, so it is drawn with %c
    // and the string edits are kept off it.
    bool single = maxlen == 1;
    if (buffer[0] == 0) std::memset(buffer, 0, maxlen);
    // The text never runs past the buffer, whatever the caller left in it.
    if (!single) buffer[maxlen - 1] = 0;
    auto text_len = [&](int from) {
        return static_cast<int>(strnlen(buffer + from, static_cast<size_t>(maxlen - from)));
    };

    int pos = 0;
    int first = 0;
    bool insert = false;
    int key;
    for (;;) {
        if (single) scr_printf(row, field_col, attr, "%c", buffer[0]);
        else scr_printf(row, field_col, attr, "%-*.*s", field_width, field_width, buffer + first);
        cur_set(row, field_col + pos - first);
        cur_show(insert ? CURSOR_BLOCK : CURSOR_UNDERLINE);

        key = kbd_get(&input_context, KBD_NORMAL);
        if (key == KEY_ENTER || key == KEY_ESC) break;
        if (printable(key)) {
            if (single) {
                buffer[0] = static_cast<char>(key);
                scr_printf(row, field_col, attr, "%c", buffer[0]);
                key = KEY_ENTER;
                break;
            }
            int len = text_len(0);
            if (insert) {
                if (len < maxlen - 1) {
                    // The count includes the NUL, and the test on len has made sure there is room
                    // for it.
                    std::memmove(buffer + pos + 1, buffer + pos, len - pos + 1);
                    buffer[pos] = static_cast<char>(key);
                    ++pos;
                }
            } else if (pos < maxlen - 1) {
                // Typing over the NUL lengthens the string, so a new one is written first; pos <
                // maxlen - 1 keeps it inside the buffer.
                if (buffer[pos] == 0) buffer[pos + 1] = 0;
                buffer[pos] = static_cast<char>(key);
                ++pos;
            }
        } else if (key == KEY_BACKSPACE && !single) {
            if (pos > 0) {
                std::memmove(buffer + pos - 1, buffer + pos, text_len(pos) + 1);
                --pos;
            }
        } else if (key == KEY_DEL && !single) {
            if (buffer[pos]) std::memmove(buffer + pos, buffer + pos + 1, text_len(pos + 1) + 1);
        } else if (key == KEY_HOME) {
            pos = 0;
        } else if (key == KEY_LEFT) {
            if (pos > 0) --pos;
        } else if (key == KEY_RIGHT) {
            if (pos < text_len(0) && pos < maxlen - 1) ++pos;
        } else if (key == KEY_END && !single) {
            pos = text_len(0);
        } else if (key == KEY_INS) {
            if (!single) insert = !insert;
        } else if (key == KEY_CTRL_END) {
            std::memset(buffer + pos, 0, text_len(pos));
        } else if (key < 0x20 || key > 0xFE) {
            // With maxlen 1, Backspace, Del and End come here too and end the edit.
            break;
        }
        if (pos < first) first = pos;
        // Scrolls just far enough to show the cursor: field width 10 and pos 10 give first = 1.
        if (pos >= first + field_width) first = pos - field_width + 1;
    }

    cur_set(entry_row, entry_col);
    if (was_hidden) cur_hide();
    return key;
}
