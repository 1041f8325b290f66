// What every adapter shares: its name in messages and the statuses it
// gives besides its tool's own.
//
// An adapter stands in for one DOS archiver. It takes the command line that
// archiver's definition produces (split into words by the command
// processor; DOS paths already host paths) and drives one of Debian's
// archivers, started directly and never through a shell. Its status is 0
// for success and non-zero for anything else: the tool's own status where
// it is trustworthy, kFailed where the adapter found the failure itself or
// refused the operation.
#pragma once

#include <string>

namespace adapt {

constexpr int kFailed = 1;

// The adapter's name for messages, from argv[0].
void set_program(const char* argv0);
const std::string& program();

// "trux-x: message" on standard error.
void note(const std::string& message);
// The same, and kFailed to return.
int fail(const std::string& message);

}  // namespace adapt
