#include "startup/startup.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "archive/member_table.h"
#include "archive/readers.h"
#include "config/archivers.h"
#include "config/configured_program.h"
#include "convert/convert_commands.h"
#include "convert/create_archive.h"
#include "convert/file_id_diz.h"
#include "exec/run_program.h"
#include "exec/screen_store.h"
#include "exec/swap.h"
#include "dirbrowse/dir_browse.h"
#include "dirbrowse/dir_pick.h"
#include "filemgmt/copy_move.h"
#include "filemgmt/descriptions.h"
#include "filemgmt/tree.h"
#include "pc/bios/video.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_console.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/multiplex.h"
#include "print/print.h"
#include "startup/config.h"
#include "tools/text_search.h"
#include "tools/uuencode.h"
#include "ui/break_hooks.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/help.h"
#include "ui/ini.h"
#include "ui/kbd.h"
#include "ui/mouse.h"
#include "ui/msgbox.h"
#include "ui/multitask.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/timing.h"
#include "ui/video_state.h"

namespace {

constexpr int kFileRecordSize = 23;
constexpr int kMemberRecordSize = 34;
constexpr int kMinMembers = 50;

bool config_path_given = false;

// The screen as it was found, and whether the line count was changed.
int dos_cursor_row = 0;
int dos_cursor_col = 0;
uint8_t cursor_start = 6;
uint8_t cursor_end = 7;
bool lines_changed = false;

const char* const kUsage[] = {
    "TRUX Command line options are:\n\n",      "/E{EXTRACT-DIRECTORY}\n",
    "/L running on LCD monitor\n",              "/PLAY={macro file to play at startup}\n",
    "/C{config-file-name}\n",                   "/4 activate 4DOS description display\n",
};

// Console text before the screen is taken over: lines end in a bare LF,
// which the console shows as a new line.
void console_printf(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    buf_vformat(line, sizeof line, format, args);
    va_end(args);
    dos_puts(line);
}

// Every global back to how the program starts (tests run the start-up more
// than once in one process).
void reset_state() {
    program_dir[0] = startup_cwd[0] = startup_cwd_path[0] = config_path[0] = 0;
    work_dir[0] = work_dir_parent[0] = work_dir_wildcard[0] = response_list_path[0] = 0;
    work_dir_from_env = false;
    extraction_dir[0] = option_extract_dir[0] = startup_spec[0] = 0;
    default_mask_name[0] = default_mask_ext[0] = startup_macro_file[0] = 0;
    lcd_mode = four_dos_descriptions = four_dos_present = authenticity_on = false;
    copy_text(trace_setting, sizeof trace_setting, "N");
    comspec[0] = scan_log_name[0] = 0;
    cpu_type = 486;
    initial_free_memory = free_memory = 0;
    free_memory_measured = false;
    file_table_area[0] = file_table_area[1] = dos_screen_save = FarPtr();
    screen_buffers[0] = screen_buffers[1] = FarPtr();
    screen_store = 0;
    std::memset(user_menu, 0, sizeof user_menu);
    user_menu_count = 0;
    std::memset(printer_names, 0, sizeof printer_names);
    copy_text(printer_destination, sizeof printer_destination, "lpt1");
    help_file_path[0] = 0;
    current_help_topic = nullptr;
    quit_to_extraction_dir = false;
    lines_changed = false;
    members = MemberTable{};
    dir_names = DirNameTable{};
    video_state = VideoState{};
    cursor_tracking = 0;
}

// Drive and directory of the current drive as "C:\DIR" (and "\DIR").
void record_current_dir() {
    startup_drive = dos_get_drive();
    current_drive = startup_drive;
    extraction_drive = startup_drive;
    char cwd[68] = "";
    (void)dos_get_cwd(0, cwd);  // a current directory that cannot be told counts as the root
    startup_cwd[0] = static_cast<char>('A' + startup_drive);
    startup_cwd[1] = ':';
    startup_cwd[2] = '\\';
    copy_text(startup_cwd + 3, sizeof startup_cwd - 3, cwd);
    copy_text(startup_cwd_path, sizeof startup_cwd_path, startup_cwd + 2);
}

void take_program_dir() {
    const std::string& p = pc::process().program_path;
    size_t cut = p.find_last_of("\\:");
    copy_text(program_dir, sizeof program_dir, cut == std::string::npos ? "" : p.substr(0, cut + 1).c_str());
}

// "/?" anywhere: the usage text, and the end. Nothing start-up does before
// it reads the options shows, so it is answered before the PATH is searched.
void usage_if_asked() {
    for (const std::string& arg : pc::process().args) {
        if (arg.size() < 2 || arg[0] != '/' || arg[1] != '?') continue;
        for (const char* line : kUsage) dos_puts(line);
        rt_exit(0);
    }
}

void parse_options() {
    for (const std::string& arg : pc::process().args) {
        if (arg.empty()) continue;
        if (arg[0] != '/') {
            copy_text(startup_spec, sizeof startup_spec, arg.c_str());
            continue;
        }
        char a[128];
        copy_text(a, sizeof a, arg.c_str());
        text_upper(a);
        switch (a[1]) {
            case 'D':
                copy_text(trace_setting, sizeof trace_setting, "1");
                break;
            case 'E':
                if (a[2] && a[3] == ':') copy_text(option_extract_dir, sizeof option_extract_dir, a + 2);
                break;
            case 'L':
                lcd_mode = true;
                break;
            default:
                // Every other option cancels a macro named before it.
                startup_macro_file[0] = 0;
                if (std::strncmp(a, "/PLAY=", 6) == 0 && a[6]) {
                    char name[80];
                    copy_text(name, sizeof name, a + 6);
                    if (!file_exists(name)) {
                        copy_text(name, sizeof name, program_dir);
                        append_text(name, sizeof name, a + 6);
                    }
                    if (file_exists(name)) copy_text(startup_macro_file, sizeof startup_macro_file, name);
                } else if (a[1] == 'C') {
                    copy_text(config_path, sizeof config_path, a + 2);
                    config_path_given = true;
                } else if (a[1] == '4') {
                    four_dos_descriptions = true;
                }
                break;
        }
    }
}

// Finds the configuration file: /C, TRUXCFG, or trux.cfg on the PATH.
bool find_config() {
    if (!config_path_given) {
        if (const char* env = rt_getenv("TRUXCFG")) {
            copy_text(config_path, sizeof config_path, env);
        } else if (!path_search("trux.cfg", config_path, sizeof config_path)) {
            config_path[0] = 0;
        }
    }
    if (config_path[0] && is_file(config_path)) return true;
    console_printf("%s\n", kProgramVersion);
    if (config_path[0])
        console_printf("The TRUX configuration file %s could not be found.\n", config_path);
    else
        dos_puts("The TRUX configuration file trux.cfg could not be found in the current directory or on the PATH.\n");
    dos_puts("This release of TRUX must have an external config file.\n");
    dos_puts("Use the truxcfg program to create the config file (truxcfg init).\n");
    return false;
}

void detect_display() {
    int mode = vid_get_mode();
    vid_detect();
    video_state.video_segment = mt_detect(video_state.video_segment);
    four_dos_present = is_4dos() != 0;
    if (!four_dos_present) four_dos_descriptions = false;
    vid_ext_startup();
    mode = vid_get_mode();
    if (video_state.color_adapter && mode == 2) {
        video_state.mono_forced = 1;
    } else if (video_state.color_adapter && mode != 3) {
        vid_set_mode(3);
    } else if (video_state.mono_adapter && mode != 7) {
        vid_set_mode(7);
    }
    startup_rows = video_state.rows;
}

void load_configuration() {
    if (cfg_load(config_path) != 0) {
        console_printf("Error reading cfg file %s\n", config_path);
        rt_exit(1);
    }
    cfg_check(config_path);
    const char* av = rt_getenv("TRUXAV");
    authenticity_on = av && av[0] == 'Y';
    cfg_repair();
}

void make_work_dir() {
    if (const char* env = rt_getenv("TRUXWORK")) {
        work_dir_from_env = true;
        copy_text(work_dir, sizeof work_dir, env);
        size_t n = std::strlen(work_dir);
        if (n > 0 && work_dir[n - 1] == '\\') work_dir[n - 1] = 0;
        if (!dir_exists(work_dir)) (void)dos_mkdir(work_dir);  // dir_exists below tells
        if (!dir_exists(work_dir)) {
            console_printf("Working Dir %s\n", work_dir);
            dos_puts("specified by environment variable TRUXWORK, does not exist.\n");
            dos_getch();
            rt_exit(0);
        }
        return;
    }
    uint8_t drive = work_drive_letter ? static_cast<uint8_t>(work_drive_letter - 'A') : dos_get_drive();
    char cwd[68] = "";
    // A current directory that cannot be told counts as the root.
    (void)dos_get_cwd(static_cast<uint8_t>(drive + 1), cwd);
    work_dir_parent[0] = static_cast<char>('A' + drive);
    work_dir_parent[1] = ':';
    work_dir_parent[2] = '\\';
    copy_text(work_dir_parent + 3, sizeof work_dir_parent - 3, cwd);
    copy_text(work_dir, sizeof work_dir, work_dir_parent);
    append_text(work_dir, sizeof work_dir, cwd[0] ? "\\Z#" : "Z#");
    if (dos_mkdir(work_dir) == 0) return;
    if (!dir_exists(work_dir)) {
        // A directory TRUX may not write in (or a file of that name).
        console_printf("The TRUX working directory %s cannot be made.\n", work_dir);
        dos_puts("Start TRUX in a directory it may write in, or name one with TRUXWORK.\n");
        rt_exit(1);
    }
    console_printf("The TRUX working directory %s already exists\n", work_dir);
    dos_puts("Enter a U to use or an A to terminate TRUX (U or A?)->");
    for (;;) {
        int c = dos_getch();
        if (c == 0) {
            dos_getch();   // the scan code of an extended key
            continue;
        }
        c = char_upper(static_cast<char>(c));
        if (c != 'A' && c != 'U') continue;
        // The answer shows, and what follows starts on a line of its own.
        console_printf("%c\n", c);
        if (c == 'A') rt_exit(0);
        break;
    }
    remove_tree(work_dir, 0);
    (void)dos_mkdir(work_dir);  // it was there a moment ago; the operations that use it report a failure
    change_dir(startup_cwd);
}

void remove_work_dir() {
    if (work_dir_from_env || !work_dir[0]) return;
    change_dir(work_dir_parent[0] ? work_dir_parent : startup_cwd);
    remove_tree(work_dir, 0);
    (void)dos_rmdir(work_dir);  // what cannot be removed stays behind
    change_dir(startup_cwd);
}

// Splits a DOS file specification like the run-time library's fnsplit.
void split_spec(const char* spec, char* name9, char* ext5) {
    const char* base = spec;
    for (const char* p = spec; *p; ++p) {
        if (*p == '\\' || *p == ':' || *p == '/') base = p + 1;
    }
    const char* dot = std::strrchr(base, '.');
    size_t name_len = dot ? static_cast<size_t>(dot - base) : std::strlen(base);
    if (name_len > 8) name_len = 8;
    std::memcpy(name9, base, name_len);
    name9[name_len] = 0;
    copy_text(ext5, 5, dot ? dot : "");
}

void collapse_backslashes(char* s) {
    char* out = s;
    for (const char* p = s; *p; ++p) {
        if (*p == '\\' && out > s && out[-1] == '\\') continue;
        *out++ = *p;
    }
    *out = 0;
}

// The last part of a path (after its last "\", "/" or ":").
const char* last_part(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    return base;
}

void make_spec_full_path() {
    char full[128];
    if (dos_truename(startup_spec, full) == 0) {
        // The canonical name spells a mask out in "?"s ("*.*" as
        // "????????.???"), which the file list's match takes for names of
        // just that length: the mask stays as it was typed.
        if (text_has_wildcard(last_part(startup_spec))) {
            char mask[84];
            copy_text(mask, sizeof mask, last_part(startup_spec));
            text_upper(mask);
            char* slash = std::strrchr(full, '\\');
            if (slash) {
                slash[1] = 0;
                append_text(full, sizeof full, mask);
            }
        }
        copy_text(startup_spec, sizeof startup_spec, full);
        if (dir_exists(startup_spec)) {
            append_text(startup_spec, sizeof startup_spec, "\\");
            append_text(startup_spec, sizeof startup_spec, default_mask_name);
            append_text(startup_spec, sizeof startup_spec, default_mask_ext);
            collapse_backslashes(startup_spec);
        }
        return;
    }
    char built[84];
    copy_text(built, sizeof built, startup_spec);
    if (!std::strchr(built, '\\')) {
        char t[84];
        copy_text(t, sizeof t, startup_cwd_path);
        append_text(t, sizeof t, "\\");
        append_text(t, sizeof t, built);
        copy_text(built, sizeof built, t);
    }
    if (!std::strchr(built, ':')) {
        char t[84] = "X:";
        t[0] = static_cast<char>('A' + current_drive);
        append_text(t, sizeof t, built);
        copy_text(built, sizeof built, t);
    }
    collapse_backslashes(built);
    copy_text(startup_spec, sizeof startup_spec, built);
}

// TRUX's own storage (eight screen areas) in EMS or XMS.
bool try_screen_store(char letter) { return screen_store_try(letter); }

void choose_screen_store() {
    ConfigBlock& c = cfg();
    if (const char* use = rt_getenv("TRUXUSE")) {
        for (int i = 0; i < 2 && use[i]; ++i) c.memory_use[i] = use[i];
    }
    c.memory_use[0] = char_upper(c.memory_use[0]);
    c.memory_use[1] = char_upper(c.memory_use[1]);
    screen_store = 0;
    if (try_screen_store(c.memory_use[0])) {
        screen_store = c.memory_use[0];
    } else if (try_screen_store(c.memory_use[1])) {
        screen_store = c.memory_use[1];
    }
}

// Also before the exit routine is in place: the work directory made for
// this run goes, so that the next start does not ask about it.
[[noreturn]] void out_of_memory() {
    out_of_memory_report();
    remove_work_dir();
    rt_exit(0);
}

void key_wait() { dos_getch(); }

void trace_report() {
    ConfigBlock& c = cfg();
    dos_format("User mouse option is set to %c\n", c.mouse);
    if (input_context.mouse_present) {
        dos_format("Mouse driver was found with %d Buttons\n", input_context.buttons);
    } else {
        dos_format("Mouse driver was not found\n");
    }
    dos_format("Initial memory available = %lu\n", static_cast<unsigned long>(initial_free_memory));
    dos_format("Size of zip structure = %d\n", kMemberRecordSize);
    dos_format("Size of file struct = %d\n", kFileRecordSize);
    dos_format("Desqview detection flag=%d\n", mt_desqview);
    dos_format("Monitor information:\n");
    dos_format("  Color=%d Mono=%d Cga=%d EGA=%d Vga=%d\n", video_state.color_adapter, video_state.mono_adapter,
               video_state.snow_check, video_state.ega, video_state.vga);
    dos_format("  Rows=%d Cols=%d Video-sgement=%4.4x\n", video_state.rows, video_state.cols,
               video_state.video_segment);
    dos_format("Size of opt=%d\n", static_cast<int>(sizeof(ConfigBlock)));
    dos_format("OSMAJOR = %d\n", dos_version() & 0xFF);
    dos_format("CPU TYPE=%d\n", cpu_type);
    key_wait();
}

// What the browsers allocate after the member table, at most at once: the
// whole-screen saves (the archive browser's own around its commands, one
// while an archive is read, the directory list's and its commands', a
// second list's and its commands', a menu command's), and the smaller
// buffers (the menu's drop-down save, the viewer's block, pick lists,
// mouse regions).
uint32_t room_after_member_table() {
    constexpr uint32_t kScreenSaves = 7;
    constexpr uint32_t kSmallBuffers = 16 * 1024;
    uint32_t rows = video_state.rows > 0 ? static_cast<uint32_t>(video_state.rows) : 25;
    return kScreenSaves * rows * 160 + kSmallBuffers;
}

void allocate_tables() {
    ConfigBlock& c = cfg();
    int files = files_per_directory;
    uint32_t file_bytes = files > 0 ? static_cast<uint32_t>(files) * kFileRecordSize : 0;
    for (FarPtr& t : file_table_area) t = file_bytes ? dos_farcalloc(file_bytes) : FarPtr();
    if (trace_setting[0] == '2') {
        dos_format("Size of file area = %u\n", static_cast<unsigned>(file_bytes & 0xFFFF));
        dos_format("Size of arc area = %lu\n",
                   static_cast<unsigned long>((static_cast<long>(members_per_archive) + 2) * kMemberRecordSize));
        dos_format("memory now available = %lu\n", static_cast<unsigned long>(dos_coreleft()));
        dos_format("CFG-FILE=%s\n", config_path);
        key_wait();
    }

    // The member table adapts to the memory there is, down to 50 members,
    // but never takes the room the browsers need afterwards: that is held
    // while the table is sized and given back once it stands.
    FarPtr room = dos_farmalloc(room_after_member_table());
    int count = members_per_archive;
    // Null until a table is had: with no members asked for, none is.
    FarPtr table(0, 0);
    if (count > 0 && !room.is_null()) {
        // No table can be larger than the largest free block.
        long fits = static_cast<long>(dos_coreleft() / kMemberRecordSize) - 2;
        if (count > fits) count = fits < kMinMembers ? 0 : static_cast<int>(fits);
        while (count > 0) {
            table = dos_farcalloc(static_cast<uint32_t>(count + 2) * kMemberRecordSize);
            if (!table.is_null() || --count < kMinMembers) break;
        }
    }
    dos_farfree(room);
    if (!table.is_null() && count != members_per_archive) {
        dos_format("Files per compressed file adjusted to %d.\n", count);
        c.members_per_archive = static_cast<uint16_t>(count);
        delay_cs(100);
    }
    if (table.is_null() || file_table_area[0].is_null() || file_table_area[1].is_null()) out_of_memory();
    members.base = table;
    members.capacity = static_cast<int16_t>(count);
    members.last_index = -1;
    members.table_full = 0;

    // The directory-name table is small and lives in the data segment, so
    // it does not compete with the member table for the far heap.
    FarPtr names = pc::static_alloc(static_cast<uint16_t>(dir_name_slot_count * kDirNameSlotSize));
    if (names.is_null()) out_of_memory();
    dir_names.base = names;
    dir_names.slots = dir_name_slot_count;
    free_memory = dos_coreleft();
}

// The monitor is the user's terminal: a configured 43 or 50 lines that it
// is too short for becomes the next line count it can show.
int lines_that_fit(int wanted) {
    int room = pc::display_rows();
    if (room <= 0) return wanted;
    if (wanted == 50 && room < 50) wanted = 43;
    if (wanted == 43 && room < 43) wanted = 25;
    return wanted;
}

// ---- The phases of the initialisation ----------------------------------------

// Where the program and the user are, and the environment settings: the
// prompt children see, TRACE and COMSPEC. EXPAND is looked for as the
// configured programs are: never in the directory TRUX starts in, then
// TRUX's own directory and the current one.
void take_places_and_environment() {
    take_program_dir();
    std::string expand;
    if (find_configured_program("expand.exe", expand)) copy_text(arc_expand_path(), 80, expand.c_str());
    cpu_type = 486;
    record_current_dir();
    rt_putenv("PROMPT=Type EXIT to return to TRUX$_$P$G");
    if (const char* t = rt_getenv("TRACE")) copy_text(trace_setting, sizeof trace_setting, t);
    if (const char* cs = rt_getenv("COMSPEC")) copy_text(comspec, sizeof comspec, cs);
}

// The options, the configuration file, the scan log and COMSPEC; then the
// display, and the configuration read and repaired. False when there is no
// configuration file.
bool take_options_and_configuration() {
    parse_options();
    if (!find_config()) return false;
    if (const char* log = rt_getenv("TRUXLOG")) copy_text(scan_log_name, sizeof scan_log_name, log);
    if (!comspec[0]) copy_text(comspec, sizeof comspec, "COMMAND.COM");
    detect_display();
    load_configuration();
    // /4, or the setting for descriptions beside the details, starts the
    // directory browser with them shown.
    descriptions_shown = four_dos_present && (four_dos_descriptions || cfg().descriptions_with_details == 'Y');
    return true;
}

// The work directory and where swapping may go; the default file mask and
// the work-directory wildcard.
void prepare_work_dir() {
    make_work_dir();
    swap_allow_ems(swap_ems_allowed);
    swap_allow_xms(swap_xms_allowed);
    swap_restore_directory(1);
    split_spec(cfg().startup_spec, default_mask_name, default_mask_ext);
    if (!default_mask_name[0]) copy_text(default_mask_name, sizeof default_mask_name, "*");
    if (!default_mask_ext[0]) copy_text(default_mask_ext, sizeof default_mask_ext, ".zip");
    copy_text(work_dir_wildcard, sizeof work_dir_wildcard, work_dir);
    append_text(work_dir_wildcard, sizeof work_dir_wildcard, "\\*.*");
}

// The start-up specification, made a full path once its drive can be read
// (false, after the critical error's box, when it cannot).
bool take_startup_spec() {
    if (!startup_spec[0]) copy_text(startup_spec, sizeof startup_spec, cfg().startup_spec);
    if (!probe_drive(startup_spec)) return false;
    make_spec_full_path();
    return true;
}

// The DOS screen kept, in the screen store or a buffer of its own, with
// the DOS cursor, so that the exit routine can give both back.
void keep_dos_screen() {
    if (lcd_mode) cfg_use_mono_palette();
    choose_screen_store();
    int rows = video_state.rows;
    if (cfg().keep_dos_screen != 'N') {
        if (!screen_store) {
            dos_screen_save = dos_farmalloc(static_cast<uint32_t>(rows) * 160);
            if (dos_screen_save.is_null()) out_of_memory();
            scr_get_rect(0, 0, rows - 1, 79, dos_screen_save.host());
        } else {
            screen_store_save(0);
        }
        cur_get(dos_cursor_row, dos_cursor_col);
    }
    uint8_t r = 0, col = 0;
    bios_get_cursor(0, r, col, cursor_start, cursor_end);
    dos_cursor_row = r;
    dos_cursor_col = col;
}

// The help file (the program does not run without it), the clock and the
// list file in the work directory. The clock on the title line is the idle
// work of every key wait: the key reader's own idle callback, and the
// context's until a screen with a key legend installs its own.
void take_help_clock_and_list_file() {
    if (!path_search("TRUX.hlp", help_file_path, sizeof help_file_path)) {
        msg_error("Help file TRUX.HLP not found", "Program ending");
        rt_exit(0);
    }
    help_install(help_file_path, KEY_F1);
    copy_move_set_picker(dir_pick_chosen);
    current_help_topic = "main";
    kbd_idle_callback = kbd_show_clock;
    input_context.on_idle = kbd_show_clock;
    copy_text(response_list_path, sizeof response_list_path, work_dir);
    append_text(response_list_path, sizeof response_list_path, "\\$z.$");
}

// The line count, the mouse and the layout of the screen's rows; the browsers' screen
// buffers when there is no screen store.
void lay_out_screen() {
    vid_choose_lines(lines_that_fit(screen_lines_wanted), lcd_mode);
    lines_changed = video_state.rows != startup_rows;
    mouse_startup();
    bool mouse = input_context.mouse_present != 0;
    vid_set_layout(mouse);
    int rows = video_state.rows;
    dos_window_bottom = rows >= 26 ? rows - 4 : 23;
    list_first_row = 4;
    list_last_row = mouse ? rows - 3 : rows - 2;
    list_height = list_last_row - list_first_row + 1;
    screen_last_row = rows - 1;
    if (mouse) {
        mouse_set_rows();
        mouse_set_speed();
    }
    if (!screen_store) {
        for (FarPtr& b : screen_buffers) b = dos_farmalloc(static_cast<uint32_t>(rows) * 160);
        if (screen_buffers[0].is_null() || screen_buffers[1].is_null()) out_of_memory();
    }
}

// A clear screen, the reader buffer, the free memory figure and the tables.
void make_tables() {
    scr_clear(cfg().dos_screen_colour);
    if (!reader_buffer_init()) out_of_memory();
    set_reader_program_runner(run_listing_program);
    initial_free_memory = dos_coreleft();
    free_memory_measured = true;
    if (trace_setting[0] == '2') trace_report();
    allocate_tables();
}

// The printer port and the INI file's settings.
void take_printer_and_ini() {
    char port = cfg().printer_port;
    if (port < '1' || port > '3') port = '1';
    copy_text(printer_destination, sizeof printer_destination, "lpt ");
    printer_destination[3] = port;
    ini_read_startup_settings();
}

}  // namespace

bool startup_dir_exists(const char* path) { return dir_exists(path) != 0; }

int startup_init() {
    reset_state();
    config_path_given = false;
    usage_if_asked();
    take_places_and_environment();
    if (!take_options_and_configuration()) return 1;
    prepare_work_dir();
    if (!take_startup_spec()) {
        remove_work_dir();
        return 1;
    }
    keep_dos_screen();
    rt_atexit(startup_exit_routine);
    // The start-up specification's drive, once more with the exit routine in place.
    if (!probe_drive(startup_spec)) return 1;
    take_help_clock_and_list_file();
    lay_out_screen();
    make_tables();
    take_printer_and_ini();

    // The commands of the layers above the browsers, into their key tables.
    convert_commands_bind();
    create_archive_bind();
    file_id_diz_bind();
    text_search_bind();
    print_commands_bind();
    uu_commands_bind();
    return 0;
}

void startup_exit_routine() {
    ConfigBlock& c = cfg();
    // The work directory TRUX made goes with all it holds. (Emptying it by
    // removing its tree and making it again, only to remove it after the
    // handlers are unhooked, ends the same and costs a directory made and
    // removed on every exit.)
    if (!work_dir_from_env && work_dir[0]) {
        change_dir(work_dir_parent);
        remove_tree(work_dir, 0);
    }
    if (c.ctrl_break_intercept == 'Y') break_unhook();
    if (kbd_mouse_hide && input_context.mouse_present) kbd_mouse_hide(&input_context);
    if (!work_dir_from_env && work_dir[0]) {
        change_dir(work_dir_parent);
        (void)dos_rmdir(work_dir);  // the exit routine goes on whatever stays behind
    }
    if (lines_changed) {
        if (vid_ext_active()) vid_ext_restore_mode();
        else vid_set_lines(startup_rows);
    }
    if (c.keep_dos_screen != 'N') {
        if (!dos_screen_save.is_null()) {
            scr_put_rect(0, 0, startup_rows - 1, 79, dos_screen_save.host());
        } else if (screen_store) {
            // A child may have left other pages in the frame.
            screen_store_map();
            screen_store_restore(0);
        }
        cur_set(dos_cursor_row, dos_cursor_col);
    } else {
        scr_clear(c.dos_screen_colour);
        cur_set(0, 0);
    }
    screen_store_release();
    bios_set_cursor_shape(cursor_start, cursor_end);
    if (video_state.color_adapter && !video_state.mono_forced && (video_state.ega || video_state.vga) &&
        c.bright_backgrounds == 'Y') {
        vid_set_blink(1);
    }
    vid_ext_end();
    bool moved = false;
    if (quit_to_extraction_dir && extraction_dir[0]) moved = change_dir(extraction_dir) == 0;
    if (!moved) change_dir(startup_cwd);
    rt_exit(0);
}
