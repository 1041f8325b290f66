// The configuration block in memory: loading trux.cfg, checking it, the
// load-time repairs and the run-time settings derived from it, and writing
// it back.
//
// The block lives in TRUX's data segment so that the archiver definitions
// can point at the program names inside it. It holds the built-in default
// image until a file is loaded. Colours are read straight from cfg(); the
// other settings the repairs derive are the globals below.
#pragma once

#include <cstdint>

#include "startup/config_block.h"

// The cursor-follows flag, the window effect, cursor-preserving output and
// the black-and-white display are taken into use in the screen layer's
// cursor_tracking and video_state (ui/video_state.h).

// The built-in defaults, byte for byte as a shipped trux.cfg would hold them.
const ConfigBlock& cfg_default_image();

// Reads the first 1762 bytes of `path` into cfg(). 0 on success, 1 when the
// file cannot be opened or is shorter.
int cfg_load(const char* path);
// The rejection checks: an out-of-date configuration version, or a wrong
// opening or closing marker, print their messages on the DOS console and end
// the program with exit code 1.
void cfg_check(const char* path);
// The load-time repairs and derived settings, in their fixed order (the
// command-line extraction directory of start-up is taken into account).
void cfg_repair();
// cfg_check followed by cfg_repair.
void cfg_validate(const char* path);
// Writes cfg() to "trux.cfg" in the current directory (created or
// truncated). 0 on success, 1 when the file cannot be created.
int cfg_save();

// Makes this subsystem's records in TRUX's data segment (the block with
// the default image, the archiver strings and table, the compression lists)
// when the current boot has none yet. cfg() calls it.
void startup_static_data();

// Replaces the colours with the built-in monochrome palette (LCD screens).
void cfg_use_mono_palette();

// ---- Run-time settings derived by cfg_repair --------------------------------

// Files per directory: capacity of each of the two directory file tables.
extern int files_per_directory;
// Members per archive as configured (the member table may end up smaller).
extern int members_per_archive;
// Slots of the directory-name table (at least 10).
extern int dir_name_slot_count;
// Line count asked for by the configuration (chosen at start-up).
extern int screen_lines_wanted;
// Drive letter on which the work directory is made; 0 = the current drive.
extern char work_drive_letter;
// Sort key applied when an archive is opened ('N', 'E', 'D', 'S', 'P', 'T';
// 0 = unsorted) and the directory browser's current sort key.
extern char member_sort_key;
extern char dir_sort_key;
// The mouse is to be initialised (a driver is present and the
// configuration asks for one), with the driver's software reset or not.
extern bool mouse_init_wanted;
extern bool mouse_use_soft_reset;
// Exec type for programs the directory browser starts: 3 (SWITCH, swapped
// out) or 2 (SYSTEM, through the command processor without swapping).
extern int dir_program_exec_type;
// The entry of the scan-option pick list to preselect: 'A' "Scan ALL
// files", 'E' "Scan EXECUTABLE FILES ONLY", 0 none.
extern char scan_scope_preselect;
// The swapping executor may write TRUX out to EMS / to XMS.
extern bool swap_ems_allowed;
extern bool swap_xms_allowed;
