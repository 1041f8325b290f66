/*
 * Joins the program directory and the PATH into one list for the DOS program search, and splits
 * settings at their first "#".
 */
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

namespace {

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    // Blanks alone give npos here, and substr would throw on it.
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace

void split_program_setting(const char* setting, std::string& program, std::string& parameters) {
    std::string s = setting ? setting : "";
    size_t hash = s.find('#');
    // With no "#", hash is npos and substr takes the whole text; "ED # /R" gives "ED" and "/R".
    program = trimmed(s.substr(0, hash));
    parameters = hash == std::string::npos ? std::string() : trimmed(s.substr(hash + 1));
}
