// trux-arj: the ARJ program, over Debian's arj, whose switches are the DOS
// ones. What is translated is what the host changes:
//
//   COMMAND [SWITCH...] ARCHIVE [NAME...|!LIST] [-zFILE (with c)]
//
// - member names take "\" or "/" between directories; a plain name is that
//   member only (arj would otherwise also take a member of that name in any
//   directory); "*.*" is every member;
// - file specifications for a m f u are expanded here the DOS way ("*.*"
//   every file, -r the subdirectories), arj gets the files by name;
// - "!LIST" files are read here, a name a line;
// - NUL in a switch is /dev/null;
// - every name reaches arj after "--", so none is taken for a switch;
// - extraction goes through a fresh directory, so members stay inside the
//   target and nothing asks about an existing file but the adapter;
// - a delete that matched nothing (arj: success) fails;
// - an archive without an extension keeps its name.
// - "f -je ARCHIVE" (the self-extractor line) makes NAME.EXE beside the
//   archive, which stays as it was (arj turns the archive itself into the
//   program); an existing NAME.EXE is replaced only when the user says so.
// Refused: volume labels (Linux has none).
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/directories.h"
#include "lib/files.h"
#include "lib/names.h"
#include "lib/new_file.h"
#include "lib/spawn.h"
#include "lib/staging.h"

using namespace adapt;

namespace {

struct Line {
    char command = 0;
    std::vector<std::string> switches;    // before the archive, as given
    std::string archive;
    std::vector<std::string> names;       // after it, lists read
    std::vector<std::string> comment_files;   // -zFILE after the archive (c)
};

bool starts(const std::string& s, const char* prefix) { return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0; }

std::string host_switch(const std::string& w) {
    // -zNUL, -jzNUL: the DOS null device.
    if (w.size() > 3 && w.compare(w.size() - 3, 3, "NUL") == 0 && (starts(w, "-z") || starts(w, "-jz")))
        return w.substr(0, w.size() - 3) + "/dev/null";
    return w;
}

bool parse(int argc, char** argv, Line& l) {
    if (argc < 3) {
        fail("usage: " + program() + " COMMAND [SWITCH...] ARCHIVE [NAME...]");
        return false;
    }
    std::string cmd = argv[1];
    if (cmd.size() != 1) {
        fail("unknown command " + cmd);
        return false;
    }
    l.command = static_cast<char>(cmd[0] >= 'A' && cmd[0] <= 'Z' ? cmd[0] - 'A' + 'a' : cmd[0]);
    int i = 2;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != 0; ++i) l.switches.push_back(host_switch(argv[i]));
    if (i >= argc) {
        fail("no archive named");
        return false;
    }
    l.archive = archive_path(argv[i++]);
    for (; i < argc; ++i) {
        std::string w = argv[i];
        if (l.command == 'c' && starts(w, "-z")) {
            l.comment_files.push_back(host_switch(w));
        } else if (starts(w, "-$")) {
            l.switches.push_back(w);
        } else if (!take_list(w, '!', l.names)) {
            l.names.push_back(w);
        }
    }
    for (const auto& s : l.switches) {
        if (starts(s, "-$")) {
            if (l.command == 'e' || l.command == 'x') continue;
            fail("volume labels do not exist on Linux");
            return false;
        }
    }
    return true;
}

std::vector<std::string> member_names(const std::vector<std::string>& names, bool& plain) {
    std::vector<std::string> out;
    plain = true;
    for (const auto& n : names) {
        if (is_every_member(n)) {
            plain = false;
            return {"*"};
        }
        if (has_wildcard(n)) plain = false;
        out.push_back(to_slash(n));
    }
    return out;
}

// The members to extract, chosen here from the archive's headers by the
// DOS rules and handed to arj by their exact names: a member whose name
// climbs out of the directory is left out (arj never finishes with some).
int extract(const Line& l, const std::string& archive) {
    Existing existing = Existing::ask;
    std::vector<std::string> pass;
    for (const auto& s : l.switches) {
        if (s == "-y" || (starts(s, "-jy") && s.find('o') != std::string::npos)) existing = Existing::overwrite;
        else if (s == "-u") existing = Existing::newer;
        else if (s == "-n") existing = Existing::keep;
        else if (starts(s, "-g")) pass.push_back(s);
        else if (starts(s, "-jy") || starts(s, "-w") || starts(s, "-e") || starts(s, "-m") || starts(s, "-jm") ||
                 starts(s, "-p") || starts(s, "-$"))
            continue;
        else return fail("unsupported switch " + s);
    }
    bool plain = true;
    std::vector<std::string> patterns = member_names(l.names, plain);
    bool every = patterns.empty() || patterns[0] == "*";
    Directory dir = arj_directory(archive);
    if (!dir.ok && dir.names.empty()) return fail(l.archive + ": " + dir.fault);
    std::vector<std::string> chosen;
    int refused = 0;
    bool wild = false;
    for (size_t i = 0; i < dir.names.size(); ++i) {
        bool take = every;
        for (const auto& p : patterns) take = take || member_matches(p, dir.names[i]);
        if (!take) continue;
        if (leaves_directory(dir.stored[i])) {
            note(dir.names[i] + ": leaves the extraction directory, not extracted");
            ++refused;
            continue;
        }
        chosen.push_back(dir.stored[i]);
        wild = wild || has_wildcard(dir.stored[i]);
    }
    if (chosen.empty()) return refused ? kFailed : fail("no member matched");
    // A name with wildcards in it would take others with it.
    if (wild && refused) return fail("the archive holds names arj cannot tell apart; nothing extracted");
    Staging staging;
    if (!staging.ok()) return kFailed;
    Run r;
    r.argv = {"arj", "x", "-y"};
    bool all = refused == 0 && every && dir.ok;
    if (!all) r.argv.push_back("-p");
    r.argv.insert(r.argv.end(), pass.begin(), pass.end());
    r.argv.push_back("--");
    r.argv.push_back(archive);
    if (all) r.argv.push_back("*");
    else r.argv.insert(r.argv.end(), chosen.begin(), chosen.end());
    r.cwd = staging.dir();
    int status = run(r);
    Moved moved = staging.move_in(l.command == 'e', existing);
    moved.refused += refused;
    return extract_status(status, moved, false);
}

int add(const Line& l, const std::string& archive) {
    bool recurse = false;
    std::vector<std::string> pass;
    for (const auto& s : l.switches) {
        if (s == "-r") recurse = true;
        else if (starts(s, "-w")) continue;   // the DOS work drive
        else pass.push_back(s);
    }
    Expanded e = expand_specs_as_given(l.names, recurse, l.archive);
    for (const auto& u : e.unmatched) note(u + ": no such file");
    bool changes_only = l.command == 'f' || l.command == 'u';
    if (e.files.empty()) return changes_only ? 0 : fail("no files to add");
    Run r;
    r.argv = {"arj", std::string(1, l.command)};
    r.argv.insert(r.argv.end(), pass.begin(), pass.end());
    r.argv.push_back("--");
    r.argv.push_back(archive);
    r.argv.insert(r.argv.end(), e.files.begin(), e.files.end());
    return run(r);
}

int remove_members(const Line& l, const std::string& archive) {
    bool plain = true;
    std::vector<std::string> names = member_names(l.names, plain);
    if (names.empty()) return fail("no member named");
    Directory before = arj_directory(archive);
    if (!before.ok) return fail(l.archive + ": " + before.fault);
    // A plain name goes to arj as the archive spells it.
    bool any = false;
    for (size_t i = 0; i < before.names.size(); ++i) {
        for (auto& n : names) {
            bool hit = plain ? has_name({before.names[i]}, n) : member_matches(n, before.names[i]);
            if (hit && plain) n = before.stored[i];
            any = any || hit;
        }
    }
    if (!any) return fail("no member matched");
    Run r;
    r.argv = {"arj", "d"};
    if (plain) r.argv.push_back("-p");
    for (const auto& s : l.switches) {
        if (!starts(s, "-w")) r.argv.push_back(s);
    }
    r.argv.push_back("--");
    r.argv.push_back(archive);
    r.argv.insert(r.argv.end(), names.begin(), names.end());
    int status = run(r);
    if (status != 0) return status;
    Directory after = arj_directory(archive);
    if (after.ok && after.names.size() == before.names.size()) return fail("no member was deleted");
    return 0;
}

bool makes_self_extractor(const Line& l) {
    for (const auto& s : l.switches) {
        if (starts(s, "-je")) return true;
    }
    return false;
}

int self_extractor(const Line& l, const std::string& archive) {
    if (l.command != 'f' || !l.names.empty()) return fail("a self-extractor is made from a whole archive (f -je ARCHIVE)");
    if (!is_regular(archive)) return fail(l.archive + " not found");
    std::string target = program_name_for(l.archive);
    if (same_file(target, archive)) return fail(l.archive + " is already a program file");
    if (is_directory(target)) return fail(target + " is a directory");
    if (!may_replace(target)) return fail(target + " is left as it was");
    NewFile out(target);
    if (!out.ok()) return kFailed;
    if (!append_file(out.fd(), archive)) return fail("cannot write " + target);
    Run r;
    r.argv = {"arj", "f", "-je", "-y", "--", out.path()};
    int status = run(r);
    if (status != 0) return status;
    return out.put_in_place(0777) ? 0 : kFailed;
}

int other(const Line& l, const std::string& archive) {
    Run r;
    r.argv = {"arj", std::string(1, l.command)};
    for (const auto& s : l.switches) {
        if (!starts(s, "-w")) r.argv.push_back(s);
    }
    r.argv.insert(r.argv.end(), l.comment_files.begin(), l.comment_files.end());
    r.argv.push_back("--");
    r.argv.push_back(archive);
    if (l.command == 'c' || l.command == 't') {
        for (const auto& n : l.names) r.argv.push_back(is_every_member(n) ? std::string("*") : to_slash(n));
    }
    return run(r);
}

}  // namespace

int main(int argc, char** argv) {
    set_program(argv[0]);
    Line l;
    if (!parse(argc, argv, l)) return kFailed;
    ExtensionGuard guard(l.archive, ".arj");
    if (!guard.ok()) return kFailed;
    switch (l.command) {
        case 'e': case 'x': return extract(l, guard.path());
        case 'a': case 'm': case 'f': case 'u':
            return makes_self_extractor(l) ? self_extractor(l, guard.path()) : add(l, guard.path());
        case 'd': return remove_members(l, guard.path());
        case 't': case 'v': case 'l': case 'c': return other(l, guard.path());
        default: return fail(std::string("unsupported command ") + l.command);
    }
}
