/*
 * Turns the argument words into an ArcLine in one pass: the drive switch is skipped, then come the
 * command word, the archive and the names, with list files replaced by their lines. arc_word
 * builds a command word back from a letter and a password. ArcMode notes the archive's permissions
 * when constructed and restores them when destroyed, so it has to live across the tool's run.
 */
#include "lib/arc_line.h"

#include <sys/stat.h>

#include "lib/adapter.h"
#include "lib/files.h"
#include "lib/names.h"

namespace adapt {

bool parse_arc_line(int argc, char** argv, ArcLine& l) {
    int i = 1;
    // The work drive switch of the definition ("-bX:") means nothing here.
    while (i < argc && std::string(argv[i]).compare(0, 2, "-b") == 0) ++i;
    if (i >= argc) {
        fail("usage: " + program() + " -COMMAND ARCHIVE [NAME...]");
        return false;
    }
    std::string word = argv[i++];
    if (word[0] == '-') word.erase(0, 1);
    if (word.empty()) {
        fail("no command given");
        return false;
    }
    char c = word[0];
    l.command = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The first "g" of either case ends the modifiers: "-vcgAB" gives command "v", modifiers "c"
    // and password "AB".
    for (size_t k = 1; k < word.size(); ++k) {
        if (word[k] == 'g' || word[k] == 'G') {
            l.password = word.substr(k + 1);
            break;
        }
        l.modifiers += word[k];
    }
    if (i >= argc) {
        fail("no archive named");
        return false;
    }
    l.archive = archive_path(argv[i++]);
    for (; i < argc; ++i) {
        std::string w = argv[i];
        std::vector<std::string> lines;
        if (take_list(w, '@', lines)) {
            for (size_t k = 0; k < lines.size(); ++k) {
                // read_list drops blank lines, so lines[k] has a first character to look at.
                if (k == 0 && lines[k][0] == '@') l.list_dir = to_slash(host_path(lines[k].substr(1)));
                else l.names.push_back(lines[k]);
            }
        } else {
            l.names.push_back(w);
        }
    }
    return true;
}

std::string arc_word(char letter, const std::string& password) {
    std::string w(1, letter);
    if (!password.empty()) w += "g" + password;
    return w;
}

ArcMode::ArcMode(const std::string& archive) : archive_(archive) {
    struct stat st;
    if (stat(archive.c_str(), &st) == 0) {
        mode_ = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once; 022 gives a new
        // archive 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode_ = 0666u & ~static_cast<unsigned>(mask);
    }
}

ArcMode::~ArcMode() {
    struct stat st;
    if (stat(archive_.c_str(), &st) == 0 && (st.st_mode & 07777) != mode_) chmod(archive_.c_str(), mode_);
}

}  // namespace adapt
