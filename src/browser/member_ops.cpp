// Members taken out and put in again: renaming a member (extracted, renamed
// and added back, the old one deleted), and copying the tagged members into
// another archive, of the same or another kind.
#include <cstring>
#include <string>
#include <vector>

#include "browser/archive_ops.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/member_open.h"
#include "browser/operation_context.h"
#include "browser/ops_common.h"
#include "browser/work_stage.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "ui/edit_field.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

namespace {

// A name a member can be given: a DOS 8.3 name without a path or a
// wildcard, upper case.
bool member_name_ok(const char* name) {
    // An empty name and one holding a path sign, wildcard, separator or space is refused here. The
    // dot is not in this set because its position and number are judged below.
    if (!name[0] || std::strpbrk(name, "\\/:*?\"<>|+=;,[] ")) return false;
    const char* dot = std::strchr(name, '.');
    // The part before the first dot must have 1 to 8 characters, the part after it at most 3 and
    // no second dot. README.TXT gives 6 and 3 and passes; .TXT gives a base of 0 and is refused.
    size_t base = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    if (base == 0 || base > 8) return false;
    if (dot && (std::strchr(dot + 1, '.') || std::strlen(dot + 1) > 3)) return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Another member of the same directory has `name` (in any case).
bool member_exists(const std::string& dir, const char* name) {
    // The highlighted member is not left out of the search, so giving it the name it already has,
    // in any case, counts as a duplicate too.
    for (int i = 0; i < members.count(); ++i) {
        const MemberRecord& m = members[i];
        char n[13];
        copy_text(n, sizeof n, m.name);
        // A match at the very start together with equal lengths makes this an equality test that
        // ignores case. READ is found at the start of README, but 4 against 6 characters keeps
        // them apart.
        if (member_dir_text(m) == dir && text_find_nocase(n, name) == n && std::strlen(n) == std::strlen(name))
            return true;
    }
    return false;
}

int rename_failed(const char* what) {
    // The value is always 1, so a step can report and give up in one return statement.
    msg_error(what, "Rename terminating");
    return 1;
}

// The steps of the rename, in the stage; 0 when every one succeeded.
int rename_steps(const MemberRecord& m, const std::string& dir, const char* new_name) {
    // Expects the caller to have made the stage and set path_option to 2, since the file is looked
    // for below its own directory. The order is extract, rename on disk, add, delete.
    std::string stage = stage_dir();
    op_set_command(CurrentArchiver.extract_cmd);
    build_command(archive_path, stage.c_str(), m.name, dir.empty() ? nullptr : dir.c_str(), OP_CLASS_EXTRACT);
    int status = run_extract(0);
    // Done before the status is looked at, so success and failure both go on from the start-up
    // directory.
    change_dir(startup_cwd);
    if (status != 0) return rename_failed("Error extracting file");

    // Builds the directory the copy was extracted to, always ending in one backslash. With stage
    // S, the directory DOCS/SUB becomes S\DOCS\SUB\, and no directory gives S\.
    std::string place = stage + "\\";
    for (char c : dir) place += c == '/' ? '\\' : c;
    if (!place.empty() && place.back() != '\\') place += '\\';
    char old_name[13];
    copy_text(old_name, sizeof old_name, m.name);
    if (dos_rename((place + old_name).c_str(), (place + new_name).c_str()) != 0)
        return rename_failed("Error renaming extracted file");

    // Extracting and renaming on disk leave the archive as it was, so the guard is needed only
    // from here. Each return before commit() leaves it uncommitted.
    ArchiveGuard guard(archive_path);
    if (guard.failed()) return 1;
    // The add names no directory and asks for every file, so it must run with the stage as current
    // directory. It relies on the stage holding only the renamed copy.
    if (change_dir(stage.c_str()) != 0) return rename_failed("Error adding renamed file");
    op_set_command(CurrentArchiver.add_cmd);
    op_set_options();
    op_set_work();
    build_command(archive_path, nullptr, every_member(), nullptr, OP_CLASS_ADD);
    status = run_add(0);
    change_dir(startup_cwd);
    if (status != 0) return rename_failed("Error adding renamed file");

    // The old entry goes last: if adding fails, the member is still in the archive under its old
    // name. Name and directory are both passed, so that a namesake in another directory is not
    // meant.
    op_set_command(CurrentArchiver.delete_cmd);
    op_set_work();
    build_command(archive_path, nullptr, m.name, dir.empty() ? nullptr : dir.c_str(), OP_CLASS_ADD);
    if (run_add(0) != 0) return rename_failed("Error deleting old file");
    // Reached only when both the add and the delete returned 0.
    guard.commit();
    return 0;
}

}  // namespace

// Asks for the new name, checks it, then runs the steps in a stage. Leaving the prompt or giving a
// refused name ends with a redraw; once the work has been tried, the archive is read again.
int rename_member_command() {
    if (!current_member) return BR_NOTHING;
    const MemberRecord m = *current_member;
    // All three commands are required before anything is asked, because a rename that could add
    // but not delete would leave the member in the archive twice.
    for (FarPtr c : {CurrentArchiver.extract_cmd, CurrentArchiver.add_cmd, CurrentArchiver.delete_cmd})
        if (!command_supported(c)) return BR_NOTHING;
    // The steps move to the stage and to the start-up directory, so the place is noted here and
    // returned to at the end.
    std::string here = current_place();
    char new_name[14] = "";
    int key = 0;
    {
        PromptWindow w(9, 15, 12, 64, "RENAME FILE IN COMPRSSED FILE", "Press ENTER to rename, ESC to cancel");
        char old_name[13];
        copy_text(old_name, sizeof old_name, m.name);
        scr_printf(10, 17, w.colour(), "OLD-NAME=:%s", old_name);
        scr_puts(11, 17, w.colour(), "NEW-NAME=:");
        key = edit_field(11, 27, new_name, 13, w.colour(), 13);
    }
    if (key != KEY_ENTER) return BR_REDRAW;
    // Trimming has to come before the check, which refuses spaces, and the upper case gives the
    // name the form it is stored in.
    text_ltrim(new_name);
    text_rtrim(new_name);
    text_upper(new_name);
    std::string dir = member_dir_text(m);
    if (!member_name_ok(new_name)) {
        msg_error("Not a name a file can have:", new_name);
        return BR_REDRAW;
    }
    if (member_exists(dir, new_name)) {
        msg_error("A file of that name is in the COMPR file:", new_name);
        return BR_REDRAW;
    }
    // Value 2 makes the archiver keep directories, which rename_steps depends on to find the copy.
    // The user's setting comes back below whether or not the steps succeeded.
    int saved_option = path_option;
    path_option = 2;
    if (stage_make()) {
        rename_steps(m, dir, new_name);
        stage_remove();
    }
    path_option = saved_option;
    change_dir(here.c_str());
    // The member table is read again whatever the steps returned, so the list shows what the
    // archive holds now.
    return BR_REREAD;
}

// ---- Copying to another archive ----------------------------------------------------------

namespace {

struct TargetType {
    const char* ext;
    const char* type;
};
const TargetType kTargetTypes[] = {{".ARJ", "ARJ"}, {".ARC", "ARC"}, {".ZIP", "ZIP"}, {".LZH", "LZH"}, {".ZOO", "ZOO"},
                                   {".PAK", "PAK"}, {".SQZ", "SQZ"}, {".UC2", "UC2"}, {".HAP", "HAP"}};

// The comparison heeds case and the table is in upper case, so the name must be converted first,
// as ask_target does. Null means that no listed extension occurs.
const char* target_type(const char* name) {
    for (const TargetType& t : kTargetTypes)
        if (std::strstr(name, t.ext)) return t.type;
    return nullptr;
}

// Asks for the archive to copy to until one is given that can be used, or
// the prompt is left (false).
bool ask_target(std::string& target, const char*& type) {
    // Declared outside the loop, so a refused entry is still in the field for correction when the
    // prompt comes back.
    char text[84] = "";
    for (;;) {
        int key = 0;
        {
            PromptWindow w(5, 0, 7, 79, "ENTER DRIVE:\\PATH\\NAME OF COMPRESSED FILE TO COPY TO:",
                           "PRESS ESC CANCEL -or- F9 for FILE LIST");
            scr_puts(6, 2, w.colour(), "==>");
            key = history_edit_field(HIST_FILESPEC, 6, 5, text, 79, w.colour(), 71);
        }
        if (key == KEY_ESC) return false;
        if (key == KEY_F9) {
            char spec[kDirSpecSize];
            // The chooser starts from what has been typed so far, or from *.* when the field is
            // empty.
            copy_text(spec, sizeof spec, text[0] ? text : "*.*");
            text_ltrim(spec);
            char saved_flag = dir_mode_flag;
            int r = dir_browse(file_table(1), files_per_directory, DIR_CHOOSER, spec, cfg().second_window_colour & 0xFF,
                               1, 39, screen_last_row - 6);
            dir_mode_flag = saved_flag;
            if (r == DIR_QUIT) rt_exit(0);
            // A chosen file only fills the field. The prompt is shown again and Enter is still
            // needed, so the choice passes through the same checks as a typed name.
            if (r == DIR_CHOSEN) copy_text(text, sizeof text, dir_chosen_file);
            continue;
        }
        if (key != KEY_ENTER) continue;
        char name[kPathSize * 2];
        copy_text(name, sizeof name, text);
        text_ltrim(name);
        text_rtrim(name);
        text_upper(name);
        // The result points at a literal in the static table, so it stays valid for the caller
        // after this function returns.
        type = target_type(name);
        if (!type) {
            msg_error("YOU MUST SUPPLY A FILE EXT", "OF ARC,ZIP,LZH,ZOO,SQZ,HAP or PAK");
            continue;
        }
        if (std::strlen(name) >= static_cast<size_t>(kPathSize)) continue;
        full_path(name);
        // Tested after full_path has completed the name, so it judges the completed form: a
        // letter, then a colon.
        if (!(char_is_letter(name[0]) && name[1] == ':')) {
            msg_error("You must specify a drive Letter", "I.E. D:\\UTY\\ANY.ZIP");
            continue;
        }
        // A missing archive is no error, as the add can create it, but a mistyped name would do so
        // too; hence only F10 accepts it.
        if (!file_exists(name)) {
            int k = msg_info("File to copy to does not exist", "Press F10 to create a new comp. file",
                             "Press any other key to re-enter file spec.", 0);
            if (k != KEY_F10) continue;
        }
        target = name;
        return true;
    }
}

}  // namespace

int copy_tagged_command() {
    // Checked before the stage is made, so this return has nothing to tidy up.
    if (tagged_members().empty()) {
        msg_error("NO FILES HAVE BEEN TAGGED", "TAG FILES FIRST THEN PRESS CTRL-Y");
        return BR_NOTHING;
    }
    if (!stage_make()) return BR_REDRAW;
    std::string stage = stage_dir();
    std::string target;
    const char* type = nullptr;
    int result = BR_REDRAW;
    if (ask_target(target, type)) {
        // The extraction uses the open archive's command and so must precede def, which is there
        // to bring in the target type's definition for the add.
        if (extract_tagged(extract_command(), stage.c_str()) != 0) {
            msg_error("AN ERROR OCCURRED WHILE EXTRACTING", "COPY FUNCTION ABORTED");
        } else {
            OtherDefinition def(type);
            if (!def.configured()) {
                msg_error("TRUX has not been confiured to", "process this type of compressed file.");
            } else {
                // Nested inside the lifetime of def, so the guard is finished with before the
                // definition is.
                ArchiveGuard guard(target.c_str());
                if (!guard.failed() && change_dir(stage.c_str()) == 0) {
                    // The members came out with their directories when the path
                    // option keeps them: they go in with them, from every level.
                    int saved_option = path_option;
                    // An option of 0 stays 0 and any other becomes 2: members extracted without
                    // directories lie in the stage itself, the others below it.
                    if (path_option != 0) path_option = 2;
                    op_set_command(CurrentArchiver.add_cmd);
                    op_set_options();
                    build_command(target.c_str(), nullptr, every_member(), nullptr, OP_CLASS_ADD);
                    // Raised for this one run only and lowered before the status is examined, so a
                    // failed add does not leave it set.
                    sfx_check_suspended = true;
                    int status = run_add(0);
                    sfx_check_suspended = false;
                    path_option = saved_option;
                    if (status == 0) guard.commit();
                }
            }
        }
        // Copying into the archive on display may have changed its contents, so it is read again
        // even when the add failed. Any other target needs just a redraw.
        if (target == archive_path) result = BR_REREAD;
    }
    // DOS does not remove the current directory, so the stage has to be left first. Cancelled and
    // failed copies pass through here as well.
    change_dir(startup_cwd);
    stage_remove();
    return result;
}
