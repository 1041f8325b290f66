// truxcfg: makes, shows and changes TRUX's configuration file (see
// startup/config_tool.h).
#include <cstdio>
#include <string>
#include <vector>

#include "startup/config_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string out, err;
    int status = config_tool(args, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
