/*
 * Ties the archive browser's key codes to the functions that carry them out. A few rows start with
 * a handler from this file and the rest start null, to be filled in through key_table_set_handler.
 * The main loop gets its row from key_table_find and reads the handler, help topic and refusal
 * flag there. The table is shared and writable, so an installed handler serves every later lookup
 * and has to be in place before its key is pressed.
 */
#include "browser/key_table.h"

#include "browser/member_list.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "exec/dos_shell.h"
#include "pc/clib/runtime.h"
#include "ui/kbd.h"
#include "ui/macro.h"

namespace {

// These small functions give the table entries of the KeyHandler type, which takes no arguments;
// where the called function needs one, as dir_short_menu does, it is fixed here.
int sort_dialog() { return list_sort_dialog(); }
int direction_dialog() { return list_direction_dialog(); }
int tag_all() { return list_tag_all(); }
int untag_all() { return list_untag_all(); }
int short_menu() { return dir_short_menu(true); }
// The shell leaves the screen cleared; the browser puts its own back.
int shell() {
    dos_shell(false);
    return 1;
}
// Returns 1 as shell() does, for the same reason: the screen must be put back afterwards.
int shell_in_extraction_dir() {
    dos_shell(true);
    return 1;
}

// A Ctrl-letter code is the letter's place in the alphabet: D is the 4th, so 0x04, and Y the 25th,
// so 0x19.
constexpr int KEY_CTRL_D = 0x04;
constexpr int KEY_CTRL_E = 0x05;
constexpr int KEY_CTRL_F = 0x06;
constexpr int KEY_CTRL_P = 0x10;
constexpr int KEY_CTRL_S = 0x13;
constexpr int KEY_CTRL_T = 0x14;
constexpr int KEY_CTRL_U = 0x15;
constexpr int KEY_CTRL_V = 0x16;
constexpr int KEY_CTRL_X = 0x18;
constexpr int KEY_CTRL_Y = 0x19;
// These are keys without a character: 0x100 plus the BIOS scan code, so Alt-F2 with scan code 0x69
// becomes 0x169. The added 0x100 keeps them apart from characters, as 0x69 alone would be 'i'.
constexpr int KEY_ALT_F2 = 0x169;
constexpr int KEY_ALT_F8 = 0x16F;
constexpr int KEY_ALT_F9 = 0x170;
constexpr int KEY_ALT_F10 = 0x171;
constexpr int KEY_CTRL_F8 = 0x165;

}  // namespace

int browser_quit() {
    if (mac_state() == 1) return 0;
    // Control does not come back from rt_exit, so no return value follows. The 0 above is the only
    // result a caller sees.
    rt_exit(0);
}

int browser_quit_to_extraction_dir() {
    if (mac_state() == 1) return 0;
    // Set after the macro test, so that a refused quit leaves no trace in the flag, and before
    // rt_exit, since nothing after that call runs.
    quit_to_extraction_dir = true;
    rt_exit(0);
}

// The order only matters for the lookup; each key occurs once.
KeyTableRow browser_keys[] = {
    {'A', nullptr, "a", 1, "Add files"},
    {'D', nullptr, "d", 1, "Delete current file"},
    {'E', nullptr, "e", 0, "Extract highlighted file"},
    {'F', nullptr, "f", 1, "Freshen files"},
    {'G', nullptr, "g", 0, "Password for COMPR file"},
    {'I', nullptr, "i", 0, "Show COMPR file info"},
    {'M', nullptr, "m", 1, "Move files"},
    {'O', nullptr, "o", 0, "Toggle overwrite mode"},
    {'P', nullptr, "p", 0, "Set Path Options"},
    {'R', nullptr, "r", 1, "Execute highlighted file"},
    {'S', nullptr, "sfts", 1, "File comments-All"},
    {'s', nullptr, "s", 1, "File comments-Highlighted"},
    {'T', nullptr, "t", 1, "Test is COMPR FILE OK"},
    {'U', nullptr, "u", 1, "Update files"},
    {'V', nullptr, "v", 0, "View a file"},
    {'Z', nullptr, "z", 0, "Specify file mask"},
    {'$', nullptr, "avol", 0, "Add volume label"},
    {KEY_ALT_A, nullptr, "alta", 1, "Add file(s) from list"},
    {KEY_ALT_B, nullptr, "altb", 0, "Browse any file"},
    {KEY_ALT_C, nullptr, "altc", 1, "Add cmnts to COMPR file"},
    {KEY_ALT_D, nullptr, "altd", 0, "Delete extracted file(s)"},
    {KEY_ALT_E, nullptr, "alte", 0, "Prompt for files to extract"},
    {KEY_ALT_F, nullptr, "altf", 1, "Freshen file(s) from list"},
    {KEY_ALT_G, nullptr, "altg", 0, "Search for STRING in file(s)"},
    {KEY_ALT_I, nullptr, "alti", 1, "optImize UC2 archive"},
    {KEY_ALT_M, nullptr, "altm", 1, "Move file(s) from list"},
    {KEY_ALT_N, nullptr, "altn", 0, "Extract all/tagged NEWER"},
    {KEY_ALT_O, nullptr, "alto", 1, "fOrmat floppy disk"},
    {KEY_ALT_U, nullptr, "altu", 1, "Update file(s) from list"},
    {KEY_ALT_P, nullptr, "altp", 0, "Enter Extract Path"},
    {KEY_ALT_Q, browser_quit, "q", 0, "Exit Program"},
    {KEY_ALT_S, nullptr, "alts", 0, "Speed search"},
    {KEY_ALT_R, nullptr, "altr", 1, "Rename highlighted file"},
    {KEY_ALT_V, nullptr, "altv", 1, "View archive cmnt records"},
    {KEY_ALT_X, nullptr, "altx", 0, "Extract all files"},
    {KEY_ALT_Y, nullptr, "alty", 1, "Run PGM against tagged files(s)"},
    {KEY_ALT_Z, nullptr, "altz", 1, "Check for Viruses"},
    {KEY_ALT_1, nullptr, "alt1", 0, "Toggle Authenticity mode"},
    {KEY_ALT_4, nullptr, "vol", 0, "Toggle Volume Label Processing"},
    {KEY_MOUSE_MENU, short_menu, "main", 0, "Short menu"},
    {KEY_CTRL_A, short_menu, "main", 0, "Short menu"},
    {KEY_CTRL_D, nullptr, "ctld", 1, "Delete tagged file(s)"},
    {KEY_CTRL_E, nullptr, "ctle", 0, "Extract tagged files"},
    {KEY_CTRL_F, nullptr, "mcf", 0, "Disk information"},
    {KEY_CTRL_P, nullptr, "print", 0, "Setup & Print current file"},
    {KEY_CTRL_Q, nullptr, "v", 0, "QuickView a file"},
    {KEY_CTRL_S, nullptr, "ctls", 1, "Strip Comments from ZIP/ARJ"},
    {KEY_CTRL_T, nullptr, "ctlt", 1, "Upd COMPR file time&date"},
    {KEY_CTRL_U, untag_all, "ctlu", 0, "Untag all files"},
    {KEY_CTRL_V, nullptr, "ctlv", 1, "Convert SFX back to normal"},
    {KEY_CTRL_Y, nullptr, "ctly", 0, "Copy tagged to another arc"},
    {KEY_CTRL_X, browser_quit_to_extraction_dir, "ctlx", 0, "Exit To XTRACT DIR"},
    {KEY_CTRL_SPACE, tag_all, "ctlsp", 0, "Tag all files"},
    {KEY_DEL, nullptr, "d", 1, "Delete current/tag file(s)"},
    {KEY_ENTER, nullptr, "v", 0, "View a file"},
    {KEY_CTRL_ENTER, nullptr, "v", 0, "Alternate File Viewer"},
    {KEY_F10, shell, "f10", 0, "Temporary Exit to DOS"},
    {KEY_ALT_F10, shell_in_extraction_dir, "f10", 0, "Temp Exit to DOS to Ext. Dir"},
    {KEY_F7, nullptr, "c", 0, "Create a new COMPRESSED file"},
    {KEY_F8, nullptr, "f8", 1, "Edit Highlighted file"},
    {KEY_F9, sort_dialog, "f9", 1, "Sort COMPR file"},
    {KEY_ALT_F9, direction_dialog, "af9", 1, "Sort COMPR file ORDER"},
    {KEY_TAB, nullptr, "tab", 0, "Open/close second file window"},
    {KEY_ALT_F2, nullptr, "af2", 1, "Smart Extract Tagged"},
    {KEY_ALT_F8, nullptr, "uue", 1, "UUENCODE hilighted file"},
    {KEY_CTRL_F8, nullptr, "uue", 1, "UUDECODE hilighted file"},
    {0, nullptr, nullptr, 0, nullptr},
};

// The match is exact, with no folding of case, because 'S' and 's' are separate commands. 'A'
// finds the add row, while 'a' has no row and gives null.
KeyTableRow* key_table_find(int key) {
    // 0 marks the end of the table and is not a key; negative values cannot match the unsigned key
    // field.
    if (key <= 0) return nullptr;
    // The loop has no count to go by and stops only at the row with key 0, so that row must stay
    // last. A row placed after it would never be found.
    for (KeyTableRow* r = browser_keys; r->key != 0; ++r)
        if (r->key == key) return r;
    return nullptr;
}

// Replaces whatever handler the row had, including one set in the table itself; the last call
// wins. Passing null marks the operation as not available again. For an unknown key the table is
// left unchanged, so the caller should look at the result.
bool key_table_set_handler(int key, KeyHandler handler) {
    KeyTableRow* r = key_table_find(key);
    if (!r) return false;
    r->handler = handler;
    return true;
}
