// Host calls of the DOS file services, and the memory trees behind drives
// mapped to memory.
//
// A memory tree is a directory of nodes shared by reference: a handle
// holds its file's node, so a file removed or a tree dropped while open
// stays readable through the handle, as on the host. Every change stamps
// the directory with a time later than any stamp before it, so that the
// listing cache above, which compares stamps, sees each change.
#include "pc/dos/host_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string_view>

namespace pc::dosfs::hostfs {
namespace {

// No host file can live below /dev/null, which is not a directory, so a path with this prefix
// cannot clash with a real one.
constexpr const char kPrefix[] = "/dev/null/:memory:/";
// The terminating zero is left out, which gives 19: path[19] is the tree letter and path[20], if
// present, must be a slash.
constexpr size_t kPrefixLen = sizeof kPrefix - 1;
// Descriptors of memory files lie far above any the host hands out.
constexpr int kFirstFd = 1 << 28;
// The device number memory nodes report: none the host uses.
constexpr dev_t kDevice = static_cast<dev_t>(0xFFFF'FFFEu);

// A directory uses children and subdirs, a file uses data. The type is held in dir alone, since
// perm keeps only permission bits. The transparent comparison of the map lets a string_view look
// up a name without building a string.
struct Node {
    bool dir = false;
    mode_t perm = 0;
    ino_t ino = 0;
    struct timespec atim {}, mtim {}, ctim {};
    std::vector<uint8_t> data;
    std::map<std::string, std::shared_ptr<Node>, std::less<>> children;
    // Count of children that are directories, kept by add_child and remove_child so that fill can
    // give the link count without a scan.
    unsigned subdirs = 0;
};
using NodePtr = std::shared_ptr<Node>;

struct Trees {
    NodePtr root[26];
    // Counts up over all trees and never goes back, so the number of a removed node is not given
    // to a later one.
    ino_t next_ino = 2;
    long long last_stamp = 0;
    struct OpenFile {
        NodePtr node;
        int access = O_RDONLY;
    };
    // Indexed by descriptor minus kFirstFd. A null node marks a free slot; slots are reused but
    // never erased, since that would shift the descriptors after them.
    std::vector<OpenFile> fds;
};
// Kept until the process ends, with no work to tear it down at exit.
Trees& trees() {
    static Trees& t = *new Trees;
    return t;
}

// The clock may stand still between two calls or be set back; the stamp then goes one nanosecond
// past the last. If the clock reads 1000 ns twice, the stamps are 1000 and 1001.
struct timespec stamp_now() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long long ns = static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    Trees& t = trees();
    if (ns <= t.last_stamp) ns = t.last_stamp + 1;
    t.last_stamp = ns;
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

NodePtr new_node(bool dir, mode_t perm) {
    auto n = std::make_shared<Node>();
    n->dir = dir;
    // File type bits in the mode are dropped here; fill adds them back from dir.
    n->perm = perm & 07777;
    n->ino = trees().next_ino++;
    n->atim = n->mtim = n->ctim = stamp_now();
    return n;
}

void touch_dir(Node& d) { d.mtim = d.ctim = stamp_now(); }

int fail(int err) {
    errno = err;
    return -1;
}

// The tree letter and the components of a memory path; "." is skipped and
// ".." climbs (not above the root).
bool split(const std::string& path, int& tree, std::vector<std::string>& comps) {
    if (path.size() <= kPrefixLen || path[kPrefixLen] < 'A' || path[kPrefixLen] > 'Z') return false;
    if (path.size() > kPrefixLen + 1 && path[kPrefixLen + 1] != '/') return false;
    tree = path[kPrefixLen] - 'A';
    comps.clear();
    size_t i = kPrefixLen + 1;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string c = path.substr(i, j - i);
        // Climbing is done on the text, before any lookup, so the part climbed out of need not
        // exist. After the prefix, "C/A/./B/../X" gives tree 2 and the components A and X, whether
        // or not B is there.
        if (c == "..") {
            if (!comps.empty()) comps.pop_back();
        } else if (!c.empty() && c != ".") {
            comps.push_back(std::move(c));
        }
        i = j;
    }
    return true;
}

// The entry `name` of a directory; null with errno set when there is none.
const NodePtr* child(const Node& dir, std::string_view name) {
    if (!dir.dir) {
        errno = ENOTDIR;
        return nullptr;
    }
    auto it = dir.children.find(name);
    if (it == dir.children.end()) {
        errno = ENOENT;
        return nullptr;
    }
    // Points at the map's own pointer, which saves a reference count but holds only while the
    // entry stays in the directory.
    return &it->second;
}

// The node a path names; null with errno set when there is none. Every
// file service comes here, most with a path of no "." or ".." parts: those
// are walked without copying a name.
const Node* find_plain(const std::string& path) {
    // These early returns leave errno alone, so the caller sets ENOENT beforehand; child sets it
    // for a part that fails later.
    if (path.size() <= kPrefixLen || path[kPrefixLen] < 'A' || path[kPrefixLen] > 'Z') return nullptr;
    if (path.size() > kPrefixLen + 1 && path[kPrefixLen + 1] != '/') return nullptr;
    const Node* n = trees().root[path[kPrefixLen] - 'A'].get();
    if (!n) return nullptr;
    std::string_view rest(path);
    rest.remove_prefix(kPrefixLen + 1);
    while (!rest.empty()) {
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        // With no slash left, find gives npos and the minimum takes the whole rest.
        size_t j = std::min(rest.find('/'), rest.size());
        std::string_view c = rest.substr(0, j);
        rest.remove_prefix(j);
        // Slashes at the end of the path leave an empty part, which names nothing.
        if (c.empty()) continue;
        const NodePtr* next = child(*n, c);
        if (!next) return nullptr;
        n = next->get();
    }
    return n;
}

// A name that merely starts with a dot also fails this test; it takes the slower way through find,
// with the same result.
bool plain_path(const std::string& path) { return path.find("/.") == std::string::npos; }

// The node a path names, after the components `drop` at its end.
NodePtr walk(const std::string& path, size_t drop, std::vector<std::string>& comps, int& tree) {
    if (!split(path, tree, comps) || !trees().root[tree]) {
        errno = ENOENT;
        return nullptr;
    }
    NodePtr n = trees().root[tree];
    // Adding drop to i, instead of taking it from the size, keeps the unsigned sum from wrapping
    // when there are no components. For A, B, C and a drop of 1 it enters A and B; for the root
    // path it enters nothing and gives the root.
    for (size_t i = 0; i + drop < comps.size(); ++i) {
        const NodePtr* next = child(*n, comps[i]);
        if (!next) return nullptr;
        n = *next;
    }
    return n;
}

NodePtr find(const std::string& path) {
    std::vector<std::string> comps;
    int tree = 0;
    return walk(path, 0, comps, tree);
}

// The directory that holds what a path names, and its last component.
NodePtr parent_of(const std::string& path, std::string& name, int* tree_out = nullptr) {
    std::vector<std::string> comps;
    int tree = 0;
    NodePtr dir = walk(path, 1, comps, tree);
    if (!dir) return nullptr;
    if (tree_out) *tree_out = tree;
    // EBUSY is also the sign by which mkdir, unlink and rename recognise the root and put their
    // own error in its place.
    if (comps.empty()) {
        errno = EBUSY;   // the root itself
        return nullptr;
    }
    // walk checks a node's type only when it looks something up in it, so the last node reached is
    // still unchecked.
    if (!dir->dir) {
        errno = ENOTDIR;
        return nullptr;
    }
    name = comps.back();
    return dir;
}

void fill(const Node& n, struct stat& st) {
    std::memset(&st, 0, sizeof st);
    st.st_dev = kDevice;
    st.st_ino = n.ino;
    st.st_mode = (n.dir ? S_IFDIR : S_IFREG) | n.perm;
    // A directory counts its own entry, its "." and the ".." of each subdirectory.
    st.st_nlink = n.dir ? 2 + n.subdirs : 1;
    static const uid_t uid = geteuid();
    static const gid_t gid = getegid();
    st.st_uid = uid;
    st.st_gid = gid;
    // A directory's size is its number of entries, not bytes.
    st.st_size = static_cast<off_t>(n.dir ? n.children.size() : n.data.size());
    st.st_blksize = 4096;
    // Rounds up to 512-byte blocks: 512 bytes take 1 block, 513 take 2.
    st.st_blocks = (st.st_size + 511) / 512;
    st.st_atim = n.atim;
    st.st_mtim = n.mtim;
    st.st_ctim = n.ctim;
}

bool is_memory_fd(int fd) { return fd >= kFirstFd; }

// The result points into the descriptor table, so it must not be kept across an open, which may
// grow the table and move it.
Trees::OpenFile* open_file(int fd) {
    Trees& t = trees();
    size_t i = static_cast<size_t>(fd - kFirstFd);
    if (fd < kFirstFd || i >= t.fds.size() || !t.fds[i].node) return nullptr;
    return &t.fds[i];
}

// Only the owner's write bit counts, whoever runs the process.
bool writable(const Node& n) { return (n.perm & S_IWUSR) != 0; }

// The name must not be in use yet: overwriting a directory's entry would leave subdirs one too
// high. The callers check this or remove the old entry first.
void add_child(Node& dir, const std::string& name, NodePtr child) {
    if (child->dir) ++dir.subdirs;
    dir.children[name] = std::move(child);
    touch_dir(dir);
}

void remove_child(Node& dir, std::map<std::string, NodePtr, std::less<>>::iterator it) {
    if (it->second->dir) --dir.subdirs;
    // Stamped before the erase, which may free the node. If a handle still holds it, fstat shows
    // the new time.
    it->second->ctim = stamp_now();
    dir.children.erase(it);
    touch_dir(dir);
}

// Counts file contents only. A file removed but still open is no longer in the tree and is not
// counted.
unsigned long long bytes_below(const Node& n) {
    unsigned long long total = n.data.size();
    for (const auto& [name, child] : n.children) total += bytes_below(*child);
    return total;
}

// Compares nodes, not names, at any depth. The directory itself does not count as held, so rename
// tests that case separately.
bool holds(const Node& dir, const Node* n) {
    for (const auto& [name, child] : dir.children)
        if (child.get() == n || (child->dir && holds(*child, n))) return true;
    return false;
}

}  // namespace

std::string new_memory_root(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return {};
    // A tree already at this letter is dropped and replaced by an empty one.
    trees().root[letter - 'A'] = new_node(true, 0755);
    return std::string(kPrefix) + letter;
}

// The letter is not looked at: a path with the prefix but a bad letter stays out of the host calls
// and fails in the tree lookup.
bool is_memory(const std::string& path) { return path.compare(0, kPrefixLen, kPrefix) == 0; }

unsigned long long memory_bytes(const std::string& path) {
    int tree = 0;
    std::vector<std::string> comps;
    if (!split(path, tree, comps) || !trees().root[tree]) return 0;
    // The total is for the whole tree, whichever path inside it was given.
    return bytes_below(*trees().root[tree]);
}

int stat(const std::string& path, struct stat& st) {
    if (!is_memory(path)) return ::stat(path.c_str(), &st);
    errno = ENOENT;
    NodePtr held;
    // held keeps the node from find alive until fill is done; on the plain way the tree itself
    // owns it.
    const Node* n = plain_path(path) ? find_plain(path) : (held = find(path)).get();
    if (!n) return -1;
    fill(*n, st);
    return 0;
}

int lstat(const std::string& path, struct stat& st) {
    if (!is_memory(path)) return ::lstat(path.c_str(), &st);
    // Memory trees have no symbolic links, so both calls agree.
    return stat(path, st);
}

int open(const std::string& path, int flags, mode_t mode) {
    if (!is_memory(path)) return ::open(path.c_str(), flags, mode);
    int access = flags & O_ACCMODE;
    NodePtr n = find(path);
    if (!n) {
        // Only a missing name can be created. If a directory on the way is missing, parent_of
        // fails with ENOENT in turn.
        if (errno != ENOENT || !(flags & O_CREAT)) return -1;
        std::string name;
        NodePtr dir = parent_of(path, name);
        if (!dir) return -1;
        if (!writable(*dir)) return fail(EACCES);
        // The new mode is not tested against the access asked for, so a file created read-only can
        // still be written through this first handle.
        n = new_node(false, mode);
        add_child(*dir, name, n);
    } else {
        if ((flags & O_CREAT) && (flags & O_EXCL)) return fail(EEXIST);
        if (n->dir && access != O_RDONLY) return fail(EISDIR);
        if (access != O_RDONLY && !writable(*n)) return fail(EACCES);
        // Truncating a file that is already empty changes nothing and leaves its times alone.
        if ((flags & O_TRUNC) && access != O_RDONLY && !n->data.empty()) {
            n->data.clear();
            n->mtim = n->ctim = stamp_now();
        }
    }
    Trees& t = trees();
    // Takes the lowest free slot: with 0 and 2 in use, the new descriptor is kFirstFd + 1.
    size_t i = 0;
    while (i < t.fds.size() && t.fds[i].node) ++i;
    if (i == t.fds.size()) t.fds.emplace_back();
    t.fds[i] = Trees::OpenFile{n, access};
    return kFirstFd + static_cast<int>(i);
}

// Emptying the slot drops the handle's hold on the node, which frees the data of a file already
// removed from its tree.
int close(int fd) {
    if (!is_memory_fd(fd)) return ::close(fd);
    Trees::OpenFile* f = open_file(fd);
    if (!f) return fail(EBADF);
    *f = Trees::OpenFile{};
    return 0;
}

ssize_t pread(int fd, void* buf, size_t n, off_t at) {
    if (!is_memory_fd(fd)) return ::pread(fd, buf, n, at);
    Trees::OpenFile* f = open_file(fd);
    if (!f || f->access == O_WRONLY) return fail(EBADF);
    if (f->node->dir) return fail(EISDIR);
    if (at < 0) return fail(EINVAL);
    const std::vector<uint8_t>& d = f->node->data;
    size_t from = static_cast<size_t>(at);
    if (from >= d.size()) return 0;
    // Cut at the end of the file: 5 bytes asked at offset 8 of a 10-byte file give 2.
    size_t count = std::min(n, d.size() - from);
    std::memcpy(buf, d.data() + from, count);
    return static_cast<ssize_t>(count);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    if (!is_memory_fd(fd)) return ::pwrite(fd, buf, n, at);
    Trees::OpenFile* f = open_file(fd);
    // Directories need no test of their own, since open gives them read access only.
    if (!f || f->access == O_RDONLY) return fail(EBADF);
    if (at < 0) return fail(EINVAL);
    std::vector<uint8_t>& d = f->node->data;
    size_t from = static_cast<size_t>(at);
    // A write beyond the end fills the gap with zeros: 2 bytes at offset 10 of a 4-byte file make
    // it 12 long, with bytes 4 to 9 zero.
    if (from + n > d.size()) d.resize(from + n);
    if (n) std::memcpy(d.data() + from, buf, n);
    f->node->mtim = f->node->ctim = stamp_now();
    return static_cast<ssize_t>(n);
}

int fstat(int fd, struct stat& st) {
    if (!is_memory_fd(fd)) return ::fstat(fd, &st);
    Trees::OpenFile* f = open_file(fd);
    if (!f) return fail(EBADF);
    fill(*f->node, st);
    return 0;
}

int ftruncate(int fd, off_t size) {
    if (!is_memory_fd(fd)) return ::ftruncate(fd, size);
    Trees::OpenFile* f = open_file(fd);
    if (!f || f->access == O_RDONLY) return fail(EBADF);
    if (size < 0) return fail(EINVAL);
    f->node->data.resize(static_cast<size_t>(size));
    f->node->mtim = f->node->ctim = stamp_now();
    return 0;
}

int futimens(int fd, const struct timespec times[2]) {
    if (!is_memory_fd(fd)) return ::futimens(fd, times);
    Trees::OpenFile* f = open_file(fd);
    if (!f) return fail(EBADF);
    f->node->atim = times[0];
    f->node->mtim = times[1];
    // The caller may set the other two times to anything, even the past; this one still moves
    // forward and shows the change.
    f->node->ctim = stamp_now();
    return 0;
}

int fchmod(int fd, mode_t mode) {
    if (!is_memory_fd(fd)) return ::fchmod(fd, mode);
    Trees::OpenFile* f = open_file(fd);
    if (!f) return fail(EBADF);
    // Affects later opens only; a handle already open keeps the access it was given.
    f->node->perm = mode & 07777;
    f->node->ctim = stamp_now();
    return 0;
}

void set_blocking(int fd) {
    // Memory descriptors are unknown to the host and never block. For the others the flags are
    // read first so that only O_NONBLOCK changes.
    if (!is_memory_fd(fd)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

int mkdir(const std::string& path, mode_t mode) {
    if (!is_memory(path)) return ::mkdir(path.c_str(), mode);
    std::string name;
    NodePtr dir = parent_of(path, name);
    if (!dir) return errno == EBUSY ? fail(EEXIST) : -1;
    // Tested before the write permission, so an existing name gives EEXIST even in a read-only
    // directory.
    if (dir->children.count(name)) return fail(EEXIST);
    if (!writable(*dir)) return fail(EACCES);
    add_child(*dir, name, new_node(true, mode));
    return 0;
}

int rmdir(const std::string& path) {
    if (!is_memory(path)) return ::rmdir(path.c_str());
    std::string name;
    NodePtr dir = parent_of(path, name);
    // For the root, EBUSY is passed on as it is.
    if (!dir) return -1;
    auto it = dir->children.find(name);
    if (it == dir->children.end()) return fail(ENOENT);
    if (!it->second->dir) return fail(ENOTDIR);
    if (!it->second->children.empty()) return fail(ENOTEMPTY);
    if (!writable(*dir)) return fail(EACCES);
    remove_child(*dir, it);
    return 0;
}

int unlink(const std::string& path) {
    if (!is_memory(path)) return ::unlink(path.c_str());
    std::string name;
    NodePtr dir = parent_of(path, name);
    if (!dir) return errno == EBUSY ? fail(EISDIR) : -1;
    auto it = dir->children.find(name);
    if (it == dir->children.end()) return fail(ENOENT);
    if (it->second->dir) return fail(EISDIR);
    // Removal needs write permission on the directory; the file's own permission does not matter.
    if (!writable(*dir)) return fail(EACCES);
    remove_child(*dir, it);
    return 0;
}

// As the host's: a file replaces a file, a directory an empty directory;
// a directory cannot move into itself.
int rename(const std::string& from, const std::string& to) {
    bool mf = is_memory(from), mt = is_memory(to);
    if (!mf && !mt) return ::rename(from.c_str(), to.c_str());
    // Each tree counts as a file system of its own, so a move between trees, or between a tree and
    // the host, is refused with EXDEV.
    if (mf != mt) return fail(EXDEV);
    std::string from_name, to_name;
    int from_tree = 0, to_tree = 0;
    NodePtr src_dir = parent_of(from, from_name, &from_tree);
    if (!src_dir) return errno == EBUSY ? fail(EINVAL) : -1;
    NodePtr dst_dir = parent_of(to, to_name, &to_tree);
    if (!dst_dir) return errno == EBUSY ? fail(EINVAL) : -1;
    if (from_tree != to_tree) return fail(EXDEV);
    auto it = src_dir->children.find(from_name);
    if (it == src_dir->children.end()) return fail(ENOENT);
    // This reference keeps the node alive between leaving the old directory and entering the new
    // one.
    NodePtr n = it->second;
    // Moving A to A/B/C would hang A below its own child B, a ring of nodes cut off from the root.
    if (n->dir && (n == dst_dir || holds(*n, dst_dir.get()))) return fail(EINVAL);
    if (!writable(*src_dir) || !writable(*dst_dir)) return fail(EACCES);
    auto old = dst_dir->children.find(to_name);
    if (old != dst_dir->children.end()) {
        // Renaming something to itself succeeds and stamps nothing.
        if (old->second == n) return 0;
        if (n->dir && !old->second->dir) return fail(ENOTDIR);
        if (!n->dir && old->second->dir) return fail(EISDIR);
        if (old->second->dir && !old->second->children.empty()) return fail(ENOTEMPTY);
        // Every check comes before this first change, so a refused rename leaves both directories
        // as they were.
        remove_child(*dst_dir, old);
    }
    remove_child(*src_dir, src_dir->children.find(from_name));
    add_child(*dst_dir, to_name, n);
    n->ctim = stamp_now();
    return 0;
}

int chmod(const std::string& path, mode_t mode) {
    if (!is_memory(path)) return ::chmod(path.c_str(), mode);
    NodePtr n = find(path);
    if (!n) return -1;
    n->perm = mode & 07777;
    n->ctim = stamp_now();
    return 0;
}

bool read_dir(const std::string& path, std::vector<std::pair<std::string, uint8_t>>& out) {
    out.clear();
    if (!is_memory(path)) {
        DIR* d = opendir(path.c_str());
        if (!d) return false;
        while (struct dirent* e = readdir(d)) {
            // The memory listing has no such entries, so dropping them gives both kinds the same
            // form.
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            // Some host file systems report DT_UNKNOWN here, so a caller cannot count on a
            // definite type.
            out.emplace_back(e->d_name, e->d_type);
        }
        closedir(d);
        return true;
    }
    NodePtr n = find(path);
    if (!n) return false;
    if (!n->dir) {
        errno = ENOTDIR;
        return false;
    }
    out.reserve(n->children.size());
    // Names come in the map's byte order, while the host's come in whatever order readdir gives.
    for (const auto& [name, child] : n->children) out.emplace_back(name, child->dir ? DT_DIR : DT_REG);
    return true;
}

}  // namespace pc::dosfs::hostfs
