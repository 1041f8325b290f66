// The INI file trux.ini (or the older trux.ev): sections of "key = value"
// lines for the settings that are lists of free text (printers, the user
// menu, external viewers).
//
// Lines are read at most 118 characters at a time; ";" starts a comment
// (the whole line when it is the first non-blank character, else from the
// last ";" on). Keys lose all blanks and are at most 19 characters; values
// lose their leading blanks and are at most 119 characters. Section headers
// and keys are compared without regard to case.
#pragma once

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
