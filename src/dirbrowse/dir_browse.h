// The directory browser: TRUX's DOS file manager. A framed list of the
// files and subdirectories matching a specification, in which the user
// moves, tags, walks the tree and starts operations on the highlighted or
// tagged files, or picks a file. The archive browser shows it for a
// wildcard or "$.$" specification; other screens use it as a tagging list,
// a file chooser or a second file window.
#pragma once

#include <cstdint>

#include "dirbrowse/file_list.h"

// Buffers that hold a specification: drive, directory with its trailing
// "\", name and extension (at most 79 characters used).
constexpr int kDirSpecSize = 84;

// The argument `mode` of dir_browse.
enum DirBrowseMode {
    DIR_SHOW = 0,           // archive browser returning: the table as it is, at the remembered position
    DIR_READ = 1,           // archive browser, new specification (and the browser's own second window)
    DIR_TAG_LIST = 2,       // tagging list: Enter confirms (1), Esc returns at once; no directories
    DIR_CHOOSER = 3,        // file chooser: Enter on a file returns it; Esc at a root returns
    DIR_SECOND_WINDOW = 4,  // the archive browser's second window: display only, Tab leaves
};

// What dir_browse returns.
enum DirBrowseResult {
    DIR_NOTHING = 0,        // left otherwise (Esc in a tagging list, Esc at a root in the chooser ...)
    DIR_CHOSEN = 1,         // Enter on a file (full path in dir_chosen_file); tagging confirmed
    DIR_NEW_SPEC = -1,      // F2 set another specification: the caller starts over with it
    DIR_CREATE = -2,        // F7: create a new archive
    DIR_EMPTY = -3,         // no matching files
    DIR_MISSING = -4,       // the directory could not be read
    DIR_QUIT = -10,         // leave TRUX (Esc with the Esc-quits setting, or the exit question answered)
};

// Shows `table` (at most `capacity` - 1 entries) for the specification in
// `spec` (kDirSpecSize bytes; the browser writes the directory it ends in
// and the mask back into it) in `colour`. The window's rows are top ...
// top + height + 1 (the list is `height` rows), its columns left ... left +
// 38, or left ... 79 when zoomed; the totals line and the free-space line
// follow below it.
int dir_browse(FileTable& table, int capacity, int mode, char* spec, int colour, int top, int left, int height);

// dir_browse on the main table in the main list's place: rows 1 ... in the
// file-list colour at column 0, ending with the free-space line just above
// the key legend. What the archive browser calls.
int dir_browse_main(int mode, char* spec);

// The file chosen with Enter (full path), also what the menu bar's actions
// act on.
extern char dir_chosen_file[kDirSpecSize];

// ---- State shared with the archive browser ------------------------------------------

// 'F' while the directory browser runs, blank otherwise.
extern char dir_mode_flag;
// Nesting depth: 1 in the top-level call, 2 in a second window.
extern int dir_depth;
// Display flags (authenticity verification is startup.h's authenticity_on).
extern bool volume_labels_on;      // volume-label processing ("$" on the top border)
extern bool dir_zoomed;            // the main list spans the full width
extern bool descriptions_shown;    // descriptions in the environment panel
// How many directories deep Enter remembers where the highlight stood.
constexpr int kDirStackSize = 9;
// Where the main list stood when it was last left (0-based top index and
// highlighted entry; mode 0 starts there), and the positions in the
// directories walked into on the way to `dir`, so that Esc still lands on
// the directory just left when the list comes back from an archive.
struct DirPosition {
    int top = 0;
    int current = 0;
    char dir[kDirSpecSize] = "";
    int stack[kDirStackSize] = {};
    int stack_count = 0;
};
extern DirPosition dir_remembered;
// The last text of the second-window prompt (Tab).
extern char dir_second_window_text[kDirSpecSize];
// What the user typed at that prompt made the specification to show
// (`out`, kDirSpecSize bytes): an empty text lists `shown_dir` (a drive and
// directory with its "\"); a trailing "\" goes from a path over 3
// characters and comes back for a directory; a missing drive, directory,
// name or extension comes from the current drive, "\", "*" and ".*". 0, or
// 1 when it does not fit a path.
int second_window_spec(const char* typed, const char* shown_dir, char* out);
// The prompt of the second file window ("ENTER DRIVE:\PATH\ TO DISPLAY:"),
// prefilled with its last text, else the extraction directory, else the
// current directory; on Enter the text is kept for next time, completed
// (second_window_spec) into `spec` and its drive probed. 0 when `spec` is
// to be shown; 1 after Esc, a text that does not fit or a drive that
// cannot be read. The screen is as it was afterwards.
int second_window_prompt(const char* shown_dir, char* spec);

// ---- Pieces ----------------------------------------------------------------------------

// The directory part (drive, "\" separated, trailing "\") loses its last
// component: 0 when shortened, 1 when it is a root (fewer than two "\").
int dir_parent(char* directory);

// The scroll bar in `column` between rows `top` and `bottom` (the first and
// last list rows): the rows strictly between are the bar, with the thumb at
// the place of entry `current` (1-based) of `total`. Returns the thumb's
// row, or -1 when top ... bottom are fewer than 7 rows (nothing drawn).
int dir_scroll_bar(int top, int bottom, int column, int colour, int current, int total);
// The thumb's offset from the first bar cell for `cells` cells.
int dir_thumb_offset(int cells, int current, int total);

// "[FREE=... USED=...]" for `drive` ('A' ...) at (row, col). Floppies (A:
// and B:) reuse the kept figures unless the drive changed, the kept free
// figure is 0 or dir_refresh_free is set. A free figure of 0 draws nothing.
void dir_free_line(char drive, int row, int col, int colour);

// The environment panel (modes 0 and 1, not zoomed) in the right half:
// part 1 the whole panel, 2 the memory figure and the available-space
// line, 3 the extraction-directory line, 4 the description area.
void dir_env_panel(int mode, int part);
// The drive the panel reports on (the listed drive, 'A' ...).
extern char dir_panel_drive;
// Set by commands that change a disk or re-read the list: the free figures
// are measured again at the next pass. Cleared after each pass.
extern bool dir_refresh_free;
extern bool dir_refresh_panel;

// The short menu of Ctrl-A and of both mouse buttons: a pick list whose
// chosen item's key is pushed. `archive_browser` gives the archive
// browser's items. Returns 0 (nothing to redraw).
int dir_short_menu(bool archive_browser);

// Alt-A: shows the attributes of the file at `path` and lets the user set
// them; the entry's attribute byte gets what the file then has. 0, or 1
// when the attributes were changed.
int file_attributes(const char* path, FileRecord& entry);

// Alt-B: asks for a file name and hands the file to the viewer. Returns 0.
int browse_any_file();

// The viewer choice, for a file of either browser, a member's extracted
// copy or a file named (Alt-B): the internal viewer, full-screen, when the
// key is Ctrl-Q, when no external viewer is set, or when the key is Enter
// and Enter views internally; the external viewer otherwise. Failures to
// show the file are reported. The viewer's result.
int dir_show_file(const char* path, int key);

// Ctrl-Enter: `path` shown by the viewer the INI file names for its
// extension ("[External Viewers]", or its "generic" entry), or by the
// internal viewer when it names none. 0.
int dir_external_view(const char* path);

// The external editor on the file at `path` (nothing when none is
// configured); failures to start it are reported.
void dir_edit_file(const char* path);

// ---- Commands bound from above ---------------------------------------------------------

// The commands whose operations live in the layers above the directory
// browser (the archive operations, conversion, printing, the tools) are
// bound into its key table at start-up, as the archive browser's are
// (browser/key_table.h). A handler gets the call's state
// (dirbrowse/dir_view.h) and the key, and answers with a DirAction.
struct DirView;
using DirHandler = int (*)(DirView& v, int key);
// Installs the handler of the row of `key`; false when the key has no row.
bool dir_key_set_handler(int key, DirHandler handler);
