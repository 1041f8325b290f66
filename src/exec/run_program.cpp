#include "exec/run_program.h"

#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "exec/dos_window.h"
#include "exec/ems.h"
#include "exec/screen_store.h"
#include "exec/swap.h"
#include "pc/bios/keyboard.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/shell/command_words.h"
#include "ui/break_hooks.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"

namespace {

constexpr int kDirSize = 80;
constexpr size_t kDosTailChars = 126;
constexpr int kDosWindowTop = 2;

void remember_dir(char* out) {
    out[0] = static_cast<char>('A' + dos_get_drive());
    out[1] = ':';
    out[2] = '\\';
    if (dos_get_cwd(0, out + 3) != 0) out[3] = 0;
}

void trace_key() { bios_read_key(); }

bool windowed(int type, int setup) {
    return setup != SETUP_NONE && setup != SETUP_CLEAR && (type == EXEC_SPAWN || type == EXEC_SYSTEM);
}

void screen_setup(int type, int setup) {
    if (setup == SETUP_NONE) return;
    if (windowed(type, setup)) {
        dos_window_open(kDosWindowTop, 0, dos_window_bottom, 79, setup);
    } else {
        scr_clear(colour_attr(cfg().dos_screen_colour));
        cur_set(0, 0);
    }
    cur_show(CURSOR_UNDERLINE);
}

void trace_lines(const char* cwd, const char* command, int type, int setup) {
    dos_format("CWD=%s\n", cwd);
    if (command) dos_format("cmd=%s\n", command);
    else dos_format("Null passed as cmd_line\n");
    dos_format("Screen-setup=%d\n", setup);
    switch (type) {
    case EXEC_SYSTEM: dos_format("EXEC type is SYSTEM\n"); break;
    case EXEC_SPAWN: dos_format("EXEC type is SPAWN\n"); break;
    case EXEC_SPAWN_SWITCH: dos_format("EXEC type is SPAWN-SWITCH\n"); break;
    case EXEC_SWITCH: dos_format("EXEC type is SWITCH\n"); break;
    default: break;
    }
    dos_format("Swap-dir=%s\n", cfg().swap_dirs);
    if (const char* comspec = rt_getenv("COMSPEC")) dos_format("Comspec=%s\n", comspec);
    else dos_format("Comspec not found\n");
    dos_format("memory available = %lu\n", static_cast<unsigned long>(dos_coreleft()));
}

// The EMS pages of the screen store must be where TRUX left them; a
// manager that cannot give them back leaves TRUX without its screens.
void ems_check(uint8_t status) {
    if (status == 0) return;
    ems_last_status = status;
    ems_fatal_error();
}

void page_out_report(int status, const char* local) {
    dos_format("\nUnable to page out TRUX reason code = %d\n", status);
    dos_format("Attempting to execute the following program:\n%s\n", local);
    dos_format("Please make a note of this error and contact the author\n");
    wait_key_or_click();
}

int run_switched(const char* command, const char* local, int setup, char trace) {
    if (setup != SETUP_NONE) dos_format("Swapping Enabled\n");
    // The library's environment as the executor takes it: an array of
    // "NAME=value" strings ended by a null.
    const std::vector<std::string>& env = rt_environ();
    std::vector<const char*> strings;
    strings.reserve(env.size() + 1);
    for (const std::string& e : env) strings.push_back(e.c_str());
    // A line too long for the command processor's DOS tail reaches it
    // whole through CMDLINE.
    std::string line;
    if (command)
        for (const char* c = command; *c && *c != '\r'; ++c)
            if (*c != '\n') line += *c;
    std::string cmdline;
    if (line.size() + 3 > kDosTailChars) {
        const char* processor = rt_getenv("COMSPEC");
        cmdline = std::string("CMDLINE=") + (processor && *processor ? processor : "COMMAND.COM") + " /c " + line;
        strings.push_back(cmdline.c_str());
    }
    strings.push_back(nullptr);
    swap_set_environment(strings.data());
    uint16_t status = swap_run(cfg().swap_dirs, 0, command);
    uint16_t exit_code = swap_child_exit_code();
    if (trace == '1') {
        trace_key();
        trace_key();
        dos_format("Trace=1 rc from swtich=%d\n", status);
        dos_format("Trace=1 rc from childret=%d\n", exit_code);
        trace_key();
    }
    if (status > 255) {
        page_out_report(status, local);
        return static_cast<int16_t>(exit_code);
    }
    return status;
}

}  // namespace

char exec_trace_level() {
    char t = trace_setting[0];
    return t == '1' || t == '2' ? t : 0;
}

int run_program(char* command, int type, int setup) {
    // The break-key hook off while the child runs; the line squeezed and
    // kept in a copy of our own.
    bool intercept = cfg().ctrl_break_intercept == 'Y';
    if (intercept) break_unhook();
    if (command) text_squeeze_backslashes(command);
    // Without DOS's 256-byte buffer and 240-character argument text: the
    // host paths behind a line's DOS paths can be longer.
    std::string local_copy = command ? command : "";
    const char* local = local_copy.c_str();

    // The screen for the child; what it could disturb remembered.
    screen_setup(type, setup);
    char cwd[kDirSize];
    remember_dir(cwd);
    bool ems = screen_store_holds_ems();
    if (ems) ems_check(ems_save_map(screen_store_state.ems_handle));

    // The trace, which may stand in for the run.
    char trace = exec_trace_level();
    int result = 0;
    bool run = true;
    if (trace) {
        trace_lines(cwd, command, type, setup);
        trace_key();
        run = trace != '2';
    }

    // The run itself, the way the exec type says.
    if (run) {
        if (type == EXEC_SYSTEM) {
            result = rt_system(command ? local : nullptr);
        } else if (type >= EXEC_SPAWN && type <= EXEC_SPAWN_SWITCH) {
            bool spawned = false;
            if (type == EXEC_SPAWN || type == EXEC_SPAWN_SWITCH) {
                // The program is the line's first word as the command
                // processor reads it (a quoted one whole), the rest its
                // argument text, which EXEC splits the same way.
                pc::FirstWord first = pc::split_first_word(local);
                size_t start = first.rest.find_first_not_of(" \t");
                std::string arguments = start == std::string::npos ? std::string() : first.rest.substr(start);
                result = rt_spawn(first.word.text.c_str(), arguments.c_str());
                spawned = result != -1 || type == EXEC_SPAWN;
            }
            if (!spawned) result = run_switched(command ? local : nullptr, local, setup, trace);
        } else {
            result = -1;
        }
        // The trace of its result.
        if (trace == '1') {
            dos_format("Trace=1 rc1=%d\n", result);
            trace_key();
        }
    }

    // What the child could disturb, put back.
    if (ems) {
        ems_check(ems_restore_map(screen_store_state.ems_handle));
        ems_check(ems_map_four(0, 1, 2, 3, screen_store_state.ems_handle));
    }
    if (intercept) break_hook();
    change_dir(cwd);

    // The screen after the child.
    if (setup != SETUP_NONE) {
        if (windowed(type, setup)) dos_window_close(kDosWindowTop, 0, dos_window_bottom, 79, setup);
        cur_hide();
    }
    return result;
}

void run_listing_program(char* command) {
    run_program(command, EXEC_SWITCH, SETUP_NONE);
    vid_restore();
    cur_hide();
}
