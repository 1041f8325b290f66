/*
 * Writes a file under a temporary name and moves it to its destination once it is complete, so a
 * failed run leaves an existing file there untouched. NewFile creates the work file, put_in_place
 * closes and renames it, and the destructor removes one that was not placed. The free functions
 * help to fill the file, to choose the name of a self-extracting program and to ask before
 * overwriting.
 */
#include "lib/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "lib/adapter.h"
#include "lib/names.h"

namespace adapt {

NewFile::NewFile(const std::string& destination) : destination_(absolute(destination)) {
    // The work file lies in the destination's own directory because rename() cannot cross file
    // systems.
    work_ = dir_name(destination_) + "/.trux-new-XXXXXX";
    fd_ = mkstemp(work_.data());
    if (fd_ < 0) {
        note("cannot write in " + dir_name(destination_));
        // An empty name tells the destructor that there is nothing to remove.
        work_.clear();
    }
}

NewFile::~NewFile() {
    if (fd_ >= 0) close(fd_);
    if (!placed_ && !work_.empty()) unlink(work_.c_str());
}

bool NewFile::put_in_place(mode_t mode) {
    if (fd_ < 0) return false;
    mode_t mask = umask(0);
    umask(mask);
    // By name: a tool that wrote the work file may have put a file of its
    // own under that name.
    bool good = close(fd_) == 0;
    // Cleared even if close() failed, so that the destructor does not close the descriptor again.
    fd_ = -1;
    // mkstemp creates the file for its owner alone, so the mode is set here: 0666 under a mask of
    // 022 gives 0644.
    good = good && chmod(work_.c_str(), mode & ~mask) == 0;
    if (good && rename(work_.c_str(), destination_.c_str()) == 0) {
        placed_ = true;
        return true;
    }
    note("cannot write " + destination_);
    return false;
}

bool append_file(int to, const std::string& from) {
    int in = open(from.c_str(), O_RDONLY);
    if (in < 0) return false;
    char buf[65536];
    ssize_t n;
    bool good = true;
    while (good && (n = read(in, buf, sizeof buf)) > 0) {
        // write() may take fewer bytes than it is given, so the rest is offered again.
        for (ssize_t done = 0; good && done < n;) {
            ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
            good = w > 0;
            if (good) done += w;
        }
    }
    // 0 is the end of the file; a negative n is a read error and fails the copy.
    good = good && n == 0;
    close(in);
    return good;
}

std::string program_name_for(const std::string& archive) {
    std::string dir = dir_name(archive), name = base_name(archive);
    size_t dot = name.rfind('.');
    // The extension's first letter sets the case: "a.lzh" gives "a.exe", "A.LZH" gives "A.EXE",
    // and a name without an extension gets ".EXE".
    bool lower = dot != std::string::npos && dot + 1 < name.size() && name[dot + 1] >= 'a' && name[dot + 1] <= 'z';
    if (dot != std::string::npos) name.resize(dot);
    return spelling_in(dir, name + (lower ? ".exe" : ".EXE"));
}

std::string spelling_in(const std::string& dir, const std::string& name) {
    std::string exact = dir + "/" + name;
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0) return exact;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (strcasecmp(e->d_name, name.c_str()) == 0) {
                exact = dir + "/" + e->d_name;
                break;
            }
        }
        closedir(d);
    }
    return exact;
}

bool may_replace(const std::string& path) {
    struct stat st;
    // lstat makes a link whose target is gone count as existing too.
    if (lstat(path.c_str(), &st) != 0) return true;
    for (;;) {
        std::printf("%s exists. Overwrite? (y/n) ", path.c_str());
        std::fflush(stdout);
        char line[64];
        // The end of the input counts as a no, so an unattended run does not ask forever.
        if (!std::fgets(line, sizeof line, stdin)) {
            std::printf("\n");
            return false;
        }
        if (line[0] == 'y' || line[0] == 'Y') return true;
        if (line[0] == 'n' || line[0] == 'N') return false;
    }
}

}  // namespace adapt
