// The configuration program, truxcfg: makes, shows and changes trux.cfg.
//
//   truxcfg [FILE]                      every field of FILE by name, with its value
//   truxcfg init [FILE]                 FILE holds the shipped configuration
//   truxcfg set [FILE] FIELD=VALUE ...  FILE with those fields changed
//
// FILE is a host path, trux.cfg in the current directory when not given.
// A value a field does not take (one TRUX would replace when it loads the
// file) is refused with a message, and FILE stays as it was.
#pragma once

#include <string>
#include <vector>

// Runs truxcfg with the arguments after the program name; what it prints
// goes to `out` and `err`. The exit status: 0 done, 1 refused (a value, or
// a file that is missing or no configuration), 2 a usage error.
int config_tool(const std::vector<std::string>& args, std::string& out, std::string& err);
