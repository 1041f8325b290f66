// The archive operations bound into the browsers' key tables and menus.
#include "browser/archive_ops.h"

#include "browser/browser_state.h"
#include "browser/key_table.h"
#include "ui/kbd.h"
#include "ui/menu.h"

namespace {

// Menu actions are called with their item and key handlers with nothing, so this adapter lets the
// menu share the Ctrl-S operation.
int strip_comments_action(MenuItem*) { return remove_comments_command(); }

}  // namespace

void archive_ops_bind() {
    struct Row {
        int key;
        KeyHandler handler;
    };
    // Letters are told apart by case: 'S' takes every member, 's' the highlighted one. A control
    // key is its letter's place in the alphabet, so Ctrl-D is 0x04 and Ctrl-Y, the 25th letter, is
    // 0x19.
    static const Row kRows[] = {
        {'A', add_files_command},
        {'D', delete_member_command},
        {'E', extract_member_command},
        {'F', freshen_files_command},
        {'M', move_files_command},
        {'R', run_member_command},
        {'S', member_comments_all_command},
        {'s', member_comment_command},
        {'T', test_archive_command},
        {'U', update_files_command},
        {'$', volume_label_command},
        {KEY_ALT_A, add_listed_command},
        {KEY_ALT_C, archive_comment_command},
        {KEY_ALT_D, delete_extracted_command},
        {KEY_ALT_E, extract_by_spec_command},
        {KEY_ALT_F, freshen_listed_command},
        {KEY_ALT_I, alt_test_command},
        {KEY_ALT_M, move_listed_command},
        {KEY_ALT_N, extract_newer_command},
        {KEY_ALT_U, update_listed_command},
        {KEY_ALT_R, rename_member_command},
        {KEY_ALT_V, verbose_list_command},
        {KEY_ALT_X, extract_all_command},
        {0x04, delete_tagged_command},      // Ctrl-D
        {0x05, extract_tagged_command},     // Ctrl-E
        {0x13, remove_comments_command},    // Ctrl-S
        {0x14, set_archive_date_command},   // Ctrl-T
        {0x19, copy_tagged_command},        // Ctrl-Y
        {KEY_DEL, delete_key_command},
        {KEY_ALT_F1 + 1, smart_extract_command},   // Alt-F2
    };
    // A row that has a handler already keeps it.
    for (const Row& r : kRows) {
        const KeyTableRow* row = key_table_find(r.key);
        // Keys missing from the browser's table are passed over, and a handler installed earlier
        // wins. If 'D' is already taken when this runs, the row for delete_member_command has no
        // effect, so the order of binding calls matters.
        if (row && !row->handler) key_table_set_handler(r.key, r.handler);
    }
    // The menu action is set without the test the keys get.
    menu_set_action(MENU_ACT_STRIP_COMMENTS, strip_comments_action);
    dir_archive_ops_bind();
}
