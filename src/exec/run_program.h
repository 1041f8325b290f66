// The exec front end: every program TRUX starts goes through run_program,
// which prepares the screen, protects what the child could disturb (the
// break-key hook, the EMS mapping, the current directory), starts the child
// the chosen way, traces all of it when asked, and puts everything back.
#pragma once

#include <cstdint>

// Exec types.
enum ExecType {
    EXEC_SPAWN = 1,          // program and argument text, PATH searched, no swapping
    EXEC_SYSTEM = 2,         // the whole line through the command processor, no swapping
    EXEC_SWITCH = 3,         // through the swapping executor
    EXEC_SPAWN_SWITCH = 4,   // as SPAWN; when the spawn fails, as SWITCH
};

// Screen-setup codes.
enum ScreenSetup {
    SETUP_NONE = 20,         // the screen is left alone
    SETUP_CLEAR = 11,        // a cleared screen, no key prompt afterwards
    SETUP_PAGED = 100,       // the DOS window with paging (SPAWN, SYSTEM)
    // any other value: the DOS window without paging (SPAWN, SYSTEM); the
    // key bar afterwards unless the value is 0
};

// Runs `command` (program and arguments; null for an interactive command
// processor). Runs of backslashes in the command are squeezed to one, in
// the caller's string. The result: SYSTEM the command processor's status;
// SPAWN the child's exit status or -1; SWITCH the executor's status (0 =
// ran), or the child's exit code word (-1) after the page-out report when
// the executor refused; 0 when TRACE=2 suppressed the run; -1 for an
// unknown exec type.
int run_program(char* command, int type, int setup);

// Runs a program whose output TRUX reads back (the UC program's directory
// dump): the line through the swapping executor, so that its output
// redirection works, the screen left alone before, and text mode put back
// and the cursor hidden after it. This is the runner the directory readers
// are given (set_reader_program_runner).
void run_listing_program(char* command);

// The trace level: the first character of TRACE ('1' with pauses, '2'
// without running the child), or of /D's "1".
char exec_trace_level();
