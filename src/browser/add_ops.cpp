// Adding to the archive: files named in the operation dialog (add,
// freshen, move, update), files tagged in a directory list, and a volume
// label taken from a drive.
#include <cstring>
#include <string>
#include <vector>

#include "browser/archive_ops.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/list_file.h"
#include "browser/member_list.h"
#include "browser/op_dialog.h"
#include "browser/operation_context.h"
#include "browser/ops_common.h"
#include "browser/work_stage.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "dirbrowse/dir_view.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "ui/edit_field.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

const char* multi_volume_switch = nullptr;

namespace {

// The command field of an add-type operation.
enum class AddKind { add, freshen, move, update };

FarPtr command_of(AddKind k) {
    const ArchiverDef& d = CurrentArchiver;
    switch (k) {
    case AddKind::add: return d.add_cmd;
    case AddKind::freshen: return d.freshen_cmd;
    case AddKind::move: return d.move_cmd;
    default: return d.update_cmd;
    }
}

int dialog_letter(AddKind k) {
    switch (k) {
    case AddKind::add: return 'a';
    case AddKind::freshen: return 'f';
    case AddKind::move: return 'm';
    default: return 'u';
    }
}

int from_dialog(AddKind k) {
    FarPtr command = command_of(k);
    if (!command_supported(command)) return BR_NOTHING;
    if (op_dialog(dialog_letter(k)) != KEY_ENTER) return BR_REDRAW;
    list_untag_all();
    op_set_command(command);
    op_set_options();
    op_set_work();
    build_command(archive_path, nullptr, op_file_list.c_str(), nullptr, OP_CLASS_ADD, ARG_FILE_SPECS);
    run_add(0);
    return BR_REREAD;
}

// The files tagged in the tagging list, and the directory they are in
// (drive, directory, trailing "\").
struct TaggedFiles {
    std::string dir;
    std::vector<std::string> names;
};

// The tagging list beside the member list on `spec`; false when it was
// left without confirming, or nothing was tagged.
bool tag_files(const std::string& spec, TaggedFiles& out) {
    char buffer[kDirSpecSize];
    copy_text(buffer, sizeof buffer, spec.c_str());
    char saved_flag = dir_mode_flag;
    FileTable& table = file_table(1);
    int result = dir_browse(table, files_per_directory, DIR_TAG_LIST, buffer, cfg().second_window_colour & 0xFF, 1, 39,
                            screen_last_row - 6);
    dir_mode_flag = saved_flag;
    if (result == DIR_QUIT) rt_exit(0);
    if (result != DIR_CHOSEN) return false;
    DirSpec parts;
    dir_split_spec(buffer, parts);
    out.dir = parts.dir;
    int count = file_count(table);
    for (int i = 0; i < count; ++i) {
        const FileRecord& e = table[i];
        if (e.state != FILE_TAGGED || (e.attributes & ATTR_DIRECTORY)) continue;
        char name[13];
        copy_text(name, sizeof name, e.name);
        out.names.push_back(name);
    }
    return !out.names.empty();
}

// A directory without its trailing "\" (a root keeps it).
std::string without_slash(std::string dir) {
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    return dir;
}

// The definition passes all the files in one list.
void add_through_list(FarPtr command, const TaggedFiles& files) {
    bool arc = CurrentArchiver.type_letter == 'A';
    std::vector<std::string> lines;
    if (arc && !files.dir.empty()) lines.push_back("@" + without_slash(files.dir));
    for (const std::string& n : files.names) lines.push_back(arc ? n : files.dir + n);
    if (!list_write_reported(lines)) return;
    op_set_command(command);
    op_set_options();
    if (multi_volume_switch) {
        op_context.option2 = multi_volume_switch;
        multi_volume_switch = nullptr;
    }
    op_set_work();
    build_command(archive_path, nullptr, list_file_path(), nullptr, OP_CLASS_ADD, ARG_LIST_FILE);
    run_add(0);
    list_file_remove();
}

// One command per file. The archive is kept until every file went in, so
// that a failure part of the way puts it back as it was; a move adds them
// all first and deletes the files only then, so that no file is gone from
// the disk while it is not in the archive.
void add_one_by_one(AddKind k, const TaggedFiles& files) {
    bool move = k == AddKind::move && !CurrentArchiver.add_cmd.is_null();
    FarPtr command = move ? CurrentArchiver.add_cmd : command_of(k);
    bool all_in = true;
    {
        ArchiveGuard guard(archive_path);
        if (guard.failed()) return;
        for (const std::string& n : files.names) {
            std::string path = files.dir + n;
            op_set_command(command);
            op_set_work();
            build_command(archive_path, nullptr, path.c_str(), nullptr, OP_CLASS_ADD);
            if (run_add(0) != 0) {
                all_in = false;
                break;
            }
        }
        if (all_in) guard.commit();
    }
    if (!all_in || !move) return;
    for (const std::string& n : files.names) {
        std::string path = files.dir + n;
        (void)dos_set_attr(path.c_str(), ATTR_ARCHIVE);  // the delete tells whether it went
        if (dos_delete(path.c_str()) != 0) msg_error("Could not delete", path.c_str());
    }
}

int from_list(AddKind k) {
    FarPtr command = command_of(k);
    if (!command_supported(command)) return BR_NOTHING;
    if (op_dialog(dialog_letter(k) - 'a' + 'A') != KEY_ENTER) return BR_REDRAW;
    TaggedFiles files;
    if (!tag_files(op_file_list, files)) return BR_REDRAW;
    if (CurrentArchiver.list_file_add) add_through_list(command, files);
    else add_one_by_one(k, files);
    return BR_REREAD;
}

}  // namespace

int add_tagged_into(const char* spec, bool move) {
    AddKind k = move ? AddKind::move : AddKind::add;
    TaggedFiles files;
    if (!tag_files(spec, files)) return 1;
    if (CurrentArchiver.list_file_add) add_through_list(command_of(k), files);
    else add_one_by_one(k, files);
    return 0;
}

int add_files_command() { return from_dialog(AddKind::add); }
int freshen_files_command() { return from_dialog(AddKind::freshen); }
int move_files_command() { return from_dialog(AddKind::move); }
int update_files_command() { return from_dialog(AddKind::update); }

int add_listed_command() { return from_list(AddKind::add); }
int freshen_listed_command() { return from_list(AddKind::freshen); }
int move_listed_command() { return from_list(AddKind::move); }
int update_listed_command() { return from_list(AddKind::update); }

int volume_label_command() {
    char t = CurrentArchiver.type_letter;
    if (t != 'Z' && t != 'R') {
        msg_error("This option is not supported", "by this comp. method");
        return BR_NOTHING;
    }
    char answer[2] = {0, 0};
    bool chosen = false;
    {
        PromptWindow w(5, 0, 7, 79, "VOLUME LABEL", "PRESS ESC TO CANCEL");
        for (;;) {
            answer[0] = 0;
            if (edit_line(6, 2, 0, "Enter Drive letter to obtain volume label from==>", answer, 1, w.colour()) ==
                KEY_ESC)
                break;
            answer[0] = char_upper(answer[0]);
            if (answer[0] >= 'A' && answer[0] <= 'Z') {
                chosen = true;
                break;
            }
            msg_error("Drive letter must be a letter", "from A through Z.");
        }
    }
    if (!chosen) return BR_REDRAW;
    pending_volume_switch[0] = '-';
    pending_volume_switch[1] = '$';
    pending_volume_switch[2] = answer[0];
    pending_volume_switch[3] = ' ';
    pending_volume_switch[4] = 0;
    op_set_command(CurrentArchiver.add_cmd);
    op_set_options();
    op_set_work();
    build_command(archive_path, nullptr, "...", nullptr, OP_CLASS_ADD);
    run_add(0);
    pending_volume_switch[0] = 0;
    return BR_REREAD;
}
