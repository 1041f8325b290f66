// The state start-up establishes for the rest of TRUX: where the program,
// the work directory and the extraction directory are, the options and
// environment it was started with, the screen geometry, the tables it
// allocated, the INI settings and the help topic. Start-up (src/startup)
// fills it; every layer above reads it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

// The program's name-and-version line.
extern const char kProgramVersion[];

// ---- Places --------------------------------------------------------------------
extern char program_dir[80];           // directory of the program, with its trailing "\"
extern uint8_t startup_drive;          // 0 = A
extern char startup_cwd[80];           // "C:\DIR" as found at start; restored at exit
extern char startup_cwd_path[80];      // the same without the drive ("\DIR")
extern int current_drive;              // 0 = A
extern int extraction_drive;           // 0 = A
extern char config_path[80];           // the configuration file that was loaded
extern char work_dir[80];              // the work directory ("...\Z#" or TRUXWORK)
extern char work_dir_parent[80];       // where the work directory was made (not with TRUXWORK)
extern bool work_dir_from_env;         // TRUXWORK named the work directory
extern char work_dir_wildcard[84];     // work directory + "\*.*"
extern char response_list_path[84];    // work directory + "\$z.$"
// The extraction directory in use (a trailing "\" added when it names a
// drive and directory), and the one given with /E.
extern char extraction_dir[80];
extern char option_extract_dir[80];
// What the main loop opens first, and the default file mask made from the
// configured start-up file specification.
extern char startup_spec[84];
extern char default_mask_name[9];
extern char default_mask_ext[5];

// ---- Options and environment -----------------------------------------------------
extern char startup_macro_file[80];    // from /PLAY=; empty = none
extern bool lcd_mode;                  // /L
extern bool four_dos_descriptions;     // /4 (cleared when 4DOS is absent)
extern bool four_dos_present;
extern char trace_setting[4];          // "N", "1" or "2" (TRACE, or /D for "1")
extern char comspec[80];               // command processor; "COMMAND.COM" by default
extern char scan_log_name[80];         // TRUXLOG; empty = none
extern bool authenticity_on;           // TRUXAV starting with 'Y'
// The processor type: 86, 186, 286, 386 or 486. The model has no flags
// register to test, so it reports a 486.
extern int cpu_type;

// ---- Screen ----------------------------------------------------------------------
extern int list_first_row;
extern int list_last_row;
extern int list_height;
extern int screen_last_row;
extern int dos_window_bottom;          // bottom row of the DOS window
extern int startup_rows;               // rows found at start (restored at exit)

// ---- Memory ----------------------------------------------------------------------
extern uint32_t initial_free_memory;   // measured before the tables were made
extern uint32_t free_memory;           // measured after them (shown elsewhere)
extern bool free_memory_measured;      // initial_free_memory holds the figure
extern FarPtr file_table_area[2];      // the two directory file tables (23-byte records)
extern FarPtr dos_screen_save;         // the DOS screen as found (without XMS/EMS)
extern FarPtr screen_buffers[2];       // the two working screens (without XMS/EMS)
extern char screen_store;              // 'E' or 'X' when EMS or XMS holds the screen areas, else 0

// ---- INI settings ----------------------------------------------------------------
constexpr int kUserMenuEntries = 20;
struct UserMenuEntry {
    FarPtr name;       // copies of the INI values, in the data segment
    FarPtr program;
};
extern UserMenuEntry user_menu[kUserMenuEntries];
extern int user_menu_count;
extern char printer_names[3][26];
// Where printing goes: a DOS device or a file (printed jobs are appended).
// Start-up sets lpt1, lpt2 or lpt3 from the configuration; the print
// dialog and an INI printer's "port" change it for the rest of the run.
extern char printer_destination[80];

// ---- Help ------------------------------------------------------------------------
extern char help_file_path[80];        // TRUX.hlp as found on the PATH
extern const char* current_help_topic; // null = no help

// ---- Program end -----------------------------------------------------------------
// Set by the quit-to-extraction-directory keys: the exit routine then
// leaves the user in the extraction directory.
extern bool quit_to_extraction_dir;
