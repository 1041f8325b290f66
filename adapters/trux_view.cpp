// trux-view: the external viewer, over less.
//
//   trux-view FILE... [/s]     show the files
//   ... | trux-view /s         show what comes through the pipe
//
// "/s" and the other slash switches of the DOS viewer are dropped; every
// file name reaches less after "--", so none is taken as an option. Input
// preprocessors are switched off: the names are those of extracted
// members, and what is shown is the file itself.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/names.h"

using namespace adapt;

int main(int argc, char** argv) {
    set_program(argv[0]);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string w = argv[i];
        // A DOS switch is a slash and one or two letters; a host path is
        // longer or names an existing file.
        if (w.size() <= 3 && w[0] == '/' && w.size() >= 2 && w.find('/', 1) == std::string::npos &&
            access(w.c_str(), F_OK) != 0)
            continue;
        files.push_back(host_path(w));
    }
    if (files.empty() && isatty(0)) return fail("nothing to show");
    unsetenv("LESSOPEN");
    unsetenv("LESSCLOSE");
    std::vector<char*> args;
    std::string less = "less";
    std::string end = "--";
    args.push_back(less.data());
    if (!files.empty()) args.push_back(end.data());
    for (auto& f : files) args.push_back(f.data());
    args.push_back(nullptr);
    execvp("less", args.data());
    return fail("cannot start less");
}
