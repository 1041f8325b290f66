// trux-lha: the LZH program, over lhasa (extract, test, list) and jlha
// (add, update, freshen, move, delete).
//
//   trux-lha COMMAND [/SWITCH...] ARCHIVE [NAME...|@LIST]
//
// Commands: e and x extract, t tests, l and v list, p prints members, a
// adds, u updates, f freshens (its line may split "DIR\" and "PATTERN" into
// two words), m moves, d deletes. Switches, before the archive only (after
// it every word is a name or a host path): /x keeps directories, /c skips
// the date check, /m asks nothing, /r recurses, /w (a work drive) is
// ignored.
//
// Extraction: lhasa extracts into a fresh directory; the members asked for
// are picked there by the DOS rules (lhasa matches with case, and shows
// all-capital DOS names in lower case) and moved into the target: with /c
// and /m replacing existing files, with /c alone asking, otherwise only
// where the member is newer.
//
// Writing: jlha is given relative names from the files' own directories
// (it would store an absolute name whole) and only files (it would walk
// any directory it is given); it has no freshen, so freshen updates the
// files already in the archive. jlha reports every outcome as success and
// leaves NAME.bak, so the archive is read back afterwards: it must be whole
// and hold every name added (or none deleted), else the archive is put back
// as it was and the adapter fails. A user's own NAME.bak is kept. Moving
// removes the sources only once the archive holds them.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/directories.h"
#include "lib/files.h"
#include "lib/names.h"
#include "lib/spawn.h"
#include "lib/staging.h"

using namespace adapt;

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Line {
    char command = 0;
    bool paths = false, no_date_check = false, no_questions = false, recurse = false;
    std::string archive;
    std::vector<std::string> names;
};

// "/x", "/c", "-m", "/wX:" ... and not a host path.
bool is_switch(const std::string& w) {
    if (w.size() < 2 || (w[0] != '/' && w[0] != '-')) return false;
    if (w[1] == 'w' || w[1] == 'W') return w.find('/', 1) == std::string::npos;
    return w.size() <= 3 && std::isalpha(static_cast<unsigned char>(w[1])) &&
           (w.size() == 2 || w[2] == '+' || w[2] == '-' || std::isdigit(static_cast<unsigned char>(w[2])));
}

bool parse(int argc, char** argv, Line& l) {
    if (argc < 3 || std::string(argv[1]).size() != 1) {
        fail("usage: " + program() + " COMMAND [/SWITCH...] ARCHIVE [NAME...]");
        return false;
    }
    char c = argv[1][0];
    l.command = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    int i = 2;
    for (; i < argc && is_switch(argv[i]); ++i) {
        char s = static_cast<char>(std::tolower(static_cast<unsigned char>(argv[i][1])));
        bool off = argv[i][2] == '-';
        if (s == 'x') l.paths = !off;
        else if (s == 'c') l.no_date_check = !off;
        else if (s == 'm') l.no_questions = !off;
        else if (s == 'r') l.recurse = !off;
        else if (s == 'w') continue;
        else {
            fail(std::string("unsupported switch ") + argv[i]);
            return false;
        }
    }
    if (i >= argc) {
        fail("no archive named");
        return false;
    }
    l.archive = archive_path(argv[i++]);
    for (; i < argc; ++i) {
        std::string w = argv[i];
        if (take_list(w, '@', l.names)) continue;
        if (l.command == 'f' && !l.names.empty() && !l.names.back().empty() &&
            (l.names.back().back() == '/' || l.names.back().back() == '\\') && w.find_first_of("/\\") == std::string::npos) {
            // Freshen: "DIR\" and "PATTERN" come as two words.
            l.names.back() += w;
        } else {
            l.names.push_back(w);
        }
    }
    return true;
}

int extract(const Line& l) {
    Existing existing = l.no_date_check ? (l.no_questions ? Existing::overwrite : Existing::ask) : Existing::newer;
    std::vector<std::string> patterns;
    for (const auto& n : l.names) {
        if (is_every_member(n)) {
            patterns.clear();
            break;
        }
        patterns.push_back(to_slash(n));
    }
    Staging staging;
    if (!staging.ok()) return kFailed;
    Run r;
    r.argv = {"lhasa", "xf", l.archive};
    r.cwd = staging.dir();
    int status = run(r);
    Staging::Options o;
    o.flatten = !l.paths;
    o.existing = existing;
    if (!patterns.empty()) {
        o.wanted = [&](const std::string& path) {
            for (const auto& p : patterns) {
                if (member_matches(p, path)) return true;
            }
            return false;
        };
    }
    // lhasa writes all-capital names of DOS archives in lower case; they
    // keep the case the archive has.
    Directory dir = lzh_directory(l.archive);
    std::map<std::string, std::string> stored;
    for (const auto& n : dir.names) stored[lower(n)] = n;
    o.named = [&](const std::string& path) {
        auto it = stored.find(lower(path));
        return it == stored.end() ? path : it->second;
    };
    Moved moved = staging.move_in(o);
    return extract_status(status, moved, true);
}

int test(const Line& l) {
    Run r;
    r.argv = {"lhasa", "t", l.archive};
    int status = run(r);
    if (status != 0) return status;
    // lhasa stops without a word at a header it cannot read.
    Directory d = lzh_directory(l.archive);
    return d.ok ? 0 : fail(l.archive + ": " + d.fault);
}

// The archive as it was, and jlha's NAME.bak out of the way, for the
// length of one change.
class Guard {
public:
    explicit Guard(const std::string& archive) : archive_(archive) {
        std::string base = base_name(archive);
        size_t dot = base.rfind('.');
        bak_ = dir_name(archive) + "/" + (dot == std::string::npos || dot == 0 ? base : base.substr(0, dot)) + ".bak";
        std::string tag = ".trux-" + std::to_string(getpid());
        struct stat st;
        existed_ = stat(archive.c_str(), &st) == 0;
        if (existed_) {
            original_ = archive + tag;
            if (link(archive.c_str(), original_.c_str()) != 0) {
                note("cannot keep a copy of " + archive);
                original_.clear();
                ok_ = false;
            }
        }
        if (lstat(bak_.c_str(), &st) == 0) {
            aside_ = bak_ + tag;
            if (rename(bak_.c_str(), aside_.c_str()) != 0) {
                note("cannot move " + bak_ + " out of the way");
                aside_.clear();
                ok_ = false;
            }
        }
    }
    ~Guard() {
        if (!aside_.empty()) rename(aside_.c_str(), bak_.c_str());
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool ok() const { return ok_; }
    // After each jlha run: its backup goes.
    void drop_backup() const {
        unlink(bak_.c_str());
    }
    // The change stands, or the archive goes back to what it was.
    void keep() {
        if (!original_.empty()) unlink(original_.c_str());
        original_.clear();
    }
    void undo() {
        if (!original_.empty()) rename(original_.c_str(), archive_.c_str());
        else if (!existed_) unlink(archive_.c_str());
        original_.clear();
    }

private:
    std::string archive_, bak_, original_, aside_;
    bool existed_ = false, ok_ = true;
};

int jlha(char command, const std::string& archive, const std::string& dir, const std::vector<std::string>& names,
         const Guard& guard) {
    Run r;
    r.argv = {"jlha", std::string(1, command), archive};
    r.argv.insert(r.argv.end(), names.begin(), names.end());
    r.cwd = dir;
    int status = run(r);
    guard.drop_backup();
    return status;
}

// The archive after a change: whole, and every one of `present` in it,
// none of `absent`.
bool check(const std::string& archive, const std::vector<std::string>& present,
           const std::vector<std::string>& absent) {
    Directory d = lzh_directory(archive);
    if (!d.ok) return fail(archive + ": " + d.fault), false;
    for (const auto& n : present) {
        if (!has_name(d.names, n)) return fail(n + " is not in the archive"), false;
    }
    for (const auto& n : absent) {
        if (has_name(d.names, n)) return fail(n + " is still in the archive"), false;
    }
    Run t;
    std::string output;
    t.argv = {"lhasa", "t", archive};
    t.output = &output;
    if (run(t) != 0) return fail(archive + " does not test sound"), false;
    return true;
}

int add(const Line& l) {
    Expanded e = expand_specs_as_given(l.names, l.recurse, l.archive);
    for (const auto& u : e.unmatched) note(u + ": no such file");
    bool changes_only = l.command == 'f' || l.command == 'u';
    // Each file under the name it gets in the archive, grouped by the
    // directory jlha runs in: with directories, a file of a relative
    // specification is stored from the current directory, one of an
    // absolute specification from the root.
    std::map<std::string, std::vector<std::string>> groups;
    std::vector<std::string> stored;
    std::vector<std::string> sources;
    Directory before;
    if (l.command == 'f') {
        before = lzh_directory(l.archive);
        if (!before.ok) return fail(l.archive + ": " + before.fault);
    }
    std::string here = absolute(".");
    for (auto& f : e.files) {
        bool relative = f[0] != '/';
        std::string full = relative ? (here == "/" ? "/" + f : here + "/" + f) : f;
        std::string dir = l.paths ? (relative ? here : "/") : dir_name(full);
        std::string rel = l.paths ? (relative ? f : f.substr(1)) : base_name(full);
        f = full;
        if (l.command == 'f' && !has_name(before.names, rel)) continue;
        groups[dir].push_back(rel);
        stored.push_back(rel);
        sources.push_back(f);
    }
    if (stored.empty()) return changes_only ? 0 : fail("no files to add");
    Guard guard(l.archive);
    if (!guard.ok()) return kFailed;
    char command = changes_only ? 'u' : 'a';
    for (const auto& [dir, rels] : groups) jlha(command, l.archive, dir, rels, guard);
    if (!check(l.archive, stored, {})) {
        guard.undo();
        return kFailed;
    }
    guard.keep();
    if (l.command == 'm') {
        for (const auto& s : sources) {
            if (unlink(s.c_str()) != 0) note("cannot remove " + s);
        }
    }
    return 0;
}

int remove_members(const Line& l) {
    std::vector<std::string> names;
    for (const auto& n : l.names) names.push_back(to_slash(n));
    if (names.empty()) return fail("no member named");
    Directory before = lzh_directory(l.archive);
    if (!before.ok) return fail(l.archive + ": " + before.fault);
    std::vector<std::string> present;
    for (const auto& n : names) {
        if (has_name(before.names, n)) present.push_back(n);
        else note(n + ": no such member");
    }
    if (present.empty()) return fail("no member matched");
    Guard guard(l.archive);
    if (!guard.ok()) return kFailed;
    jlha('d', l.archive, dir_name(l.archive), present, guard);
    if (!check(l.archive, {}, present)) {
        guard.undo();
        return kFailed;
    }
    guard.keep();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    set_program(argv[0]);
    Line l;
    if (!parse(argc, argv, l)) return kFailed;
    switch (l.command) {
        case 'e': case 'x': return extract(l);
        case 't': return test(l);
        case 'l': case 'v': case 'p': {
            Run r;
            r.argv = {"lhasa", std::string(1, l.command), l.archive};
            if (l.command == 'p') {
                for (const auto& n : l.names) r.argv.push_back(to_slash(n));
            }
            return run(r);
        }
        case 'a': case 'u': case 'f': case 'm': case 'd':
            if (!on_path("jlha")) return fail("LZH archives cannot be changed: jlha (package jlha-utils) is not installed");
            return l.command == 'd' ? remove_members(l) : add(l);
        case 's': return fail("self-extracting archives cannot be made here");
        default: return fail(std::string("unsupported command ") + l.command);
    }
}
