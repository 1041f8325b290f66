// DOS path routines: entering and testing directories, making a
// drive-relative path absolute, the PATH search, probing a drive. Paths are DOS paths ("\" separators,
// optional drive letter and colon) of at most 79 characters; the program's
// path buffers hold kPathSize bytes.
#pragma once

constexpr int kPathSize = 80;

// Enters `path` (a trailing "\" is ignored except in "X:\") and, when the
// path starts with a drive letter and colon, makes that drive current.
// 0 on success, -1 when the directory cannot be entered (nothing changed).
int change_dir(const char* path);
// The current drive and directory, entered again when it goes out of
// scope: for work that must run in another directory.
struct KeepCwd {
    KeepCwd();
    ~KeepCwd();
    KeepCwd(const KeepCwd&) = delete;
    KeepCwd& operator=(const KeepCwd&) = delete;
    char path[kPathSize + 4];
};
// 1 when `path` can be entered. The current drive and directory are put
// back; the current directory of another drive named by the path stays
// changed.
int dir_valid(const char* path);
// "C:NAME" / "C:SUB\NAME" / "C:" become absolute from C:'s current
// directory (upper-cased). Any other path is left unchanged, and so is one
// whose absolute form would not fit kPathSize bytes.
void full_path(char* path);
// 1 when `path` names a directory ("X:\" counts at once; a path with a
// wildcard never does).
int dir_exists(const char* path);
// 1 when a file (not a directory) matches `path`, which may be a wildcard.
int file_exists(const char* path);
// Appends "\" to a path that has a backslash, no ".", "*" or "?", and does
// not end in "\" already, when the result fits kPathSize bytes.
void path_add_slash(char* path);
// Whether the extension of the path's last part (after its last ".") is
// `ext`, ignoring case; false for a last part without ".".
bool path_extension_is(const char* path, const char* ext);
// True when `path` (no wildcard) names a file, not a directory.
bool is_file(const char* path);

// Derives the extraction drive from the extraction directory
// (config/startup_state.h) and adds the trailing "\" to a drive-and-directory
// path.
void take_extraction_dir();

// The run-time library's PATH search: the current directory first, then
// each directory of PATH. Writes the full path (at most out_size - 1
// characters) and returns 1 when the file is found, else 0.
int path_search(const char* name, char* out, int out_size);

// Reads the drive that `spec` names ("X:..."; no drive: true at once) with
// the critical-error handler set: false after a critical error, which has
// then been shown in the error box.
bool probe_drive(const char* spec);

// A path in its parts, as the run-time library's fnsplit gives them: the
// drive ("C:"), the directory with its trailing "\" ("\DIR\"), the name,
// and the extension with its dot (".TXT"); a part the path lacks is empty.
// The extension is what follows the last "." of the last component.
struct PathParts {
    char drive[3];
    char dir[kPathSize];
    char name[kPathSize];
    char ext[kPathSize];
};
void path_split(const char* path, PathParts& out);
