/*
 * Carries out the steps the archive operations have in common, chiefly extracting members.
 * extract_tagged collects the tagged indices, then either calls extract_one per member or writes
 * all names to the list file and runs a single command. Both ways fill op_context first, then
 * build the command, then run it. CurrentArchiver decides the spelling of names and commands, and
 * OtherDefinition swaps it for the lifetime of an object.
 */
#include "browser/ops_common.h"

#include <algorithm>

#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/list_file.h"
#include "browser/member_open.h"
#include "browser/operation_context.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/dos/dos_files.h"
#include "ui/format.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/video_state.h"
#include "ui/window.h"

int last_extraction_status = 0;

const char* extraction_target() { return extraction_dir[0] ? extraction_dir : startup_cwd; }

std::vector<int> tagged_members() {
    std::vector<int> v;
    // Only the lowest bit of the tag counts as tagged.
    for (int i = 0; i < members.count(); ++i)
        if (members[i].tag & 1) v.push_back(i);
    return v;
}

bool command_supported(FarPtr command) {
    if (!command.is_null()) return true;
    msg_error("Function not supported", "by this compression PGM");
    return false;
}

const char* every_member() { return CurrentArchiver.type_letter == 'O' ? "*" : "*.*"; }

FarPtr extract_command() {
    return overwrite_on_extract ? CurrentArchiver.extract_overwrite_cmd : CurrentArchiver.extract_cmd;
}

namespace {

void set_uc2_version(const MemberRecord& m) {
    if (CurrentArchiver.type_letter != 'U') return;
    // A 32-bit value has at most ten digits, so it fits the twelve bytes with its terminator.
    buf_format(pending_member_version, sizeof pending_member_version, "%lu",
               static_cast<unsigned long>(uint32_t(m.packed_size)));
}

}  // namespace

int extract_one(const MemberRecord& m, FarPtr command, const char* target, int setup) {
    // Running a command resets the context, so the command and version are set again for each
    // member, and before build_command reads them.
    op_set_command(command);
    set_uc2_version(m);
    std::string dir = member_dir_text(m);
    build_command(archive_path, target, m.name, dir.empty() ? nullptr : dir.c_str(), OP_CLASS_EXTRACT);
    return run_extract(setup);
}

std::string member_list_line(const MemberRecord& m) {
    if (CurrentArchiver.type_letter == 'K') return m.name;
    std::string dir = member_dir_text(m);
    std::string line = member_path(dir.c_str(), m.name);
    if (CurrentArchiver.type_letter == 'U') {
        char v[kMemberVersionSize];
        buf_format(v, sizeof v, "%lu", static_cast<unsigned long>(uint32_t(m.packed_size)));
        line += ";";
        line += v;
    }
    return line;
}

bool list_write_reported(const std::vector<std::string>& lines) {
    if (list_file_write(lines)) return true;
    msg_error("Can not write the list of names", list_file_path());
    return false;
}

int extract_tagged(FarPtr command, const char* target) {
    std::vector<int> tagged = tagged_members();
    last_extraction_status = 0;
    if (tagged.empty()) return 0;
    std::string here = current_place();
    if (!CurrentArchiver.one_call_extract) {
        for (int i : tagged) {
            last_extraction_status = extract_one(members[i], command, target, 0);
            // Comes before the status test, so the starting directory is current again after a
            // failed member too.
            change_dir(here.c_str());
            if (last_extraction_status != 0) break;
        }
        return last_extraction_status;
    }
    std::vector<std::string> lines;
    for (int i : tagged) lines.push_back(member_list_line(members[i]));
    // Nothing has run yet, so a status of 1 is made up here and stored for later readers as well.
    if (!list_write_reported(lines)) return last_extraction_status = 1;
    op_set_command(command);
    build_command(archive_path, target, list_file_path(), nullptr, OP_CLASS_EXTRACT, ARG_LIST_FILE);
    last_extraction_status = run_extract(0);
    list_file_remove();
    change_dir(here.c_str());
    return last_extraction_status;
}

// The rectangle kept is the window's and its shadow's (a row below, two
// columns to the right), as far as the screen goes.
PromptWindow::PromptWindow(int top, int left, int bottom, int right, const char* title, const char* footer, int colour)
    : top_(top), left_(left) {
    int rows = video_state.rows ? video_state.rows : 25;
    bottom_ = std::min(bottom + 1, rows - 1);
    right_ = std::min(right + 2, 79);
    // Two bytes a cell, character and attribute. A window from row 5 to 7 and column 10 to 40
    // keeps rows 5 to 8 and columns 10 to 42: 4 * 33 * 2 = 264 bytes.
    saved_.resize(static_cast<size_t>((bottom_ - top + 1) * (right_ - left + 1) * 2));
    scr_get_rect(top_, left_, bottom_, right_, saved_.data());
    colour_ = colour >= 0 ? colour : cfg().dialog_colour & 0xFF;
    win_open(top, left, bottom, right, colour_, colour_, video_state.win_style_base + WIN_FRAME, title, footer);
}

PromptWindow::~PromptWindow() { scr_put_rect(top_, left_, bottom_, right_, saved_.data()); }

// The save happens even when no definition is taken, because the destructor restores
// unconditionally. SavedArchiver is a single slot, so two of these objects must not be alive at
// once: the second would overwrite what the first saved.
OtherDefinition::OtherDefinition(const char* type_name) {
    SavedArchiver = CurrentArchiver;
    if (type_name && arc_record_for_type(type_name) >= 0) {
        arc_select_def(type_name);
        taken_ = true;
    }
}

OtherDefinition::~OtherDefinition() { CurrentArchiver = SavedArchiver; }

bool OtherDefinition::configured() const { return taken_ && arc_text(CurrentArchiver.add_program)[0] != 0; }

std::string current_place() {
    char cwd[68] = "";
    // On failure the directory text is emptied, which makes the result the root of the current
    // drive.
    if (dos_get_cwd(0, cwd) != 0) cwd[0] = 0;
    std::string p(1, static_cast<char>('A' + dos_get_drive()));
    p += ":\\";
    p += cwd;
    return p;
}

