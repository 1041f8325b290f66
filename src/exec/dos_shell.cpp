/*
 * Notes the current drive and directory, optionally moves to the extraction directory, runs a
 * command processor by one of two routes and moves back.
 */
#include "exec/dos_shell.h"

#include <cstring>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "exec/run_program.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "ui/paths.h"

int dos_shell(bool in_extraction_dir) {
    const ConfigBlock& c = cfg();
    if (c.dos_shell_allowed == 'N') return 0;
    char here[kPathSize];
    here[0] = static_cast<char>('A' + dos_get_drive());
    here[1] = ':';
    here[2] = '\\';
    // DOS gives the directory without its drive and leading "\", so it is placed after "C:\"; on
    // failure the path is cut back to the root.
    if (dos_get_cwd(0, here + 3) != 0) here[3] = 0;
    if (in_extraction_dir && extraction_dir[0]) change_dir(extraction_dir);

    int result;
    if (c.page_for_shell == 'Y') {
        result = run_program(nullptr, EXEC_SWITCH, SETUP_CLEAR);
    } else {
        const char* processor = rt_getenv("COMSPEC");
        // An empty COMSPEC counts as unset.
        if (!processor || !processor[0]) processor = comspec[0] ? comspec : "COMMAND.COM";
        char command[kPathSize];
        size_t n = strnlen(processor, sizeof command - 1);
        std::memcpy(command, processor, n);
        command[n] = 0;
        result = run_program(command, EXEC_SPAWN, SETUP_CLEAR);
    }

    if (in_extraction_dir) change_dir(here);
    return result;
}
