/*
 * Runs the archiver on the line left in built_line and reports what went wrong. Each public
 * launcher calls its inner counterpart, which refuses what cannot run, adapts the line to the
 * program's version and picks a way to start it, and then clears the operation context. All of
 * them end in run_configured, which finds the program, runs it and turns the outcome into one
 * status, 0 for success. The command must therefore be set and the line built before each launch,
 * and neither setting lasts beyond it.
 */
#include "browser/archiver_launch.h"

#include <cerrno>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "browser/command_builder.h"
#include "browser/operation_context.h"
#include "config/configured_program.h"
#include "exec/dos_window.h"
#include "exec/run_program.h"
#include "exec/swap.h"
#include "pc/dos/dos_memory.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "ui/format.h"
#include "ui/msgbox.h"

namespace {

char type_letter() { return CurrentArchiver.type_letter; }

bool arj_short_of_memory() { return type_letter() == 'R' && dos_coreleft() < kArjSwapBelow; }
bool pausing() { return cfg().pause_after_archiver != 0; }

int not_supported() {
    msg_error("Function not supported", "by this compression PGM");
    return 1;
}

// A build that did not give a line to run; its reason shown.
bool build_failed() {
    // True tells the launcher to stop with status 1. Statuses without a case of their own stop it
    // too, but show no box here.
    switch (built_line_status) {
    case BUILD_OK: return false;
    case BUILD_NO_RUN_DIR: msg_error("Specified Directory does not Exist", built_run_dir.c_str()); break;
    case BUILD_LINE_END: msg_error("A name holds a line end:", "no archiver can be given it"); break;
    default: break;
    }
    return true;
}

// The PKZIP before 2.04 knows neither the memory switches nor "-m-".
void drop_memory_switches(bool fix_move) {
    // Whole words are matched, so the same characters inside a file name stay. Only adding asks
    // for the second step, where "-m-" becomes "-m".
    built_line.remove_words({"-+", "--", "-)"});
    if (fix_move) built_line.replace_word("-m-", "-m");
}


int launch_add(int setup) {
    if (!op_context.command) return not_supported();
    if (build_failed()) return 1;
    // Row 0 means the archive is no self-extractor. For the others only the ZIP and ARJ kinds may
    // be changed, unless the caller has suspended the check.
    if (!sfx_check_suspended && sfx_row != 0) {
        char kind = SfxProbeTable[sfx_row].kind;
        if (kind != KIND_ZIP && kind != KIND_ARJ) {
            msg_error("Function not supported", "for this type SFX file");
            return 1;
        }
    }
    if (type_letter() == 'Z' && cfg().pkzip_version < 204) drop_memory_switches(true);
    char t = type_letter();
    bool alt = alt_zip_in_use();
    bool swap = pausing() || t == 'U' || t == 'H' || t == 'S' || t == 'Q' || alt || arj_short_of_memory();
    int type = swap ? EXEC_SWITCH : EXEC_SPAWN;
    // This setup value is a request to the launcher, not a screen setup, so it is replaced before
    // the run. It overrides the swap choice above: only the alternative ZIP program still swaps,
    // even when pausing is on.
    if (setup == kSetupCommandProcessor) {
        type = alt ? EXEC_SWITCH : EXEC_SYSTEM;
        setup = SETUP_NONE;
    } else if (type == EXEC_SWITCH) {
        setup = SETUP_CLEAR;
    }
    return run_configured(arc_text(CurrentArchiver.add_program), built_line.text(), type, setup);
}

int launch_extract(int caller_setup) {
    // The Windows-compressed record has no commands: extracting, its line
    // is the file and its target, made without one.
    bool windows = type_letter() == 'W' && built_line_class == OP_CLASS_EXTRACT;
    // A missing command is tested before the line, so an unsupported function is reported as such
    // and not as a failed build.
    if (!windows && !op_context.command) return not_supported();
    if (build_failed()) return 1;
    const char* program = arc_text(CurrentArchiver.extract_program);
    if (!*program) {
        msg_error("Program to process compressed", "file not found or defined.");
        return 1;
    }
    if (windows) return run_configured(program, built_line.text(), EXEC_SPAWN, caller_setup);
    if (type_letter() == 'Z' && cfg().pkunzip_version < 204) drop_memory_switches(false);
    std::string line = built_line.text();
    // Blanks the first two characters when the second is '!': "A!X.ZIP" is run as two spaces and
    // "X.ZIP". In a line that opens with a quote the '!' belongs to a name and stays.
    if (line.size() > 1 && line[0] != '"' && line[1] == '!') line[0] = line[1] = ' ';
    char t = type_letter();
    bool swap = alt_zip_in_use() || arj_short_of_memory() || t == 'U' || t == 'H' || t == 'S' || pausing();
    int type = swap ? EXEC_SWITCH : EXEC_SPAWN;
    int setup = swap ? SETUP_CLEAR : caller_setup;
    // A line that asks for the command processor (the verbose list's pipe
    // into the viewer) gets it whatever the kind.
    if (!swap && caller_setup == kSetupCommandProcessor) {
        type = EXEC_SYSTEM;
        setup = SETUP_NONE;
    }
    int status = run_configured(program, line, type, setup);
    // Waits whatever the status was, but only after a swapped run; a spawned one returns at once.
    if (type == EXEC_SWITCH && caller_setup == kSetupPauseAfterSwitch) {
        dos_format("Pausing to view results - Press any key to continue");
        wait_key_or_click();
    }
    return status;
}

int launch_sfx() {
    if (build_failed()) return 1;
    const char* program = arc_text(CurrentArchiver.sfx_program);
    if (!*program) return not_supported();
    bool swap = arj_short_of_memory() || pausing();
    return run_configured(program, built_line.text(), swap ? EXEC_SWITCH : EXEC_SPAWN, swap ? SETUP_CLEAR : 0);
}

}  // namespace

// Silences the failure box for one launch: each public launcher sets it back to false, so a caller
// running several commands has to set it before each.
bool archiver_error_box_off = false;

int run_configured(const char* program, const std::string& line, int type, int setup) {
    std::string found;
    int status = -1;
    if (!find_configured_program(program, found)) {
        // The status stays -1, and errno holds the reason for the box below.
        errno = ENOENT;
    } else {
        std::string command = found + " " + line;
        std::vector<char> buffer(command.begin(), command.end());
        // Copying the string's characters leaves out its terminating zero, so it is added by hand.
        buffer.push_back(0);
        status = run_program(buffer.data(), type, setup);
        // A swapped run's status says only that the command processor ran;
        // the program's own is what tells success from failure.
        if (type == EXEC_SWITCH && status == SWAP_RAN && exec_trace_level() != '2') {
            uint16_t code = swap_child_exit_code();
            // 0xFFFF stands for no exit code and becomes -1; an exit code of 1 becomes status 1,
            // and 0 counts as success.
            status = code == 0xFFFF ? -1 : code;
        }
    }
    if (status != 0 && !archiver_error_box_off) msg_error_code(status, program);
    return status;
}

int run_add(int setup) {
    int status = launch_add(setup);
    // Reset only after the launch, which reads the command from the context, and also when the
    // launch was refused, so that no command is left for the next operation.
    op_context_reset();
    archiver_error_box_off = false;
    return status;
}

int run_extract(int setup) {
    int status = launch_extract(setup);
    op_context_reset();
    archiver_error_box_off = false;
    return status;
}

int run_sfx() {
    int status = launch_sfx();
    op_context_reset();
    archiver_error_box_off = false;
    return status;
}
