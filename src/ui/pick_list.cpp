/*
 * Builds item lists in DOS memory and lets the user choose or tag items in a framed box. A list is
 * an array ended by an item with a null text, and the counting, the tag search and the dialog rely
 * on that end. The dialog saves the screen, draws, runs a key loop over the highlighted index,
 * then restores screen and cursor. Tags are written straight into the caller's items, so changes
 * made before Esc remain.
 */
#include "ui/pick_list.h"

#include <cstring>

#include "pc/dos/dos_memory.h"
#include "ui/cursor.h"
#include "ui/kbd.h"
#include "ui/mouse_regions.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/video_state.h"
#include "ui/window.h"

namespace {

constexpr int kPickItemsMax = 200;   // items looked at (every list ends far sooner)
constexpr uint8_t kTagMark = 0xFB;

PickItem* item_at(FarPtr items, int i) { return dos_ref<PickItem>(items) + i; }

// Pending keys are used up before kbd_get is asked for a new one.
int next_key() { return key_pending() ? key_pop() : kbd_get(&input_context, KBD_NORMAL); }

int text_length(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

}  // namespace

int pick_items_count(FarPtr items) {
    if (items.is_null()) return 0;
    int n = 0;
    while (n < kPickItemsMax && !item_at(items, n)->text.is_null()) ++n;
    // An array without an ending item is read no further than 200 items and then counts as 200.
    return n;
}

int pick_first_tagged(FarPtr items) {
    int n = pick_items_count(items);
    for (int i = 0; i < n; ++i)
        if (item_at(items, i)->tagged) return i;
    return -1;
}

FarPtr pick_items_make(const char* const* texts, int count) {
    // A count of 0 is allowed even without an array and gives a block holding just the ending
    // item.
    if (count < 0 || (count > 0 && !texts)) return FarPtr();
    // One item more than the texts, then each text with its NUL: "AB" and "C" take 3 * 6 + 3 + 2 =
    // 23 bytes.
    uint32_t bytes = static_cast<uint32_t>(count + 1) * sizeof(PickItem);
    for (int i = 0; i < count; ++i) bytes += static_cast<uint32_t>(text_length(texts[i]) + 1);
    // The zero fill matters: it leaves the items untagged and the text of the last one null, which
    // ends the list.
    FarPtr block = dos_farcalloc(bytes);
    if (block.is_null()) return block;
    uint32_t strings = block.linear() + static_cast<uint32_t>(count + 1) * static_cast<uint32_t>(sizeof(PickItem));
    for (int i = 0; i < count; ++i) {
        FarPtr text = FarPtr::from_linear(strings);
        // A null text becomes an empty string; a null pointer here would end the list early.
        int n = text_length(texts[i]);
        if (n) std::memcpy(text.str(), texts[i], static_cast<size_t>(n));
        text.str()[n] = 0;
        item_at(block, i)->text = text;
        strings += static_cast<uint32_t>(n + 1);
    }
    return block;
}

int pick_list(int normal, int highlight, FarPtr items, const char* line1, const char* line2, int left,
              int tag_mode) {
    // Unknown modes become 0, so the code below can test tag_mode as a plain yes or no.
    if (tag_mode != PICK_TAG_MANY && tag_mode != PICK_TAG_ONE) tag_mode = PICK_NO_TAGS;
    int count = pick_items_count(items);
    // An empty list has nothing to choose: Enter would return an index that
    // is no item.
    if (count == 0 || left < 0) return -1;
    int longest = 6;
    for (int i = 0; i < count; ++i) {
        int n = text_length(item_at(items, i)->text.str());
        if (n > longest) longest = n;
    }
    bool with_lines = line1 || line2;
    // Rows 0 to 3 belong to the header, so the box normally starts at row 4. It moves up to row 2
    // only without header lines and away from column 0.
    int top = (left != 0 && !with_lines) ? 2 : 4;
    int bottom = top + count + 1;
    // Across the box come the frame, the tag cell, the longest text, a blank and the frame again.
    // With longest 6 and left 0, the right frame is in column 9.
    int right = left + longest + 3;
    // The list does not scroll, so it has to fit whole: on 25 rows a box starting at row 4 holds
    // at most 19 items.
    if (bottom > video_state.rows - 1 || right >= 80) return -1;

    // One block holds the saved box area and, behind it, the mouse regions, so a single free
    // releases both.
    FarPtr buffer = dos_farmalloc(static_cast<uint32_t>(scr_rect_bytes(top, left, bottom, right)) +
                                  3 * sizeof(MouseRegion));
    if (buffer.is_null()) {
        msg_error("Insufficient Memory to", "perform requested operation");
        return -1;
    }
    uint8_t* box_save = buffer.host();
    FarPtr regions = FarPtr::from_linear(buffer.linear() +
                                         static_cast<uint32_t>(scr_rect_bytes(top, left, bottom, right)));
    uint8_t header_save[4 * 160];
    int cursor_row = 0, cursor_col = 0;
    int was_hidden = cur_get(cursor_row, cursor_col);
    cur_hide();
    // Both saves come before any drawing. A box at row 2 overlaps the header rows, and this way
    // both copies hold the original cells.
    scr_get_rect(top, left, bottom, right, box_save);
    scr_get_rect(0, 0, 3, 79, header_save);

    if (with_lines) {
        int header = text_length(line1) > text_length(line2) ? text_length(line1) : text_length(line2);
        header += 2;
        if (header < 40) header = 40;
        if (header > 79) header = 79;
        win_open(0, 0, 3, header, normal, normal, WIN_FRAME, "SELECT ITEM USING UP/DOWN CURSOR KEYS",
                 tag_mode ? "ESC=CANCEL  SPACE=TAG  ENTER=OK" : "ESC=CANCEL  ENTER=SELECT HIGHLIGHTED");
        // Text starts in column 1 and stops short of the right frame: with header 40 at most 39
        // characters are written, up to column 39.
        if (line1) scr_write(1, 1, normal, line1, header - 1 < 78 ? header - 1 : 78);
        if (line2) scr_write(2, 1, normal, line2, header - 1 < 78 ? header - 1 : 78);
    }

    win_open(top, left, bottom, right, normal, normal, WIN_FRAME, "CHOOSE", nullptr);
    int inner = right - left - 1;
    for (int i = 0; i < count; ++i) {
        PickItem* it = item_at(items, i);
        scr_putc(top + 1 + i, left + 1, normal, tag_mode && it->tagged ? kTagMark : ' ');
        scr_putn(top + 1 + i, left + 2, normal, it->text.str(), text_length(it->text.str()));
    }

    // A click on a text moves there (Enter on the highlighted one); in the
    // tag modes a click on a mark moves there and toggles its tag.
    MouseRegion* table = dos_ref<MouseRegion>(regions);
    mouse_region_set(table[0], top + 1, left + 2, top + count, right - 1, MR_LIST, 0);
    int r = 1;
    if (tag_mode) mouse_region_set(table[r++], top, left, bottom, right, MR_LIST_ACTION, KEY_SPACE);
    // The end mark lands in entry 1 without tags and in entry 2 with them, within the three
    // entries allocated.
    table[r].type = MR_END;

    int current = 0, previous = 0;
    int result;
    for (;;) {
        // The old row is reset before the new one is lit. When both are the same row, as on the
        // first pass, the other order would leave nothing highlighted.
        scr_set_attr(top + 1 + previous, left + 1, normal, inner);
        scr_set_attr(top + 1 + current, left + 1, highlight, inner);
        previous = current;
        if (cursor_tracking) cur_set(top + 1 + current, left + 1);
        int key = next_key();
        if (key == KEY_ENTER) {
            result = current;
            break;
        }
        if (key == KEY_ESC) {
            result = -1;
            break;
        }
        if (key == KEY_HOME) {
            current = 0;
        } else if (key == KEY_END) {
            current = count - 1;
        } else if (key == KEY_DOWN) {
            if (current < count - 1) ++current;
        } else if (key == KEY_UP) {
            if (current > 0) --current;
        } else if (key == KEY_MOUSE_CLICK) {
            mouse_regions(regions, top + 1 + current, top + 1 + current, key);
        } else if (key == KEY_SPACE && tag_mode) {
            // This clears the current item too, so the toggle below finds 0 and sets it: in this
            // mode Space on a tagged item leaves it tagged.
            if (tag_mode == PICK_TAG_ONE)
                for (int i = 0; i < count; ++i) {
                    item_at(items, i)->tagged = 0;
                    scr_putc(top + 1 + i, left + 1, normal, ' ');
                }
            PickItem* it = item_at(items, current);
            it->tagged = it->tagged ? 0 : 1;
            scr_putc(top + 1 + current, left + 1, highlight, it->tagged ? kTagMark : ' ');
        }
    }

    // box_save points into buffer, so the screen goes back before the block is freed.
    scr_put_rect(top, left, bottom, right, box_save);
    scr_put_rect(0, 0, 3, 79, header_save);
    dos_farfree(buffer);
    cur_set(cursor_row, cursor_col);
    if (!was_hidden) cur_show(CURSOR_UNDERLINE);
    return result;
}
