// The archive browser's key table: one row per command key, looked up by
// the main loop for every key it does not handle itself (movement,
// tagging, the menu bar, F2, Alt-T, Esc and the mouse click).
#pragma once

#include <cstdint>

// A handler runs with the screen saved, the row's help topic set and
// current_member pointing at the highlighted member; it returns a
// BrowserResult (browser/browser_state.h).
using KeyHandler = int (*)();

struct KeyTableRow {
    uint16_t key;              // key code; 0 ends the table
    KeyHandler handler;        // null: the operation is not in this build
    const char* topic;         // help topic while it runs; null keeps "main"
    uint8_t spanned_refused;   // 1: refused on ZIP backup sets spanning disks
    const char* what;          // the operation, for the not-available box
};

// The rows in table order, ended by a row with key 0.
extern KeyTableRow browser_keys[];

// The row of `key`, or null.
KeyTableRow* key_table_find(int key);

// Installs the handler of a row (for the modules whose operations arrive
// later); false when the key has no row.
bool key_table_set_handler(int key, KeyHandler handler);

// The two quit keys: nothing while a keyboard macro is being recorded;
// otherwise the program ends (Ctrl-X leaving the user in the extraction
// directory). Return 0 when refused.
int browser_quit();
int browser_quit_to_extraction_dir();
