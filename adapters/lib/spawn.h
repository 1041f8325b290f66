// Starting a tool: posix_spawn with an argument vector, never a shell, so
// no character of a name can become a pipe, a redirection or a command.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace adapt {

struct Run {
    std::vector<std::string> argv;   // argv[0] is looked up on the PATH
    std::string cwd;                 // empty: the adapter's own
    std::string stdin_path;          // empty: inherited
    std::string stdout_path;         // empty: inherited (created or truncated otherwise)
    std::string* output = nullptr;   // when set, standard output is captured here instead
    // When set, standard output and standard error both go through a pipe
    // and reach this as they arrive (instead of `output`).
    std::function<void(const char* data, size_t n)> on_output;
};

// Runs the tool and waits for it. While it runs the adapter ignores the
// terminal's interrupt and quit keys (the tool gets them and decides), so
// the adapter can clean up after it. The status is the tool's exit status,
// 128 + the signal that ended it, or 127 when it could not be started.
int run(const Run& r);

// The executable file `program` names: itself when it has a "/", else the
// first one in an absolute directory of the PATH (never one relative to
// the directory being worked in). Empty when there is none.
std::string find_on_path(const std::string& program);
inline bool on_path(const std::string& program) { return !find_on_path(program).empty(); }

}  // namespace adapt
