// Finding the programs TRUX's configuration and INI file name: archivers
// and the adapters that stand in for them, viewers, the editor, the virus
// scanner, EXPAND.
//
// They are looked up in TRUX's own directory and then in the absolute
// directories of the PATH, never in the current directory: that is the
// directory being browsed or extracted into, where an archive could have
// left a program (a .BAT needs no exec bit) under an archiver's name. A
// name with a drive or a directory is taken where it says. The user's own
// commands (the DOS shell, user programs) keep the DOS search order.
#pragma once

#include <string>

// The DOS path of the program `name` names (found as a DOS name is: with
// an extension only under it, without one as given, then with .COM, .EXE,
// .BAT). False when there is none; `dos_path` is then empty.
bool find_configured_program(const char* name, std::string& dos_path);

// A setting written as program, "#", then parameters (external viewer,
// editor, virus scanner): its two parts, blanks around them removed.
void split_program_setting(const char* setting, std::string& program, std::string& parameters);
