// The pull-down menu bar both browsers open on row 0. Menus run nothing
// themselves: menu_run returns the chosen item, and the browser performs it
// (menu_perform): the item's action when it has one, else its key pushed on
// the pending-key stack for the browser's own key handler.
//
// The records live in TRUX's data segment with far strings, as a DOS
// program keeps them; the two bars are made there once per boot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

// One drop-down line, in an array ended by an item whose text is null.
struct MenuItem {
    FarPtr text;        // key label, 0xB3, description; items without a key indented with blanks
    FarPtr help_topic;  // while highlighted; null: the title's
    le16 key;           // pushed when chosen; 0 = only the action; 0xFFFF = user program
    FarPtr action;      // code address called with the item instead of pushing the key; null = none
};
static_assert(sizeof(MenuItem) == 14);
static_assert(offsetof(MenuItem, key) == 8 && offsetof(MenuItem, action) == 10);

// One title of a bar, in an array ended by an entry whose text is null.
struct MenuTitle {
    FarPtr text;        // as shown; its upper-case letters and digits are highlighted
    FarPtr help_topic;  // while the bar is on this title
    le16 hot_key;       // upper-case letter or digit that opens it from the bar
    le16 column;        // filled in when the bar is drawn
    le16 width;         // filled in: the title's length
    FarPtr items;       // the drop-down
};
static_assert(sizeof(MenuTitle) == 18);
static_assert(offsetof(MenuTitle, hot_key) == 8 && offsetof(MenuTitle, column) == 10 &&
              offsetof(MenuTitle, width) == 12 && offsetof(MenuTitle, items) == 14);

constexpr uint16_t kMenuUserProgramKey = 0xFFFF;
// menu_drop's result when a title on the bar was clicked.
constexpr int kMenuTitleClicked = -2;

// Runs the bar until an item is chosen (its far address) or Esc (null).
// Also null, after "Insufficient Memory to" / "perform requested
// operation", when the drop-down save buffer cannot be had.
FarPtr menu_run(FarPtr titles, int normal_attr, int highlight_attr);

// Opens the title's drop-down below the bar and runs it in the bar's
// colours: KEY_ENTER with the chosen item's index, or KEY_ESC, KEY_LEFT,
// KEY_RIGHT with index -1, or kMenuTitleClicked with index = the clicked
// title's column.
int menu_drop(FarPtr title, int& index, int normal_attr, int highlight_attr);

// The two bars (null when the data segment is full).
FarPtr archive_menu_bar();
FarPtr file_menu_bar();

// ---- Performing the chosen item -----------------------------------------------

// The full screen is saved around the item's action, which is called with
// the item and returns a browser handler code; without an action a key
// other than 0 is pushed once and 0 is returned. Null: 0.
int menu_perform(FarPtr item);

// Calls the item's action (no screen save): its result, or 0 when the item
// has none.
int menu_call_action(FarPtr item);

// The description part of an item's text (after the 0xB3, or the text
// itself without its leading blanks), for messages.
void menu_item_description(FarPtr item, char* out, int size);

// The operations the bars reach through an action rather than a key. The
// module that owns one installs its function; until then the item shows
// not_available_yet with its description.
enum MenuAction {
    MENU_ACT_VOLUME_LABEL,       // toggle volume-label processing
    MENU_ACT_TEXT_SEARCH,        // search for a string in files
    MENU_ACT_RUN_ON_TAGGED,      // run a program against tagged files
    MENU_ACT_SECOND_WINDOW,      // open/close the second file window
    MENU_ACT_STRIP_COMMENTS,     // strip comments from ZIP/ARJ
    MENU_ACT_FORMAT_FLOPPY,
    MENU_ACT_SCAN_OPTIONS,       // virus-scan options dialog
    MENU_ACT_PAGING_DOS,         // paging option for DOS and the editor
    MENU_ACT_PAGING_VIEWER,      // paging option for the external viewer
    MENU_ACT_ZIP_METHOD,         // compression method pick lists
    MENU_ACT_ARJ_METHOD,
    MENU_ACT_UC2_METHOD,
    MENU_ACT_RAR_METHOD,
    MENU_ACT_MOUSE_SPEED,        // reset the mouse speed
    MENU_ACT_UC2_CONFIG,         // the UC2 program's own configuration
    MENU_ACT_PRINT_FILE,
    MENU_ACT_PRINT_DIRECTORY,    // print the archive directory
    MENU_ACT_CONVERT,            // convert to another format
    MENU_ACT_UUENCODE,
    MENU_ACT_UUDECODE,
    MENU_ACT_MACRO_HELP,
    MENU_ACT_MACRO_SPEED,        // macro playback speed pick list
    MENU_ACT_QUIT,               // archive browser: end the program
    MENU_ACT_QUIT_TO_EXTRACT_DIR,
    MENU_ACT_USER_PROGRAM,       // a user-menu item (key 0xFFFF)
    MENU_ACT_COUNT
};

// An action gets the chosen item (in DOS memory) and returns a browser
// handler code (0 nothing to redraw ... 5 redraw from the top).
using MenuActionFn = int (*)(MenuItem* item);

// Installs (null: removes) the function behind an action. Kept across boots.
void menu_set_action(MenuAction which, MenuActionFn fn);
// The code address items of that action carry (made once per boot).
FarPtr menu_action_address(MenuAction which);

// ---- The user-program drop-down -------------------------------------------------

// The "uSer" drop-downs of both bars are made from the user menu read at
// start-up: the entry's name as text, key 0xFFFF, MENU_ACT_USER_PROGRAM.
// Call again after the user menu changes.
void menu_fill_user_items();
// Which user-menu entry an item of a "uSer" drop-down stands for, or -1.
int menu_user_index(FarPtr item);
