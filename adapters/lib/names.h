// Names as the DOS side writes them: "\" between directories, DOS
// wildcards, list files, and the odd DOS path that reached the adapter
// untranslated.
#pragma once

#include <string>
#include <vector>

namespace adapt {

// "\" becomes "/".
std::string to_slash(std::string s);
bool has_wildcard(const std::string& s);

// One name against one DOS pattern, without regard to case. "*" takes any
// run of characters and "?" one; a pattern ending in ".*" also matches the
// name without any extension ("*.*" is every name, "A.*" takes "A"), one
// ending in "." only names without an extension.
bool dos_match(const std::string& pattern, const std::string& name);

// A member path ("/" between directories) against a pattern as the DOS
// archivers take it: "*.*" and "*" are every member; a plain name is that
// one member, its directory included; a pattern with wildcards and no
// directory matches the last part in any directory; one with a directory
// matches part by part.
bool member_matches(const std::string& pattern, const std::string& path);
bool is_every_member(const std::string& pattern);

// A member name that climbs out of the directory it is extracted into: a
// ".." part (with "/" or "\" between parts), a leading separator or a
// drive. Tools handle these unevenly (unar writes "..\..\x" two levels
// up; arj never finishes with it), so they are never handed on.
bool leaves_directory(const std::string& name);

// The lines of a list file (CR LF or LF, a ^Z ends it, blank lines and
// trailing blanks dropped). False when it cannot be read.
bool read_list(const std::string& path, std::vector<std::string>& lines);

// A word naming a list file by its prefix ("@FILE"; "!FILE" for ARJ) and
// an existing file: its lines are added to `names` (a list that cannot be
// read is reported) and the result is true. Any other word, a name whose
// first character happens to be the prefix included, is false.
bool take_list(const std::string& word, char prefix, std::vector<std::string>& names);

// A word that is still an absolute DOS path ("C:\DIR\X") as the host path
// it names: the drive's directory from PC_DRIVE_<letter> (C: is the host
// root unless set), each part found without regard to case. Anything else
// comes back unchanged. (The command processor hands DOS paths on as host
// paths; this is for what it cannot see, such as a list's "@DIR" line.)
std::string host_path(const std::string& word);

// An absolute, lexically normal path; relative ones against the current
// directory.
std::string absolute(const std::string& path);

// The archive argument: a host path; "NAME." names NAME, as in DOS.
std::string archive_path(const std::string& word);

// The last part of a path, and everything before it (without the "/").
std::string base_name(const std::string& path);
std::string dir_name(const std::string& path);

}  // namespace adapt
