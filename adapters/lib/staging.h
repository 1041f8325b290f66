// Extraction through a fresh directory.
//
// A tool extracts into an empty directory made inside the target, so it
// never meets an existing file (no question, no overwrite of its own) and
// nothing it makes can redirect a later write. Then only plain files and
// directories are moved into the target, each through directories opened
// without following links; a member that would land through a link or is
// itself a link, device or pipe is refused. Whatever is left goes with the
// directory.
#pragma once

#include <functional>
#include <string>

namespace adapt {

// What to do with a file that already exists in the target.
enum class Existing {
    ask,         // ask on the terminal: yes, no, all, none
    overwrite,   // replace it
    newer,       // replace it only with a newer member
    keep,        // leave it
};

struct Moved {
    int files = 0;             // put in place
    int kept = 0;              // an existing file was left as it was
    int refused = 0;           // links, devices, paths through links
    bool unanswered = false;   // a question met the end of the input
};

class Staging {
public:
    // A new directory inside `target` (the current directory by default).
    explicit Staging(const std::string& target = ".");
    ~Staging();
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    bool ok() const { return !dir_.empty(); }
    const std::string& dir() const { return dir_; }

    struct Options {
        bool flatten = false;                                  // under their last name only
        Existing existing = Existing::ask;
        std::function<bool(const std::string&)> wanted;        // picks the paths to take
        std::function<std::string(const std::string&)> named;  // the name a path gets
    };
    // Moves the extracted files into the target. With `wanted` or `named`
    // directories are made only for the files that go into them.
    Moved move_in(const Options& o);
    Moved move_in(bool flatten, Existing existing) { return move_in(Options{flatten, existing, {}, {}}); }

private:
    std::string target_, dir_;
};

// The status of an extraction: the tool's when it failed; else kFailed when
// something was refused or a question went unanswered, or when nothing at
// all was extracted and `nothing_matched_fails` (for tools that report an
// empty match as success).
int extract_status(int tool_status, const Moved& moved, bool nothing_matched_fails);

}  // namespace adapt
