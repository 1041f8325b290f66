/*
 * Runs outside programs on a temporary copy of a member: the configured editor, the external
 * viewer and the commands of the user menu. Each run extracts the copy, starts the program,
 * compares the copy's stamp with the member's record where changes matter, offers to put a changed
 * copy back, and removes the copy. All runs share one stage directory, so only one copy exists at
 * a time and it must be finished with before the next extraction. The member worked on is the one
 * current_member points at. The keys and the menu reach this code once member_programs_bind has
 * been called.
 */
#include "browser/member_programs.h"

#include <vector>

#include "archive/member_table.h"
#include "browser/browser_state.h"
#include "browser/external_programs.h"
#include "browser/key_table.h"
#include "browser/member_open.h"
#include "browser/nesting.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "config/configured_program.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "exec/disk_info.h"
#include "exec/run_program.h"
#include "exec/user_programs.h"
#include "pc/memory.h"
#include "pc/shell/command_words.h"
#include "ui/cursor.h"
#include "ui/ini.h"
#include "ui/kbd.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/screen.h"

namespace {

// Where the copies go: a stage beside the nested archives' own, which an
// open level never uses.
std::string temp_stage() { return nest_stage_dir(kNestLevels); }

void split_dir(const std::string& path, std::string& drive, std::string& dir) {
    drive.clear();
    dir = path;
    if (path.size() >= 2 && path[1] == ':') {
        drive = path.substr(0, 2);
        dir = path.substr(2);
    }
}

UserParams params_for(const MemberRecord& m, const std::string& copy) {
    UserParams p;
    p.file = copy;
    p.archive = archive_path;
    p.member = m.name;
    // The archive's directory keeps its closing backslash: D:\ARC\X.ZIP gives D: and \ARC\. A path
    // without a backslash leaves both parts empty.
    std::string where = archive_path;
    size_t slash = where.find_last_of('\\');
    where = slash == std::string::npos ? std::string() : where.substr(0, slash + 1);
    split_dir(where, p.list_drive, p.list_dir);
    // With no extraction directory set, the start-up directory stands in for it.
    split_dir(extraction_dir[0] ? extraction_dir : startup_cwd, p.extract_drive, p.extract_dir);
    return p;
}

// Puts the changed copy back into the archive with `command`, after the
// question unless the configuration says to save without asking; the
// member's record takes the copy's date and time. True when it went back.
bool offer_save_back(MemberRecord& m, const std::string& copy, uint16_t date, uint16_t time, FarPtr command) {
    scr_clear(colour_attr(cfg().dos_screen_colour));
    if (cfg().ask_save_edited != 'N' && msg_ask("File was changed Save it back?", "Enter Y or N==>", "YN", nullptr) != 'Y')
        return false;
    // Some archivers have no such command; that is reported only after the user has said yes to
    // saving.
    if (command.is_null()) {
        msg_error("Function not supported", "by this compression PGM");
        return false;
    }
    m.date = date;
    m.time = time;
    // Directories must be kept for this run, or the copy would not replace the member under its
    // own directory. The former option returns whatever the status.
    int saved_option = path_option;
    path_option = 2;
    std::string dir = member_dir_text(m);
    int status = member_put_back(archive_path, m.name, dir.c_str(), copy.c_str(), temp_stage(), command);
    path_option = saved_option;
    return status == 0;
}

// One run for the highlighted member; false when abandoned at "$?".
bool run_for_member(const char* tmpl) {
    // True means carry on, not success: a missing member or a failed extraction lets a run over
    // several tagged members go on to the next.
    if (!current_member) return true;
    MemberRecord& m = *current_member;
    std::string copy = member_extract_temp(-1);
    if (copy.empty()) return true;
    std::string typed;
    bool asks = user_template_asks(tmpl);
    if (asks && !user_ask_parameters(typed)) {
        member_temp_remove();
        return false;
    }
    UserCommand c = user_command_expand(tmpl, params_for(m, copy), asks ? typed.c_str() : nullptr);
    cur_show(CURSOR_UNDERLINE);
    user_command_run(c, EXEC_SWITCH, SETUP_CLEAR);
    uint16_t date = 0, time = 0;
    uint32_t length = 0;
    // Only a stamp later than the record's counts as a change here. A copy whose stamp cannot be
    // read, for instance because the program deleted it, is not offered.
    if (nest_file_stamp(copy.c_str(), date, time, length) && stamp_later(m.date, m.time, date, time))
        offer_save_back(m, copy, date, time, CurrentArchiver.add_cmd);
    member_temp_remove();
    cur_hide();
    return true;
}

int user_program_action(MenuItem* item) {
    // The item as the menu's far address, for the index lookup.
    FarPtr far = FarPtr::from_linear(static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(item) - pc::at(0u)));
    return member_user_program(menu_user_index(far));
}

int edit_key() { return member_external_edit(); }
int view_key() { return member_external_view(); }
int disk_info_key() {
    disk_info();
    return BR_NOTHING;
}

}  // namespace

std::string member_extract_temp(int index) {
    const MemberRecord* m = current_member;
    // An index outside the table, such as the -1 used in this file, means the highlighted member.
    if (index >= 0 && index < members.count()) m = &members[index];
    if (!m) return "";
    return extract_member_copy(*m, temp_stage());
}

void member_temp_remove() { nest_remove_stage(temp_stage()); }

int member_user_program(int index) {
    const char* tmpl = user_menu_command(index);
    if (!tmpl || !current_member) return BR_NOTHING;
    bool tagged = false;
    // Bit 0 of the tag byte marks a tagged member; the search stops at the first one, since only
    // its existence matters.
    for (int i = 0; i < members.count() && !tagged; ++i) tagged = (members[i].tag & 1) != 0;
    // The question is put only when something is tagged, and the answer 0 means the highlighted
    // member alone. Abandoning that single run gives BR_NOTHING.
    if (!tagged || ask_highlighted_or_tagged() == 0) return run_for_member(tmpl) ? BR_REDRAW : BR_NOTHING;
    // run_for_member takes its member from current_member, so the loop points that at each tagged
    // record in turn. The highlighted one is kept here and must be put back after the loop, also
    // when it ends early.
    MemberRecord* highlighted = current_member;
    for (int i = 0; i < members.count(); ++i) {
        if (!(members[i].tag & 1) || !members[i].name[0]) continue;
        current_member = &members[i];
        // Esc at the question ends the whole command.
        if (!run_for_member(tmpl)) break;
    }
    current_member = highlighted;
    return BR_REDRAW;
}

int member_external_view() {
    if (!current_member) return BR_NOTHING;
    std::string copy = member_extract_temp(-1);
    if (copy.empty()) return BR_REDRAW;
    dir_external_view(copy.c_str());
    member_temp_remove();
    return BR_REDRAW;
}

int member_external_edit() {
    const ConfigBlock& c = cfg();
    if (!c.external_editor[0] || !current_member) return BR_NOTHING;
    // A reference, not a copy, so that the new date and time set by offer_save_back reach the
    // member table.
    MemberRecord& m = *current_member;
    std::string program, parameters, found;
    split_program_setting(c.external_editor, program, parameters);
    // The editor is looked up before the member is extracted, so a wrong setting ends here with no
    // copy to remove.
    if (!find_configured_program(program.c_str(), found)) {
        msg_error_code(-1, program.c_str());
        return BR_NOTHING;
    }
    std::string copy = member_extract_temp(-1);
    if (copy.empty()) return BR_NOTHING;
    // The order is program, copy, parameters. The copy's path is quoted so that it stays one word
    // on the command line.
    std::string line = found + " " + pc::quote_command_word(copy);
    if (!parameters.empty()) line += " " + parameters;
    // run_program is given a writable, zero-terminated buffer, which the vector provides.
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    int result = run_program(command.data(), c.page_for_shell == 'Y' ? EXEC_SWITCH : EXEC_SPAWN, SETUP_NONE);
    int outcome = BR_NOTHING;
    // -1 means the editor could not be started. Only status 0 leads to the check for changes; with
    // any other status the copy is dropped without a question.
    if (result == -1) {
        msg_error_code(-1, found.c_str());
    } else if (result == 0) {
        uint16_t date = 0, time = 0;
        uint32_t length = 0;
        // Any difference in date, time or length counts, unlike the test after a user program. DOS
        // file times advance in steps of two seconds, so a quick edit may show in the length
        // alone.
        bool changed = nest_file_stamp(copy.c_str(), date, time, length) &&
                       (date != uint16_t(m.date) || time != uint16_t(m.time) || length != uint32_t(m.expanded_size));
        char type = CurrentArchiver.type_letter;
        FarPtr back = (type == 'U' || type == 'H') ? CurrentArchiver.add_cmd : CurrentArchiver.move_cmd;
        if (changed && offer_save_back(m, copy, date, time, back)) outcome = BR_REDRAW;
    } else {
        // The editor's own status is no browser result: the list is drawn again.
        outcome = BR_REDRAW;
    }
    // Every outcome after the extraction comes through here, so the copy never outlives the
    // command.
    member_temp_remove();
    cur_hide();
    return outcome;
}

// The two-line handlers above exist because the key table takes functions without arguments,
// whereas the menu action receives its item.
void member_programs_bind() {
    key_table_set_handler(KEY_F8, edit_key);
    key_table_set_handler(KEY_CTRL_ENTER, view_key);
    key_table_set_handler(0x06, disk_info_key);
    menu_set_action(MENU_ACT_USER_PROGRAM, user_program_action);
}
