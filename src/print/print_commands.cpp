// The print commands behind the browsers' keys and menu items: Ctrl-P on
// the highlighted or the tagged files (the layout questions for the first
// one only), and the archive directory from the "Prt" menu.
#include <string>

#include "archive/member_table.h"
#include "browser/browser_state.h"
#include "browser/key_table.h"
#include "browser/member_programs.h"
#include "dirbrowse/dir_view.h"
#include "exec/user_programs.h"
#include "print/print.h"
#include "ui/kbd.h"
#include "ui/menu.h"

namespace {

constexpr int kKeyCtrlP = 0x10;

// Any answer but "highlighted" means all tagged.
bool ask_all_tagged() { return ask_highlighted_or_tagged() != 0; }

// Extracts member `index` (-1: the highlighted one) and prints the copy,
// which goes afterwards; false when the extraction failed (reported).
bool print_member(int index, bool ask) {
    std::string copy = member_extract_temp(index);
    if (copy.empty()) return false;
    print_file(copy.c_str(), ask, true);
    member_temp_remove();
    return true;
}

int print_members() {
    if (!current_member) return BR_NOTHING;
    int tagged = 0;
    for (int i = 0; i <= members.last_index; ++i)
        if (members[i].tag & 1) ++tagged;
    if (tagged == 0 || !ask_all_tagged()) {
        print_member(-1, true);
        return BR_REDRAW;
    }
    bool first = true;
    for (int i = 0; i <= members.last_index; ++i) {
        if (!(members[i].tag & 1) || !members[i].name[0]) continue;
        // Esc at the first member's questions still extracts and deletes
        // the others, which then print with the settings of the last run.
        if (print_member(i, first)) first = false;
    }
    return BR_REDRAW;
}

int print_files(DirView& v, int) {
    FileRecord* e = dir_current(v);
    char path[kDirSpecSize];
    if (dir_tagged_count(v) == 0 || !ask_all_tagged()) {
        if (!e || !dir_is_live_file(*e)) return DA_NONE;
        dir_entry_path(v, *e, path);
        print_file(path, true, false);
        return DA_NONE;
    }
    bool first = true;
    for (int i = 0; i < v.count; ++i) {
        FileRecord& t = (*v.table)[i];
        if (t.state != FILE_TAGGED || dir_is_directory(t)) continue;
        dir_entry_path(v, t, path);
        print_file(path, first, false);
        first = false;
    }
    return DA_NONE;
}

int print_file_action(MenuItem*) { return print_members(); }
int print_directory_action(MenuItem*) { return print_directory(); }

}  // namespace

void print_commands_bind() {
    key_table_set_handler(kKeyCtrlP, print_members);
    dir_key_set_handler(kKeyCtrlP, print_files);
    menu_set_action(MENU_ACT_PRINT_FILE, print_file_action);
    menu_set_action(MENU_ACT_PRINT_DIRECTORY, print_directory_action);
}
