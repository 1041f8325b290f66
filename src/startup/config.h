// Taking the configuration into use: loading trux.cfg into the block
// (config/config_block.h), checking it, and the load-time repairs that
// derive the run-time settings (config/settings.h) from it.
//
// Colours are read straight from cfg(); the other settings the repairs
// derive are the globals of config/settings.h.
#pragma once

#include <cstdint>

#include "config/config_block.h"
#include "config/settings.h"

// The cursor-follows flag, the window effect, cursor-preserving output and
// the black-and-white display are taken into use in the screen layer's
// cursor_tracking and video_state (ui/video_state.h).

// Reads the first 1762 bytes of `path` into cfg(). 0 on success, 1 when the
// file cannot be opened or is shorter.
int cfg_load(const char* path);
// The rejection checks: an out-of-date configuration version, or a wrong
// opening or closing marker, print their messages on the DOS console and end
// the program with exit code 1.
void cfg_check(const char* path);
// The load-time repairs and derived settings, in their fixed order (the
// command-line extraction directory of start-up is taken into account).
void cfg_repair();
// cfg_check followed by cfg_repair.
void cfg_validate(const char* path);
// Replaces the colours with the built-in monochrome palette (LCD screens).
void cfg_use_mono_palette();

