// trux-sgrep (also installed as sgrep.com, the name TRUX looks for): the
// text search, over grep.
//
//   sgrep.com -SWITCHES PATTERN FILE...
//
// The switches are letters after one "-":
//   f  each matching line is given with the name of its file
//   l  ... and its line number
//   @  only the names of the files that hold the pattern, one a line
//   r  the pattern is an extended regular expression (else a plain text)
//   x  letters match in either case
//   o  the results are added to sgrep.out in the current directory
//      (else they go to the standard output)
// A file is named in the results by its last part. The status is 0
// whether the pattern was found or not, non-zero when a file could not be
// read or the pattern is no valid expression.
#include <cstdio>
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/names.h"
#include "lib/spawn.h"

using namespace adapt;

int main(int argc, char** argv) {
    set_program(argv[0]);
    if (argc < 4 || argv[1][0] != '-') return fail("usage: " + program() + " -SWITCHES PATTERN FILE...");
    bool with_file = false, with_line = false, names_only = false, regex = false, any_case = false, to_file = false;
    for (const char* s = argv[1] + 1; *s; ++s) {
        switch (*s) {
            case 'f': case 'F': with_file = true; break;
            case 'l': case 'L': with_line = true; break;
            case '@': names_only = true; break;
            case 'r': case 'R': regex = true; break;
            case 'x': case 'X': any_case = true; break;
            case 'o': case 'O': to_file = true; break;
            default: return fail(std::string("unknown switch ") + *s);
        }
    }
    std::string pattern = argv[2];
    std::string results;
    int status = 0;
    for (int i = 3; i < argc; ++i) {
        std::string file = absolute(host_path(argv[i]));
        Run r;
        r.argv = {"grep", regex ? "-E" : "-F", "-s"};
        if (any_case) r.argv.push_back("-i");
        if (names_only) r.argv.push_back("-q");
        else if (with_line) r.argv.push_back("-n");
        r.argv.push_back("-e");
        r.argv.push_back(pattern);
        r.argv.push_back("--");
        r.argv.push_back(file);
        std::string out;
        r.output = &out;
        int s = run(r);
        if (s > 1) {
            note(std::string(argv[i]) + ": " + (s == 2 ? "cannot be searched" : "grep failed"));
            status = kFailed;
            continue;
        }
        if (s == 1) continue;
        std::string name = base_name(file);
        if (names_only) {
            results += name + "\n";
            continue;
        }
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            if (end == std::string::npos) end = out.size();
            std::string line = out.substr(start, end - start);
            if (with_line) {
                size_t colon = line.find(':');
                line = "(" + line.substr(0, colon) + ") " + line.substr(colon + 1);
            }
            results += (with_file ? name + (with_line ? "" : ": ") : std::string()) + line + "\n";
            start = end + 1;
        }
    }
    if (!to_file) {
        std::fputs(results.c_str(), stdout);
        return status;
    }
    FILE* f = std::fopen("sgrep.out", "ab");
    if (!f) return fail("cannot write sgrep.out");
    bool good = std::fwrite(results.data(), 1, results.size(), f) == results.size();
    good = std::fclose(f) == 0 && good;
    return good ? status : fail("cannot write sgrep.out");
}
