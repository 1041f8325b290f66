// The list file ("$z.$" in the work directory) through which an operation
// hands many names to one archiver command: written in text mode, one name
// a line, passed with build_command's ARG_LIST_FILE (which puts the
// definition's list prefix before its path) and removed after the run.
//
// Member lines are member_path(directory, name) (command_builder.h); file
// lines are DOS paths, which the archiver gets as host paths.
#pragma once

#include <string>
#include <vector>

// The list file's DOS path.
const char* list_file_path();
// Writes the lines (CR LF after each). False, with nothing left behind,
// when a line holds a line end or the file cannot be written.
bool list_file_write(const std::vector<std::string>& lines);
void list_file_remove();
