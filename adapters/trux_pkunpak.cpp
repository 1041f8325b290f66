// trux-pkunpak: the ARC extract program, over Debian's arc.
//
//   trux-pkunpak -x[gPASSWORD] ARCHIVE [NAME...|@LIST]   extract, asking
//                                          about existing files
//   trux-pkunpak -r ARCHIVE [NAME...]      extract, replacing them
//   trux-pkunpak -n ARCHIVE [NAME...]      extract newer members only
//   trux-pkunpak -t ARCHIVE                test
//   trux-pkunpak -v[c] ARCHIVE             verbose list
//   trux-pkunpak -p ARCHIVE NAME...        members to the standard output
//
// arc's own letters are never handed on as PKUNPAK's: arc's "r" runs a
// member and its "c" re-packs one. Extraction goes through a fresh
// directory, so arc never meets an existing file (its question loops
// forever at the end of its input) and members stay inside the target.
// Names are matched by arc, the DOS way.
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/arc_line.h"
#include "lib/names.h"
#include "lib/spawn.h"
#include "lib/staging.h"

using namespace adapt;

int main(int argc, char** argv) {
    set_program(argv[0]);
    ArcLine l;
    if (!parse_arc_line(argc, argv, l)) return kFailed;
    Run r;
    Existing existing = Existing::ask;
    switch (l.command) {
        case 't': case 'v': case 'l': case 'p':
            r.argv = {"arc", arc_word(l.command == 'l' ? 'v' : l.command, l.password), l.archive};
            if (l.command == 'p') r.argv.insert(r.argv.end(), l.names.begin(), l.names.end());
            return run(r);
        case 'x': case 'e': break;
        case 'r': existing = Existing::overwrite; break;
        case 'n': existing = Existing::newer; break;
        default:
            return fail(std::string("-") + l.command + " is not an extract command (adding and changing is trux-pkpak's)");
    }
    std::vector<std::string> names;
    for (const auto& n : l.names) {
        if (is_every_member(n)) {
            names.clear();
            break;
        }
        names.push_back(n);
    }
    Staging staging;
    if (!staging.ok()) return kFailed;
    // "o": overwrite without asking, inside the fresh directory only.
    r.argv = {"arc", "xo" + (l.password.empty() ? std::string() : "g" + l.password), l.archive};
    r.argv.insert(r.argv.end(), names.begin(), names.end());
    r.cwd = staging.dir();
    int status = run(r);
    Moved moved = staging.move_in(true, existing);
    return extract_status(status, moved, true);
}
