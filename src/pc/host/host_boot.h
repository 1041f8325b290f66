// Powering the PC on for a program the user runs.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The model's settings from the environment; the screen in the user's
// terminal, or only in memory when standard output is no terminal or
// PC_HEADLESS=1 (console output then goes to standard output until the
// program draws on the screen); the end signals; then the boot with the
// host's arguments and environment. False, after saying why on standard
// error, when the terminal cannot show the screen.
bool boot_on_host(const std::vector<std::string>& args);

}  // namespace pc
