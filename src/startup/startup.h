// Start-up and program end: the initialisation that runs before the archive
// browser's main loop and the exit routine every way out of the program goes
// through. The state start-up establishes is config/startup_state.h.
#pragma once

#include "config/startup_state.h"

// The initialisation: 0 to go on to the main loop, 1 to end the program.
int startup_init();
// The exit routine (installed with rt_atexit during the initialisation).
void startup_exit_routine();

// Helpers the configuration repairs use.
bool startup_dir_exists(const char* path);
