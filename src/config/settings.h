// The settings TRUX runs with that cfg_repair derives from the
// configuration block at load time (src/startup/config.h): capacities,
// sort keys, the mouse and swapping choices. Every layer above reads them.
#pragma once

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
