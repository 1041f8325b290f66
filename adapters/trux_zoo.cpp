// trux-zoo: the ZOO program, read-only, over unar and lsar (no Debian tool
// writes ZOO archives).
//
//   trux-zoo x[MODIFIERS] ARCHIVE [NAME...]   extract (also e, -x, -e)
//   trux-zoo xN... ARCHIVE                    test (also -t); xNd is the
//                                             definition's
//   trux-zoo V|v|l|L ARCHIVE                  list (also -l, -v)
//
// Modifiers of extract: O answers the questions (with S: replaces every
// existing file; without: only older ones), S alone asks about each
// existing file, ":" drops the directories; "*" and "*.*" are every
// member. Every command that writes (a, u, f, m, d, c, P, D and the
// "-a"-style ones) is refused.
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/names.h"
#include "lib/unar.h"

using namespace adapt;

int main(int argc, char** argv) {
    set_program(argv[0]);
    if (argc < 3) return fail("usage: " + program() + " COMMAND ARCHIVE [NAME...]");
    std::string word = argv[1];
    bool novice = word[0] == '-';
    if (novice) word.erase(0, 1);
    if (word.empty()) return fail("no command given");
    std::string archive = archive_path(argv[2]);
    char c = word[0];
    if (c == 'V' || c == 'v' || c == 'l' || c == 'L') return lsar_list(archive, "");
    if (c == 't' && novice) return lsar_test(archive, "");
    if (c != 'x' && c != 'e')
        return fail("ZOO archives are read-only here: " + std::string(argv[1]) + " is not supported on Linux");
    std::string modifiers = word.substr(1);
    if (modifiers.find('N') != std::string::npos) return lsar_test(archive, "");
    UnarExtract x;
    x.archive = archive;
    bool overwrite = modifiers.find('O') != std::string::npos, supersede = modifiers.find('S') != std::string::npos;
    x.existing = overwrite ? (supersede ? Existing::overwrite : Existing::newer) : (supersede ? Existing::ask : Existing::newer);
    x.flatten = modifiers.find(':') != std::string::npos;
    for (int i = 3; i < argc; ++i) {
        std::string n = argv[i];
        if (is_every_member(n)) {
            x.patterns.clear();
            break;
        }
        x.patterns.push_back(to_slash(n));
    }
    return unar_extract(x);
}
