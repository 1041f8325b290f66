// The directory browser's own dialogs: the second file window (Tab), the
// attributes dialog (Alt-A), browsing any file (Alt-B) and the viewer
// choice, the short menu (Ctrl-A) and the parameters of a program to run
// (F5).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/configured_program.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_view.h"
#include "exec/run_program.h"
#include "pc/dos/dos_files.h"
#include "pc/shell/command_words.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"
#include "viewer/view_file.h"

namespace {


// Changes the text in place, so the caller's buffer must be writable; an empty string is left
// alone. The later tests for ".COM" and ".EXE" depend on it, because strstr matches case exactly.
void upcase(char* s) {
    for (; *s; ++s) *s = char_upper(*s);
}

int dialog_style() { return video_state.win_style_base + WIN_FRAME; }

// The whole screen, put back when it goes out of scope.
struct ScreenKeep {
    // Declared before win_open in a dialog, so that its destructor runs after the input is over
    // and paints the old screen over the window. Both ends work out rows() for themselves, so the
    // screen's row count has to stay the same while the object lives.
    ScreenKeep() { scr_get_rect(0, 0, rows() - 1, 79, cells); }
    ~ScreenKeep() { scr_put_rect(0, 0, rows() - 1, 79, cells); }
    // The upper limit fits cells: 50 rows of 80 columns, with two bytes a cell, are 50 * 160 =
    // 8000 bytes. A larger row count would run past the array.
    static int rows() { return std::clamp<int>(video_state.rows, 1, 50); }
    uint8_t cells[50 * 160];
};

// The current drive and directory with a trailing "\".
void current_dir(char* out, size_t size) {
    char d[68] = "";
    (void)dos_get_cwd(0, d);  // a current directory that cannot be told counts as the root
    // Drive 0 is A, so drive 2 gives 'A' + 2 = 'C' and with an empty d the result is "C:\".
    buf_format(out, size, "%c:\\%s", 'A' + dos_get_drive(), d);
    size_t n = std::strlen(out);
    // "C:\" already ends in a backslash and stays as it is, while "C:\TOOLS" becomes "C:\TOOLS\".
    // The size test leaves room for the added character and the terminating null.
    if (n && out[n - 1] != '\\' && n + 1 < size) std::strcat(out, "\\");
}

}  // namespace

// ---- Tab: the second file window ----------------------------------------------------------

int second_window_spec(const char* typed, const char* shown_dir, char* out) {
    // Works on a copy, so the typed text stays as the user left it. The result is 0 with the full
    // spec in out, or 1 when the spec is too long; out may already be written by then, so callers
    // must look at the result first.
    char t[kDirSpecSize];
    copy_text(t, sizeof t, typed);
    text_ltrim(t);
    text_rtrim(t);
    upcase(t);
    if (!t[0]) {
        // The pattern is appended directly, so shown_dir has to end in a backslash: "C:\ZIP\"
        // gives "C:\ZIP\*.*".
        buf_format(out, kDirSpecSize, "%s*.*", shown_dir);
        return 0;
    }
    size_t n = std::strlen(t);
    // The length test keeps a root such as "C:\" whole. A longer text loses its last backslash for
    // the directory test and gets it back only if the directory exists; otherwise its last part
    // goes on as a file name. Putting it back needs no size test, since the character was there
    // before.
    if (n > 3 && t[n - 1] == '\\') {
        t[n - 1] = 0;
        if (dir_exists(t)) std::strcat(t, "\\");
    } else if (dir_exists(t) && n + 1 < sizeof t) {
        std::strcat(t, "\\");
    }
    char full[kDirSpecSize * 2];
    // A text without a drive gets the current one, so on drive C "DOCS" becomes "C:DOCS". The next
    // step then adds the missing root backslash and makes it "C:\DOCS", which means that names are
    // taken from the root and not from the current directory.
    if (t[1] == ':') buf_format(full, sizeof full, "%s", t);
    else buf_format(full, sizeof full, "%c:%s", 'A' + dos_get_drive(), t);
    if (full[2] != '\\') {
        // The new text is built in a second buffer because its source, full + 2, lies inside the
        // buffer being replaced.
        char rest[kDirSpecSize * 2];
        buf_format(rest, sizeof rest, "%c:\\%s", full[0], full + 2);
        std::strcpy(full, rest);
    }
    DirSpec parts;
    // Measured before the split, so that dir_split_spec does not get a text of kPathSize
    // characters or more. The joined spec is measured again below, as it is put together anew from
    // the parts.
    if (std::strlen(full) >= static_cast<size_t>(kPathSize)) return 1;
    dir_split_spec(full, parts);
    dir_join_spec(parts, out);
    return std::strlen(out) >= static_cast<size_t>(kPathSize) ? 1 : 0;
}

// Returns 0 only when Enter was pressed, the text made a spec that fits and probe_drive accepted
// its drive. Each other way out gives 1, and the caller then opens no window.
int second_window_prompt(const char* shown_dir, char* spec) {
    char text[kDirSpecSize];
    // The text proposed is the one last entered here, then the extraction directory, then the
    // current directory; the first that is not empty wins.
    if (dir_second_window_text[0]) copy_text(text, sizeof text, dir_second_window_text);
    else if (extraction_dir[0]) copy_text(text, sizeof text, extraction_dir);
    else current_dir(text, sizeof text);
    // The edit field takes 79 characters, so a longer proposal is cut to that.
    text[79] = 0;
    size_t n = std::strlen(text);
    // "C:\ZIP" is offered as "C:\ZIP\", ready for more typing, but "C:\*.ZIP" is left alone
    // because a backslash after a pattern would spoil it.
    if (n && text[n - 1] != '\\' && !std::strchr(text, '*') && !std::strchr(text, '?') && n < 79) std::strcat(text, "\\");

    ScreenKeep keep;
    int key;
    {
        DirBiosOutput bios;
        int colour = cfg().dialog_colour;
        win_open(5, 0, 7, 79, colour, colour, dialog_style(), "ENTER DRIVE:\\PATH\\ TO DISPLAY:", "PRESS ESC CANCEL");
        scr_puts(6, 2, colour, "==>");
        key = history_edit_field(HIST_DIRECTORY, 6, 5, text, 79, colour, 71);
    }
    if (key != KEY_ENTER) return 1;
    // Stored before the spec is checked, so a text that turns out too long or names a drive that
    // does not answer is proposed again next time and can be corrected.
    copy_text(dir_second_window_text, sizeof dir_second_window_text, text);
    if (second_window_spec(text, shown_dir, spec)) return 1;
    return probe_drive(spec) ? 0 : 1;
}

// Tab works both ways: in the second window, or in a list deeper than the first, it leaves; in the
// main list it prompts for a spec and opens the second window. Since dir_browse is called from
// within this handler, the main list waits until the second one is left.
int dir_key_tab(DirView& v, int) {
    if (v.mode == DIR_SECOND_WINDOW || ((v.mode == DIR_SHOW || v.mode == DIR_READ) && v.depth > 1)) {
        v.result = DIR_NOTHING;
        return DA_LEAVE;
    }
    if (v.mode != DIR_SHOW && v.mode != DIR_READ) return DA_NONE;

    char spec[kDirSpecSize];
    if (second_window_prompt(v.parts.dir, spec) != 0) return DA_NONE;

    // The sort key is held in two places, the configuration and dir_sort_key. Both are saved and
    // put back, so that a sort chosen in the second window does not change the order of the main
    // list.
    char saved_key = cfg().dir_sort_key;
    char saved_global = dir_sort_key;
    dir_browse(file_table(1), files_per_directory, DIR_READ, spec, cfg().second_window_colour, 1, 40,
               screen_last_row - 16);
    dir_mode_flag = 'F';
    cfg().dir_sort_key = saved_key;
    dir_sort_key = saved_global;
    return DA_NONE;
}

// ---- Alt-A: attributes ---------------------------------------------------------------------

int file_attributes(const char* path, FileRecord& entry) {
    // Returns 1 once new attributes have been sent to DOS, and 0 when they could not be read, the
    // first box was left with a key other than Enter, or the pick list was not available or was
    // cancelled.
    uint8_t attr = 0;
    if (!path || dos_get_attr(path, attr) != 0) return 0;
    ScreenKeep keep;
    int colour = cfg().dialog_colour;
    win_open(10, 10, 13, 70, colour, colour, dialog_style(), "CURRENT FILE ATTRIBUTES",
             "Press ENTER to modify attribs, ANY other to contiune");
    scr_printf(11, 11, colour, "%-59.59s", path);
    scr_printf(12, 11, colour, "Attributes=[%s %s %s %s]", (attr & ATTR_READONLY) ? "READ-ONLY" : " ",
               (attr & ATTR_HIDDEN) ? "HIDDEN" : " ", (attr & ATTR_SYSTEM) ? "SYSTEM" : " ",
               (attr & ATTR_ARCHIVE) ? "ARCHIVE" : " ");
    if (kbd_get(&input_context, KBD_NORMAL) != KEY_ENTER) return 0;

    static const char* const kItems[] = {"ROnly", "Hid", "Sys", "Arc"};
    // Must stay in the order of kItems, as the tags are preset by index. The way back goes by
    // first letter instead, so the four labels must also keep different initials.
    static const uint8_t kBits[] = {ATTR_READONLY, ATTR_HIDDEN, ATTR_SYSTEM, ATTR_ARCHIVE};
    FarPtr items = pick_items_make(kItems, 4);
    if (items.is_null()) return 0;
    PickItem* list = dos_ref<PickItem>(items);
    for (int i = 0; i < 4; ++i) list[i].tagged = (attr & kBits[i]) ? 1 : 0;
    int chosen = pick_list(cfg().pick_colour, cfg().pick_selection_colour, items,
                           "Select the Attributes you want by pressing the space bar", "and press the Enter key to set.",
                           10, PICK_TAG_MANY);
    // Built up from nothing, so an untagged attribute is taken off the file: if READ-ONLY and
    // ARCHIVE were set and the user untags "ROnly", wanted holds just ATTR_ARCHIVE.
    uint8_t wanted = 0;
    for (int i = 0; i < 4; ++i) {
        if (!list[i].tagged) continue;
        switch (char_upper(dos_ref<PickItem>(items)[i].text.str()[0])) {
        case 'R': wanted |= ATTR_READONLY; break;
        case 'H': wanted |= ATTR_HIDDEN; break;
        case 'S': wanted |= ATTR_SYSTEM; break;
        case 'A': wanted |= ATTR_ARCHIVE; break;
        default: break;
        }
    }
    // Freed only after the tags and texts have been read, because list points into this block. It
    // comes before the cancel test so that both ways out release it.
    dos_farfree(items);
    if (chosen < 0) return 0;
    (void)dos_set_attr(path, wanted);  // what the file has afterwards is read back below
    uint8_t now = 0;
    // The list entry takes what DOS reports and not what was asked for, so a refused change does
    // not show up as made.
    if (dos_get_attr(path, now) == 0) entry.attributes = now;
    return 1;
}

int dir_key_attributes(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    // Hands over the list's own record, so the new attributes reach the list without reading the
    // directory again.
    file_attributes(path, *e);
    return DA_NONE;
}

// ---- F3, Ctrl-Q: the viewer choice ---------------------------------------------------------------

namespace {

// The configured external viewer (program "#" parameters) on `path`,
// leaving the screen to it; through 4DOS's LIST when so configured.
int external_viewer_choice(const char* path) {
    const ConfigBlock& c = cfg();
    std::string file = pc::quote_command_word(path);
    std::string line;
    int type = EXEC_SPAWN_SWITCH;
    // LIST is a command inside 4DOS and not a program file, so this line goes to the command
    // processor with EXEC_SYSTEM and no program is looked up.
    if (four_dos_present && c.view_through_4dos == 'Y') {
        line = "list " + file;
        type = EXEC_SYSTEM;
    } else {
        std::string program, parameters, found;
        split_program_setting(c.external_viewer, program, parameters);
        if (!find_configured_program(program.c_str(), found)) {
            msg_error_code(-1, program.c_str());
            return 0;
        }
        // The file comes before the parameters: "C:\BIN\V.EXE", "C:\A.TXT" and "/S" give
        // "C:\BIN\V.EXE C:\A.TXT /S".
        line = found + " " + file;
        if (!parameters.empty()) line += " " + parameters;
    }
    // run_program is given a writable array, so the line is copied out of the string and ended
    // with a null by hand.
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    int result = run_program(command.data(), type, SETUP_NONE);
    if (result == -1) msg_error_code(-1, line.c_str());
    return 0;
}

}  // namespace

int dir_show_file(const char* path, int key) {
    const ConfigBlock& c = cfg();
    // Ctrl-Q and an empty external viewer setting lead to the internal viewer, and Enter does so
    // when configured. The result is view_file's for the internal viewer and 0 for the external
    // one, whether or not that one ran.
    bool internal = key == KEY_CTRL_Q || !c.external_viewer[0] || (key == KEY_ENTER && c.enter_views_internally == 'Y');
    if (!internal) return external_viewer_choice(path);
    // The list's key legend stays as it is while the file is shown.
    InputContext saved = input_context;
    input_context.on_ctrl = input_context.on_plain = input_context.on_alt = input_context.on_shift = nullptr;
    int result = view_file(path, colour_attr(c.pick_colour), colour_attr(c.pick_selection_colour), video_state.rows - 3, 0, 0,
                           nullptr, nullptr);
    // Just the four legend pointers are put back, not the whole saved structure, so other changes
    // made to input_context during viewing remain.
    input_context.on_ctrl = saved.on_ctrl;
    input_context.on_plain = saved.on_plain;
    input_context.on_alt = saved.on_alt;
    input_context.on_shift = saved.on_shift;
    switch (result) {
    case VIEW_NO_MEMORY: msg_error("Insufficient Memory to", "perform requested operation"); break;
    case VIEW_NOT_FOUND: msg_error("File not found:", path); break;
    case VIEW_OPEN_FAILED: msg_error("File could not be opened:", path); break;
    default: break;
    }
    return result;
}

// ---- Alt-B: browse any file ------------------------------------------------------------------

int browse_any_file() {
    const char* saved_topic = current_help_topic;
    current_help_topic = "altb";
    char name[kDirSpecSize] = "";
    int key;
    {
        // This copy ends with the block, so the prompt is off the screen before the viewer starts;
        // the viewer then gets a ScreenKeep of its own.
        ScreenKeep keep;
        int colour = cfg().prompt_colour;
        win_open(5, 9, 7, 76, colour, colour, dialog_style(), "Enter Filespec to Browse",
                 "Press ENTER to process -- ESC to cancel");
        key = history_edit_field(HIST_FILE_NAME, 6, 10, name, 79, colour, 66);
    }
    if (key == KEY_ENTER && name[0]) {
        ScreenKeep keep;
        // KEY_ENTER makes the configured Enter behaviour decide between the internal and the
        // external viewer.
        dir_show_file(name, KEY_ENTER);
    }
    current_help_topic = saved_topic;
    return 0;
}

int dir_key_browse(DirView&, int) {
    browse_any_file();
    return DA_NONE;
}

// ---- Ctrl-A: the short menu ----------------------------------------------------------------------

namespace {

// Choosing an item does not call a handler; its key is pushed as if typed. Items can therefore be
// reordered freely as long as text and key stay paired.
struct ShortItem {
    const char* text;
    int key;
};

// The codes have to be ones that the file list's key table answers, such as 0x15F, which leads to
// dir_key_copy.
const ShortItem kFileItems[] = {
    {"View A File", 0x13D},      {"View FILE_ID.DIZ", 0x168},    {"QuickView A File", 0x11},
    {"External Viewer", 0x10A},  {"Convert File", 0x12F},        {"Convert to SFX", 0x142},
    {"Copy File", 0x15F},        {"Move File", 0x160},           {"Rename File", 0x163},
    {"Delete File(s)", 0x153},   {"Convert Tagged", 0x16},       {"Make Tagged SFX", 0x15B},
    {"Copy Tagged", 0x155},      {"Move Tagged", 0x156},         {"Rename Tagged", 0x159},
    {"Specify Extract Path", 0x119}, {"Create new", 0x141},      {"Sort list", 0x143},
    {"Exit to Extract", 0x18},
};

// The same code can mean something else here: 0x142 is "Edit File" in this table but "Convert to
// SFX" in the file list's. The table shown must belong to the browser that will read the key.
const ShortItem kArchiveItems[] = {
    {"View File", 0x56},         {"QuickView File", 0x11},       {"Freshen Files", 0x46},
    {"External Viewer", 0x10A},  {"Extract File", 0x45},         {"Delete File(s)", 0x153},
    {"Add File", 0x41},          {"Edit File", 0x142},           {"Execute File", 0x52},
    {"Convert From SFX", 0x16},  {"Extract All", 0x12D},         {"Extract Tagged", 0x05},
    {"Specify Extract Path", 0x119}, {"Create New", 0x141},      {"Sort list", 0x143},
    {"Exit to Extract", 0x18},
};

// The menu's left column (the option dialogs' pick lists stand there too).
constexpr int kShortMenuColumn = 5;

// Set while the menu is up, so that a call arriving in the meantime returns at once and does not
// open a second menu.
bool short_menu_open = false;

}  // namespace

int dir_short_menu(bool archive_browser) {
    if (short_menu_open) return 0;
    short_menu_open = true;
    const ShortItem* items = archive_browser ? kArchiveItems : kFileItems;
    int count = archive_browser ? static_cast<int>(std::size(kArchiveItems)) : static_cast<int>(std::size(kFileItems));
    // Holds the longer table, which has 19 entries; growing a table past 20 needs a larger array.
    const char* texts[20];
    for (int i = 0; i < count; ++i) texts[i] = items[i].text;
    FarPtr list = pick_items_make(texts, count);
    if (!list.is_null()) {
        int chosen = pick_list(cfg().pick_colour, cfg().pick_selection_colour, list, nullptr, nullptr, kShortMenuColumn,
                               PICK_NO_TAGS);
        dos_farfree(list);
        // A negative choice means that nothing was picked. Otherwise the key waits in the keyboard
        // queue until it is next read: index 6 of the file items, "Copy File", pushes 0x15F.
        if (chosen >= 0 && chosen < count) key_push(items[chosen].key, 1);
    }
    short_menu_open = false;
    return 0;
}

int dir_key_short_menu(DirView&, int) {
    dir_short_menu(false);
    return DA_NONE;
}

// ---- F5: run the highlighted program ----------------------------------------------------------

int dir_key_run_program(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!e || dir_is_directory(*e) || (e->state != FILE_UNTAGGED && e->state != FILE_TAGGED)) return DA_NONE;
    // Room for an 8.3 name, 8 + 1 + 3 characters, and its null.
    char name[13];
    copy_text(name, sizeof name, e->name);
    upcase(name);
    if (!std::strstr(name, ".COM") && !std::strstr(name, ".EXE")) return DA_NONE;
    char parms[80] = "";
    int key;
    {
        DirBiosOutput bios;
        int colour = cfg().dialog_colour;
        win_open(5, 0, 7, 79, colour, colour, dialog_style(), "ENTER PROGRAMS PARMS", "PRESS ESC TO CANCEL");
        key = history_edit_line(HIST_COMMAND, 6, 1, 0, "OPTIONAL PROGRAM PARMS->", parms, 80, colour);
    }
    // Enter with an empty field goes on, since the parameters are optional; Esc is what cancels.
    if (key == KEY_ESC) return DA_NONE;
    char command[kDirSpecSize + 80];
    buf_format(command, sizeof command, "%s %s", name, parms);
    char here[kDirSpecSize];
    // Noted before change_dir, because it is the directory to return to after the run.
    current_dir(here, sizeof here);
    int cursor_row = 0, cursor_col = 0;
    int hidden = cur_get(cursor_row, cursor_col);
    // The command holds the bare file name, so the listed directory must be current for the
    // program to be found there.
    change_dir(v.parts.dir);
    cur_show(CURSOR_UNDERLINE);
    run_program(command, cfg().page_for_shell == 'Y' ? EXEC_SWITCH : EXEC_SPAWN, SETUP_CLEAR);
    scr_puts(0, 0, cfg().dos_screen_colour, "[TRUX] Press any key to continue.");
    // Holds the program's output on the screen until a key is pressed, before the browser goes on.
    kbd_get(&input_context, KBD_NORMAL);
    change_dir(here);
    cur_set(cursor_row, cursor_col);
    if (hidden) cur_hide();
    return DA_NONE;
}
