// The archive browser's settings and small commands: the path option, the
// overwrite, authenticity and volume-label toggles, the password, the
// member file mask, finding a member by a name pattern, the pick lists of
// the compression factors, the macro playback speed, the paging settings
// and the virus-scan scope, the UC program's own configuration screens and
// the statistics window. Each command is a key-table handler (or a menu
// action) and returns a BrowserResult.
#pragma once

#include "config/compression.h"

// P: picks "Don't Use Dir Info", "Use Dir Information" or "Use Dir info and
// Recurse"; the two with directory information need the definition's
// add-with-paths switch, without it "Function not supported" and 0.
int path_option_command();

// O, Alt-1 (only with PKZIP 1.10 or later), Alt-4.
int toggle_overwrite();
int toggle_authenticity();
int toggle_volume_labels();

// G: the password (1 to 63 characters, no blanks), typed into a field that
// shows a "*" per character. Anything but Enter, or an empty answer,
// clears it. Refused ("This option is not supported") when the definition
// has no password switch.
int password_command();

// Z: asks for the member file mask; on Enter it becomes file_mask
// (file_mask_from_text) and the archive is read again (2); else 0.
int file_mask_command();
// What the user typed made a mask: with a "." the name is cut to 8
// characters and the extension to 3 (an empty part becomes "*"); without,
// the text is cut to 8 and ".*" appended; upper case. An empty text gives
// "*.*" (every member). `out` holds 13 bytes.
void file_mask_from_text(const char* text, char* out);

// Alt-S: asks for a name pattern and finds the next member whose name
// matches it, after the one found last (from the first member when the
// list was moved, sorted or read since), once round the list. A match
// becomes the first row and the highlighted member (4); else 0.
int find_member_command();
// The last pattern (12 characters), kept for the run.
extern char find_pattern[13];

// The compression-factor list of `kind`: Enter applies the first tagged
// entry (none tagged: the switch stays), Esc changes nothing. 1.
int compression_choice(CmpKind kind);
// Macro playback speed: FAST, MEDIUM or SLOW. 1.
int macro_speed_choice();
// Paging for the DOS shell and programs / for the external viewer. 1.
int paging_choice(bool external_viewer);
// Virus scan scope: every file, or executable files only. 1.
int scan_scope_choice();

// The UC program run without arguments, for its own configuration screens
// ("TRUX not configured for UC2" when it has no name). 1.
int uc2_config_command();

// I: the statistics of the archive shown, until a key. 1.
int statistics_window();

// Installs these commands (and Alt-P, Tab, Alt-B and the view keys Enter,
// V and Ctrl-Q) in the rows of the
// archive browser's key table that have no handler yet, in the menu bars'
// actions and in the directory browser's key table.
void option_commands_bind();
