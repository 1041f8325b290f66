/*
 * Finds the host files that DOS specifications name, and lends an archive without an extension a
 * second name while a tool runs. expand_specs sorts each specification into file, directory or
 * pattern and leaves the last two to walk; expand_specs_as_given calls it once for each
 * specification and shortens the paths afterwards. ExtensionGuard sets up the alias in its
 * constructor and undoes it in its destructor, so ok() is to be asked before the run and the guard
 * kept until the tool has ended.
 */
#include "lib/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "lib/adapter.h"
#include "lib/names.h"

namespace adapt {
namespace {

// Appends the matches of one directory, sorted by name, and then those of its subdirectories. The
// directory is read and closed before going deeper, so no handle stays open across the recursion.
// One that cannot be opened adds nothing.
void walk(const std::string& dir, const std::string& pattern, bool recurse, const std::string& skip,
          std::vector<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    std::string prefix = dir == "/" ? "/" : dir + "/";
    std::vector<std::string> subdirs;
    for (const auto& n : names) {
        if (n == "." || n == "..") continue;
        bool hidden = n[0] == '.';
        std::string p = prefix + n;
        struct stat st;
        // lstat does not follow links, so a link to a parent directory cannot send the walk round
        // in circles. The stat below does follow them, so a link to a regular file is taken.
        if (recurse && !hidden && lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subdirs.push_back(p);
        if (hidden && pattern[0] != '.') continue;
        if (!dos_match(pattern, n) || stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!skip.empty() && same_file(p, skip)) continue;
        out.push_back(p);
    }
    for (const auto& s : subdirs) walk(s, pattern, recurse, skip, out);
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool is_regular(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Expanded expand_specs(const std::vector<std::string>& specs, bool recurse, const std::string& skip) {
    Expanded result;
    std::set<std::string> seen;
    for (const auto& spec_in : specs) {
        std::string spec = host_path(spec_in);
        // The word is tried as it stands first, because a backslash is a legal character in a host
        // file name.
        if (!is_regular(spec) && !is_directory(spec)) spec = to_slash(spec);
        std::vector<std::string> found;
        if (is_regular(spec)) {
            if (skip.empty() || !same_file(spec, skip)) found.push_back(absolute(spec));
        } else if (is_directory(spec)) {
            walk(absolute(spec), "*", recurse, skip, found);
        } else {
            size_t slash = spec.rfind('/');
            std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : spec.substr(0, slash));
            std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
            if (pattern.empty()) pattern.push_back('*');
            walk(absolute(dir), pattern, recurse, skip, found);
        }
        // Tested before duplicates are dropped: a specification whose files were all taken earlier
        // still counts as matched.
        if (found.empty()) result.unmatched.push_back(spec_in);
        for (auto& f : found) {
            if (seen.insert(f).second) result.files.push_back(f);
        }
    }
    return result;
}

Expanded expand_specs_as_given(const std::vector<std::string>& specs, bool recurse, const std::string& skip) {
    Expanded all;
    std::set<std::string> seen;
    std::string here = absolute(".");
    // With the slash at the end, "/work/a/" is not taken for the start of "/work/ab/x".
    if (here.size() > 1) here += '/';
    for (const auto& spec : specs) {
        Expanded e = expand_specs({spec}, recurse, skip);
        all.unmatched.insert(all.unmatched.end(), e.unmatched.begin(), e.unmatched.end());
        std::string host = host_path(spec);
        bool relative = !host.empty() && host[0] != '/';
        for (auto& f : e.files) {
            if (!seen.insert(f).second) continue;
            // A file outside the current directory, as from "../x", keeps its absolute path.
            if (relative && f.compare(0, here.size(), here) == 0) f = f.substr(here.size());
            all.files.push_back(f);
        }
    }
    return all;
}

ExtensionGuard::ExtensionGuard(const std::string& archive, const char* extension) : archive_(archive) {
    // A name with a dot needs no alias: path() gives the archive itself and the destructor does
    // nothing.
    if (base_name(archive).find('.') != std::string::npos) return;
    alias_ = archive + extension;
    struct stat st;
    if (lstat(alias_.c_str(), &st) == 0) {
        ok_ = false;
        note("cannot work on " + archive + " while " + alias_ + " exists");
        alias_.clear();
        return;
    }
    existed_ = lstat(archive.c_str(), &st) == 0;
    // A hard link leaves the archive under its own name during the run. Where links cannot be made
    // it is renamed instead, and the destructor renames it back.
    if (existed_ && link(archive.c_str(), alias_.c_str()) != 0 && rename(archive.c_str(), alias_.c_str()) != 0) {
        ok_ = false;
        note("cannot work on " + archive);
        alias_.clear();
    }
}

ExtensionGuard::~ExtensionGuard() {
    if (alias_.empty()) return;
    struct stat st;
    if (lstat(alias_.c_str(), &st) == 0) {
        // Two links to one file are one file to rename(), which then leaves
        // both: the second link simply goes.
        if (same_file(alias_, archive_)) unlink(alias_.c_str());
        else rename(alias_.c_str(), archive_.c_str());
    } else if (existed_) {
        // The tool removed the archive (arj does when the last member goes).
        unlink(archive_.c_str());
    }
}

}  // namespace adapt
