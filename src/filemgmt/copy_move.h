// Copying, moving and renaming one file with the destination dialog, and
// the raw copy of a file from a byte offset.
//
// The operation letter says what to do and how:
//   'C' copy, 'D' move, 'R' rename, 'O' ask for the destination only:
//       the destination is always asked for, and the result waits for a
//       key;
//   'c', 'd', 'r', 'o': the same for one file of several (the tagged
//       files): the destination is asked for only on the first call after
//       a reset ('Z'); later calls put the file into the destination
//       directory remembered from it, under its own name, and wait for no
//       key;
//   'X': copies `source` from byte `offset` on to the file `text`, with
//       no window, message or key;
//   'Z': the reset.
// `text` is the dialog's title for 'C', 'c', 'O' and 'o' (null: "COPYFILE").
//
// The destination may be a file, a directory (the file goes in under its
// own name), a bare drive ("D:", its current directory) or a name with
// wildcards ("*.*" and "*" keep the source's name and extension, "NEW.*"
// its extension; an empty extension takes the source's too). A copy needs
// the room for the whole file on the destination drive before anything
// is written; one that runs out of room all the same is removed. Copies
// keep the source's date and time. A move on one drive is a rename; across
// drives the copy is made first and the source deleted only afterwards.
// A file that is replaced stays until its replacement is complete (when
// the drive has room for both). A file is never copied or moved onto
// itself.
//
// When the command processor is 4DOS, copies, moves and renames are handed
// to its COPY, MOVE and RENAME, so that the file's description goes with
// it.
//
// 0 when done (for 'O': the destination was given), 1 when cancelled or
// failed (failures are reported; the source stays as it was).
#pragma once

#include <cstddef>
#include <cstdint>

int copy_move_file(const char* source, char op, const char* text, uint32_t offset);

// The destination remembered from the last dialog: its drive ("D:") and
// directory ("\DIR\"), empty before the first.
extern char copy_dest_drive[3];
extern char copy_dest_dir[80];

// F9 in the destination field: the drive and directory picker, which the
// directory browser's layer installs. It is given the field's text and
// place (row, column, width shown, attribute) and writes the chosen
// directory into `out`; true when one was chosen.
using CopyPicker = bool (*)(const char* text, int row, int col, int shown, int attr, char* out, size_t size);
void copy_move_set_picker(CopyPicker picker);
