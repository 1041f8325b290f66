// The drive and directory picker: the directory tree of one drive as an
// indented tree, from which the user chooses a directory with the cursor
// keys, or another drive by typing its letter (C to Z). The dialogs that
// ask for a drive and path open it with F9 and put the choice into their
// field.
//
// The tree is read through the DOS services, depth first in the order DOS
// gives the names, hidden and system directories included, as far as the
// configured number of entries (the directory-picker-entries setting, 100
// to 500) reaches: what lies beyond is left out silently. A directory that
// cannot be entered (too deep for a DOS path, gone meanwhile) is left out,
// so every path the picker offers can be used; one that cannot be read
// shows without subdirectories; a host link to a directory shows as a
// directory but is not walked into, so a link that points back up the
// tree cannot repeat it. A drive that does not answer goes through the
// critical-error box, and the tree shown before stays.
#pragma once

#include <cstddef>

// Shows the tree of the drive that `start` begins with ("D:..."; without a
// drive letter, the current drive) in the list, frame and selection
// colours. Returns the chosen directory's full path ("D:\", "D:\SRC\LIB")
// in a buffer valid until the next call, or null after Esc, when the
// drive cannot be read or the tree list cannot be had. The current drive
// and the current directories of the drives it read are as they were
// afterwards, and so is the screen.
const char* dir_pick(const char* start, int list_colour, int frame_colour, int selection_colour);

// F9 in a path dialog whose field holds `text`, shown `shown` cells wide
// at (row, col) in `attr`: the text's drive (the current drive when it
// has none) is probed, "...WORKING..." written in the field and the picker
// run in the file-list, title and selection colours.
enum PickOutcome {
    PICK_CHOSEN,       // the chosen path is in `out`
    PICK_CANCELLED,    // Esc in the picker: `out` is untouched
    PICK_UNREADABLE,   // the drive could not be read (the error was shown)
};
PickOutcome dir_pick_for_field(const char* text, int row, int col, int shown, int attr, char* out, size_t size);
// The same for the copy and move destination (copy_move_set_picker): true
// when a directory was chosen.
bool dir_pick_chosen(const char* text, int row, int col, int shown, int attr, char* out, size_t size);
