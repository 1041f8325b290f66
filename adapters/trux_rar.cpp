// trux-rar: the RAR program, read-only, over unar and lsar (no Debian tool
// writes RAR archives).
//
//   trux-rar e|x [SWITCH...] ARCHIVE [NAME...|@LIST]   extract (e: without
//                                            the members' directories)
//   trux-rar t [SWITCH...] ARCHIVE           test
//   trux-rar v|l [SWITCH...] ARCHIVE         list
//
// Switches: -y and -o+ replace existing files, -o- keeps them, -u replaces
// them with newer members only (without any, the adapter asks); -pPASSWORD;
// -std, -w..., -ep and the other switches of the definition change
// nothing. Names take "\" or "/", "*.*" is every member. Every command that
// writes (a, m, f, u, d, c, cf, k, r, s ...) is refused.
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/files.h"
#include "lib/names.h"
#include "lib/unar.h"

using namespace adapt;

int main(int argc, char** argv) {
    set_program(argv[0]);
    if (argc < 3) return fail("usage: " + program() + " COMMAND [SWITCH...] ARCHIVE [NAME...]");
    std::string command = argv[1];
    for (auto& ch : command) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    UnarExtract x;
    int i = 2;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != 0; ++i) {
        std::string s = argv[i];
        if (s == "-y" || s == "-o+") x.existing = Existing::overwrite;
        else if (s == "-o-") x.existing = Existing::keep;
        else if (s == "-u") x.existing = Existing::newer;
        else if (s.compare(0, 2, "-p") == 0) x.password = s.substr(2);
    }
    if (i >= argc) return fail("no archive named");
    x.archive = archive_path(argv[i++]);
    if (command == "t") return lsar_test(x.archive, x.password);
    if (command == "v" || command == "l" || command == "vt" || command == "lt") return lsar_list(x.archive, x.password);
    if (command != "e" && command != "x")
        return fail("RAR archives are read-only here: " + std::string(argv[1]) + " is not supported on Linux");
    x.flatten = command == "e";
    for (; i < argc; ++i) {
        std::string n = argv[i];
        std::vector<std::string> lines;
        if (take_list(n, '@', lines)) {
            for (const auto& line : lines) x.patterns.push_back(to_slash(line));
        } else if (is_every_member(n)) {
            x.patterns.clear();
            break;
        } else {
            x.patterns.push_back(to_slash(n));
        }
    }
    return unar_extract(x);
}
