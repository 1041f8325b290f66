// Alt-F8 and Ctrl-F8 (and the "Cnvt" menu items) in both browsers: the
// tagged files or members one after the other into one directory, else
// the highlighted one. A member is extracted into the work directory for
// it and its copy deleted afterwards.
#include <string>

#include "archive/member_table.h"
#include "browser/browser_state.h"
#include "browser/key_table.h"
#include "browser/member_programs.h"
#include "dirbrowse/dir_view.h"
#include "tools/uuencode.h"
#include "ui/kbd.h"
#include "ui/menu.h"

namespace {

constexpr int kKeyAltF8 = 0x16F;
constexpr int kKeyCtrlF8 = 0x165;

// Member `index` (-1: the highlighted one) extracted, and its copy gone
// afterwards.
void member_uu(int index, char mode) {
    std::string copy = member_extract_temp(index);
    if (copy.empty()) return;
    uu_run(copy.c_str(), mode);
    member_temp_remove();
}

// Decoding tagged members keeps the directory from one to the next as
// encoding does: one question for the whole run.
int members_uu(bool encode) {
    if (!current_member) return BR_NOTHING;
    bool any = false;
    for (int i = 0; i <= members.last_index; ++i) {
        if (!(members[i].tag & 1) || !members[i].name[0]) continue;
        any = true;
        member_uu(i, encode ? 'e' : 'd');
    }
    if (any) uu_run(nullptr, 'Z');
    else member_uu(-1, encode ? 'E' : 'D');
    return BR_REDRAW;
}

int members_uuencode() { return members_uu(true); }
int members_uudecode() { return members_uu(false); }

int files_uu(DirView& v, int key) {
    bool encode = key == kKeyAltF8;
    char path[kDirSpecSize];
    if (dir_tagged_count(v) > 0) {
        for (int i = 0; i < v.count; ++i) {
            FileRecord& t = (*v.table)[i];
            if (t.state != FILE_TAGGED || dir_is_directory(t)) continue;
            dir_entry_path(v, t, path);
            uu_run(path, encode ? 'e' : 'd');
        }
        uu_run(nullptr, 'Z');
        return DA_REREAD;
    }
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    dir_entry_path(v, *e, path);
    uu_run(path, encode ? 'E' : 'D');
    return DA_REREAD;
}

int uuencode_action(MenuItem*) { return members_uuencode(); }
int uudecode_action(MenuItem*) { return members_uudecode(); }

}  // namespace

void uu_commands_bind() {
    key_table_set_handler(kKeyAltF8, members_uuencode);
    key_table_set_handler(kKeyCtrlF8, members_uudecode);
    dir_key_set_handler(kKeyAltF8, files_uu);
    dir_key_set_handler(kKeyCtrlF8, files_uu);
    menu_set_action(MENU_ACT_UUENCODE, uuencode_action);
    menu_set_action(MENU_ACT_UUDECODE, uudecode_action);
}
