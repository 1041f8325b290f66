// Program execution: INT 21h 4B00h (load and execute) and 4Dh (return
// code) over host programs.
//
// The program is a DOS path. A file named COMMAND.COM is the model's own
// command processor (command_processor.h) and runs in-process; a .BAT file
// runs through it; anything else must be a host executable, started
// directly (never through a shell) with its command tail split into words
// as the command processor splits them (command_words.h: at blanks, a
// double-quoted word whole whatever it holds), each word that names a DOS
// path translated to the host path (host_arguments.h), its environment
// the DOS environment given (with the host's own variables kept), and its
// current directory the host directory of the DOS current directory.
//
// As DOS does, EXEC gives the child a PSP, a copy of its environment and
// memory: a host program needs kProgramParas paragraphs, the command
// processor kCommandProcessorParas; too little free memory fails with
// error 8. All of it is freed when the child ends. Each program's end is
// reported through the INT 21h vector as a terminate call (AX = 4Cxxh, the
// return code in AL) with the child's PSP current, so a program chained on
// INT 21h sees it; 4Dh then gives the return code.
//
// Where the child's console is: see child_console.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/memory.h"

// The EXEC parameter block of 4B00h.
struct ExecParamBlock {
    le16 env_seg;    // 0: a copy of the parent's environment
    FarPtr tail;     // length byte, up to 126 characters, CR
    FarPtr fcb1;     // not used: host programs parse no FCBs, the child's are blank
    FarPtr fcb2;
};
static_assert(sizeof(ExecParamBlock) == 14);
static_assert(offsetof(ExecParamBlock, tail) == 2 && offsetof(ExecParamBlock, fcb1) == 6 &&
              offsetof(ExecParamBlock, fcb2) == 10);

// INT 21h 4B00h. Returns 0 when the program ran (whatever its return
// code), else a DOS error: 2 no such file, 3 no such directory, 5 not
// executable, 8 not enough memory, 10 bad environment, 11 not a program.
[[nodiscard]] uint16_t dos_exec(const char* program, FarPtr param_block);
// INT 21h 4Dh: AL = return code of the last program EXEC ran, AH = how it
// ended (0 normally, 1 by a signal such as Ctrl-C).
uint16_t dos_get_return_code();

namespace pc {

constexpr uint16_t kProgramParas = 0x1000;            // 64 KB for a host program
constexpr uint16_t kCommandProcessorParas = 0x0300;   // 12 KB for the command processor
// Command processors started inside each other at most this deep; a
// deeper one fails as DOS does when memory runs out (error 8).
constexpr int kMaxNesting = 16;

// EXEC for the model's own callers (the run-time library): the tail may be
// longer than a DOS tail (it does not pass through a PSP), and the
// environment is given as strings (null: TRUX's environment block).
uint16_t exec_program(const std::string& dos_program, const std::string& tail,
                      const std::vector<std::string>* env);

// The DOS path of the command processor shipped beside the program (what
// COMSPEC names when the host environment has none).
std::string default_comspec();

// The environment strings of a DOS environment block (up to its empty
// string); false when the block has no end within 32 KB.
bool environment_strings(uint16_t env_seg, std::vector<std::string>& out);

// ---- for the command processor ----

// One host program to start.
struct HostCommand {
    std::string program;                 // host path
    std::string dos_program;             // its DOS path (for its environment block)
    std::vector<std::string> argv;       // argv[0] first
    std::vector<std::string> dos_env;    // its DOS environment
    std::vector<std::string> extra_env;  // host variables set on top, untranslated
    int in_fd = -1, out_fd = -1, err_fd = -1;   // host descriptors; -1: the console
};
// Runs host programs together (a pipeline; one for a plain command), each
// with its own PSP and memory, and reports the ends of those that ran, in
// order. `codes` gets each return code, -1 for a program that could not
// start. `while_running`, when given, runs once they have all started and
// before they are waited for (it must close the parent's copies of pipe
// ends, or a reader never sees the end of its input). Returns 0 when every
// program started, else the DOS error of the first that did not.
uint16_t run_host_programs(const std::vector<HostCommand>& cmds, std::vector<int>& codes,
                           const std::function<void()>& while_running = nullptr);
// Runs a command processor as a child of the current program: its PSP,
// memory and end, with its standard input and output on the descriptors
// given (-1: the console). `code` gets its return code.
uint16_t run_command_processor(const std::string& dos_program, const std::string& tail,
                               const std::vector<std::string>& env, int in_fd, int out_fd, int& code);

// Boot: forgets the last return code and any nesting.
void exec_reset();

}  // namespace pc
