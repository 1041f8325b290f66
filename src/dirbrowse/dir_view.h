// The state of one call of the directory browser, and what its parts
// (the loop, the key table, the dialogs, the sort commands) share. Only
// src/dirbrowse/ and the commands bound into its key table from above
// (dir_key_set_handler) include this.
#pragma once

#include <cstdint>

#include "dirbrowse/dir_browse.h"
#include "pc/memory.h"

// A specification in its parts. The directory part holds the drive when
// one was given ("C:\DIR\"), with its trailing "\".
struct DirSpec {
    char dir[kDirSpecSize];
    char name[16];    // "*" when empty
    char ext[16];     // with its dot; ".*" when empty
};

// Splits `spec`: everything up to the last "\" (or the drive's ":") is the
// directory, the rest the mask, cut at its first "." into name and
// extension. Over-long parts are cut to their fields.
void dir_split_spec(const char* spec, DirSpec& out);
// dir + name + ext into `out` (kDirSpecSize bytes, cut to fit).
void dir_join_spec(const DirSpec& parts, char* out);

struct DirView {
    FileTable* table = nullptr;
    int mode = 0;
    char* spec = nullptr;     // the caller's buffer, kept equal to `parts`
    DirSpec parts{};
    int colour = 0;
    int top = 0, left = 0, height = 1;
    int depth = 1;
    bool main_list = false;   // the main table: zoom button and Alt-M
    // Geometry, from top/left/height and the zoom state.
    int right = 0, bottom = 0, first_row = 0, last_row = 0, width = 0;
    // Position: 0-based top entry and highlighted entry; horizontal offset.
    int count = 0;
    int top_index = 0;
    int current = 0;
    int h_offset = 1;
    // Directory position stack (Enter on a directory pushes, Esc pops).
    int stack[kDirStackSize] = {};
    int stack_count = 0;
    // Letter search: the character last searched and where to go on.
    int search_char = 0;
    int search_next = 0;
    int last_key = 0;
    int thumb_row = -1;
    FarPtr regions;           // the mouse regions of the window
    FarPtr op_save{};         // the screen saved around operations
    bool leave = false;
    int result = 0;
};

// What a key handler asks of the loop.
enum DirAction {
    DA_NONE = 0,       // redraw from the state as it is
    DA_REREAD = 1,     // read the directory again, keeping the top index (highlight on its row)
    DA_REREAD_TOP = 2, // read the directory again and start from the top
    DA_LEAVE = 3,      // leave with v.result
};

struct DirKey {
    uint16_t key;
    DirHandler handler;
    const char* topic;    // help topic while it runs; null keeps "file"
    bool save_screen;     // the whole screen is saved and restored around it
};
// The key table's row for `key`, or null (the key goes to the letter search).
const DirKey* dir_find_key(int key);

// The highlighted entry, or null when the list is empty.
FileRecord* dir_current(DirView& v);
bool dir_is_directory(const FileRecord& e);
bool dir_is_dotdot(const FileRecord& e);
// A file (not a directory) in state 0 or 1.
bool dir_is_live_file(const FileRecord& e);
// Drive, directory and the entry's name (kDirSpecSize bytes).
void dir_entry_path(const DirView& v, const FileRecord& e, char* out);
// Tagged files (state 1, not directories).
int dir_tagged_count(const DirView& v);
// The parts written back into the caller's specification.
void dir_store_spec(DirView& v);
// After the directory changed: at the top level of modes 0 and 1, with
// the configured extraction directory "*", the extraction directory
// follows the list (and the panel is drawn again).
void dir_follow_extraction(DirView& v);
// Geometry from the zoom state.
void dir_layout(DirView& v);

// The handlers the loop itself owns (dir_browse.cpp).
int dir_key_enter(DirView& v, int key);
int dir_key_escape(DirView& v, int key);
int dir_key_move(DirView& v, int key);
int dir_key_tag(DirView& v, int key);
int dir_key_f6(DirView& v, int key);
int dir_letter_search(DirView& v, int key);
// The sort dialogs (dir_sort.cpp).
int dir_key_sort(DirView& v, int key);
int dir_key_sort_order(DirView& v, int key);
// The operations on files (dir_files.cpp): F4 and Del, the tagged files,
// a directory tree.
int dir_key_delete(DirView& v, int key);
int dir_key_delete_tagged(DirView& v, int key);
int dir_key_remove_tree(DirView& v, int key);
// Copying, moving and renaming (dir_copy.cpp): the highlighted file
// (Ctrl-F2, Ctrl-F3, Ctrl-F6), the tagged files (Shift-F2, Shift-F3,
// Shift-F6), smart copy and move (Alt-F2, Alt-F3).
int dir_key_copy(DirView& v, int key);
int dir_key_copy_tagged(DirView& v, int key);
int dir_key_smart_copy(DirView& v, int key);
// Other programs (dir_programs.cpp): the user program of user-menu entry
// `index` for the highlighted or the tagged files, the viewer of the
// file's extension (Ctrl-Enter), the external editor (Alt-E), the disk
// information (Ctrl-F).
int dir_user_program(DirView& v, int index);
int dir_key_external_view(DirView& v, int key);
int dir_key_edit(DirView& v, int key);
int dir_key_disk_info(DirView& v, int key);
// The dialogs (dir_dialogs.cpp): the second file window, F5, Alt-A, Alt-B
// and the short menu.
int dir_key_tab(DirView& v, int key);
int dir_key_run_program(DirView& v, int key);
int dir_key_attributes(DirView& v, int key);
int dir_key_browse(DirView& v, int key);
int dir_key_short_menu(DirView& v, int key);

// The 4DOS descriptions (dir_descriptions.cpp): Alt-D, Alt-U; the lines of
// a list drawn between begin and end show the descriptions of its
// directory when they are shown and loaded; each pass draws the
// highlighted file's description in the panel's place; a list read again
// reads its descriptions again.
int dir_key_descriptions(DirView& v, int key);
int dir_key_describe(DirView& v, int key);
void dir_descriptions_begin_draw(const DirView& v);
void dir_descriptions_end_draw();
void dir_descriptions_pass(DirView& v);
void dir_descriptions_stale();

// Output through the video BIOS while a prompt is drawn in the
// cursor-tracking mode; the previous output path comes back afterwards.
struct DirBiosOutput {
    DirBiosOutput();
    ~DirBiosOutput();
    uint16_t saved;
};

// The browser's help topic between keys.
extern const char kDirHelpTopic[];
