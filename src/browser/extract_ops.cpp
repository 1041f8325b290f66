// Extracting: the highlighted member, the tagged ones, all, the newer ones,
// those a specification names, as many of the tagged ones as the
// extraction drive holds; deleting the extracted copies again; running a
// program member.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser/archive_ops.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/member_list.h"
#include "browser/member_open.h"
#include "browser/op_dialog.h"
#include "browser/operation_context.h"
#include "browser/ops_common.h"
#include "browser/work_stage.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "exec/dos_window.h"
#include "exec/run_program.h"
#include "pc/dos/dos_files.h"
#include "ui/edit_field.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"

namespace {

char kind_letter() { return CurrentArchiver.type_letter; }

int notice_setup() { return archive_notice != 0 ? 1 : 0; }

// All members with `command`: UC2 without directories through the tagged
// form (every member tagged for the time), the others with one "*.*".
int extract_everything(FarPtr command) {
    if (kind_letter() == 'U' && path_option == 0) {
        list_save_tags();
        for (int i = 0; i < members.count(); ++i) members[i].tag |= 1;
        int status = extract_tagged(command, extraction_target());
        list_restore_tags();
        return status;
    }
    op_set_command(command);
    build_command(archive_path, extraction_target(), every_member(), nullptr, OP_CLASS_EXTRACT);
    return run_extract(notice_setup());
}

}  // namespace

int extract_member_command() {
    if (!current_member) return BR_NOTHING;
    extract_one(*current_member, extract_command(), extraction_target(), notice_setup());
    return BR_REDRAW;
}

int extract_tagged_command() {
    extract_tagged(extract_command(), extraction_target());
    return BR_REDRAW;
}

int extract_all_command() {
    extract_everything(extract_command());
    return BR_REDRAW;
}

int extract_newer_command() {
    if (!tagged_members().empty())
        extract_tagged(CurrentArchiver.extract_newer_cmd, extraction_target());
    else
        extract_everything(CurrentArchiver.extract_newer_cmd);
    return BR_REDRAW;
}

int extract_by_spec_command() {
    if (!command_supported(extract_command())) return BR_NOTHING;
    if (op_dialog('e') != KEY_ENTER) return BR_REDRAW;
    op_set_command(extract_command());
    build_command(archive_path, extraction_target(), op_file_list.c_str(), nullptr, OP_CLASS_EXTRACT, ARG_FILE_SPECS);
    run_extract(0);
    return BR_REDRAW;
}

int extract_all_of(const char* archive) {
    int saved_option = path_option;
    bool saved_overwrite = overwrite_on_extract;
    path_option = 2;
    overwrite_on_extract = true;
    op_set_command(extract_command());
    build_command(archive, extraction_target(), every_member(), nullptr, OP_CLASS_EXTRACT);
    // The file was identified, not read: no authenticity notice is known.
    int status = run_extract(0);
    path_option = saved_option;
    overwrite_on_extract = saved_overwrite;
    change_dir(startup_cwd);
    return status;
}

// ---- Smart extract --------------------------------------------------------------------

void smart_extract_order(int* indices, int count) {
    std::stable_sort(indices, indices + count, [](int a, int b) {
        return uint32_t(members[a].expanded_size) > uint32_t(members[b].expanded_size);
    });
}

int smart_extract_command() {
    if (kind_letter() == 'U') {
        msg_error("Smart Extract not supported", "for UC2 compressed files.");
        return BR_NOTHING;
    }
    if (!(char_is_letter(extraction_dir[0]) && extraction_dir[1] == ':')) return BR_NOTHING;
    int drive = char_upper(extraction_dir[0]) - 'A' + 1;
    // The order is taken on the side, so the list keeps its own (sorted or
    // as the archive has it) and its position.
    std::vector<int> order = tagged_members();
    smart_extract_order(order.data(), static_cast<int>(order.size()));
    bool skipped = false;
    uint32_t room = disk_free(drive);
    for (int i : order) {
        MemberRecord& m = members[i];
        if (room < uint32_t(m.expanded_size)) {
            skipped = true;
            continue;
        }
        int status = extract_one(m, CurrentArchiver.extract_cmd, extraction_target(), 0);
        change_dir(startup_cwd);
        // A member that did not come out stays tagged, as one that did not fit.
        if (status == 0) m.tag &= static_cast<uint8_t>(~1);
        room = disk_free(drive);
    }
    list_recompute_totals();
    if (skipped) msg_info("Some files still tagged", "due to insufficient space", "Press any key to continue", 0);
    return BR_REDRAW_TOP;
}

// ---- Deleting extracted copies ------------------------------------------------------------

namespace {

// A member name that stands for a file in the extraction directory: not a
// placeholder for a name TRUX could not show, not a volume label, and no
// path of its own.
bool names_a_copy(const MemberRecord& m) {
    char name[13];
    copy_text(name, sizeof name, m.name);
    if (!name[0] || std::strcmp(name, "NOTDOS.$$$") == 0) return false;
    if (uint16_t(m.flags) & MEMBER_VOLUME_LABEL) return false;
    if (std::strpbrk(name, "\\/:") || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return true;
}

void pause_for_key() {
    dos_format("PAUSING -- PRESS ANY KEY TO CONTINUE\n");
    wait_key_or_click();
}

}  // namespace

int delete_extracted_command() {
    std::string base = extraction_dir;
    if (!base.empty() && base.back() != '\\') base += '\\';
    dos_window_open(2, 0, dos_window_bottom, 79, 1);
    for (int i = 0; i < members.count(); ++i) {
        const MemberRecord& m = members[i];
        if (!names_a_copy(m)) continue;
        char name[13];
        copy_text(name, sizeof name, m.name);
        std::string path = base + name;
        uint8_t attr = 0;
        uint16_t date = 0, time = 0;
        if (dos_get_attr(path.c_str(), attr) != 0 || (attr & ATTR_DIRECTORY) || !file_stamp(path.c_str(), date, time)) {
            dos_format("%s not found bypassing\n", path.c_str());
            continue;
        }
        uint16_t mdate = m.date, mtime = m.time;
        if (date > mdate || (date == mdate && time > mtime)) {
            dos_format("%s is newer, not deleted\n", path.c_str());
            pause_for_key();
            continue;
        }
        dos_format("Deleting %s\n", path.c_str());
        if (dos_delete(path.c_str()) != 0) {
            dos_format(" Delete was unsuccessful\n");
            pause_for_key();
        }
    }
    dos_window_close(2, 0, dos_window_bottom, 79, 1);
    return BR_REDRAW;
}

// ---- Running a program member ---------------------------------------------------------------

int run_member_command() {
    if (!current_member) return BR_NOTHING;
    char name[13];
    copy_text(name, sizeof name, current_member->name);
    char* dot = std::strchr(name, '.');
    if (!dot) return BR_NOTHING;
    char ext[13];
    copy_text(ext, sizeof ext, dot + 1);
    text_upper(ext);
    if (std::strcmp(ext, "EXE") != 0 && std::strcmp(ext, "COM") != 0) return BR_NOTHING;
    if (!stage_make()) return BR_REDRAW;
    std::string stage = stage_dir();
    op_set_command(CurrentArchiver.extract_cmd);
    std::string dir = member_dir_text(*current_member);
    build_command(archive_path, stage.c_str(), current_member->name, dir.empty() ? nullptr : dir.c_str(),
                  OP_CLASS_OTHER);
    int status = run_extract(SETUP_CLEAR);
    change_dir(startup_cwd);
    if (status != 0) {
        stage_remove();
        return BR_REDRAW;
    }
    char parameters[80] = "";
    int key = edit_line(kEditAtCursor, 0, 0, "OPTIONAL PROGRAM PARAMETERS>", parameters, sizeof parameters, 0x07);
    if (key == KEY_ESC) {
        stage_remove();
        return BR_REDRAW;
    }
    if (!parameters[0]) copy_text(parameters, sizeof parameters, " ");
    *dot = 0;
    dos_format("\nExecuting %s\n\n", name);
    // The program's name comes from the archive: one literal word, however
    // it is spelt. The parameters are the user's own.
    CommandLine line;
    line.outside(name);
    line.syntax(" ");
    line.syntax(parameters);
    std::string text = line.text();
    std::vector<char> command(text.begin(), text.end());
    command.push_back(0);
    change_dir(stage.c_str());
    run_program(command.data(), cfg().page_for_shell == 'Y' ? EXEC_SWITCH : EXEC_SPAWN, SETUP_CLEAR);
    change_dir(startup_cwd);
    stage_remove();
    scr_puts(0, 0, 0x07, "[TRUX] Press any key to continue");
    wait_key_or_click();
    return BR_REDRAW;
}
