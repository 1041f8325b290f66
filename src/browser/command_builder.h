// The archiver command builder: composes the argument line of every
// archiver command from CurrentArchiver's command template, the operation
// context (operation_context.h) and the call's arguments, so that one
// routine serves every archiver.
//
// Template directives (each one character; any other character stands for
// itself, so the blanks between directives are copied):
//   C  the command (for ARJ, SQZ and RAR extracting with directories: the
//      definition's extract-with-paths command); RAR adds " -std "
//   A  add-type: the add switch of the path option
//   B  extract-type (and every class but add with the alternative ZIP
//      programs): the path option's extract switch
//   E F  the password switch, then the password
//   1 2  the context's option 1 and option 2
//   3  the work switch and its value
//   9  the PKZIP 2.04 memory switches, and authenticity verification
//   $  the volume-label switch
//   I  the archive path
//   P  changes to the run directory
//   W  the member's directory and the separator that joins it to the name
//   X  self-extractor creation: the definition's self-extractor command
//   Z  the member or file argument
//   #  UC2 destination paths
// Outside words are quoted as command_line.h says; the line is held
// without a length limit (the host paths behind DOS paths can be long).
//
// An archive path without an extension is passed as it is: the DOS habit
// of appending "." to keep an archiver from adding its default extension
// gives nothing here, where a trailing "." names the same file.
#pragma once

#include <string>

#include "browser/command_line.h"
#include "browser/operation_context.h"

// What the member argument of build_command is.
enum MemberArgForm {
    ARG_NAME = 0,     // one name (a member, a file, "*.*"): one word whatever it holds
    ARG_FILE_SPECS,   // the operation dialog's file list: specifications separated by blanks
    ARG_LIST_FILE,    // the path of a list file: the definition's list prefix goes before it
};

// build_command's result.
enum BuildResult {
    BUILD_OK = 0,
    BUILD_CANCELLED = 1,    // the replacement-character prompt was left with Esc
    BUILD_NO_RUN_DIR = 2,   // the run directory cannot be entered
    BUILD_LINE_END = 3,     // a name holds a line end, which no command line carries
};

// Builds the line for `archive` (a full DOS path). `run_dir` may be null or
// empty, `member` and `member_dir` may be null. The launchers refuse to
// run a line whose build did not succeed (and say why).
int build_command(const char* archive, const char* run_dir, const char* member, const char* member_dir,
                  int op_class, int form = ARG_NAME);

// The line built last, and that build's result.
extern CommandLine built_line;
extern int built_line_status;
extern std::string built_run_dir;
extern int built_line_class;
std::string command_line_text();

// Appends `syntax` and then `word` (outside text, may be null) glued to it
// as one word: what an operation adds after the template, such as " < "
// and a comment file.
void command_line_append(const char* syntax, const char* word);

// The verbose list's ending: " | ", the program part (before "#") of the
// external viewer setting as found among the configured programs, and
// " /s". False (the line unchanged) when the viewer is not found.
bool command_line_pipe_to_viewer(const char* viewer_setting);

// How a list file is passed to the current definition: "!" for ARJ,
// "-@ < " for the alternative ZIP programs, "@" for the others.
const char* list_file_prefix();

// A member's path as the archivers on the host read it, on a command line
// or in a list file: its directory (from the directory-name table, where
// the readers keep "\" for every kind but ZIP) with "/" between the parts,
// then the name.
std::string member_path(const char* dir, const char* name);

// The alternative ZIP programs are in use for the current definition.
bool alt_zip_in_use();
