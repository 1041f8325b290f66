/*
 * Holds the state of the browser's member list and does everything that depends on it: formatting
 * and drawing lines, moving, tagging, adding up totals and sorting. The records themselves live in
 * the shared table `members`, which is sorted in place, while `member_list` holds only indexes
 * into it, a screen row, the tag totals and the sort settings. After a read, list_new_archive sets
 * the archive kind, settles the position, sorts and recounts. Code that changes the top or current
 * index must call list_sync_row before it uses the current row, since drawing and highlighting go
 * by that row. Each tag change ends in list_recompute_totals, which also refreshes the bottom line
 * when the totals are showing.
 */
#include "browser/member_list.h"

#include <algorithm>
#include <cstring>

#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/timing.h"
#include "ui/video_state.h"

// Also changed from outside: the key loop hands its indexes to the paging functions by name and
// then calls list_sync_row to bring them back into range.
MemberListState member_list;

namespace {

// list_init has run since the machine booted.
bool initialised = false;
// The variable exists only so that its initialiser registers the callback; after a boot,
// list_new_archive then sets up the list afresh.
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { initialised = false; });


bool is_zip_kind(char kind) { return kind == 'z' || kind == 'x'; }

// Doubles as the end test of the loops over the table: with no table, or with last_index at -1,
// index 0 already fails and the loop body never runs.
bool index_valid(int index) {
    return !members.base.is_null() && index >= 0 && index <= members.last_index;
}

// The member's name, at most 12 characters, split at its first ".".
struct NameParts {
    // Twelve characters and the closing zero, matching the strnlen limit in split_name.
    char name[13];
    const char* ext;
};
NameParts split_name(const char* stored) {
    NameParts p{};
    size_t n = strnlen(stored, 12);
    std::memcpy(p.name, stored, n);
    p.name[n] = 0;
    char* dot = std::strchr(p.name, '.');
    if (dot) {
        *dot = 0;
        p.ext = dot + 1;
    } else {
        p.ext = "";
    }
    return p;
}

// The directory path of a member: the text of its slot, "" for none. A
// pointer whose slot would reach past the end of memory counts as none.
const char* dir_text(const MemberRecord& m) {
    if (m.dir_name.is_null()) return "";
    uint32_t lin = m.dir_name.linear();
    if (lin + kDirNameSlotSize > pc::kMemorySize) return "";
    const char* s = m.dir_name.str();
    // Text that fills its slot without a closing zero also counts as no path, so the result can be
    // used as an ordinary string.
    return strnlen(s, kDirNameSlotSize) < kDirNameSlotSize ? s : "";
}

// Compares instead of subtracting, because the difference of two unsigned 32-bit sizes need not
// fit an int: 0 against 3000000000 must come out negative.
template <typename T>
int compare_values(T a, T b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// The extension order's key: the extension padded with blanks to 3, then
// the name part (at most 9 characters).
void extension_key(const char* stored, char* key) {
    NameParts p = split_name(stored);
    size_t ext_len = strnlen(p.ext, 3);
    // The blanks make a short extension sort before a longer one that starts with it, "C" before
    // "CPP", and keep the name part from sliding into the extension's place. The key takes at most
    // 3 + 9 + 1 = 13 bytes of the caller's 16.
    for (size_t i = 0; i < 3; ++i) key[i] = i < ext_len ? p.ext[i] : ' ';
    size_t len = strnlen(p.name, 9);
    std::memcpy(key + 3, p.name, len);
    key[3 + len] = 0;
}

int compare_ascending(const MemberRecord& a, const MemberRecord& b, char key, char kind) {
    // For kind 'u' the packed_size field holds a version number, as list_format_member shows. It
    // therefore breaks ties between equal names, and the size order uses expanded_size instead.
    bool uc2 = kind == 'u';
    int c = 0;
    switch (key) {
    case 'N':
        c = std::strncmp(a.name, b.name, sizeof a.name);
        if (c == 0 && uc2) c = compare_values<uint32_t>(a.packed_size, b.packed_size);
        return c;
    case 'E': {
        char ka[16], kb[16];
        extension_key(a.name, ka);
        extension_key(b.name, kb);
        c = std::strcmp(ka, kb);
        if (c == 0 && uc2) c = compare_values<uint32_t>(a.packed_size, b.packed_size);
        return c;
    }
    case 'D':
        c = compare_values<uint16_t>(a.date, b.date);
        return c ? c : compare_values<uint16_t>(a.time, b.time);
    case 'S':
        return uc2 ? compare_values<uint32_t>(a.expanded_size, b.expanded_size)
                   : compare_values<uint32_t>(a.packed_size, b.packed_size);
    case 'P':
        // A member without a path compares as "", so it comes before those with one when
        // ascending; names decide within the same path.
        c = std::strncmp(dir_text(a), dir_text(b), kDirNameSlotSize);
        return c ? c : std::strncmp(a.name, b.name, sizeof a.name);
    case 'T':
        // The whole byte counts, including the copy that list_save_tags keeps in bit 1. A member
        // with value 2, untagged now but saved as tagged, ranks above one with value 1.
        c = compare_values<uint8_t>(a.tag, b.tag);
        return c ? c : compare_values<uint32_t>(a.expanded_size, b.expanded_size);
    case 'L':
        return compare_values<uint32_t>(a.expanded_size, b.expanded_size);
    default:
        // With an unknown key all members compare equal, which leaves their order after std::sort
        // unspecified.
        return 0;
    }
}

// Touches bit 0 only, so the tag saved in bit 1 survives tagging and untagging.
void set_tag(MemberRecord& m, bool on) {
    m.tag = static_cast<uint8_t>(on ? (m.tag | 1) : (m.tag & ~1));
}

}  // namespace

// ---- State ---------------------------------------------------------------------

void list_init() {
    initialised = true;
    MemberListState& s = member_list;
    s.sort_key = member_sort_key;
    // A sort by tag starts descending whatever the configuration says, which puts tagged members
    // at the front.
    s.sort_direction = s.sort_key == 'T' ? 'D' : cfg().initial_sort_direction;
    s.show_totals = false;
    s.h_offset = 1;
    s.tagged_count = 0;
    s.tagged_packed = s.tagged_expanded = 0;
    s.zip_size = 0;
    list_to_top();
    s.saved_top = 0;
    s.saved_row = list_first_row;
}

void list_new_archive(char kind, bool keep_position) {
    if (!initialised) list_init();
    // Set before the sort and the line formatting, since both read packed_size differently for
    // kind 'u'.
    member_list.kind = kind;
    if (keep_position) {
        // The position is kept as an index and clamped to the new member count. The sort below may
        // put a different member at that index.
        list_sync_row();
    } else {
        list_to_top();
        member_list.h_offset = 1;
    }
    if (member_list.sort_key) list_sort();
    list_recompute_totals();
}

// ---- Lines and page ---------------------------------------------------------------

void list_format_member(int index, char* out, size_t size) {
    if (!out || size == 0) return;
    // Emptied first, so that an invalid index gives the caller an empty line and not old buffer
    // contents.
    out[0] = 0;
    if (!index_valid(index)) return;
    const MemberRecord& m = members[index];
    char kind = member_list.kind;
    NameParts parts = split_name(m.name);
    char mark = (m.tag & 1) ? static_cast<char>(0xFB) : ' ';
    // The date and time texts live in separate static buffers.
    const char* date = fmt_file_date(8, m.date);
    const char* time = fmt_file_time(8, m.time);
    const char* method = method_name(kind, m.method);
    const char* path = dir_text(m);
    // Sizes are unsigned and keep their columns (fmt_size).
    char expanded[16];
    fmt_size(expanded, sizeof expanded, m.expanded_size, 8);
    if (kind == 'u') {
        // The SIZE column shows the version, left-aligned; nothing for 0.
        char version[16] = " ";
        if (uint32_t(m.packed_size) != 0)
            buf_format(version, sizeof version, "%-8lu", static_cast<unsigned long>(uint32_t(m.packed_size)));
        buf_format(out, size, "%c %-8.8s %-3.3s%c%8.8s %8.8s %5.5s %s  %-6.6s %-50.50s", mark, parts.name, parts.ext,
                   ' ', version, date, time, expanded, method, path);
    } else {
        // Both formats give the same columns: mark 0, name 2-9, extension 11-13, this flag 14,
        // size or version 15-22, date 24-31, time 33-37, length 39-46, method 49-54, path from 56.
        // The fixed positions written below depend on them.
        char volume = (m.flags & MEMBER_VOLUME_LABEL) ? 'v' : ' ';
        char packed[16];
        fmt_size(packed, sizeof packed, m.packed_size, 8);
        buf_format(out, size, "%c %-8.8s %-3.3s%c%s %8.8s %5.5s %s  %-6.6s %-50.50s", mark, parts.name, parts.ext,
                   volume, packed, date, time, expanded, method, path);
    }
    size_t len = std::strlen(out);
    // The last two places of the method column are overwritten with the option, taken from flag
    // bits 1 and 2: flags 4 gives (4 >> 1) & 3 = 2, so "-f". The length test guards against a line
    // cut short by a small buffer.
    if (m.method == 8 && len > 54) {
        static const char option[] = "nxfs";
        out[53] = '-';
        out[54] = option[(m.flags >> 1) & 3];
    }
    // Positions 47 and 48 are the two blanks between length and method, so these marks hide no
    // data.
    if ((m.flags & MEMBER_ENCRYPTED) && len > 48) out[48] = '#';
    if (archive_notice != 0 && len > 47) out[47] = 'a';
}

void list_draw_line(int row, int index) {
    char line[kMemberLineSize];
    list_format_member(index, line, sizeof line);
    scr_field(row, 1, colour_attr(cfg().list_colour), line, member_list.h_offset, kMemberLineWidth);
}

void list_draw_page() {
    int attr = colour_attr(cfg().list_colour);
    for (int row = list_first_row; row <= list_last_row; ++row) {
        int index = member_list.top_index + (row - list_first_row);
        // Rows past the last member are blanked, otherwise lines of a longer list shown before
        // would remain.
        if (index_valid(index))
            list_draw_line(row, index);
        else
            scr_repc(row, 1, attr, ' ', kMemberLineWidth);
    }
}

// Changes attributes only, not text. list_draw_page paints each row in the list colour, so the
// highlight has to be set after it.
void list_highlight(int row) { scr_set_attr(row, 1, colour_attr(cfg().selection_colour), kMemberLineWidth); }

void list_unhighlight(int row) { scr_set_attr(row, 1, colour_attr(cfg().list_colour), kMemberLineWidth); }

void list_format_heading(char* out, size_t size) {
    if (!out || size == 0) return;
    buf_format(out, size, "%c NAME %-11.11s SIZE     DATE  TIME   LENGTH  METHOD PATH%18.18s", 0xFB, " ", " ");
    // On the screen the heading starts at column 1, so column 16 is
    // position 15: the SIZE column of the member lines.
    if (member_list.kind == 'u' && std::strlen(out) >= 23) std::memcpy(out + 15, "VERSION ", 8);
}

void list_draw_heading(int row) {
    char line[kMemberLineSize];
    list_format_heading(line, sizeof line);
    scr_puts(row, 1, colour_attr(cfg().list_colour), line);
}

// Works in whole percent. With span 20, member number 50 and highest index 100, the share is 50
// and the offset 19 * 50 / 100 = 9. Number 1 is tested first, so it wins when the highest index is
// also 1, and the test for 0 or less keeps the division from dividing by zero.
int list_thumb_offset(int span, int current_number, int highest_index) {
    if (current_number == 1) return 0;
    if (current_number == highest_index) return span - 2;
    if (highest_index <= 0) return 0;
    return (span - 1) * (current_number * 100 / highest_index) / 100;
}

int list_scroll_bar() {
    int top = list_first_row - 1;
    int bottom = legend_row - 1;
    int span = bottom - top + 1;
    // Too short for a bar: nothing is drawn, and -1 takes the place of the thumb's row, which the
    // key loop passes on to the mouse handler.
    if (span < 7) return -1;
    int attr = colour_attr(cfg().list_colour);
    for (int row = top + 1; row < bottom; ++row) scr_putc(row, 79, attr, 0xB1);
    int p = list_thumb_offset(span, member_list.current_index + 1, members.last_index);
    // The last member's number is one more than last_index, so its share can exceed 100 percent.
    // With two members and span 20 the offset is 19 * 200 / 100 = 38, and the limit holds the
    // thumb at the bottom row.
    int thumb = top + std::min(span - 1, p + 1);
    if (thumb < top) thumb = top;
    scr_putc(thumb, 79, attr, 0xDB);
    if (input_context.mouse_present) {
        scr_putc(top, 79, attr, 0x1E);
        scr_putc(bottom, 79, attr, 0x1F);
    }
    return thumb;
}

// ---- Position ---------------------------------------------------------------------

void list_sync_row() {
    MemberListState& s = member_list;
    int count = members.count();
    // With a height of 0, the scrolling formula below would put the top past the current member.
    int page = std::max(list_height, 1);
    // An empty list is handled apart because clamp must not be given an upper bound of -1 below
    // its lower bound of 0.
    if (count <= 0) {
        s.top_index = s.current_index = 0;
    } else {
        // Current is clamped before top, since it serves as top's upper bound.
        s.current_index = std::clamp(s.current_index, 0, count - 1);
        s.top_index = std::clamp(s.top_index, 0, s.current_index);
        if (s.current_index - s.top_index >= page) s.top_index = s.current_index - page + 1;
    }
    s.current_row = list_first_row + s.current_index - s.top_index;
}

int list_move_down() {
    int moved = view_down(member_list.top_index, member_list.current_index, members.count(), list_height);
    list_sync_row();
    return moved;
}

int list_move_up() {
    int moved = view_up(member_list.top_index, member_list.current_index, members.count(), list_height);
    list_sync_row();
    return moved;
}

// Leaves the horizontal offset alone; list_new_archive resets that itself.
void list_to_top() {
    member_list.top_index = member_list.current_index = 0;
    member_list.current_row = list_first_row;
}

void list_save_position() {
    member_list.saved_top = member_list.top_index;
    member_list.saved_row = member_list.current_row;
}

void list_restore_position() {
    MemberListState& s = member_list;
    s.top_index = s.saved_top;
    // The saved row is a screen row, so the first row is taken off again: top 10, first row 3 and
    // saved row 7 give index 14. The sync then corrects a position that lies beyond a list which
    // has since become shorter.
    s.current_index = s.saved_top + (s.saved_row - list_first_row);
    list_sync_row();
}

// The offset stays between 1 and kMaxHOffset; 0 reports that the line was already at the limit,
// here and in list_scroll_right.
int list_scroll_left() {
    if (member_list.h_offset <= 1) return 0;
    --member_list.h_offset;
    return 1;
}

int list_scroll_right() {
    if (member_list.h_offset >= kMaxHOffset) return 0;
    ++member_list.h_offset;
    return 1;
}

// ---- Tagging and totals -------------------------------------------------------------

int list_tag_key(int key) {
    switch (key) {
    case KEY_CTRL_SPACE:
        return list_tag_all();
    case 0x15:   // Ctrl-U
        return list_untag_all();
    case ' ':
    case 0x1F9:  // the mouse's selection key
    case '+':
    case '-':
    case 0x182:  // Alt-minus
    case 0x183:  // Alt-equals
        break;
    default:
        return -1;
    }
    // Index and row must belong together here, or the mark would be drawn on another member's
    // line.
    list_sync_row();
    int index = member_list.current_index;
    if (!index_valid(index)) return 0;
    MemberRecord& m = members[index];
    int row = member_list.current_row;
    switch (key) {
    case ' ':
        set_tag(m, !(m.tag & 1));
        // Redrawing shows the new mark and also puts the line back in the list colour before the
        // position moves on.
        list_draw_line(row, index);
        list_recompute_totals();
        list_move_down();
        break;
    case 0x1F9:
    case 0x182:
        set_tag(m, !(m.tag & 1));
        list_draw_line(row, index);
        list_recompute_totals();
        break;
    case '+':
    case '-':
        set_tag(m, key == '+');
        list_draw_line(row, index);
        list_recompute_totals();
        list_move_down();
        break;
    // The same toggle as the blank key, but it moves up, for tagging from the bottom towards the
    // top.
    case 0x183:
        set_tag(m, !(m.tag & 1));
        list_draw_line(row, index);
        list_recompute_totals();
        list_move_up();
        break;
    }
    return 0;
}

void list_recompute_totals() {
    MemberListState& s = member_list;
    // Summed wide and held to the largest 32-bit figure, so that 4 GB and
    // more never shows as a small number.
    uint64_t count = 0, packed = 0, expanded = 0, names = 0;
    for (int i = 0; index_valid(i); ++i) {
        const MemberRecord& m = members[i];
        if (!(m.tag & 1)) continue;
        ++count;
        packed += m.packed_size;
        expanded += m.expanded_size;
        names += 2 * static_cast<uint64_t>(strnlen(m.name, 12));
    }
    auto held = [](uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
    s.tagged_count = static_cast<int>(count);
    s.tagged_packed = held(packed);
    s.tagged_expanded = held(expanded);
    // Each member costs a local header (30 bytes) and a central directory
    // entry (46 bytes), each with the name; the end record is 22 bytes.
    s.zip_size = held(count * 76 + 22 + packed + names);
    if (s.show_totals) list_show_totals();
}

void list_format_totals(char* out, size_t size) {
    const MemberListState& s = member_list;
    char packed[16], expanded[16];
    fmt_size(packed, sizeof packed, s.tagged_packed, 9);
    fmt_size(expanded, sizeof expanded, s.tagged_expanded, 9);
    // The 20 blanks of the other format are as wide as "ZIP-SIZE=" and its 11 digits, so both
    // lines have the same length and one fully covers the other.
    if (is_zip_kind(s.kind))
        buf_format(out, size, "[#TAGGED=%5.5d COMP-SIZE=%s UNCOMP-SIZE=%s ZIP-SIZE=%11lu]", s.tagged_count, packed,
                   expanded, static_cast<unsigned long>(s.zip_size));
    else
        buf_format(out, size, "[#TAGGED=%5.5d COMP-SIZE=%s UNCOMP-SIZE=%s %20.20s]", s.tagged_count, packed, expanded,
                   " ");
}

void list_show_totals() {
    char line[kMemberLineSize];
    list_format_totals(line, sizeof line);
    scr_puts(legend_row, 1, colour_attr(cfg().title_colour), line);
}

void list_toggle_bottom_line() {
    member_list.show_totals = !member_list.show_totals;
    if (member_list.show_totals)
        list_show_totals();
    else
        input_context.legend_refresh = 1;   // the key reader draws the legend again
}

// Only the records and totals change here; the mark on each line appears when the page is next
// drawn.
int list_tag_all() {
    for (int i = 0; index_valid(i); ++i) set_tag(members[i], true);
    list_recompute_totals();
    return 1;
}

int list_untag_all() {
    for (int i = 0; index_valid(i); ++i) set_tag(members[i], false);
    list_recompute_totals();
    return 1;
}

void list_save_tags() {
    for (int i = 0; index_valid(i); ++i) {
        MemberRecord& m = members[i];
        // Bit 1 becomes a copy of bit 0, replacing any earlier copy: 1 turns into 3, and 2 into 0.
        m.tag = static_cast<uint8_t>((m.tag & ~2) | ((m.tag & 1) << 1));
    }
    list_recompute_totals();
}

void list_restore_tags() {
    for (int i = 0; index_valid(i); ++i) {
        MemberRecord& m = members[i];
        // The saved bit moves down and both old bits are cleared: 2 turns into 1, and 1 into 0.
        // The copy is used up, so a second restore without a new save untags everything.
        m.tag = static_cast<uint8_t>((m.tag & ~3) | ((m.tag >> 1) & 1));
    }
    list_recompute_totals();
}

// ---- Sorting --------------------------------------------------------------------------

int list_compare(const MemberRecord& a, const MemberRecord& b, char key, char direction, char kind) {
    // Swapping the operands reverses the tie-breakers too and still leaves equal members equal, as
    // std::sort requires of its comparison.
    return direction == 'D' ? compare_ascending(b, a, key, kind) : compare_ascending(a, b, key, kind);
}

void list_sort() {
    char key = member_list.sort_key;
    if (!key || members.base.is_null()) return;
    int count = members.count();
    if (count < 2) return;
    char direction = member_list.sort_direction;
    char kind = member_list.kind;
    MemberRecord* first = &members[0];
    // The records themselves move, so an index or pointer taken before the sort may mean another
    // member afterwards. Members that compare equal can end up in either order.
    std::sort(first, first + count, [=](const MemberRecord& a, const MemberRecord& b) {
        return list_compare(a, b, key, direction, kind) < 0;
    });
}

int list_sort_dialog() {
    int answer = msg_ask("Sort by Name, Extension, Date, Size, Path, Tag or Unsorted?",
                         "Enter N,E,D,S,P,T,U or ESC to exit==>", "NEDSPTU\x1b", nullptr);
    // strchr also finds the closing zero and looks only at the low byte, so 0 would match and
    // 0x144 would pass for 'D' without the range tests. Esc is not in the string and leaves the
    // list as it was.
    if (answer <= 0 || answer > 0x7F || !std::strchr("NEDSPTU", answer)) return 1;
    // Must come before list_to_top, which overwrites the row that is highlighted.
    list_unhighlight(member_list.current_row);
    list_to_top();
    if (answer == 'U') {
        // Without a key the records stay in their present order; the result 2 instead of 5 lets
        // the caller tell this case apart.
        member_list.sort_key = 0;
        return 2;
    }
    member_list.sort_key = static_cast<char>(answer);
    member_list.sort_direction = cfg_sort_direction(member_list.sort_key);
    list_sort();
    return 5;
}

int list_direction_dialog() {
    char title[25] = "Sort order for NAME sort";
    const char* which = nullptr;
    char* stored = nullptr;
    ConfigBlock& c = cfg();
    switch (member_list.sort_key) {
    case 'N': which = "NAME sort", stored = &c.name_sort_direction; break;
    case 'E': which = "EXT  sort", stored = &c.ext_sort_direction; break;
    case 'D': which = "DATE sort", stored = &c.date_sort_direction; break;
    case 'S': which = "SIZE sort", stored = &c.size_sort_direction; break;
    case 'P': which = "PATH sort", stored = &c.path_sort_direction; break;
    default: break;
    }
    // Each text is exactly 9 characters, hence the two blanks in "EXT  sort", and fills positions
    // 15 to 23 just before the closing zero.
    if (which) std::memcpy(title + 15, which, 9);
    char current[2] = {member_list.sort_direction, 0};
    int answer = msg_ask(title, "Enter A or D==>", "AD\x1b", current);
    if (answer != 'A' && answer != 'D') return 1;
    // Name, extension, date, size and path have a configured direction of their own, which is
    // updated here; for another key only the current list's direction changes.
    if (stored) *stored = static_cast<char>(answer);
    member_list.sort_direction = static_cast<char>(answer);
    list_to_top();
    // All tags are dropped on any A or D answer, even when it repeats the present direction.
    list_untag_all();
    if (member_list.sort_key) list_sort();
    return 5;
}
