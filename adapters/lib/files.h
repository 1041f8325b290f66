// Host files named the DOS way: file specifications with wildcards, and
// archives whose tool insists on an extension.
#pragma once

#include <string>
#include <vector>

namespace adapt {

struct Expanded {
    std::vector<std::string> files;       // absolute paths of regular files
    std::vector<std::string> unmatched;   // specifications that named nothing
};

// Expands file specifications as DOS does: a directory and a pattern (see
// dos_match; without regard to case), a directory alone or one ending in
// "/" for every file in it, a plain name for that file. Only files are
// taken; names beginning with "." only by a pattern that does too, as DOS
// hides them. With `recurse`, subdirectories (not symbolic links to
// directories) are walked with the same pattern. The file `skip` (the
// archive being written) is never taken.
Expanded expand_specs(const std::vector<std::string>& specs, bool recurse, const std::string& skip);
// The same, but a file found from a relative specification is given
// relative to the current directory, as a tool stores a name it is given
// that way: its directories in the archive start where the specification
// does, not at the root.
Expanded expand_specs_as_given(const std::vector<std::string>& specs, bool recurse, const std::string& skip);

bool same_file(const std::string& a, const std::string& b);
bool is_regular(const std::string& path);
bool is_directory(const std::string& path);

// Tools that add their own extension to a name without one (zip, arj) are
// handed NAME.EXT, a second link to the archive, for the run; afterwards
// whatever the tool left under that name becomes NAME again.
class ExtensionGuard {
public:
    ExtensionGuard(const std::string& archive, const char* extension);
    ~ExtensionGuard();
    ExtensionGuard(const ExtensionGuard&) = delete;
    ExtensionGuard& operator=(const ExtensionGuard&) = delete;
    bool ok() const { return ok_; }
    // The name to give the tool.
    const std::string& path() const { return alias_.empty() ? archive_ : alias_; }

private:
    std::string archive_, alias_;
    bool existed_ = false;
    bool ok_ = true;
};

}  // namespace adapt
