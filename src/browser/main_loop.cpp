#include "browser/main_loop.h"

#include <cstring>

#include "archive/member_table.h"
#include "browser/archive_ops.h"
#include "browser/archive_read.h"
#include "browser/archive_view.h"
#include "browser/member_programs.h"
#include "browser/browser_state.h"
#include "browser/key_table.h"
#include "browser/member_list.h"
#include "browser/nesting.h"
#include "browser/option_dialogs.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "dirbrowse/change_dir_dialog.h"
#include "dirbrowse/dir_browse.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/macro.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/not_available.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"

namespace {

enum Step { STEP_START_OVER, STEP_READ, STEP_SHOW, STEP_KEYS };
constexpr int kStayInLoop = -1;

// How the directory browser is entered next: at its remembered place when
// the user comes back from an archive, read afresh otherwise.
int next_dir_mode = DIR_READ;
// The previous key of the loop, for Home and End pressed twice.
int last_key = 0;
// The whole screen, saved around every handler.
FarPtr handler_screen;
int handler_screen_rows = 0;


[[noreturn]] void end_program() { rt_exit(0); }

bool names_file(const char* spec) { return spec[0] && !text_has_wildcard(spec) && file_exists(spec); }

void save_screen() {
    if (handler_screen.is_null()) return;
    scr_get_rect(0, 0, handler_screen_rows - 1, 79, handler_screen.host());
}
void restore_screen() {
    if (handler_screen.is_null()) return;
    scr_put_rect(0, 0, handler_screen_rows - 1, 79, handler_screen.host());
}

// The viewer of a file that is no archive the browser can show.
void view_file(const char* path) { dir_show_file(path, KEY_ENTER); }

// After a read that showed nothing: back to the parent of a nested
// archive, to the directory list, or the end.
int after_failed_read() {
    if (nest_level >= 0) {
        nest_leave();
        return STEP_READ;
    }
    if (dir_browser_mode) {
        next_dir_mode = DIR_SHOW;
        return STEP_START_OVER;
    }
    end_program();
}

// ---- Starting over ---------------------------------------------------------------

// Starting over on one file: it is to be opened.
int open_single_file(const char* path) {
    copy_text(archive_path, sizeof archive_path, path);
    copy_text(archive_spec, sizeof archive_spec, browser_spec);
    if (!members.base.is_null() && members.capacity > 0)
        std::memset(members.base.host(), 0, static_cast<size_t>(members.capacity) * sizeof(MemberRecord));
    members.last_index = -1;
    if (!names_file(archive_path)) {
        dos_format("%s not found.\n", archive_path);
        kbd_get(&input_context, KBD_RAW);
        end_program();
    }
    // "*" as the configured extraction directory: every archive extracts
    // into its own directory.
    if (std::strcmp(cfg().extraction_dir, "*") == 0) {
        char dir[kArchivePathSize];
        copy_text(dir, sizeof dir, archive_path);
        char* slash = std::strrchr(dir, '\\');
        if (slash) {
            slash[1] = 0;
            copy_text(extraction_dir, sizeof extraction_dir, dir);
            take_extraction_dir();
        }
    }
    return STEP_READ;
}

// Asks for another drive and directory; Esc there ends the program.
int ask_new_directory() {
    const char* saved_topic = current_help_topic;
    if (change_dir_dialog(browser_spec) == -1) end_program();
    current_help_topic = saved_topic;
    return STEP_START_OVER;
}

// F7 from the directory browser, or F2 in the "no matching files" box: the
// key table's create command, installed from above; the list is read again
// afterwards, showing what was made.
int create_new_archive() {
    KeyTableRow* row = key_table_find(KEY_F7);
    if (row && row->handler) row->handler();
    else not_available_yet("Create a new COMPRESSED file");
    return STEP_START_OVER;
}

int no_matching_files() {
    current_help_topic = "nomatch";
    int key = msg_info("No matching files were found in Dir.", browser_spec,
                       "ESC=EXIT, F1=HELP, F2=CREATE new archive, F3=goto NEW directory", 0);
    current_help_topic = "main";
    switch (key) {
    case KEY_ESC: end_program();
    case KEY_F2: return create_new_archive();
    case KEY_F3: return ask_new_directory();
    default: return STEP_START_OVER;
    }
}

int run_directory_browser() {
    dir_browser_mode = true;
    int attr = colour_attr(cfg().list_colour);
    scr_clear_rect(1, 0, video_state.rows - 1, 79, attr);
    view_title_line();
    int mode = next_dir_mode;
    next_dir_mode = DIR_READ;
    int outcome = dir_browse_main(mode, browser_spec);
    current_help_topic = "main";
    switch (outcome) {
    case DIR_CHOSEN: return open_single_file(dir_chosen_file);
    case DIR_CREATE: return create_new_archive();
    case DIR_EMPTY: return no_matching_files();
    case DIR_MISSING:
        msg_error("Dir does not exist", browser_spec);
        return ask_new_directory();
    case DIR_QUIT: end_program();
    default: return STEP_START_OVER;
    }
}

int start_over() {
    // Open levels are left first, so that a changed copy is put back.
    while (nest_level >= 0) nest_leave();
    keep_list_position = false;
    browser_complete_spec(browser_spec);
    if (browser_spec_is_mask(browser_spec)) return run_directory_browser();
    dir_browser_mode = false;
    return open_single_file(browser_spec);
}

// ---- Reading and showing --------------------------------------------------------

bool keep_position_for_show = false;

int read_step() {
    int result = browser_read_archive();
    keep_position_for_show = keep_list_position;
    keep_list_position = false;
    if (result == READ_OK) return STEP_SHOW;
    browser_report_read(result);
    view_file(archive_path);
    return after_failed_read();
}

int show_step() {
    list_new_archive(static_cast<char>(archive_kind), keep_position_for_show);
    keep_position_for_show = false;
    view_show_archive();
    last_key = 0;
    if (members.count() == 0) {
        msg_info("No file found in Compr file or", "none matching file mask.", "Press any key to continue", 0);
        return after_failed_read();
    }
    return STEP_KEYS;
}

// ---- Handlers -----------------------------------------------------------------------

// What the loop does after a handler's result.
int follow_result(int result) {
    switch (result) {
    case BR_REREAD: return STEP_READ;
    case BR_START_OVER: next_dir_mode = DIR_READ; return STEP_START_OVER;
    case BR_REDRAW_TOP:
        list_to_top();
        break;
    case BR_REDRAW:
    case BR_REDRAW_AT:
        list_sync_row();
        break;
    default:
        return kStayInLoop;
    }
    // The page is drawn every turn; the bottom line may show totals that
    // the handler changed under the screen it restored.
    if (member_list.show_totals) view_legend_plain();
    return kStayInLoop;
}

void point_current_member() {
    int i = member_list.current_index;
    current_member = (i >= 0 && i < members.count()) ? &members[i] : nullptr;
}

// The handler contract, for a key's row and for a menu item alike: refused
// on a spanned ZIP when the row says so; the screen saved, the row's help
// topic set and the current member pointed at; afterwards back in the
// start-up directory with the topic "main" and the screen as it was. `row`
// may be null (a menu item whose key has no row).
template <typename Handler>
int run_handler(const KeyTableRow* row, Handler handler) {
    if (row && row->spanned_refused && browser_spanned_zip()) {
        msg_error("Not supported for spanned ZIP files.", "");
        return kStayInLoop;
    }
    save_screen();
    if (row && row->topic && row->topic[0]) current_help_topic = row->topic;
    point_current_member();
    int result = handler();
    change_dir(startup_cwd);
    current_help_topic = "main";
    restore_screen();
    return follow_result(result);
}

int run_row(const KeyTableRow& row) {
    return run_handler(&row, [&row] { return row.handler ? row.handler() : not_available_yet(row.what); });
}

// The menu bar: an item without an action pushes its key once; one with
// an action runs it as its key's row would.
int run_menu() {
    int pick = colour_attr(cfg().pick_colour);
    int pick_selection = colour_attr(cfg().pick_selection_colour);
    FarPtr chosen = menu_run(archive_menu_bar(), pick, pick_selection);
    current_help_topic = "main";
    if (chosen.is_null()) return kStayInLoop;
    const MenuItem* item = dos_ref<MenuItem>(chosen);
    int key = uint16_t(item->key);
    if (item->action.is_null()) {
        if (key != 0) key_push(key, 1);
        return kStayInLoop;
    }
    return run_handler(key_table_find(key), [chosen] { return menu_call_action(chosen); });
}

int change_directory() {
    save_screen();
    current_help_topic = "f2";
    int result = change_dir_dialog(browser_spec);
    current_help_topic = "main";
    restore_screen();
    if (result == 3) {
        next_dir_mode = DIR_READ;
        return STEP_START_OVER;
    }
    if (result == 2) return STEP_READ;
    return kStayInLoop;
}

int leave_archive() {
    member_list.tagged_count = 0;
    if (nest_level >= 0) {
        nest_leave();
        return STEP_READ;
    }
    if (dir_browser_mode) {
        next_dir_mode = DIR_SHOW;
        return STEP_START_OVER;
    }
    end_program();
}

// ---- The key loop ----------------------------------------------------------------------

int dispatch(int key, int thumb_row) {
    int previous = last_key;
    last_key = key;
    MemberListState& s = member_list;
    int count = members.count();
    switch (key) {
    case KEY_UP:
    case KEY_SHIFT_TAB:
    case KEY_BACKSPACE:
        list_move_up();
        return kStayInLoop;
    case KEY_DOWN:
        list_move_down();
        return kStayInLoop;
    case KEY_PGUP:
        view_page_up(s.top_index, s.current_index, count, list_height);
        list_sync_row();
        return kStayInLoop;
    case KEY_PGDN:
        view_page_down(s.top_index, s.current_index, count, list_height);
        list_sync_row();
        return kStayInLoop;
    case KEY_HOME:
        if (previous != KEY_HOME) {
            view_page_top(s.top_index, s.current_index, count, list_height);
            list_sync_row();
            return kStayInLoop;
        }
        last_key = KEY_CTRL_HOME;
        [[fallthrough]];
    case KEY_CTRL_HOME:
        view_first(s.top_index, s.current_index, count, list_height);
        s.h_offset = 1;
        list_sync_row();
        return kStayInLoop;
    case KEY_END:
        if (previous != KEY_END) {
            view_page_bottom(s.top_index, s.current_index, count, list_height);
            list_sync_row();
            return kStayInLoop;
        }
        // Remembered as Ctrl-End, so the End pushed below is a single End.
        last_key = KEY_CTRL_END;
        [[fallthrough]];
    case KEY_CTRL_END:
        view_last_page(s.top_index, s.current_index, count, list_height);
        list_sync_row();
        key_push(KEY_END, 1);
        return kStayInLoop;
    case KEY_LEFT:
        list_scroll_left();
        return kStayInLoop;
    case KEY_RIGHT:
        list_scroll_right();
        return kStayInLoop;
    case ' ':
    case '+':
    case '-':
    case 0x182:   // Alt-minus
    case 0x183:   // Alt-equals
    case 0x1F9:   // the mouse's selection key
        list_tag_key(key);
        return kStayInLoop;
    case '/':
    case '\\':
        return run_menu();
    case KEY_ALT_T:
        list_toggle_bottom_line();
        view_legend_plain();
        return kStayInLoop;
    case KEY_F2:
        return change_directory();
    case KEY_MOUSE_CLICK:
        view_mouse_click(key, thumb_row);
        return kStayInLoop;
    case KEY_ESC:
        return leave_archive();
    default:
        break;
    }
    const KeyTableRow* row = key_table_find(key);
    if (!row) return kStayInLoop;
    return run_row(*row);
}

int key_loop() {
    for (;;) {
        list_sync_row();
        list_draw_page();
        view_indicators();
        int thumb_row = list_scroll_bar();
        list_highlight(member_list.current_row);
        if (cursor_tracking) cur_set(member_list.current_row, 1);
        if (startup_macro_file[0]) {
            char name[sizeof startup_macro_file];
            copy_text(name, sizeof name, startup_macro_file);
            startup_macro_file[0] = 0;
            mac_load(name);
        }
        int key = key_pending() ? key_pop() : kbd_get(&input_context, KBD_NORMAL);
        // Letters are commands in upper case; 's' is a command of its own.
        if (key >= 'a' && key <= 'z' && key != 's') key -= 'a' - 'A';
        int step = dispatch(key, thumb_row);
        if (step != kStayInLoop) return step;
    }
}

int menu_quit(MenuItem*) { return browser_quit(); }
int menu_quit_to_extraction_dir(MenuItem*) { return browser_quit_to_extraction_dir(); }

void begin_run() {
    browser_state_reset();
    copy_text(first_spec, sizeof first_spec, startup_spec);
    nest_reset();
    list_init();
    next_dir_mode = DIR_READ;
    last_key = 0;
    keep_position_for_show = false;
    option_commands_bind();
    archive_ops_bind();
    member_programs_bind();
    menu_set_action(MENU_ACT_QUIT, menu_quit);
    menu_set_action(MENU_ACT_QUIT_TO_EXTRACT_DIR, menu_quit_to_extraction_dir);
    current_help_topic = "main";
    handler_screen_rows = video_state.rows ? video_state.rows : 25;
    handler_screen = dos_farmalloc(static_cast<uint32_t>(handler_screen_rows) * 160);
    if (handler_screen.is_null()) {
        out_of_memory_report();
        end_program();
    }
}

}  // namespace

bool browser_spec_is_mask(const char* spec) { return text_has_wildcard(spec) || std::strstr(spec, "$.$"); }

void browser_complete_spec(char* spec) {
    constexpr size_t kSize = kBrowserSpecSize;
    bool exists = names_file(spec);
    if (!exists) {
        bool took_default = false;
        if (!std::strchr(spec, '.')) {
            // The archives-only mask has no real extension: a name typed
            // without one is tried with each archive extension in turn, so
            // "trux demo" opens demo.zip as it would with ".zip" as default.
            char tries[sizeof cfg().archive_extensions + 1];
            if (std::strcmp(default_mask_ext, ".$") == 0) {
                copy_text(tries, sizeof tries, cfg().archive_extensions);
            } else {
                copy_text(tries, sizeof tries, default_mask_ext);
            }
            for (char* ext = std::strtok(tries, ","); ext && !took_default; ext = std::strtok(nullptr, ",")) {
                char with_ext[kBrowserSpecSize];
                copy_text(with_ext, sizeof with_ext, spec);
                append_text(with_ext, sizeof with_ext, ext);
                if (std::strlen(spec) + std::strlen(ext) < kSize && names_file(with_ext)) {
                    copy_text(spec, kSize, with_ext);
                    exists = took_default = true;
                }
            }
        }
        if (!took_default) {
            if (std::strlen(spec) < static_cast<size_t>(kPathSize)) {
                char path[kPathSize];
                copy_text(path, sizeof path, spec);
                full_path(path);
                path_add_slash(path);
                copy_text(spec, kSize, path);
            }
        }
    }

    // The parts: drive, directory (with its "\"), name, extension.
    char drive = 0;
    const char* rest = spec;
    if (char_is_letter(spec[0]) && spec[1] == ':') {
        drive = char_upper(spec[0]);
        rest = spec + 2;
    }
    if (!drive) drive = static_cast<char>('A' + dos_get_drive());
    const char* last_slash = std::strrchr(rest, '\\');
    const char* base = last_slash ? last_slash + 1 : rest;
    char dir[kSize * 2] = "";
    size_t dir_len = static_cast<size_t>(base - rest);
    if (dir_len >= kSize) dir_len = kSize - 1;
    std::memcpy(dir, rest, dir_len);
    dir[dir_len] = 0;
    if (dir[0] != '\\') {
        // Relative to the current directory of its drive.
        char cwd[68] = "";
        if (dos_get_cwd(static_cast<uint8_t>(drive - 'A' + 1), cwd) != 0) cwd[0] = 0;
        char absolute[kSize * 2];
        buf_format(absolute, sizeof absolute, "\\%s%s%s", cwd, cwd[0] ? "\\" : "", dir);
        copy_text(dir, sizeof dir, absolute);
    }
    const char* dot = std::strrchr(base, '.');
    char name[kSize] = "", ext[kSize] = "";
    size_t name_len = dot ? static_cast<size_t>(dot - base) : std::strlen(base);
    if (name_len >= sizeof name) name_len = sizeof name - 1;
    std::memcpy(name, base, name_len);
    name[name_len] = 0;
    copy_text(ext, sizeof ext, dot ? dot : "");
    if (!name[0]) copy_text(name, sizeof name, default_mask_name);
    if (!ext[0]) copy_text(ext, sizeof ext, default_mask_ext);
    if (exists) return;
    char rebuilt[kSize * 4];
    buf_format(rebuilt, sizeof rebuilt, "%c:%s%s%s", drive, dir, name, ext);
    copy_text(spec, kSize, rebuilt);
}

void browser_main_loop() {
    begin_run();
    int step = STEP_START_OVER;
    for (;;) {
        switch (step) {
        case STEP_START_OVER: step = start_over(); break;
        case STEP_READ: step = read_step(); break;
        case STEP_SHOW: step = show_step(); break;
        default: step = key_loop(); break;
        }
    }
}
