// The C run-time library as a DOS program sees it: program exit with exit
// handlers, the environment (a copy of the DOS environment block that
// putenv changes and that child programs are given), and starting programs.
#pragma once

#include <string>
#include <vector>

using ExitHandler = void (*)();

// Adds a handler to the exit list; handlers run last-in first-out.
int rt_atexit(ExitHandler handler);
// Runs the exit handlers (each removed before it runs, so a handler that
// calls rt_exit itself goes on with the rest) and ends the program.
[[noreturn]] void rt_exit(int code);

const char* rt_getenv(const char* name);
// "NAME=value" sets, "NAME=" removes. Returns 0, or -1 for a malformed entry.
int rt_putenv(const char* entry);
// The current environment, "NAME=value" each, in order.
const std::vector<std::string>& rt_environ();

// The library's command-processor call: EXEC of the command processor
// COMSPEC names with the tail "/c command". Returns the command
// processor's exit status, or -1 when it could not be run (rt_errno says
// why). A null command asks whether there is a command processor: non-zero
// when the file COMSPEC names exists.
int rt_system(const char* command);
// Starts a program found the DOS way (the name as given, else with .COM,
// .EXE, .BAT; the current directory, then the PATH), with the argument
// text as its command tail, and waits for it. Returns its exit status, or
// -1 (rt_errno says why).
int rt_spawn(const char* program, const char* argument_text);
// Why the last rt_system or rt_spawn returned -1: ENOENT (no such program
// or no COMSPEC), ENOMEM (not enough memory), EACCES, ENOEXEC (not a
// program), E2BIG (environment too large).
int rt_errno();

namespace pc {
// How the program really ends once the exit handlers have run. Tests
// replace it with one that throws ProcessExit.
struct ProcessExit {
    int code;
};
using TerminateHook = void (*)(int code);
void set_terminate_hook(TerminateHook hook);
void throw_process_exit(int code);   // a hook for tests
// Sets the environment from the DOS environment block at boot.
void runtime_init(const std::vector<std::string>& env);
void runtime_clear_exit_handlers();
// True once rt_exit has begun (the exit handlers run or have run).
bool exit_in_progress();
}  // namespace pc

// The library's text for a DOS error code: what its strerror says for the
// errno the code stands for ("No such file or directory", "Permission
// denied" ...).
const char* rt_error_text(unsigned dos_error);
