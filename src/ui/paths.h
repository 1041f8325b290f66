// DOS path routines: entering and testing directories, making a
// drive-relative path absolute. Paths are DOS paths ("\" separators,
// optional drive letter and colon) of at most 79 characters; the program's
// path buffers hold kPathSize bytes.
#pragma once

constexpr int kPathSize = 80;

// Enters `path` (a trailing "\" is ignored except in "X:\") and, when the
// path starts with a drive letter and colon, makes that drive current.
// 0 on success, -1 when the directory cannot be entered (nothing changed).
int change_dir(const char* path);
// 1 when `path` can be entered. The current drive and directory are put
// back; the current directory of another drive named by the path stays
// changed.
int dir_valid(const char* path);
// "C:NAME" / "C:SUB\NAME" / "C:" become absolute from C:'s current
// directory (upper-cased). Any other path is left unchanged, and so is one
// whose absolute form would not fit kPathSize bytes.
void full_path(char* path);
// 1 when `path` names a directory ("X:\" counts at once).
int dir_exists(const char* path);
// 1 when a file (not a directory) matches `path`, which may be a wildcard.
int file_exists(const char* path);
// Appends "\" to a path that has a backslash, no ".", "*" or "?", and does
// not end in "\" already, when the result fits kPathSize bytes.
void path_add_slash(char* path);
// Whether the extension of the path's last part (after its last ".") is
// `ext`, ignoring case; false for a last part without ".".
bool path_extension_is(const char* path, const char* ext);
