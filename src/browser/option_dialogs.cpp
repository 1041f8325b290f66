/*
 * Lets the user change the browser's settings by toggles, pick lists and small entry windows,
 * search the member list and see the archive's statistics. option_commands_bind connects these
 * commands to the browser's keys, the directory browser and the menu, so it has to run before they
 * can be reached that way. Typed input is read inside a block that owns a Dialog; the screen is
 * back before the text is acted on. Results go into shared settings such as path_option, password,
 * file_mask and cfg(). The find command also remembers its last hit, so that a repeated search can
 * go on from there.
 */
#include "browser/option_dialogs.h"

#include <algorithm>
#include <cstring>

#include "archive/member_table.h"
#include "browser/browser_state.h"
#include "browser/key_table.h"
#include "browser/member_open.h"
#include "browser/op_dialog.h"
#include "browser/second_window.h"
#include "browser/member_list.h"
#include "browser/nesting.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "dirbrowse/dir_view.h"
#include "exec/run_program.h"
#include "pc/dos/dos_memory.h"
#include "ui/cursor.h"
#include "ui/edit_field.h"
#include "ui/format.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/macro.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/timing.h"
#include "ui/video_state.h"
#include "ui/wildcard.h"
#include "ui/window.h"

// Twelve characters and a terminator; kept between searches and offered as the starting text of
// the next one.
char find_pattern[13];

namespace {

int dialog_colour() { return colour_attr(cfg().dialog_colour); }
int dialog_style() { return video_state.win_style_base + WIN_FRAME; }

// A window of the dialog colour over rows top ... bottom; the area it
// covers (with its shadow) comes back when it goes.
class Dialog {
public:
    Dialog(int top, int left, int bottom, int right, const char* title, const char* footer, int colour)
        : top_(top), left_(left), bottom_(std::min(bottom + 1, screen_rows() - 1)), right_(std::min(right + 2, 79)) {
        // The cells must be saved before win_open draws over them. The rectangle is one row and
        // two columns larger than the window to take in the shadow, cut off at the screen's last
        // row and column 79.
        scr_get_rect(top_, left_, bottom_, right_, saved_);
        DirBiosOutput bios;
        win_open(top, left, bottom, right, colour, colour, dialog_style(), title, footer);
    }
    ~Dialog() { scr_put_rect(top_, left_, bottom_, right_, saved_); }
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

private:
    // The upper limit of 50 rows matches the size of saved_: 50 rows of 80 cells at two bytes
    // each. Raising one without the other would let scr_get_rect write past the array.
    static int screen_rows() { return std::clamp<int>(video_state.rows, 1, 50); }
    int top_, left_, bottom_, right_;
    uint8_t saved_[50 * 160];
};

// A pick list of texts; `tagged` (may be null) holds the tag of each item
// before and after. The index chosen with Enter, or -1.
int pick(const char* const* texts, int count, const char* line1, const char* line2, int left, int mode,
         int* tagged) {
    // The items are built in DOS memory, which this function owns until dos_farfree; a null result
    // means there is nothing to free.
    FarPtr items = pick_items_make(texts, count);
    if (items.is_null()) {
        msg_error("Insufficient Memory to", "perform requested operation");
        return -1;
    }
    PickItem* list = dos_ref<PickItem>(items);
    if (tagged)
        for (int i = 0; i < count; ++i) list[i].tagged = static_cast<uint16_t>(tagged[i] ? 1 : 0);
    int chosen = pick_list(colour_attr(cfg().pick_colour), colour_attr(cfg().pick_selection_colour), items, line1, line2, left,
                           mode);
    // The tags are copied back even when the list was left with Esc, so a caller has to look at
    // the returned index before it uses them. This must come before the items are freed.
    if (tagged)
        for (int i = 0; i < count; ++i) tagged[i] = uint16_t(list[i].tagged) ? 1 : 0;
    dos_farfree(items);
    return chosen;
}

// The lowest tagged index, or -1 when nothing is tagged.
int first_of(const int* tagged, int count) {
    for (int i = 0; i < count; ++i)
        if (tagged[i]) return i;
    return -1;
}

constexpr int kOneTagColumn = 5;

// One entry of two or three to tag, starting with `current` tagged: the
// entry the user leaves tagged, else the one highlighted on Enter; -1 on Esc.
int pick_one(const char* const* texts, int count, const char* line1, const char* line2, int left, int current) {
    // Three slots are all there is, so count must not exceed 3. A current value outside the range
    // simply starts with no entry tagged.
    int tagged[3] = {};
    if (current >= 0 && current < count) tagged[current] = 1;
    int chosen = pick(texts, count, line1, line2, left, PICK_TAG_ONE, tagged);
    if (chosen < 0) return -1;
    // A tag outweighs the highlight: with entry 0 tagged and Enter pressed on entry 2 the result
    // is 0. Only when the user has removed the tag does the highlighted 2 count.
    int t = first_of(tagged, count);
    return t >= 0 ? t : chosen;
}

}  // namespace

// ---- Path option ----------------------------------------------------------------------

int path_option_command() {
    static const char* const kItems[] = {"Don't Use Dir Info", "Use Dir Information", "Use Dir info and Recurse"};
    int chosen = pick(kItems, 3, "Highlight option to be used when adding and extracting", "to/from compressed files",
                      0, PICK_NO_TAGS, nullptr);
    if (chosen < 0) return 1;
    // Both directory modes need the archiver's switch for storing paths. Without it the choice
    // falls back to 0, so a mode chosen earlier is dropped as well.
    if (chosen > 0 && CurrentArchiver.add_paths_switch.is_null()) {
        msg_error("Function not supported", "by this compression PGM");
        chosen = 0;
    }
    // The index in kItems is the stored value, so reordering the texts would change what the
    // setting means.
    path_option = chosen;
    return 1;
}

// ---- Toggles ------------------------------------------------------------------------------

int toggle_overwrite() {
    overwrite_on_extract = !overwrite_on_extract;
    return 1;
}

int toggle_authenticity() {
    // With a configured version below 110 the key does nothing and the flag stays as it was.
    if (cfg().pkzip_version >= 110) authenticity_on = !authenticity_on;
    return 1;
}

int toggle_volume_labels() {
    volume_labels_on = !volume_labels_on;
    return 1;
}

// ---- Password ------------------------------------------------------------------------------

namespace {

// The password's own field: a "*" for each character, so the secret is
// never on the screen, and keys read raw, so a macro being recorded never
// holds it. Printable characters other than the blank are taken.
int edit_secret(int row, int col, char* buffer, int size, int attr) {
    // Editing always starts from an empty buffer; an earlier password is neither shown nor kept.
    // The buffer stays terminated after each key, and the return value is the key that ended the
    // entry.
    int width = size;
    int n = 0;
    buffer[0] = 0;
    int cursor_row = 0, cursor_col = 0;
    int hidden = cur_get(cursor_row, cursor_col);
    cur_show(CURSOR_UNDERLINE);
    int key;
    for (;;) {
        // Blanking the whole field first removes the star left over after a backspace.
        scr_repc(row, col, attr, ' ', width);
        scr_repc(row, col, attr, '*', n);
        // The cursor sits after the last star, and is held on the field's last cell.
        cur_set(row, col + std::min(n, width - 1));
        key = kbd_get(&input_context, KBD_RAW);
        if (key == KEY_ENTER || key == KEY_ESC) break;
        // The blank (0x20) and 0xFF match none of the branches below, so they are dropped and the
        // loop reads the next key.
        if (key == KEY_BACKSPACE) {
            if (n > 0) buffer[--n] = 0;
        } else if (key > 0x20 && key < 0xFF) {
            // One byte is kept for the terminator; once the field is full, further characters are
            // ignored.
            if (n < size - 1) {
                buffer[n++] = static_cast<char>(key);
                buffer[n] = 0;
            }
        } else if (key >= 0x100 || key < 0x20) {
            // Other keys end the field as the other editors do.
            break;
        }
    }
    // Gives back the cursor's position, and hides it again if it was hidden on entry.
    cur_set(cursor_row, cursor_col);
    if (hidden) cur_hide();
    return key;
}

}  // namespace

int password_command() {
    // Asked before the window opens, so an archiver with no password switch leaves the stored
    // password untouched.
    if (CurrentArchiver.password_switch.is_null()) {
        msg_error("This option is not supported", "by this comp. method");
        return 1;
    }
    char typed[kPasswordSize] = "";
    int key;
    {
        int colour = dialog_colour();
        Dialog window(5, 0, 7, 79, "ENTER PASSWORD 1-63 CHARACTERS NO SPACES", "PRESS ESC TO CANCEL", colour);
        scr_puts(6, 2, colour, "==>");
        key = edit_secret(6, 5, typed, kPasswordSize, colour);
    }
    // Only Enter with some text sets a password. Esc, another ending key or an empty entry clears
    // the one in force. The buffer is changed in place because op_context.password points at it.
    if (key == KEY_ENTER && typed[0]) copy_text(password, sizeof password, typed);
    else password[0] = 0;
    std::memset(typed, 0, sizeof typed);
    return 1;
}

// ---- Member file mask --------------------------------------------------------------------

void file_mask_from_text(const char* text, char* out) {
    // Turns free text into an upper-case name and extension, with "*" for a part left out: " abc "
    // gives "ABC.*", ".txt" gives "*.TXT" and "verylongname.text" gives "VERYLONG.TEX". Blank text
    // gives "*.*". `out` must hold 13 bytes: 8 + 1 + 3 and the terminator.
    char t[80];
    copy_text(t, sizeof t, text);
    text_ltrim(t);
    text_rtrim(t);
    text_upper(t);
    if (!t[0]) {
        copy_text(out, 13, "*.*");
        return;
    }
    char name[9], ext[4];
    // The first dot divides name and extension; a later one stays in the extension, so "a.b.c"
    // becomes "A.B.C".
    const char* dot = std::strchr(t, '.');
    if (dot) {
        size_t n = std::min<size_t>(static_cast<size_t>(dot - t), 8);
        std::memcpy(name, t, n);
        name[n] = 0;
        copy_text(ext, sizeof ext, dot + 1);
        if (!name[0]) copy_text(name, sizeof name, "*");
        if (!ext[0]) copy_text(ext, sizeof ext, "*");
    } else {
        copy_text(name, sizeof name, t);
        copy_text(ext, sizeof ext, "*");
    }
    buf_format(out, 13, "%s.%s", name, ext);
}

int file_mask_command() {
    char text[13];
    // An unset mask is offered as "*.*", the same mask that blank text produces.
    copy_text(text, sizeof text, file_mask[0] ? file_mask : "*.*");
    int key;
    {
        int colour = dialog_colour();
        Dialog window(5, 1, 8, 76, "ENTER TRUX FILE MASK BELOW:", "PRESS ESC TO CANCEL", colour);
        scr_puts(6, 3, colour, "==>");
        DirBiosOutput bios;
        key = history_edit_field(HIST_FILE_MASK, 6, 7, text, 12, colour, 12);
    }
    // Any ending other than Enter keeps the old mask and returns 0; 2 is returned only after
    // file_mask has been written.
    if (key != KEY_ENTER) return 0;
    file_mask_from_text(text, file_mask);
    return 2;
}

// ---- Find a member by pattern -----------------------------------------------------------------

namespace {

// Where the last search stopped, to go on from there while the list is
// as it was left.
struct FindState {
    // -1 means no search has hit yet.
    int index = -1;
    char name[13] = "";
    char archive[kArchivePathSize] = "";
    char sort_key = 0;
    char direction = 0;
} last_find;

// The index is checked against the table before members is read with it, since the table may have
// shrunk. A moved highlight, another archive, a different sort or a different name at that index
// all make the next search start from the top.
bool list_as_left() {
    const FindState& f = last_find;
    if (f.index < 0 || f.index >= members.count() || member_list.current_index != f.index) return false;
    return std::strcmp(members[f.index].name, f.name) == 0 && std::strcmp(archive_path, f.archive) == 0 &&
           member_list.sort_key == f.sort_key && member_list.sort_direction == f.direction;
}

}  // namespace

int find_member_command() {
    char text[15];
    copy_text(text, sizeof text, find_pattern);
    int key;
    {
        int colour = dialog_colour();
        Dialog window(5, 1, 7, 35, "ENTER FILENAME PATTERN", "PRESS ESC TO CANCEL", colour);
        DirBiosOutput bios;
        key = history_edit_field(HIST_SEARCH, 6, 3, text, 14, colour, 14);
    }
    if (key == KEY_ESC) return 0;
    // The edit field takes 14 characters, but the pattern holds 12. The cut is made before
    // trimming, so leading blanks use up some of the twelve.
    text[12] = 0;
    text_ltrim(text);
    text_rtrim(text);
    // Stored before the checks below, so emptying the field also forgets the old pattern.
    copy_text(find_pattern, sizeof find_pattern, text);
    int count = members.count();
    if (!find_pattern[0] || count == 0) return 0;
    // Starts just after the last hit. With 10 members and a hit at 6 the order is 7, 8, 9, 0, 1
    // and so on; the remainder does the wrapping, also when the hit was the last member and start
    // equals count. Member 6 comes round again, so a sole match is found each time.
    int start = list_as_left() ? last_find.index + 1 : 0;
    for (int step = 0; step < count + (start > 0 ? start : 0); ++step) {
        int i = (start + step) % count;
        if (!wild_match(members[i].name, find_pattern)) continue;
        // All that list_as_left compares is recorded here, together with the move of the highlight
        // below; leaving out one of them would send the next search back to the top.
        last_find.index = i;
        copy_text(last_find.name, sizeof last_find.name, members[i].name);
        copy_text(last_find.archive, sizeof last_find.archive, archive_path);
        last_find.sort_key = member_list.sort_key;
        last_find.direction = member_list.sort_direction;
        // The found member becomes both the top row and the highlighted one.
        member_list.top_index = i;
        member_list.current_index = i;
        return 4;
    }
    return 0;
}

// ---- Pick lists of settings -----------------------------------------------------------------

int compression_choice(CmpKind kind) {
    // Indexed by the kind, so the order must follow the CmpKind values.
    static const char* const kTitles[] = {
        "Tag the ZIP compression factor to use.",
        "Tag the ARJ compression factor to use.",
        "Tag the UC2 compression factor to use.",
        "Tag the RAR compression factor to use.",
    };
    int count = cmp_count(kind);
    CompressionChoice* entries = cmp_entries(kind);
    if (count <= 0 || !entries) return 1;
    // The list's marks are the choice in force: they come back unless a
    // new entry is taken.
    uint16_t before[32];
    // Only as many marks as `before` can hold are saved, restored and searched for a tag.
    count = std::min(count, 32);
    for (int i = 0; i < count; ++i) before[i] = entries[i].selected;
    int chosen = pick_list(colour_attr(cfg().pick_colour), colour_attr(cfg().pick_selection_colour), cmp_list(kind), kTitles[kind],
                           "Ony one item may be tagged", kOneTagColumn, PICK_TAG_ONE);
    int tagged = -1;
    for (int i = 0; i < count && tagged < 0; ++i)
        if (uint16_t(entries[i].selected)) tagged = i;
    // Enter with no entry tagged is treated like Esc: pick_list works directly on the shared
    // entries, so their marks have to be put back by hand.
    if (chosen < 0 || tagged < 0) {
        for (int i = 0; i < count; ++i) entries[i].selected = before[i];
        return 1;
    }
    cmp_select(kind, tagged);
    return 1;
}

int macro_speed_choice() {
    static const char* const kItems[] = {"FAST", "MEDIUM", "SLOW"};
    static const int kDelays[] = {MACRO_FAST, MACRO_MEDIUM, MACRO_SLOW};
    // A delay that equals none of the three leaves FAST tagged at the start.
    int current = 0;
    for (int i = 0; i < 3; ++i)
        if (mac_info().delay == kDelays[i]) current = i;
    int tagged[3] = {};
    tagged[current] = 1;
    int chosen = pick(kItems, 3, "Tag the macro playback speed to use.", "Ony one item may be tagged", kOneTagColumn,
                      PICK_TAG_ONE, tagged);
    // Esc leaves the delay alone.
    if (chosen < 0) return 1;
    // F, M or S by the tagged item's first letter; FAST when none is tagged.
    int t = first_of(tagged, 3);
    mac_set_delay(kDelays[t < 0 ? 0 : t]);
    return 1;
}

int paging_choice(bool external_viewer) {
    static const char* const kItems[] = {"Paging will NOT be used", "Paging WILL be used"};
    // The topic is switched only while the list is open, so that help matches the question, and is
    // put back on both ways out, Enter and Esc.
    const char* saved_topic = current_help_topic;
    current_help_topic = external_viewer ? "pagv" : "pagd";
    // A reference into the configuration, so the assignment below changes the setting itself. Any
    // value other than 'Y' shows as paging off.
    char& field = external_viewer ? cfg().page_for_viewer : cfg().page_for_shell;
    int chosen = external_viewer
                     ? pick_one(kItems, 2, "Activate/Deactivate paging when", "running an EXTERNAL VIEWER.",
                                kOneTagColumn, field == 'Y' ? 1 : 0)
                     : pick_one(kItems, 2, "Activate/Deactivate paging for DOS", "SHELL, running programs.",
                                kOneTagColumn, field == 'Y' ? 1 : 0);
    if (chosen >= 0) field = chosen == 1 ? 'Y' : 'N';
    current_help_topic = saved_topic;
    return 1;
}

int scan_scope_choice() {
    static const char* const kItems[] = {"Scan ALL files", "Scan EXECUTABLE FILES ONLY"};
    char& scope = cfg().scan_scope;
    // A setting that is neither 'A' nor 'E' starts with nothing tagged.
    int tagged[2] = {scope == 'A' ? 1 : 0, scope == 'E' ? 1 : 0};
    int chosen = pick(kItems, 2, "Highlight option to be used VIRUS scanning files", nullptr, 0, PICK_TAG_ONE, tagged);
    if (chosen < 0) return 1;
    int t = first_of(tagged, 2);
    // The highlight is not used as a fallback here, unlike in pick_one: Enter with no tag keeps
    // the present scope. The preselected scope is changed together with the setting so the two
    // agree.
    if (t >= 0) {
        scope = t == 0 ? 'A' : 'E';
        scan_scope_preselect = scope;
    }
    return 1;
}

// ---- The UC program's configuration -------------------------------------------------------------

int uc2_config_command() {
    const char* program = cfg().uc_program;
    if (!program[0]) {
        msg_error("TRUX not configured for UC2", "");
        return 1;
    }
    // The array has the size of the configuration field, and the program runs from this copy, not
    // from the field.
    char command[sizeof cfg().uc_program];
    copy_text(command, sizeof command, program);
    run_program(command, EXEC_SWITCH, SETUP_CLEAR);
    return 1;
}

// ---- Statistics ------------------------------------------------------------------------------------

int statistics_window() {
    int colour = colour_attr(cfg().status_colour);
    // Starting values, shown as they are if nest_file_stamp does not fill them in.
    uint16_t date = 0, time = 0;
    uint32_t length = 0;
    nest_file_stamp(archive_path, date, time, length);
    uint32_t expanded = 0;
    uint16_t newest = 0;
    for (int i = 0; i < members.count(); ++i) {
        expanded += uint32_t(members[i].expanded_size);
        // Packed DOS dates compare in calendar order because the year is in the high bits, then
        // month, then day: 2 May 1993 is 6818 and 31 December 1992 is 6559. An empty archive
        // leaves 0. The size total above is 32 bits wide and wraps beyond that.
        newest = std::max<uint16_t>(newest, members[i].date);
    }
    int directories = 0;
    for (int i = 0; i < dir_names.slots; ++i)
        if (!dir_names.base.is_null() && dir_names.slot(i)[0]) ++directories;
    // A missing or empty switch is shown as DEFAULT.
    auto shown = [](CmpKind kind) {
        const char* s = cmp_switch(kind);
        return s && s[0] ? s : "DEFAULT";
    };
    Dialog window(0, 8, 9, 71, "STAT WINDOW", "Press any key to continue", colour);
    char file_time[12], file_date[12], last[12];
    // Each text gets its own buffer, so the two dates do not depend on how long a result of
    // fmt_file_date lasts.
    copy_text(file_time, sizeof file_time, fmt_file_time(8, time));
    copy_text(file_date, sizeof file_date, fmt_file_date(8, date));
    copy_text(last, sizeof last, fmt_file_date(8, newest));
    // The path keeps its end when it is longer than the window's line.
    size_t len = std::strlen(archive_path);
    // A path of 50 characters is shown as ".." and its last 33, from offset 17, which makes 35 in
    // all; one of exactly 35 is shown whole.
    scr_printf(1, 9, colour, "Statistics for COMPR file %s%s", len > 35 ? ".." : "",
               archive_path + (len > 35 ? len - 33 : 0));
    scr_printf(2, 9, colour, "File Time=%s Date=%s", file_time, file_date);
    scr_printf(3, 9, colour, "Number of files COMPRESSED = %d", members.count());
    scr_printf(4, 9, colour, "Number of unique directory names = %d", directories);
    scr_printf(5, 9, colour, "Total Bytes COMPRESSED = %,lu  UNCOMPRESSED = %,lu",
               static_cast<unsigned long>(length), static_cast<unsigned long>(expanded));
    scr_printf(6, 9, colour, "Last update made on %s", last);
    scr_printf(7, 9, colour, "Compression Methods: ZIP=%-9.9s ARJ=%-9.9s", shown(CMP_ZIP), shown(CMP_ARJ));
    scr_printf(8, 9, colour, "                     UC2=%-9.9s RAR=%-9.9s", shown(CMP_UC2), shown(CMP_RAR));
    // Holds the window open until a key comes; the Dialog then restores the screen on return.
    kbd_get(&input_context, KBD_NORMAL);
    return 1;
}

// ---- Binding ----------------------------------------------------------------------------------------

namespace {

// A key handler gets no argument, so each opening key has its own function to pass the key on.
int open_with_enter() { return member_open(KEY_ENTER); }
int open_with_v() { return member_open('V'); }
int open_with_ctrl_q() { return member_open(KEY_CTRL_Q); }

int browse_by_name() {
    browse_any_file();
    return 1;
}

// Alt-P in the directory browser: the panel's extraction-directory line
// follows (the whole panel when the directory now follows the list).
int dir_extraction_dir(DirView& v, int) {
    extraction_dir_command();
    input_context.legend_refresh = 1;
    dir_follow_extraction(v);
    // The panel is redrawn only at depth 1 and in the two modes named here.
    if (v.depth == 1 && (v.mode == DIR_SHOW || v.mode == DIR_READ)) dir_env_panel(v.mode, 3);
    return DA_NONE;
}

// Gives a command without arguments the signature a menu action needs. The command is a template
// argument, so each instance is a plain function whose address can go into the menu.
template <int (*F)()>
int action(MenuItem*) {
    return F();
}
template <CmpKind K>
int compression_action(MenuItem*) {
    return compression_choice(K);
}
int paging_dos_action(MenuItem*) { return paging_choice(false); }
int paging_viewer_action(MenuItem*) { return paging_choice(true); }

}  // namespace

// Key rows are filled only where the table has the key and no handler yet, so whoever binds a key
// first keeps it, and running this again changes none of them. The directory browser's Alt-P and
// the menu actions are set without such a check.
void option_commands_bind() {
    struct Row {
        int key;
        KeyHandler handler;
    };
    static const Row kRows[] = {
        {'G', password_command},
        {'I', statistics_window},
        {'O', toggle_overwrite},
        {'P', path_option_command},
        {'Z', file_mask_command},
        {KEY_ALT_1, toggle_authenticity},
        {KEY_ALT_4, toggle_volume_labels},
        {KEY_ALT_B, browse_by_name},
        {KEY_ALT_P, extraction_dir_command},
        {KEY_ALT_S, find_member_command},
        {KEY_TAB, second_window_command},
        {KEY_ENTER, open_with_enter},
        {'V', open_with_v},
        {KEY_CTRL_Q, open_with_ctrl_q},
    };
    // A row that has a handler already keeps it.
    for (const Row& r : kRows) {
        // A key the table does not list gives null and is passed over.
        const KeyTableRow* row = key_table_find(r.key);
        if (row && !row->handler) key_table_set_handler(r.key, r.handler);
    }
    dir_key_set_handler(KEY_ALT_P, dir_extraction_dir);

    // These go through the same functions as the keys where both exist, so a setting behaves alike
    // from either side.
    menu_set_action(MENU_ACT_VOLUME_LABEL, action<toggle_volume_labels>);
    menu_set_action(MENU_ACT_SECOND_WINDOW, action<second_window_command>);
    menu_set_action(MENU_ACT_SCAN_OPTIONS, action<scan_scope_choice>);
    menu_set_action(MENU_ACT_PAGING_DOS, paging_dos_action);
    menu_set_action(MENU_ACT_PAGING_VIEWER, paging_viewer_action);
    menu_set_action(MENU_ACT_ZIP_METHOD, compression_action<CMP_ZIP>);
    menu_set_action(MENU_ACT_ARJ_METHOD, compression_action<CMP_ARJ>);
    menu_set_action(MENU_ACT_UC2_METHOD, compression_action<CMP_UC2>);
    menu_set_action(MENU_ACT_RAR_METHOD, compression_action<CMP_RAR>);
    menu_set_action(MENU_ACT_UC2_CONFIG, action<uc2_config_command>);
    menu_set_action(MENU_ACT_MACRO_SPEED, action<macro_speed_choice>);
}
