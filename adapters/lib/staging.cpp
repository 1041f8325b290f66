/*
 * Brings what a tool extracted from a fresh directory inside the target to its final place. The
 * caller makes a Staging, lets the tool fill dir() and then calls move_in, where a Mover walks the
 * tree and renames the plain files into the target; the destructor deletes whatever remains. Below
 * the two top directories the work goes through open directory descriptors, one path component at
 * a time. The counts gathered on the way become an exit status in extract_status.
 */
#include "lib/staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "lib/adapter.h"
#include "lib/names.h"

namespace adapt {
namespace {

// Sole owner of a descriptor, with -1 for none. A move sets the source to -1, so that each
// descriptor is closed once.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            if (fd_ >= 0) close(fd_);
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// O_NOFOLLOW guards the last component alone, so `name` must be a single component; a link or a
// plain file makes the open fail.
Fd open_dir_at(int at, const std::string& name) {
    return Fd(openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// "a/b" gives {a, b}, a trailing "/" adds nothing and an empty string gives no parts. A leading
// "/" gives an empty first part, which mkdirat rejects in reach(), so such a path is refused.
std::vector<std::string> split(const std::string& rel) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        out.push_back(rel.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

class Mover {
public:
    Mover(int target, std::string staging_name, const Staging::Options& o)
        : target_(target), staging_name_(std::move(staging_name)), flatten_(o.flatten), policy_(o.existing),
          wanted_(o.wanted), named_(o.named) {}

    void walk(int from, const std::string& rel) {
        // closedir() closes the descriptor it was given, and `from` is still needed for the calls
        // below, hence the copy.
        DIR* d = fdopendir(dup(from));
        if (!d) return;
        // The names are read in full before anything moves, because the renames change this very
        // directory. Sorting gives questions and notes a fixed order.
        std::vector<std::string> names;
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
            std::string path = rel.empty() ? n : rel + "/" + n;
            struct stat st;
            if (fstatat(from, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                // Making the directory here, before its contents are visited, lets empty
                // directories reach the target too.
                if (!flatten_ && !wanted_ && !named_) place_dir(path);
                Fd sub = open_dir_at(from, n);
                if (sub.ok()) walk(sub.get(), path);
            } else if (S_ISREG(st.st_mode)) {
                // `wanted_` is asked about the name after `named_` has changed it, not about the
                // path on disk.
                std::string member = named_ ? named_(path) : path;
                if (!wanted_ || wanted_(member)) place_file(from, n, member, st);
            } else {
                note(path + ": not a plain file, not extracted");
                ++moved.refused;
            }
        }
    }

    Moved moved;

private:
    // The directory `parts` in the target, made where missing, reached
    // without following any link.
    Fd reach(const std::vector<std::string>& parts, const std::string& what) {
        Fd at(dup(target_));
        for (const auto& p : parts) {
            // EEXIST is no failure yet: the open that follows decides whether what exists is a
            // real directory.
            if (mkdirat(at.get(), p.c_str(), 0777) != 0 && errno != EEXIST) {
                note(what + ": cannot make the directory " + p);
                return Fd();
            }
            Fd next = open_dir_at(at.get(), p);
            if (!next.ok()) {
                note(what + ": " + p + " is a link or a file, not extracted");
                return Fd();
            }
            at = std::move(next);
        }
        return at;
    }

    void place_dir(const std::string& rel) {
        std::vector<std::string> parts = split(rel);
        // A member that begins with the staging directory's own name would land back in the tree
        // being walked; it is skipped without being counted.
        if (parts.empty() || parts[0] == staging_name_) return;
        if (!reach(parts, rel).ok()) ++moved.refused;
    }

    void place_file(int from, const std::string& name, const std::string& rel, const struct stat& st) {
        std::vector<std::string> parts = flatten_ ? std::vector<std::string>{base_name(rel)} : split(rel);
        if (parts.empty() || parts[0] == staging_name_) return;
        std::string leaf = parts.back();
        parts.pop_back();
        std::string shown = flatten_ ? leaf : rel;
        Fd dir = reach(parts, shown);
        if (!dir.ok()) {
            ++moved.refused;
            return;
        }
        struct stat old;
        if (fstatat(dir.get(), leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(old.st_mode)) {
                note(shown + ": a directory of that name exists, not extracted");
                ++moved.kept;
                return;
            }
            if (!replace(shown, st, old)) {
                ++moved.kept;
                return;
            }
        }
        // rename() replaces a link of that name, never what it points to.
        if (renameat(from, name.c_str(), dir.get(), leaf.c_str()) != 0) {
            // A subdirectory of the target that is a mount point ends up here, since a rename
            // cannot cross filesystems.
            note(shown + ": cannot put it in place");
            ++moved.refused;
            return;
        }
        ++moved.files;
    }

    // Decides whether `member` may take the place of `old`. Under `newer`, equal times keep the
    // existing file; the comparison is in whole seconds. Under `ask`, an answer for all is
    // remembered in all_ and settles the later files of the same walk without a question.
    bool replace(const std::string& shown, const struct stat& member, const struct stat& old) {
        switch (policy_) {
            case Existing::overwrite: return true;
            case Existing::keep: return false;
            case Existing::newer: return member.st_mtime > old.st_mtime;
            case Existing::ask: break;
        }
        if (all_ == 'y') return true;
        if (all_ == 'n') return false;
        for (;;) {
            std::printf("%s exists. Overwrite? [y]es, [n]o, [A]ll, [N]one: ", shown.c_str());
            std::fflush(stdout);
            char line[64];
            if (!std::fgets(line, sizeof line, stdin)) {
                std::printf("\n");
                note("no answer: existing files are kept");
                // Setting all_ as well stops further questions, and the flag makes extract_status
                // report a failure.
                moved.unanswered = true;
                all_ = 'n';
                return false;
            }
            // Case matters for "n" alone: "n" keeps this file, "N" keeps this and all later ones.
            // An empty line or another letter asks again.
            switch (line[0]) {
                case 'y': case 'Y': return true;
                case 'n': return false;
                case 'A': case 'a': all_ = 'y'; return true;
                case 'N': all_ = 'n'; return false;
                default: break;
            }
        }
    }

    int target_;
    std::string staging_name_;
    bool flatten_;
    Existing policy_;
    // References into the Options given to move_in, which must outlive the Mover.
    const std::function<bool(const std::string&)>& wanted_;
    const std::function<std::string(const std::string&)>& named_;
    char all_ = 0;
};

}  // namespace

// The directory lies inside the target so that files can normally be renamed into place instead of
// copied. mkdtemp writes the final name over the X's in `tmpl`; on failure dir_ stays empty and
// ok() is false.
Staging::Staging(const std::string& target) : target_(absolute(target)) {
    std::string tmpl = (target_ == "/" ? std::string() : target_) + "/.trux-XXXXXX";
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
    else note("cannot make a directory in " + target_);
}

Staging::~Staging() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);   // removes links, never what they point to
}

// Call this once the tool has finished. The target may itself be a link the user named, so it is
// opened without O_NOFOLLOW, unlike the staging directory.
Moved Staging::move_in(const Options& o) {
    Fd target(open(target_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Fd from(open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Mover m(target.get(), base_name(dir_), o);
    if (target.ok() && from.ok()) m.walk(from.get(), "");
    return m.moved;
}

int extract_status(int tool_status, const Moved& moved, bool nothing_matched_fails) {
    if (tool_status != 0) return tool_status;
    if (moved.refused > 0 || moved.unanswered) return kFailed;
    // Kept files count as matches: with files 0 and kept 3 the result is 0, not "no member
    // matched".
    if (nothing_matched_fails && moved.files == 0 && moved.kept == 0) return fail("no member matched");
    return 0;
}

}  // namespace adapt
