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

// Screen setups with a meaning of their own to the launchers.
constexpr int kSetupCommandProcessor = 9;   // through the command processor, the screen left alone
constexpr int kSetupPauseAfterSwitch = 10;  // run_extract: a key after a swapped run

int run_add(int setup);
int run_extract(int setup);
int run_sfx();

// Conventional memory below which ARJ runs with TRUX swapped out.
constexpr unsigned long kArjSwapBelow = 325000;
