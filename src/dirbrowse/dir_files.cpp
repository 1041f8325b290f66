// Deleting from the directory list: one entry (F4, Del), the tagged files
// (Shift-F4) and a whole directory tree (Ctrl-F5). Deleted entries stay in
// the list, marked, until it is read again.
#include <cstring>

#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_view.h"
#include "exec/run_program.h"
#include "filemgmt/four_dos_batch.h"
#include "filemgmt/tree.h"
#include "pc/dos/dos_files.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

// Deletes a file: its attributes first become archive only, so that
// read-only, hidden and system files go too. 0 when it is gone.
int delete_file(const char* path) {
    (void)dos_set_attr(path, ATTR_ARCHIVE);  // the delete that follows tells whether the file went
    return dos_delete(path) == 0 ? 0 : 1;
}

// F4 on a file: with 4DOS or NDOS as the command processor its "del" takes
// the file's description with it; the file must be gone afterwards.
int delete_one_file(const char* path) {
    if (!four_dos_present) return delete_file(path);
    (void)dos_set_attr(path, ATTR_ARCHIVE);  // the check afterwards tells whether the file went
    char command[kDirSpecSize + 8];
    buf_format(command, sizeof command, "del %s", path);
    run_program(command, dir_program_exec_type, 0);
    dir_descriptions_stale();
    return file_exists(path) ? 1 : 0;
}

}  // namespace

int dir_key_delete(DirView& v, int key) {
    if (key == KEY_DEL && dir_tagged_count(v) > 0) {
        key_push(0x157, 1);   // Shift-F4: delete the tagged files
        return DA_NONE;
    }
    FileRecord* e = dir_current(v);
    if (!e || (e->state != FILE_UNTAGGED && e->state != FILE_TAGGED)) return DA_NONE;
    if (dir_is_dotdot(*e)) {
        msg_error("CAN NOT DELETE", "<..>");
        return DA_NONE;
    }
    int row = v.first_row + (v.current - v.top_index);
    {
        DirBiosOutput bios;
        scr_puts(row, v.left + 15, cfg().prompt_colour, "<=DELETE FILE/DIR?(Y/N)");
    }
    int answer = kbd_get(&input_context, KBD_NORMAL);
    if (answer != 'Y' && answer != 'y') return DA_NONE;
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    int failed = dir_is_directory(*e) ? (dos_rmdir(path) != 0) : delete_one_file(path);
    if (failed) {
        msg_error("FILE/DIR COULD NOT BE DELETED.", "");
        return DA_NONE;
    }
    e->state = FILE_DELETED;
    dir_refresh_free = true;
    return DA_NONE;
}

int dir_key_delete_tagged(DirView& v, int) {
    if (msg_ask("DELETE ALL TAGGED FILES?", "(Y OR N)->", "YN", nullptr) != 'Y') return DA_NONE;
    // With 4DOS the deletions go into its batch file, run once at the end,
    // so that the files' descriptions go with them; what is gone then
    // counts as deleted. A file the batch cannot take is deleted here.
    for (int i = 0; i < v.count; ++i) {
        FileRecord& e = (*v.table)[i];
        if (e.state != FILE_TAGGED || dir_is_directory(e)) continue;
        char path[kDirSpecSize];
        dir_entry_path(v, e, path);
        if (four_dos_present) {
            (void)dos_set_attr(path, ATTR_ARCHIVE);   // the check after the batch tells whether it went
            if (batch_add(path, 'e', false) == 0) continue;
        }
        if (delete_file(path) == 0) e.state = FILE_DELETED;
    }
    if (four_dos_present) {
        (void)batch_add(nullptr, 0, true);   // nothing to run when no file went into it
        for (int i = 0; i < v.count; ++i) {
            FileRecord& e = (*v.table)[i];
            if (e.state != FILE_TAGGED || dir_is_directory(e)) continue;
            char path[kDirSpecSize];
            dir_entry_path(v, e, path);
            if (!file_exists(path)) e.state = FILE_DELETED;
        }
        dir_descriptions_stale();
    }
    dir_refresh_free = true;
    return DA_NONE;
}

int dir_key_remove_tree(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_directory(*e) || (e->state != FILE_UNTAGGED && e->state != FILE_TAGGED)) return DA_NONE;
    if (dir_is_dotdot(*e)) {
        msg_error("CAN NOT DELETE", "<..>");
        return DA_NONE;
    }
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    int colour = cfg().prompt_colour;
    win_open(1, 0, 3, 79, colour, colour, WIN_FRAME, "ABOUT TO REMOVE THE FOLLOWING DIR AND ALL DIRS AND FILES UNDER IT",
             nullptr);
    scr_printf(2, 1, colour, "%-78.78s", path);
    if (msg_ask("REMOVE ENTIRE DIRECTORY TREE AND ALL FILES UNDER?", "Enter Y or N==>", "YN\x1b", nullptr) != 'Y')
        return DA_NONE;
    int failed;
    {
        KeepCwd keep;
        failed = remove_tree(path, 1);
    }
    dir_refresh_free = true;
    if (failed) {
        msg_error("DIRECTORY COULD NOT BE REMOVED.", "");
        return DA_NONE;
    }
    e->state = FILE_DELETED;
    return DA_NONE;
}
