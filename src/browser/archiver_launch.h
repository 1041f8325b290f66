// The launchers: run the line build_command made with the current
// definition's add program, extract program or self-extractor maker,
// through run_program, choosing whether TRUX swaps itself out, and report
// what went wrong. Each resets the operation context afterwards.
//
// The program is found as the configured programs are
// (config/configured_program.h): in TRUX's own directory and on the PATH,
// never in the directory being browsed or extracted into.
//
// An operation (operation context in, status and error box out):
//   op_set_command(CurrentArchiver.extract_cmd);        // and the other setters it needs
//   build_command(archive_path, extraction_dir, name, dir, OP_CLASS_EXTRACT);
//   int status = run_extract(0);                         // 0 = success
// A null command shows "Function not supported" / "by this compression
// PGM" and gives status 1 without running anything; a failed build (the
// prompt left with Esc, a run directory that cannot be entered, a name no
// command line carries) gives status 1 too; a program that fails shows the
// archiver error box with its exit status (-1: not found or not started).
#pragma once

#include <string>

// Screen setups with a meaning of their own to the launchers.
constexpr int kSetupCommandProcessor = 9;   // through the command processor, the screen left alone
constexpr int kSetupPauseAfterSwitch = 10;  // run_extract: a key after a swapped run

int run_add(int setup);
int run_extract(int setup);
int run_sfx();

// Set before a run whose failure the operation reports itself (the virus
// scan's archiver runs): the program's error box is not shown. The
// launchers clear it after every run.
extern bool archiver_error_box_off;

// Runs a configured program (found as the configured programs are) with
// `line` after it, the exec type and screen setup of run_program; a
// swapped run gives the program's own exit status. A non-zero status shows
// the program's error box (-1: not found or not started), unless
// archiver_error_box_off is set.
int run_configured(const char* program, const std::string& line, int type, int setup);

// Conventional memory below which ARJ runs with TRUX swapped out.
constexpr unsigned long kArjSwapBelow = 325000;
