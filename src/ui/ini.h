// The INI file trux.ini (or the older trux.ev): sections of "key = value"
// lines for the settings that are lists of free text: the printers' names,
// the user menu, and the external viewer of each file extension.
//
// The file is found on the PATH, the current directory first. When only
// trux.ev is there, each opening of it shows a notice that the old name is
// in use. Once opened the file stays open between lookups until ini_close.
//
// Lines are read at most 118 characters at a time; a longer line is read
// as several lines. A section starts at a line that begins (after leading
// blanks) with its header, compared without regard to case over the
// header's length, and ends at the next line beginning with "[". A line
// whose first non-blank character is ";" is a comment; on other lines
// everything from the last ";" on is. An entry is a key, "=" and a value:
// the key loses all its blanks and is at most 19 characters, the value
// loses its leading and trailing blanks and is at most 119 characters. A
// line without "=", or with nothing before it, is no entry. A tab counts as
// a blank.
//
// Whatever the file holds (binary bytes, endless lines, thousands of
// entries), reading it only ever gives entries of those sizes.
#pragma once

#include <cstddef>

constexpr int kIniKeySize = 20;     // 19 characters and the NUL
constexpr int kIniValueSize = 120;  // 119 characters and the NUL

enum IniResult : int {
    INI_OK = 0,
    INI_NOT_FOUND = 1,        // neither file on the PATH
    INI_OPEN_FAILED = 2,      // found, but it would not open
    INI_NO_SECTION = 3,       // no such section, or a section header came before the key
    INI_END_OF_FILE = 4,      // the file ended before the key
};

// Finds the file on the PATH (trux.ini, else trux.ev with its notice) and
// opens it. INI_OK, INI_NOT_FOUND or INI_OPEN_FAILED.
int ini_open();
// Closes the file when it is open.
void ini_close();
// Looks up `key` in `section` ("[Name]"); both are upper-cased in place.
// With an empty key, successive calls give the section's entries in order,
// the key of each written into `key` (kIniKeySize bytes). The value goes
// into `value` (kIniValueSize bytes). Opens the file on first use.
int ini_get(char* section, char* key, char* value);

// What start-up reads: the names of up to three printers ("[Printer1]" to
// "[Printer3]", key "name"; a printer only when the one before it has a
// name; each cut to 25 characters) and up to 20 user-menu entries
// ("[User-menu]": "name" and "program" lines in pairs, in file order,
// until a line of another key). The file is closed afterwards.
void ini_read_startup_settings();

// The user menu as start-up read it: the number of entries, and each
// entry's label ("name") and command template ("program"); null for an
// index outside the menu.
int user_menu_size();
const char* user_menu_label(int index);
const char* user_menu_command(int index);

// The external viewer for a file ("[External Viewers]"): the entry of its
// extension (the text after the last "." of its name, at most three
// characters, without the dot), else the "generic" entry; a name without
// an extension gets the generic viewer, an empty extension or one of four
// or more characters none. The generic entry is read at the first lookup
// of the run and kept. Copies the command (at most size - 1 characters)
// into `command` and returns true, or false when there is no viewer. The
// INI file is closed afterwards.
bool ini_external_viewer(const char* file_name, char* command, size_t size);
