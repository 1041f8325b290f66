// What a host program is given in place of DOS names.
//
// A host program knows nothing of drive letters, so every DOS path that
// reaches one reaches it as the host path, as one argument whatever
// blanks, quotes or other characters the host name has (DOS sees such a
// name under its 8.3 alias, which has none):
// - a word that is an absolute DOS path (letter, colon, backslash), also
//   behind a switch ("-zC:\Z#\C.TXT", "/EC:\OUT");
// - the DOS devices: NUL (also glued to a switch, "-jzNUL") is /dev/null,
//   CON the terminal, PRN the first printer's file when it is a file;
// - a list file given as "@file" or "!file": the program gets a copy of it
//   whose lines that are absolute DOS paths (also behind an "@", the
//   directory line of ARC's lists) are host paths, with LF line ends (the
//   copy lives in a directory of its own under the host's
//   temporary directory and goes when the command has run).
// A DOS path ending in "." names the file without it, as in DOS. Relative
// names and member names (no drive) pass unchanged, and nothing is ever
// given to a shell.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The temporary copies made for one command; removed by the destructor.
class ListCopies {
public:
    ListCopies() = default;
    ListCopies(const ListCopies&) = delete;
    ListCopies& operator=(const ListCopies&) = delete;
    ~ListCopies();
    // A translated copy of the host file (at most kMaxListBytes, a regular
    // file); its host path, or empty when it cannot be read or made.
    std::string copy_of(const std::string& host_path);

private:
    std::vector<std::string> made_;   // files, each in its own directory
};

constexpr size_t kMaxListBytes = 1 << 20;

// One word of a command line as the host program gets it.
std::string host_argument(const std::string& word, ListCopies& lists);
// The host path of an absolute DOS path ("C:\X\Y."), keeping a trailing
// separator; empty when no drive maps it.
std::string host_path_of_dos(const std::string& dos_path);
// True when a word is an absolute DOS path.
bool is_absolute_dos_path(const std::string& s, size_t at = 0);
// The text of a list file with every line that is an absolute DOS path
// turned into its host path; lines end in LF, a trailing ^Z goes.
std::string translate_list(const std::string& text);

// The other way round: an argument of TRUX's own command line, given in
// host terms, as DOS sees it.
// - A host path reaches TRUX as its DOS path: one that names an existing
//   file or directory, and one with a directory part ("/tmp/nope.zip",
//   "/tmp/fm/o*.txt", "sub/x.zip") whatever does not exist of it, which
//   keeps its wildcards and is upper-cased, so that TRUX lists it or
//   reports it as it would the same DOS path.
// - A DOS path ("C:\FM\*.*", "A:X.ZIP") and a name with no directory part
//   ("*.*", "*", "arc.zip") pass as typed: DOS finds them in its current
//   directory, without regard to case.
// - An argument beginning with "/" is an option ("/L/4" is /L), unless it
//   names an existing host path or its first part is an existing host
//   directory ("/tmp/nope.zip"). The host path after /E and /C (beginning
//   "/", "." or "~") and an existing one after /PLAY= are translated.
std::string dos_argument(const std::string& arg, const std::string& host_cwd);

// The host environment of a child from its DOS environment: PATH as a
// host list (the host's own when nothing of it maps), values that are an
// absolute DOS path as host paths, and the host's own variables that the
// DOS environment lacks.
std::vector<std::string> host_environment(const std::vector<std::string>& dos_env);

}  // namespace pc
