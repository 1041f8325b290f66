// The lines of the ARC definition (written for PKPAK and PKUNPAK), read
// for Debian's arc: [-bDRIVE] -COMMAND[gPASSWORD] ARCHIVE [NAME...|@LIST].
#pragma once

#include <string>
#include <vector>

namespace adapt {

struct ArcLine {
    char command = 0;                 // lower case
    std::string modifiers;            // letters after it ("c" of "-vc")
    std::string password;             // after "g"
    std::string archive;
    std::vector<std::string> names;   // list files read
    std::string list_dir;             // a list's "@DIR" first line
};

// False (after a message) when the line cannot be read.
bool parse_arc_line(int argc, char** argv, ArcLine& l);

// arc's command word: the letter, then the password behind "g".
std::string arc_word(char letter, const std::string& password);

// arc rewrites an archive readable by its owner only; the mode it had (or
// the usual one for a new archive) is put back.
class ArcMode {
public:
    explicit ArcMode(const std::string& archive);
    ~ArcMode();
    ArcMode(const ArcMode&) = delete;
    ArcMode& operator=(const ArcMode&) = delete;

private:
    std::string archive_;
    unsigned mode_;
};

}  // namespace adapt
