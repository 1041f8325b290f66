// trux-unzip: the ZIP extract program of the alternative ZIP definition,
// over Info-ZIP unzip.
//
//   trux-unzip [-C] [-j] [-o|-u|-n] ARCHIVE [MEMBER...]   extract into the
//                                        current directory (-j: without the
//                                        members' directories)
//   trux-unzip -t ARCHIVE                test
//   trux-unzip -v ARCHIVE [*.*]          verbose list
//
// Members are matched without regard to case; "*.*" is every member; "\"
// separates directories as "/" does. A name is always a name: one starting
// with "-" cannot become an option, "[" is no character class. Existing
// files: asked about, replaced (-o), replaced by newer members only (-u) or
// kept (-n).
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/names.h"
#include "lib/spawn.h"
#include "lib/staging.h"

using namespace adapt;

namespace {

// A member name as a pattern unzip takes literally, wildcards apart.
std::string unzip_pattern(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '[') out += "[[]";
        else if (c == '-' && i == 0) out += "[-]";
        else if (c == '\\') out += '/';
        else out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    set_program(argv[0]);
    bool flatten = false, test = false, verbose = false;
    Existing existing = Existing::ask;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != 0; ++i) {
        std::string w = argv[i];
        if (w == "-C" || w == "-q") continue;
        if (w == "-j") flatten = true;
        else if (w == "-o") existing = Existing::overwrite;
        else if (w == "-u") existing = Existing::newer;
        else if (w == "-n") existing = Existing::keep;
        else if (w == "-t") test = true;
        else if (w == "-v") verbose = true;
        else return fail("unsupported switch " + w + " (this program takes the alternative ZIP definition's lines)");
    }
    if (i >= argc) return fail("no archive named");
    std::string archive = archive_path(argv[i++]);
    std::vector<std::string> patterns;
    bool every = false;
    for (; i < argc; ++i) {
        std::string w = argv[i];
        if (is_every_member(w)) every = true;
        else patterns.push_back(unzip_pattern(w));
    }
    if (every) patterns.clear();

    Run r;
    if (test || verbose) {
        r.argv = {"unzip", test ? "-t" : "-v", archive};
        if (test) r.argv.insert(r.argv.end(), patterns.begin(), patterns.end());
        return run(r);
    }
    Staging staging;
    if (!staging.ok()) return kFailed;
    r.argv = {"unzip", "-o", "-C", archive};
    r.argv.insert(r.argv.end(), patterns.begin(), patterns.end());
    r.cwd = staging.dir();
    int status = run(r);
    Moved moved = staging.move_in(flatten, existing);
    return extract_status(status, moved, false);
}
