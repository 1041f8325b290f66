// trux-pkpak: the ARC add program, over Debian's arc.
//
//   trux-pkpak -a|-m|-f|-u[gPASSWORD] ARCHIVE SPEC...|@LIST   add, move,
//                                          freshen, update
//   trux-pkpak -d ARCHIVE NAME...|@LIST    delete
//   trux-pkpak -v[c] ARCHIVE               verbose list
//   trux-pkpak -t ARCHIVE                  test
//
// File specifications are expanded here the DOS way; arc gets the files by
// name. A list's first line "@DIR" names the directory of the names after
// it. ARC archives store 8.3 names only: a longer name is left out with a
// message (arc would ask about it, forever once its input ends). Refused:
// member comments (arc's "c" re-packs members) and the archive comment
// (the definition sends "-x", which is arc's extract).
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/arc_line.h"
#include "lib/files.h"
#include "lib/names.h"
#include "lib/spawn.h"

using namespace adapt;

namespace {

// The longest name an ARC member holds, and the most arc takes without
// asking.
constexpr size_t kArcName = 12;

int add(const ArcLine& l) {
    std::vector<std::string> specs;
    for (const auto& n : l.names) {
        std::string spec = to_slash(host_path(n));
        if (!l.list_dir.empty() && spec[0] != '/') spec = l.list_dir + "/" + spec;
        specs.push_back(spec);
    }
    Expanded e = expand_specs(specs, false, l.archive);
    for (const auto& u : e.unmatched) note(u + ": no such file");
    std::vector<std::string> files;
    int too_long = 0;
    for (const auto& f : e.files) {
        if (base_name(f).size() > kArcName) {
            note(f + ": the name is longer than an ARC archive holds, left out");
            ++too_long;
        } else {
            files.push_back(f);
        }
    }
    bool changes_only = l.command == 'f' || l.command == 'u';
    if (files.empty()) return changes_only && too_long == 0 ? 0 : fail("no files to add");
    ArcMode mode(l.archive);
    Run r;
    r.argv = {"arc", arc_word(l.command, l.password), l.archive};
    r.argv.insert(r.argv.end(), files.begin(), files.end());
    int status = run(r);
    if (status == 0 && too_long > 0) status = kFailed;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    set_program(argv[0]);
    ArcLine l;
    if (!parse_arc_line(argc, argv, l)) return kFailed;
    switch (l.command) {
        case 'a': case 'm': case 'f': case 'u': return add(l);
        case 'd': {
            if (l.names.empty()) return fail("no member named");
            ArcMode mode(l.archive);
            Run r;
            r.argv = {"arc", "d", l.archive};
            r.argv.insert(r.argv.end(), l.names.begin(), l.names.end());
            return run(r);
        }
        case 't': case 'v': case 'l': {
            Run r;
            r.argv = {"arc", arc_word(l.command == 't' ? 't' : 'v', l.password), l.archive};
            return run(r);
        }
        case 'c': return fail("member comments: arc has none (its c re-packs members)");
        case 'x': return fail("archive comments: arc has none");
        default: return fail(std::string("unsupported command -") + l.command);
    }
}
