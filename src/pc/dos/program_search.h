// Finding a program the DOS way.
//
// A name with an extension is found only under that very name (without
// regard to case), so "EXPAND.EXE" never finds a host program called
// "expand". A name without one is tried as given (a host executable), then
// with .COM, .EXE and .BAT, in each directory before the next. A name with
// a drive or a directory is looked for there only; otherwise the current
// directory comes first, then each directory of the PATH list (DOS paths
// separated by ";").
//
// Programs named in TRUX's configuration are looked up without the
// current directory: that is the directory being browsed, where an
// extracted archive could have left a program (a .BAT needs no exec bit)
// under an archiver's name. Such a search also passes over relative PATH
// entries, which name places below the current directory.
#pragma once

#include <string>

namespace pc {

enum class ProgramKind {
    host,                // a host executable (or a file to try as one)
    batch,               // a .BAT file, run line by line
    command_processor,   // a file named COMMAND.COM: the model's own
};

struct FoundProgram {
    std::string dos_path;    // as found: directory, "\", name
    std::string host_path;
    ProgramKind kind = ProgramKind::host;
};

// The kind a program's DOS name says it is.
ProgramKind program_kind(const std::string& dos_path);
enum class SearchFrom {
    current_dir_first,   // the DOS order
    path_only,           // the PATH's absolute directories only
};

// Looks the name up; `path_list` may be null. False when nothing is found.
bool program_search(const std::string& name, const char* path_list, FoundProgram& out,
                    SearchFrom from = SearchFrom::current_dir_first);

}  // namespace pc
