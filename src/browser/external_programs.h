// What TRUX relies on from the programs it starts. It compresses,
// decompresses, scans and searches nothing itself: it builds their command
// lines, starts them through run_program, and reads back only what is
// listed here.
//
//   archivers (add and extract programs of the definitions, started by
//   run_add, run_extract, run_sfx): exit status 0 = success, anything else
//   shows the archiver error box; the archive is changed in place and read
//   again; extracted files land in the target directory; member lists are
//   read from the list file in the work directory.
//   UC directory dump (the UC program): the listing on standard output,
//   redirected into kUcListingFile, and kUcResultFile made on success.
//   self-extractor makers, EXPAND: the exit status.
//   virus scanner (program "#" parameters): 0 = clean, else a possible
//   infection.
//   external viewers, PKZIPFIX, the 4DOS commands: their return only (after
//   PKZIPFIX the list is read again).
//   external editor: the file's date and time afterwards; later = changed.
//   SGREP: that it starts; its results in kSgrepResultFile in the work
//   directory.
//   command processor (COMSPEC): "/c " and a command, or an interactive
//   shell.
// Every child inherits TRUX's environment, with PROMPT set at start-up and
// PKTMP when the archiver work drive is configured. The programs named in
// the configuration and the INI file are found as
// config/configured_program.h says.
#pragma once

#include <cstdint>
#include <string>

// Exit statuses as run_program gives them.
constexpr int kProgramSucceeded = 0;
constexpr int kProgramNotStarted = -1;   // not found, or it could not be started
inline bool program_succeeded(int status) { return status == kProgramSucceeded; }
// The virus scanner's answer.
inline bool scan_clean(int status) { return status == kProgramSucceeded; }

// Files the programs are given or leave behind, in the work directory.
constexpr char kListFile[] = "$z.$";             // member lists for the archivers
constexpr char kUcListingFile[] = "U$~LISTR.TMP"; // the UC program's directory dump
constexpr char kUcResultFile[] = "U$~RESLT.OK";   // made by the UC program when the dump succeeded
constexpr char kSgrepResultFile[] = "sgrep.out";
// Programs TRUX looks for under a fixed name.
constexpr char kPkzipfixProgram[] = "pkzipfix.exe";
constexpr char kSgrepProgram[] = "sgrep.com";

// The work directory's file `name`.
std::string work_file(const char* name);

// Settings written as program, "#", then parameters are split by
// split_program_setting (config/configured_program.h).

// The editor changed the file: its DOS date and time are later than before.
bool stamp_later(uint16_t date_before, uint16_t time_before, uint16_t date_after, uint16_t time_after);
