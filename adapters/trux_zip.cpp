// trux-zip: the ZIP add program of the alternative ZIP definition, over
// Info-ZIP zip.
//
//   trux-zip [-j] [-r] [-m|-f|-u] [-0..-9] [-b DIR] ARCHIVE SPEC... [-@]
//   trux-zip -d [-j] ARCHIVE MEMBER...       delete (names as stored)
//   trux-zip -z [-j] ARCHIVE                 archive comment (from the terminal
//                                            or the standard input)
//   trux-zip -l|-c [-j] ARCHIVE [MEMBER...]  member comments (all without names)
//   trux-zip -t|-v ARCHIVE                   test, verbose list (through unzip)
//
// File specifications are expanded here the DOS way (zip matches none
// itself): "*.*" is every file, -r walks the subdirectories, only files are
// taken. With -@ the specifications come one a line on the standard input.
// The names reach zip through a file of names, never as arguments. -d
// drops -j (zip would then miss members inside directories) and matches
// names literally; -l is zip's -c (zip's own -l converts line ends).
// Freshen and update with nothing to do succeed.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/files.h"
#include "lib/names.h"
#include "lib/spawn.h"
#include "lib/temp_files.h"

using namespace adapt;

namespace {

constexpr int kZipNothingToDo = 12;

struct Line {
    bool junk = false, recurse = false, move = false, freshen = false, update = false;
    bool remove = false, comment = false, member_comments = false, test = false, verbose = false;
    std::string level;                   // "-0" .. "-9"
    std::string archive;
    std::vector<std::string> names;      // specifications or member names
    bool names_on_stdin = false;
};

bool is_drive(const std::string& w) { return w.size() == 2 && w[1] == ':'; }

bool parse(int argc, char** argv, Line& l) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != 0; ++i) {
        std::string w = argv[i];
        if (w == "-j") l.junk = true;
        else if (w == "-r") l.recurse = true;
        else if (w == "-m") l.move = true;
        else if (w == "-f") l.freshen = true;
        else if (w == "-u") l.update = true;
        else if (w == "-d") l.remove = true;
        else if (w == "-z") l.comment = true;
        else if (w == "-l" || w == "-c") l.member_comments = true;
        else if (w == "-t") l.test = true;
        else if (w == "-v") l.verbose = true;
        else if (w == "-q") continue;
        else if (w.size() == 2 && w[1] >= '0' && w[1] <= '9') l.level = w;
        else if (w == "-b") {
            // The work directory: only a directory that exists means
            // anything here; a drive letter is dropped.
            if (i + 2 < argc && (is_drive(argv[i + 1]) || is_directory(argv[i + 1]))) ++i;
        } else if (w.compare(0, 2, "-b") == 0) continue;
        else {
            fail("unsupported switch " + w + " (this program takes the alternative ZIP definition's lines)");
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
        if (w == "-@") l.names_on_stdin = true;
        else l.names.push_back(w);
    }
    if (l.names_on_stdin) {
        std::string line;
        while (std::getline(std::cin, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty()) l.names.push_back(line);
        }
    }
    return true;
}

int unzip_only(const Line& l) {
    Run r;
    r.argv = {"unzip", l.test ? "-t" : "-v", l.archive};
    return run(r);
}

int add(const Line& l) {
    Expanded e = expand_specs_as_given(l.names, l.recurse, l.archive);
    for (const auto& u : e.unmatched) note(u + ": no such file");
    bool changes_only = l.freshen || l.update;
    if (e.files.empty()) return changes_only ? 0 : fail("no files to add");
    NameFile names(e.files);
    if (!names.ok()) return kFailed;
    ExtensionGuard guard(l.archive, ".zip");
    if (!guard.ok()) return kFailed;
    Run r;
    r.argv = {"zip", "-nw"};
    if (l.junk) r.argv.push_back("-j");
    if (l.move) r.argv.push_back("-m");
    if (l.freshen) r.argv.push_back("-f");
    if (l.update) r.argv.push_back("-u");
    if (!l.level.empty()) r.argv.push_back(l.level);
    // The archive is an absolute path, never taken for an option.
    r.argv.push_back("-@");
    r.argv.push_back(guard.path());
    r.stdin_path = names.path();
    int status = run(r);
    if (changes_only && status == kZipNothingToDo) return 0;
    return status;
}

int remove_members(const Line& l) {
    if (l.names.empty()) return fail("no member named");
    ExtensionGuard guard(l.archive, ".zip");
    if (!guard.ok()) return kFailed;
    Run r;
    r.argv = {"zip", "-nw", "-d", guard.path(), "--"};
    for (const auto& n : l.names) r.argv.push_back(to_slash(n));
    return run(r);
}

int archive_comment(const Line& l) {
    ExtensionGuard guard(l.archive, ".zip");
    if (!guard.ok()) return kFailed;
    Run r;
    r.argv = {"zip", "-z", guard.path()};
    return run(r);
}

int member_comments(const Line& l) {
    std::vector<std::string> members;
    for (const auto& n : l.names) members.push_back(to_slash(n));
    if (members.empty()) {
        // Every member: zip given no names comments none.
        Run list;
        std::string text;
        list.argv = {"unzip", "-Z1", l.archive};
        list.output = &text;
        if (run(list) != 0) return fail("cannot list " + l.archive);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) members.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    // zip adds or replaces whatever file of such a name it finds on disk;
    // in an empty directory it only takes the comments.
    TempDir empty;
    if (!empty.ok()) return kFailed;
    ExtensionGuard guard(l.archive, ".zip");
    if (!guard.ok()) return kFailed;
    Run r;
    r.argv = {"zip", "-nw", "-c", guard.path(), "--"};
    r.argv.insert(r.argv.end(), members.begin(), members.end());
    r.cwd = empty.path();
    return run(r);
}

}  // namespace

int main(int argc, char** argv) {
    set_program(argv[0]);
    Line l;
    if (!parse(argc, argv, l)) return kFailed;
    if (l.test || l.verbose) return unzip_only(l);
    if (l.remove) return remove_members(l);
    if (l.comment) return archive_comment(l);
    if (l.member_comments) return member_comments(l);
    return add(l);
}
