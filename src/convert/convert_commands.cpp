#include "convert/convert_commands.h"

#include <string>
#include <vector>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "browser/archive_ops.h"
#include "browser/key_table.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "convert/convert_archive.h"
#include "convert/unwrap_sfx.h"
#include "convert/virus_scan.h"
#include "convert/work_files.h"
#include "dirbrowse/dir_view.h"
#include "ui/kbd.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/strings.h"

namespace {

constexpr int KEY_CTRL_V = 0x16;

// The tagged files of the list, in list order (directories passed over).
std::vector<int> tagged_files(const DirView& v) {
    std::vector<int> out;
    for (int i = 0; i < v.count; ++i) {
        const FileRecord& e = (*v.table)[i];
        if (e.state == FILE_TAGGED && !dir_is_directory(e)) out.push_back(i);
    }
    return out;
}

std::string entry_path(const DirView& v, const FileRecord& e) {
    char path[kDirSpecSize];
    dir_entry_path(v, e, path);
    return path;
}

// A question of the directory browser's conversions (Y, N or Esc), with
// the prompt-active flag set while it is asked.
int ask_yes_no(const char* title) {
    yes_no_prompt_active = 1;
    int answer = msg_ask(title, "Enter Y or N=>", "YN\x1b", nullptr);
    yes_no_prompt_active = 0;
    return answer;
}

int ask_nested() {
    return msg_ask("NESTED CONVERSION OPTION", "Convert nested compressed files?(Y or N)->", "YN\x1b", nullptr);
}

// Alt-V: the highlighted file to another format.
int key_convert(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    std::string path = entry_path(v, *e);
    KeepIdentification keep_identified;
    const char* found = archive_type_name(path.c_str());
    if (!found) {
        // A spanned ZIP has been reported already.
        if (!spanned_zip) msg_error("Unable to determine compressed file format for:", path.c_str());
        return DA_NONE;
    }
    std::string type = found;
    char target[4];
    if (!convert_pick_target(target)) return DA_NONE;
    int nested = ask_nested();
    if (nested == KEY_ESC) return DA_NONE;
    int delete_answer = 'N';
    if (type != target) {
        delete_answer = ask_yes_no("Delete original archive file after conversion?");
        if (delete_answer == KEY_ESC) return DA_NONE;
    }
    // The volume-label question is not asked: the drives here carry no
    // labels to keep.
    size_change_total = 0;
    convert_archive(path.c_str(), target, delete_answer, CONVERT_HIGHLIGHTED, 'N', nested);
    return DA_REREAD;
}

// Ctrl-V: every tagged file to another format.
int key_convert_tagged(DirView& v, int) {
    std::vector<int> tagged = tagged_files(v);
    if (tagged.empty()) return DA_NONE;
    char target[4];
    if (!convert_pick_target(target)) return DA_NONE;
    int nested = ask_nested();
    if (nested == KEY_ESC) return DA_NONE;
    int delete_answer = ask_yes_no("Delete original archive file(s) after conversion?");
    if (delete_answer == KEY_ESC) return DA_NONE;
    size_change_total = 0;
    for (int i : tagged) {
        FileRecord& e = (*v.table)[i];
        e.state = FILE_UNTAGGED;
        convert_archive(entry_path(v, e).c_str(), target, delete_answer, CONVERT_TAGGED, 'N', nested);
    }
    conversion_size_report(size_change_total);
    return DA_REREAD;
}

// Ctrl-Z and Alt-Z: the tagged files scanned one after the other, the log
// open around them.
int key_scan_tagged(DirView& v, int key) {
    open_scan_log(nullptr);
    for (int i : tagged_files(v)) {
        FileRecord& e = (*v.table)[i];
        e.state = FILE_UNTAGGED;
        if (scan_file(entry_path(v, e).c_str(), key) == SCAN_CANCELLED) break;
    }
    close_scan_log();
    return DA_REREAD;
}

// Alt-S: the highlighted directory scanned.
int key_scan_dir(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!e) return DA_NONE;
    if (dir_is_dotdot(*e)) msg_error("CAN NOT SCAN", "<..>");
    else if (!dir_is_directory(*e)) msg_error("ONLY DIRECTORIES CAN BE SCANNED", "");
    else if (!cfg().virus_scanner[0]) msg_error("TRUX has not been told where", "to find the scan.exe pgm");
    else scan_directory(entry_path(v, *e).c_str());
    return DA_NONE;
}

int menu_convert(MenuItem*) { return convert_dialog(); }

}  // namespace

void convert_commands_bind() {
    key_table_set_handler(KEY_CTRL_V, unwrap_sfx);
    key_table_set_handler(KEY_ALT_Z, scan_open_archive);
    menu_set_action(MENU_ACT_CONVERT, menu_convert);
    dir_key_set_handler(KEY_ALT_V, key_convert);
    dir_key_set_handler(KEY_CTRL_V, key_convert_tagged);
    dir_key_set_handler(kScanAndStripComments, key_scan_tagged);
    dir_key_set_handler(KEY_ALT_Z, key_scan_tagged);
    dir_key_set_handler(KEY_ALT_S, key_scan_dir);
}
