// The member list: how the archive browser shows the members of the open
// archive (one formatted line per MemberRecord), the scroll bar, tagging,
// the totals of the tagged members, sorting and its two dialogs.
//
// Screen geometry comes from start-up (list_first_row, list_last_row,
// list_height in config/startup_state.h) and the layout rows (legend_row in
// ui/video_state.h). Colours are those of the configuration block: list
// colour for the lines, selection colour for the bar, title colour for the
// totals line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/member_table.h"
#include "ui/list_position.h"

// ---- State --------------------------------------------------------------------

// Everything the browser keeps about the list on the screen. Indices are
// 0-based indices into the member table; rows are screen rows.
struct MemberListState {
    int top_index = 0;       // member shown on the first list row
    int current_index = 0;   // the highlighted member
    int current_row = 4;     // its screen row: list_first_row + current_index - top_index
    int h_offset = 1;        // 1..72: 1-based position in the formatted line shown at column 1
    int saved_top = 0;       // list_save_position / list_restore_position
    int saved_row = 4;
    char sort_key = 0;       // 0 unsorted, 'N', 'E', 'D', 'S', 'P', 'T', 'L'
    char sort_direction = 'A';  // 'A' or 'D'
    char kind = 'z';         // kind letter of the archive shown (archive/identify.h)
    bool show_totals = false;   // bottom line: totals line instead of the key legend (Alt-T)
    // Totals of the tagged members (list_recompute_totals).
    int tagged_count = 0;
    uint32_t tagged_packed = 0;
    uint32_t tagged_expanded = 0;
    uint32_t zip_size = 0;   // size of a ZIP holding exactly the tagged members
};
extern MemberListState member_list;

constexpr int kMemberLineWidth = 78;    // characters of a line on the screen
constexpr int kMaxHOffset = 72;
constexpr int kMemberLineSize = 128;    // buffer for one formatted line (106 characters)

// The member sort key and direction are taken once per run from the
// configuration (member_sort_key of config/settings.h; the initial sort
// direction, 'D' for 'T'); the bottom line shows the key legend; the
// position is at the top. The browser calls it before it shows the first
// archive (list_new_archive calls it when it has not run since the boot).
void list_init();

// After an archive has been read with result 0: records the kind letter
// (selects the method names, the UC2 layout and the ZIP totals), sorts when
// a sort key is set, and recomputes the totals. Unless `keep_position`, the
// list starts at the first member with horizontal offset 1; otherwise the
// position is kept, pulled back inside the list when the list got shorter.
void list_new_archive(char kind, bool keep_position);

// ---- Lines and page -------------------------------------------------------------

// The whole formatted line of member `index` (106 characters: tag mark,
// name, extension, volume mark, SIZE, date, time, LENGTH, method, path)
// with the method-8 option letters, the "#" of an encrypted member and the
// "a" of an authenticity notice written over it. `out` holds at least
// kMemberLineSize bytes. An index outside the table gives an empty line.
void list_format_member(int index, char* out, size_t size);

// The line of member `index` on `row`: 78 characters from the horizontal
// offset, at column 1, in the list colour.
void list_draw_line(int row, int index);
// From the top index, one line per list row; rows below the last member are
// blanked (78 blanks from column 1).
void list_draw_page();
// The row's 78 cells (columns 1-78) in the selection colour / list colour.
void list_highlight(int row);
void list_unhighlight(int row);

// The heading above the list: 0xFB, " NAME ", the column names; for UC2
// "VERSION " over the SIZE heading. Written at column 1 of `row` in the
// list colour. `list_format_heading` gives the 78 characters.
void list_format_heading(char* out, size_t size);
void list_draw_heading(int row);

// The scroll bar in column 79 from the row above the first list row to the
// row above the key-legend row, for the current member. Returns the thumb
// row, or -1 when the span is below 7 rows (nothing drawn). With a mouse
// present the ends get the arrows 0x1E and 0x1F.
int list_scroll_bar();
// The thumb's offset from the bar's top row for `span` rows, the current
// number (current index + 1) and the highest member index.
int list_thumb_offset(int span, int current_number, int highest_index);

// ---- Position ----------------------------------------------------------------------

// The position arithmetic of ui/list_position.h on the member list state
// (count = members.count(), page = list_height); current_row follows.
int list_move_down();
int list_move_up();
// Top of the list: first member on the first row.
void list_to_top();
// Puts current_row in line with top_index and current_index, pulling both
// back inside the list.
void list_sync_row();
// The saved position: top index and current row.
void list_save_position();
void list_restore_position();
// Left and Right: the offset -1 (not below 1) / +1 (not above 72).
// 1 when it changed.
int list_scroll_left();
int list_scroll_right();

// ---- Tagging and totals ---------------------------------------------------------------

// The tagging keys: Space, 0x1F9, "+", "-", Alt-minus (0x182), Alt-equals
// (0x183), Ctrl-Space (0x139), Ctrl-U (0x15). Returns -1 for any other key;
// else the browser's handler result (0, or 1 after tag all / untag all).
int list_tag_key(int key);

// Count, packed and expanded sums and the ZIP size estimate of the tagged
// members; redraws the totals line when it is the bottom line.
void list_recompute_totals();
// The totals line at the key-legend row, column 1, in the title colour.
void list_show_totals();
// `list_format_totals` gives its text.
void list_format_totals(char* out, size_t size);
// Alt-T: switches the bottom line; draws the totals line when it becomes
// the bottom line (the key legend is the browser's to draw).
void list_toggle_bottom_line();

// Tag every member / untag every member; totals recomputed. Return 1
// (redraw the page), so they serve as key-table handlers.
int list_tag_all();
int list_untag_all();
// Bit 0 of every tag byte into bit 1 / bit 0 back from bit 1 and bit 1
// cleared; then the totals are recomputed.
void list_save_tags();
void list_restore_tags();

// ---- Sorting --------------------------------------------------------------------------

// Sorts the member table (last_index + 1 records) by member_list.sort_key
// and sort_direction. Nothing happens without a sort key.
void list_sort();
// The comparison list_sort uses: < 0, 0, > 0.
int list_compare(const MemberRecord& a, const MemberRecord& b, char key, char direction, char kind);

// F9: "Sort by Name, ..." asking N, E, D, S, P, T, U or Esc. 1 cancelled,
// 2 unsorted chosen (the browser reads the archive again), 5 sorted
// (redraw from the top). The tags stay.
int list_sort_dialog();
// Alt-F9: the direction of the current key (stored in the configuration
// for N, E, D, S, P); every tag is cleared; the list is sorted again when a
// key is set. 1 cancelled, 5 done.
int list_direction_dialog();
