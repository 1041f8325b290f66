// Commands on the archive as a whole: testing it, the member and archive
// comments, removing the comments, the archiver's own verbose list, and
// the archive's date.
#include <cstring>
#include <string>

#include "browser/archive_ops.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/member_open.h"
#include "browser/operation_context.h"
#include "browser/ops_common.h"
#include "browser/work_stage.h"
#include "config/config_block.h"
#include "exec/run_program.h"
#include "ui/msgbox.h"
#include "ui/strings.h"

namespace {

char kind_letter() { return CurrentArchiver.type_letter; }

// Every way out gives BR_REDRAW, because the launcher has already shown its own box when the run
// fails and its status is not needed here.
int run_test(FarPtr command) {
    op_set_command(command);
    // Only type letter H gets "*.*" as a member pattern; for the other types the line names no
    // members at all.
    build_command(archive_path, nullptr, kind_letter() == 'H' ? "*.*" : nullptr, nullptr, OP_CLASS_OTHER);
    run_extract(kSetupPauseAfterSwitch);
    if (cfg().pause_after_archiver != 0) msg_info("Pausing TRUX to", "View results", "Press any key to continue", 0);
    return BR_REDRAW;
}

// A null `m` stands for the whole archive: the line is then built with neither a member name nor a
// directory.
int member_comments(const MemberRecord* m) {
    op_set_command(CurrentArchiver.member_comment_cmd);
    op_set_work();
    // The directory text is kept in a local string because build_command is handed a pointer into
    // it, which has to stay valid during the call.
    std::string dir = m ? member_dir_text(*m) : std::string();
    build_command(archive_path, nullptr, m ? m->name : nullptr, dir.empty() ? nullptr : dir.c_str(), OP_CLASS_OTHER);
    run_add(kind_letter() == 'R' ? SETUP_CLEAR : kSetupPauseAfterSwitch);
    return BR_REDRAW;
}

bool name_has(const char* ext) { return text_find_nocase(archive_path, ext) != nullptr; }

}  // namespace

int test_archive_command() { return run_test(CurrentArchiver.test_cmd); }
int alt_test_command() { return run_test(CurrentArchiver.alt_test_cmd); }

int member_comments_all_command() { return member_comments(nullptr); }

int member_comment_command() {
    // Without this test a missing highlight would reach member_comments as null and start the
    // command for every member.
    if (!current_member) return BR_NOTHING;
    return member_comments(current_member);
}

int archive_comment_command() {
    bool arj = kind_letter() == 'R';
    op_set_command(CurrentArchiver.archive_comment_cmd);
    op_set_work();
    // Type R is given "..." in the member's place; the others get the archive name alone.
    build_command(archive_path, nullptr, arj ? "..." : nullptr, nullptr, OP_CLASS_OTHER);
    run_add(arj ? SETUP_CLEAR : 0);
    // The warnings were seen when the archive was opened.
    skip_next_warnings = true;
    // The reread ends in view_warnings, which uses up the flag just set and so shows no box this
    // time.
    return BR_REREAD;
}

int remove_comments_command() {
    char t = kind_letter();
    int status = -1;
    // Type letter and file name must both fit before anything is touched. A type Z archive named
    // GAME.EXE fails the name test, gets the box of the last branch and is left as it is.
    if (t == 'R' && name_has(".ARJ") && cfg().arj_program[0]) {
        status = arj_remove_comments(archive_path);
    } else if (t == 'Z' && name_has(".ZIP")) {
        status = zip_remove_comment(archive_path);
        if (status != 0) msg_error("Comments could not be removed from:", archive_path);
    } else {
        msg_info(archive_path, "is not a ZIP/ARJ file. Comments can not be removed.", "Press any key to continue", 0);
        return BR_REDRAW;
    }
    if (status == 0) msg_info("Comments have been removed from:", archive_path, "Press any key to continue", 0);
    return BR_REREAD;
}

int verbose_list_command() {
    op_set_command(CurrentArchiver.verbose_list_cmd);
    if (!op_context.command) {
        // No launcher runs on this path, so the context that op_set_command filled has to be
        // emptied here.
        op_context_reset();
        command_supported(FarPtr());
        return BR_NOTHING;
    }
    build_command(archive_path, nullptr, alt_zip_in_use() ? "*.*" : nullptr, nullptr, OP_CLASS_OTHER);
    // The viewer is joined to the line build_command has just made, so this has to come after it
    // and before the launch.
    if (!command_line_pipe_to_viewer(cfg().external_viewer)) {
        op_context_reset();
        msg_error("The external viewer was not found:", cfg().external_viewer);
        return BR_NOTHING;
    }
    // The setting decides which program lists: run_extract starts the extract program, run_add the
    // add program. Both are asked for the command processor, since the line holds a pipe.
    if (cfg().use_alt_zip == 'Y') run_extract(kSetupCommandProcessor);
    else run_add(kSetupCommandProcessor);
    return BR_REDRAW;
}

int set_archive_date_command() {
    uint16_t date = 0, time = 0;
    // An empty member table yields no stamp, and the file then keeps its own date.
    if (!newest_member_stamp(date, time)) return BR_NOTHING;
    if (!set_file_stamp(archive_path, date, time)) msg_error("The date could not be set on", archive_path);
    return BR_REDRAW;
}
