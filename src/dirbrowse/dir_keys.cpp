// The directory browser's key table: every key the file list answers, with
// its help topic, and the small commands that need no dialog of their own.
// Operations that this build does not have yet say so through
// not_available_yet, each from its own handler so that the real operation
// only has to take its place.
#include <cstring>
#include <string>

#include "config/config_block.h"
#include "config/configured_program.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/change_dir_dialog.h"
#include "dirbrowse/dir_view.h"
#include "exec/dos_shell.h"
#include "exec/run_program.h"
#include "filemgmt/tree.h"
#include "pc/clib/runtime.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/macro.h"
#include "ui/menu.h"
#include "ui/mouse_regions.h"
#include "ui/msgbox.h"
#include "ui/not_available.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/video_state.h"

namespace {

// ---- Commands waiting for their operation ----------------------------------------------

// A command on the highlighted file (state 0 or 1, not a directory).
int on_live_file(DirView& v, const char* what) {
    // Without a live file under the highlight the key is ignored silently; the message appears
    // only where the command would have something to work on.
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    not_available_yet(what);
    return DA_NONE;
}

int key_view(DirView& v, int key) {
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    // Any key but Ctrl-Q is passed on as KEY_ENTER, so F3 follows the same viewer setting as
    // Enter, while Ctrl-Q goes straight to the internal viewer.
    dir_show_file(path, key == KEY_CTRL_Q ? KEY_CTRL_Q : KEY_ENTER);
    return DA_NONE;
}
int key_sfx(DirView& v, int) { return on_live_file(v, "CVT highlighted file to SFX"); }
int key_sfx_tagged(DirView&, int) { return not_available_yet("CVT tagged file(s) to SFX"); }
int key_diz_describe(DirView&, int) {
    // The command deals with 4DOS descriptions, so without 4DOS the key does nothing and gives no
    // message.
    if (four_dos_present) not_available_yet("Update 4DOS desc. from FILE_ID.DIZ");
    return DA_NONE;
}
int key_diz_view(DirView&, int) { return not_available_yet("View FILE_ID.DIZ"); }
int key_desc_to_diz(DirView&, int) {
    if (four_dos_present) not_available_yet("Add FILE_ID.DIZ from 4DOS description");
    return DA_NONE;
}
int key_uudecode(DirView&, int) { return not_available_yet("UUDECODE hilighted file"); }
int key_uuencode(DirView&, int) { return not_available_yet("UUENCODE hilighted file"); }
int key_print(DirView&, int) { return not_available_yet("Setup & Print highlighted file"); }
int key_strip_comments(DirView&, int) { return not_available_yet("Strip Comments from ZIP/ARJ"); }
int key_convert(DirView& v, int) { return on_live_file(v, "Convert the highlighted file"); }
int key_convert_tagged(DirView&, int) { return not_available_yet("Convert all Tagged files"); }
int key_virus_tagged(DirView&, int key) {
    // Both 0x1A and KEY_ALT_Z lead here in the key table; the key value picks the text.
    return not_available_yet(key == 0x1A ? "ALT-Z plus strip comments" : "Virus check tagged files");
}
int key_scan_dir(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!e) return DA_NONE;
    // The order of the tests matters: ".." has to be caught before the directory test, which it
    // could otherwise pass as an ordinary directory. The scanner setting is looked at last, so
    // that a wrong choice of entry is reported first.
    if (dir_is_dotdot(*e)) msg_error("CAN NOT SCAN", "<..>");
    else if (!dir_is_directory(*e)) msg_error("ONLY DIRECTORIES CAN BE SCANNED", "");
    else if (!cfg().virus_scanner[0]) msg_error("TRUX has not been told where", "to find the scan.exe pgm");
    else not_available_yet("Scan DIR for Viruses");
    return DA_NONE;
}
int key_extract(DirView&, int) { return not_available_yet("Extract current/tagged"); }
int key_extract_path(DirView&, int) { return not_available_yet("Enter Extract Path"); }
int key_comments(DirView&, int) { return not_available_yet("Add/update file comments"); }
// Alt-F: the ZIP repairer on the highlighted file, run in the listed
// directory (where it leaves PKFIXED.ZIP); the list is read again to show
// it. The repairer is found as the configured programs are, never in the
// directory being browsed.
int key_pkzipfix(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    std::string program;
    // Looked up before anything else is prepared; if the program is not found, the command ends
    // without changing directory and without a reread.
    if (!find_configured_program("pkzipfix.exe", program)) {
        msg_error("The PKZIPFIX program not found in any directory", "in your path");
        return DA_NONE;
    }
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    char command[kDirSpecSize + 80];
    buf_format(command, sizeof command, "%s %s", program.c_str(), path);
    // Constructed before change_dir and destroyed after run_program has returned, so the stay in
    // the listed directory lies wholly within its life.
    KeepCwd here;
    change_dir(v.parts.dir);
    run_program(command, EXEC_SPAWN, 10);
    return DA_REREAD;
}
int key_format(DirView&, int) { return not_available_yet("fOrmat floppy disk"); }

// ---- Small commands ------------------------------------------------------------------------

int key_create(DirView& v, int) {
    // The handler creates nothing itself: it leaves the list with DIR_CREATE as the result, and
    // the caller of the browser has to act on it.
    v.result = DIR_CREATE;
    return DA_LEAVE;
}

int key_change_dir(DirView& v, int) {
    if (v.mode != DIR_SHOW && v.mode != DIR_READ) return DA_NONE;
    // The dialog works on v.spec directly, so the new spec is already in place when the result is
    // looked at.
    int r = change_dir_dialog(v.spec);
    // The main list leaves on any result but -1 and lets its caller start again with DIR_NEW_SPEC.
    // A deeper list stays open and accepts only result 3.
    if (v.depth == 1) {
        if (r == -1) return DA_NONE;
        v.result = DIR_NEW_SPEC;
        return DA_LEAVE;
    }
    if (r != 3) return DA_NONE;
    // The parts must be renewed from the changed spec before the list is read again, or the old
    // directory would be listed. The stack is emptied too, and the list starts from its top.
    dir_split_spec(v.spec, v.parts);
    dir_store_spec(v);
    v.stack_count = 0;
    return DA_REREAD_TOP;
}

int key_dos_shell(DirView&, int key) {
    // Nine keys after Alt-F1 is Alt-F10, which the table holds as 0x171. dos_shell gets true for
    // that key and false for F10.
    dos_shell(key == KEY_ALT_F1 + 9);
    return DA_NONE;
}

int key_make_dir(DirView&, int) {
    make_dir();
    // The list is read again whatever make_dir did, so a new directory shows up without a further
    // key.
    return DA_REREAD;
}

int key_reread(DirView&, int) {
    // Both refresh flags are set here as well, which the plain rereads after key_make_dir and
    // key_pkzipfix do not do.
    dir_refresh_free = dir_refresh_panel = true;
    return DA_REREAD;
}

int key_write_config(DirView&, int) {
    // A file that cannot be written is not reported.
    cfg_save();
    return DA_NONE;
}

int key_zoom(DirView& v, int) {
    // Zooming changes the layout of the whole screen, so it is limited to the main list at its
    // first level; a second window or a deeper list ignores the key.
    if (!v.main_list || v.depth != 1) return DA_NONE;
    // Switched before dir_layout and dir_env_panel are called, so that both run with the new
    // state.
    dir_zoomed = !dir_zoomed;
    dir_layout(v);
    int colour = cfg().list_colour;
    // Fills columns 39 to 79 (39 + 41 = 80) from row 1 down with the shade character, wiping what
    // stood there under the old layout. It has to come before dir_env_panel, or it would paint
    // over the panel.
    for (int row = 1; row <= screen_last_row; ++row) scr_repc(row, 39, colour, 0xB2, 41);
    input_context.legend_refresh = 1;
    dir_env_panel(v.mode, 1);
    dir_refresh_free = dir_refresh_panel = true;
    return DA_NONE;
}

int key_authenticity(DirView&, int) {
    // With a lower version configured the key does nothing and the flag keeps its value.
    if (cfg().pkzip_version >= 110) authenticity_on = !authenticity_on;
    return DA_NONE;
}

int key_volume_labels(DirView&, int) {
    volume_labels_on = !volume_labels_on;
    return DA_NONE;
}

int key_quit(DirView&, int key) {
    // The key is ignored while mac_state() is 1, so the program does not end in that state.
    if (mac_state() == 1) return DA_NONE;
    // Alt-Q and 0x18 share this handler. The flag must be set before rt_exit, which does not come
    // back; that is also why no value is returned after it.
    if (key == 0x18) quit_to_extraction_dir = true;
    rt_exit(0);
}

int key_menu_bar(DirView& v, int) {
    // Filled before the menu opens, so that a command started from it can find the highlighted
    // file. Without a current entry the earlier path stays in dir_chosen_file.
    if (FileRecord* e = dir_current(v)) dir_entry_path(v, *e, dir_chosen_file);
    current_help_topic = "main";
    FarPtr item = menu_run(file_menu_bar(), cfg().pick_colour, cfg().pick_selection_colour);
    // A user program works on the list's own files.
    int user = menu_user_index(item);
    // A user program needs the view and so cannot go through menu_perform, which gets just the
    // item. A null item that is no user program means nothing was chosen, and neither call is
    // made.
    if (user >= 0) dir_user_program(v, user);
    else if (!item.is_null()) menu_perform(item);
    // Set to the browser's own topic and not to a saved one, so whatever topic was current before
    // the menu is not brought back.
    current_help_topic = kDirHelpTopic;
    return DA_NONE;
}

int key_mouse(DirView& v, int key) {
    // Turns the index of the highlighted entry into its screen row: with first_row 3, top_index 10
    // and current 14 the row is 3 + (14 - 10) = 7.
    int row = v.first_row + (v.current - v.top_index);
    mouse_regions(v.regions, row, v.thumb_row, key);
    return DA_NONE;
}

// Keys in the order of the browser's table. The handlers of the commands
// whose operations arrive from above are replaced by dir_key_set_handler.
DirKey kKeys[] = {
    {KEY_ENTER, dir_key_enter, nullptr, false},
    {KEY_ESC, dir_key_escape, nullptr, false},
    {KEY_TAB, dir_key_tab, "tab", false},
    {KEY_UP, dir_key_move, nullptr, false},
    {KEY_BACKSPACE, dir_key_move, nullptr, false},
    {KEY_DOWN, dir_key_move, nullptr, false},
    {KEY_PGUP, dir_key_move, nullptr, false},
    {KEY_PGDN, dir_key_move, nullptr, false},
    {KEY_HOME, dir_key_move, nullptr, false},
    {KEY_END, dir_key_move, nullptr, false},
    {KEY_CTRL_HOME, dir_key_move, nullptr, false},
    {KEY_CTRL_END, dir_key_move, nullptr, false},
    {KEY_LEFT, dir_key_move, nullptr, false},
    {KEY_RIGHT, dir_key_move, nullptr, false},
    {' ', dir_key_tag, nullptr, false},
    {0x1F9, dir_key_tag, nullptr, false},
    {'+', dir_key_tag, nullptr, false},
    {0x183, dir_key_tag, nullptr, false},
    {'-', dir_key_tag, nullptr, false},
    {0x182, dir_key_tag, nullptr, false},
    {0x14, dir_key_tag, nullptr, false},
    {KEY_CTRL_SPACE, dir_key_tag, nullptr, false},
    {0x15, dir_key_tag, nullptr, false},
    {KEY_CTRL_A, dir_key_short_menu, nullptr, false},
    {KEY_MOUSE_MENU, dir_key_short_menu, nullptr, false},
    {KEY_MOUSE_CLICK, key_mouse, nullptr, false},
    {'/', key_menu_bar, "main", false},
    {'\\', key_menu_bar, "main", false},
    {KEY_F2, key_change_dir, "f2", false},
    {KEY_F3, key_view, "mf3", true},
    {KEY_CTRL_Q, key_view, "mf3", true},
    {KEY_CTRL_ENTER, dir_key_external_view, "mf3", true},
    {KEY_F4, dir_key_delete, "mf4", false},
    {KEY_DEL, dir_key_delete, "mf4", false},
    {KEY_F5, dir_key_run_program, "mf5", true},
    {KEY_F6, dir_key_f6, nullptr, false},
    {KEY_F7, key_create, "c", false},
    {KEY_F8, key_sfx, "mf8", true},
    {0x15B, key_sfx_tagged, "mf8", true},
    {KEY_F9, dir_key_sort, "f9", false},
    {0x170, dir_key_sort_order, "f9", false},
    {KEY_F10, key_dos_shell, "f10", true},
    {0x171, key_dos_shell, "f10", true},
    {0x15F, dir_key_copy, "mctl-f2", true},
    {0x160, dir_key_copy, "mctl-f3", true},
    {0x163, dir_key_copy, "mctl-f6", true},
    {0x161, key_make_dir, "mcf4", true},
    {0x162, dir_key_remove_tree, "mcf5", true},
    {0x155, dir_key_copy_tagged, "msfx", true},
    {0x156, dir_key_copy_tagged, "msfx", true},
    {0x157, dir_key_delete_tagged, "msfx", true},
    {0x159, dir_key_copy_tagged, "msfx", true},
    {0x169, dir_key_smart_copy, "maf2", true},
    {0x16A, dir_key_smart_copy, "maf3", true},
    {0x15E, key_diz_describe, "diz", true},
    {0x168, key_diz_view, "diz", true},
    {0x16B, key_desc_to_diz, "diz", true},
    {KEY_ALT_D, dir_key_descriptions, "desc", false},
    {KEY_ALT_U, dir_key_describe, "desc", true},
    {0x165, key_uudecode, "uue", true},
    {0x16F, key_uuencode, "uue", true},
    {0x10, key_print, "print", true},
    {0x06, dir_key_disk_info, "mcf", true},
    {0x13, key_strip_comments, "msfx", true},
    {KEY_ALT_V, key_convert, "malt-v", true},
    {0x16, key_convert_tagged, "mctl-v", true},
    {0x1A, key_virus_tagged, "malt-z", true},
    {KEY_ALT_Z, key_virus_tagged, "malt-z", true},
    {KEY_ALT_S, key_scan_dir, "malt-z", true},
    {KEY_ALT_X, key_extract, "altp", true},
    {KEY_ALT_P, key_extract_path, "altp", false},
    {KEY_ALT_C, key_comments, "altc", true},
    {KEY_ALT_F, key_pkzipfix, "zipfix", true},
    {KEY_ALT_E, dir_key_edit, "f8", true},
    {KEY_ALT_B, dir_key_browse, "altb", true},
    {KEY_ALT_A, dir_key_attributes, "malt-a", true},
    {KEY_ALT_R, key_reread, nullptr, false},
    {KEY_ALT_W, key_write_config, nullptr, false},
    {KEY_ALT_M, key_zoom, nullptr, false},
    {KEY_ALT_O, key_format, "alto", true},
    {KEY_ALT_1, key_authenticity, nullptr, false},
    {KEY_ALT_4, key_volume_labels, nullptr, false},
    {KEY_ALT_Q, key_quit, nullptr, false},
    {0x18, key_quit, nullptr, false},
};

}  // namespace

// Searches from the top, so if a key were listed twice the first entry would win. The pointer
// leads into the table itself and shows a handler set later; null means the list does not answer
// the key.
const DirKey* dir_find_key(int key) {
    for (const DirKey& k : kKeys)
        if (k.key == key) return &k;
    return nullptr;
}

// Replaces the handler alone and leaves the entry's help topic and flag as they are. Keys that
// share a handler have separate entries, so KEY_F10 and 0x171, for example, each need a call of
// their own.
bool dir_key_set_handler(int key, DirHandler handler) {
    for (DirKey& k : kKeys) {
        if (k.key == key) {
            k.handler = handler;
            return true;
        }
    }
    // An unknown key is not added to the table; the caller learns of it from the result.
    return false;
}
