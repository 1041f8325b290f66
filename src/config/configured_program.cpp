#include "config/configured_program.h"

#include "config/startup_state.h"
#include "pc/clib/runtime.h"
#include "pc/dos/program_search.h"

bool find_configured_program(const char* name, std::string& dos_path) {
    dos_path.clear();
    if (!name || !*name) return false;
    std::string list = program_dir;
    if (const char* path = rt_getenv("PATH")) {
        if (!list.empty()) list += ';';
        list += path;
    }
    pc::FoundProgram found;
    if (!pc::program_search(name, list.c_str(), found, pc::SearchFrom::path_only)) return false;
    dos_path = found.dos_path;
    return true;
}
