// Directory entries: make and remove directories, delete and rename
// files, read and change attributes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/host_fs.h"

using namespace pc::dosfs;

namespace {

uint16_t errno_code(int err, uint16_t missing) {
    switch (err) {
    case ENOENT: return missing;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DOSERR_PATH_NOT_FOUND;
    case EXDEV: return DOSERR_NOT_SAME_DEVICE;
    default: return DOSERR_ACCESS_DENIED;
    }
}

// One DOS drive can span several host file systems, where a host rename
// cannot move a file; DOS can, so the file is copied and the original
// removed.
bool move_file_across(const std::string& from, const std::string& to, const struct stat& st) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        close(in);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok) futimens(out, times);
    if (close(out) != 0) ok = false;
    close(in);
    if (!ok || unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return false;
    }
    return true;
}

// The directory a path names for MD and RD, and what is there of it.
uint16_t resolve_directory_entry(const char* path, Path& p, Found& f) {
    std::string p0 = without_trailing_sep(path);
    if (uint16_t e = resolve_parent(p0.c_str(), p, true)) return e;
    if (p.name.empty() || p.name == "." || p.name == "..") return fail(DOSERR_ACCESS_DENIED);
    find_entry(p, f);
    return 0;
}

}  // namespace

uint16_t dos_mkdir(const char* path) {
    Path p;
    Found f;
    if (uint16_t e = resolve_directory_entry(path, p, f)) return e;
    if (f.exists || device_of(p.name) != DEV_NONE) return fail(DOSERR_ACCESS_DENIED);
    if (!creatable_name(p.name)) return fail(DOSERR_PATH_NOT_FOUND);
    if (hostfs::mkdir(join_host(p.dir_host, p.name), 0777) != 0) return fail(errno_code(errno, DOSERR_PATH_NOT_FOUND));
    listing_added(p.dir_host, p.name, DT_DIR);
    return 0;
}

uint16_t dos_rmdir(const char* path) {
    Path p;
    Found f;
    if (uint16_t e = resolve_directory_entry(path, p, f)) return e;
    if (!f.exists || !f.is_dir) return fail(DOSERR_PATH_NOT_FOUND);
    if (f.is_link) {
        // The link goes; what it points to stays.
        if (hostfs::unlink(f.host) != 0) return fail(errno_code(errno, DOSERR_PATH_NOT_FOUND));
        listing_removed(p.dir_host, f.name);
        return 0;
    }
    if (is_current_dir(f.host)) return fail(DOSERR_ACCESS_DENIED);
    if (hostfs::rmdir(f.host) != 0) return fail(errno_code(errno, DOSERR_PATH_NOT_FOUND));
    listing_removed(p.dir_host, f.name);
    listing_forget(f.host);
    return 0;
}

uint16_t dos_delete(const char* path) {
    Path p;
    if (uint16_t e = resolve_parent(path, p, true)) return e;
    if (device_of(p.name) != DEV_NONE) return fail(DOSERR_ACCESS_DENIED);
    Found f;
    find_entry(p, f);
    if (!f.exists) return fail(DOSERR_FILE_NOT_FOUND);
    if (!f.is_link) {
        if (f.is_dir) return fail(DOSERR_ACCESS_DENIED);
        if (read_only_mode(f.st)) return fail(DOSERR_ACCESS_DENIED);
    }
    if (hostfs::unlink(f.host) != 0) return fail(errno_code(errno, DOSERR_FILE_NOT_FOUND));
    listing_removed(p.dir_host, f.name);
    return 0;
}

uint16_t dos_rename(const char* from, const char* to) {
    int df = drive_of_path(from), dt = drive_of_path(to);
    if (df < 0 || dt < 0) return fail(DOSERR_PATH_NOT_FOUND);
    if (df != dt) return fail(DOSERR_NOT_SAME_DEVICE);
    Path pf, pt;
    if (uint16_t e = resolve_parent(from, pf, true)) return e;
    Found src;
    find_entry(pf, src);
    if (!src.exists) return fail(DOSERR_FILE_NOT_FOUND);
    if (uint16_t e = resolve_parent(to, pt, true)) return e;
    if (!creatable_name(pt.name)) return fail(DOSERR_PATH_NOT_FOUND);
    if (device_of(pt.name) != DEV_NONE) return fail(DOSERR_ACCESS_DENIED);
    Found dst;
    find_entry(pt, dst);
    std::string target = join_host(pt.dir_host, pt.name);
    if (dst.exists) {
        // Only the entry itself may be "in the way": a change of case.
        struct stat a, b;
        bool same = hostfs::lstat(src.host, a) == 0 && hostfs::lstat(dst.host, b) == 0 && a.st_dev == b.st_dev &&
                    a.st_ino == b.st_ino;
        if (!same) return fail(DOSERR_ACCESS_DENIED);
        if (dst.host == target) return 0;
    }
    if (src.is_dir && !src.is_link && holds_current_dir(src.host)) return fail(DOSERR_ACCESS_DENIED);
    if (hostfs::rename(src.host, target) != 0) {
        int err = errno;
        bool plain_file = !src.is_link && S_ISREG(src.st.st_mode);
        if (err != EXDEV || !plain_file) return fail(errno_code(err, DOSERR_PATH_NOT_FOUND));
        if (!move_file_across(src.host, target, src.st)) return fail(DOSERR_ACCESS_DENIED);
    }
    listing_removed(pf.dir_host, src.name);
    listing_added(pt.dir_host, pt.name, src.is_link ? DT_LNK : src.is_dir ? DT_DIR : DT_REG);
    if (src.is_dir) listing_forget(src.host);
    return 0;
}

uint16_t dos_get_attr(const char* path, uint8_t& attr) {
    std::string p0 = without_trailing_sep(path);
    Path p;
    if (uint16_t e = resolve_parent(p0.c_str(), p)) return e;
    if (p.name.empty() && p.dir.empty()) {
        attr = ATTR_DIRECTORY;   // the root
        return 0;
    }
    Found f;
    find_entry(p, f);
    if (!f.exists) return fail(DOSERR_FILE_NOT_FOUND);
    attr = attributes_of(f, f.name);
    return 0;
}

// Only read-only can be changed: it is the host's write permission. Hidden
// comes from the name, archive and directory from the kind of entry, so
// those bits are taken as they come, except that a file cannot become a
// directory or a volume label.
uint16_t dos_set_attr(const char* path, uint8_t attr) {
    std::string p0 = without_trailing_sep(path);
    Path p;
    if (uint16_t e = resolve_parent(p0.c_str(), p, true)) return e;
    Found f;
    find_entry(p, f);
    if (!f.exists) return fail(DOSERR_FILE_NOT_FOUND);
    if ((attr & ATTR_VOLUME) || ((attr & ATTR_DIRECTORY) && !f.is_dir)) return fail(DOSERR_ACCESS_DENIED);
    // A link's permissions are its target's; a tree walk that clears
    // attributes must not reach through it.
    if (f.is_link) return 0;
    bool want = attr & ATTR_READONLY;
    if (want == read_only_mode(f.st)) return 0;
    mode_t m = f.st.st_mode & 07777;
    m = want ? (m & ~static_cast<mode_t>(0222)) : (m | S_IWUSR);
    if (hostfs::chmod(f.host, m) != 0) return fail(DOSERR_ACCESS_DENIED);
    return 0;
}
