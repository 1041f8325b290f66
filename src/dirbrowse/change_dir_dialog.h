// The change-directory dialog (F2 in both browsers): asks for another
// drive, directory or file specification to switch to.
#pragma once

// Shows the dialog over the current specification `spec` (a buffer of at
// least 84 bytes, replaced when the dialog succeeds). F10 offers the first
// specification of the run (startup_spec as start-up made it), F9 the
// directory list of the drive. -1 when cancelled (Esc, or a drive that
// cannot be read), 3 when `spec` holds the new specification, 0 when the
// edit ended otherwise and nothing changed.
int change_dir_dialog(char* spec);

// Completes what the user typed into a full specification in `out` (84
// bytes): made absolute, upper case, a directory gets its "\", a missing
// name or extension comes from the default file mask, a missing drive is
// `drive` ('A' ...). 0, or 1 when the text is empty or too long.
int change_dir_complete(const char* text, char drive, char* out);

// The first specification of the run, kept for F10 (set on the first call
// of the dialog from startup_spec, or by the archive browser).
extern char first_spec[84];
