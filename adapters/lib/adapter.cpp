/*
 * Keeps one name for the whole process, which set_program cuts from argv[0]; note puts it before a
 * message and fail adds the status to return.
 */
#include "lib/adapter.h"

#include <cstdio>

namespace adapt {
namespace {
std::string name = "trux-adapter";
}

void set_program(const char* argv0) {
    if (!argv0 || !*argv0) return;
    std::string s = argv0;
    size_t slash = s.rfind('/');
    name = slash == std::string::npos ? s : s.substr(slash + 1);
}

const std::string& program() { return name; }

void note(const std::string& message) {
    // Flushed first, so that output already printed comes before the message.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
}

int fail(const std::string& message) {
    note(message);
    return kFailed;
}

}  // namespace adapt
