// The input history: what the user typed into the text prompts during this
// run, remembered per kind of prompt, newest first, and offered again in a
// pick list from the prompt by Ctrl-Down.
//
// A dialog gets this by calling history_edit_field / history_edit_line in
// place of edit_field / edit_line: they behave the same, except that
// Ctrl-Down opens the list (a chosen entry replaces the text and editing
// goes on) and an accepted text (Enter) is remembered. Every other key is
// handed back to the dialog as before.
#pragma once

// Kinds of prompt, each with its own list.
enum HistoryKind {
    HIST_FILESPEC = 0,   // file specifications (add, extract, open, change directory)
    HIST_DIRECTORY,      // directories and paths (extraction directory, second window, make dir)
    HIST_FILE_MASK,      // member and file masks
    HIST_SEARCH,         // search texts and patterns
    HIST_FILE_NAME,      // single file names (browse, rename, new archive, macro files)
    HIST_COMMAND,        // parameters and command lines
    kHistoryKinds
};

constexpr int kHistoryEntries = 10;    // distinct entries per kind
constexpr int kHistoryTextMax = 80;    // longer texts are not remembered
constexpr int KEY_CTRL_UP = 0x18D;
constexpr int KEY_CTRL_DOWN = 0x191;
constexpr int KEY_HISTORY = KEY_CTRL_DOWN;

// Remembers a text (leading and trailing blanks removed) at the top of its
// kind's list. Empty texts and texts over kHistoryTextMax are ignored; an
// entry equal to it (case aside, as DOS names are) moves to the top with
// the new spelling; the oldest drops off a full list.
void history_add(int kind, const char* text);
int history_count(int kind);
// Entry `index` (0 = newest), or null.
const char* history_entry(int kind, int index);
// Forgets everything (every kind).
void history_clear();

// The pick list of a kind's entries. When one is chosen it is copied into
// `buffer` (at most size - 1 characters) and 1 is returned; 0 on Esc or
// when there is nothing to offer.
int history_pick(int kind, char* buffer, int size);

// edit_field / edit_line with the history (see above).
int history_edit_field(int kind, int row, int col, char* buffer, int length, int attr, int width);
int history_edit_line(int kind, int row, int col, int width, const char* prompt, char* buffer, int maxlen,
                      int attr);
