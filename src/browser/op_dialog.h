// The operation dialog: one line that asks for the files an archive
// operation works on (add, freshen, move, update, extract by
// specification ...) or for the extraction directory, and the extraction
// directory command (Alt-P) built on it.
#pragma once

#include <string>

// Asks in the window of `letter`:
//   'A' ADD, 'D' DELETE, 'E' EXTRACT, 'F' FRESHEN, 'M' MOVE, 'U' UPDATE:
//       one file specification ("FILESPEC=>");
//   the same letters in lower case: several, separated by blanks
//       ("FILESPECS>");
//   'P' (upper case only) OUTPUT DIR: the extraction directory
//       ("DIRSPEC==>").
// Any other letter returns 27 at once.
//
// The file forms start with the archive's drive and directory and "*.*"
// ("*.*" alone for 'e', whose specifications name members). On Enter each
// specification is completed: made a full path, upper-cased, a directory
// gets "\*.*", a missing name "*", a missing extension ".*" and a missing
// drive and directory those of the archive ('e' takes the specifications as
// typed). They go into op_file_list, separated by blanks, and the result
// is 13. Esc, an empty list or a drive that cannot be read give 27; any
// other key that ends the edit (Tab, Up ...) is returned as it is, with
// op_file_list empty.
//
// 'P' edits the extraction directory. "*" takes the archive's drive and
// directory (the directory browser's directory while it runs) and leaves
// "#" as the configured extraction directory, for the Alt-P command to turn
// into "*". Any other text becomes a full directory path with its trailing
// "\", the extraction directory (and its drive the extraction drive), and
// the key that ended the edit is the result. Esc, an empty text and a drive
// that cannot be read give 27 with the extraction directory as it was
// (op_dialog_emptied tells the empty text apart).
//
// F9 would offer the drive and directory picker; this build has none yet,
// so F9 says so and the edit goes on.
int op_dialog(int letter);

// The completed specifications of the last file form that ended with Enter.
extern std::string op_file_list;
// The last 'P' dialog returned 27 because its text was empty.
extern bool op_dialog_emptied;

// Completes one specification as the file forms do, with `archive_dir`
// (drive and directory with its trailing "\") for the missing parts; for
// 'e' only blanks are taken off. False when the result would not be a
// path TRUX can hold.
bool op_complete_spec(int letter, const char* typed, const char* archive_dir, std::string& out);

// The drive and directory (with its trailing "\") the dialogs fill in: the
// archive's, or the directory browser's list while it runs; parts missing
// from the archive's path come from the browser's specification.
void op_archive_dir(char* out, int size);

// Alt-P in both browsers: the OUTPUT DIR dialog; then a configured
// extraction directory of "*" is no longer followed, one of "#" becomes
// "*" (every archive opened later extracts into its own directory), and an
// extraction directory that cannot be entered is offered to be made
// ("Specified Directory does not Exist": F10 makes it, Enter asks again,
// Esc empties it). Ends in the start-up directory. Returns 1 (redraw).
int extraction_dir_command();
// The last extraction_dir_command was left with Esc (nothing changed), so
// a command that asked it first goes no further.
extern bool extraction_dir_escaped;
