// Drives: the map of drive letters to host directories, each drive's
// current directory, the resolution of DOS paths to host paths, and the
// critical-error path taken by a drive that is not ready.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "pc/dos/dos_console.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/host_fs.h"
#include "pc/interrupts.h"
#include "pc/machine.h"

namespace pc::dosfs {

Drive drives[kDrives];
uint8_t current_drive = 2;
uint16_t last_error = 0;

void console_install();   // dos_console.cpp

namespace {

FarPtr block_device_header;   // what BP:SI shows an INT 24h handler
// Who we are, for the read-only attribute: asked once, not per file.
uid_t my_uid = 0;
gid_t my_gid = 0;
std::vector<gid_t> my_groups;

// A handler that answers Retry forever must not hang the caller.
constexpr int kMaxRetries = 3;

bool is_sep(char c) { return c == '\\' || c == '/'; }

std::string normal_root(const std::string& dir) {
    if (dir.empty()) return {};
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(dir, ec);
    if (ec) return {};
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string real_of(const std::string& dir) {
    char buf[PATH_MAX];
    if (realpath(dir.c_str(), buf)) return buf;
    return dir;
}

// The host components of `path` below `root`, when `path` lies there.
bool under_root(const std::string& root, const std::string& path, std::vector<std::string>& rest) {
    if (root.empty()) return false;
    if (root != "/") {
        if (path.compare(0, root.size(), root) != 0) return false;
        if (path.size() > root.size() && path[root.size()] != '/') return false;
    }
    rest.clear();
    size_t i = root == "/" ? 0 : root.size();
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) rest.push_back(path.substr(i, j - i));
        i = j;
    }
    return true;
}

bool drive_usable(int d) {
    if (d < 0 || d >= kDrives || drives[d].root.empty()) return false;
    if (drives[d].root == "/") return true;   // the host root is always there
    struct stat st;
    return hostfs::stat(drives[d].root, st) == 0 && S_ISDIR(st.st_mode);
}

struct Parsed {
    int drive = 0;
    bool absolute = false;
    bool trailing = false;
    std::vector<std::string> comps;
};

uint16_t parse(const char* path, Parsed& p) {
    if (!path) return DOSERR_PATH_NOT_FOUND;
    size_t n = strnlen(path, kMaxDosPath + 1);
    if (n == 0 || n > kMaxDosPath) return DOSERR_PATH_NOT_FOUND;
    size_t i = 0;
    p.drive = current_drive;
    if (n >= 2 && path[1] == ':') {
        char l = path[0];
        if (l >= 'a' && l <= 'z') l = static_cast<char>(l - 'a' + 'A');
        if (l < 'A' || l > 'Z') return DOSERR_INVALID_DRIVE;
        p.drive = l - 'A';
        i = 2;
    }
    p.absolute = i < n && is_sep(path[i]);
    p.trailing = n > i && is_sep(path[n - 1]);
    while (i < n) {
        while (i < n && is_sep(path[i])) ++i;
        size_t j = i;
        while (j < n && !is_sep(path[j])) ++j;
        if (j > i) {
            std::string c(path + i, j - i);
            // DOS ignores trailing dots: "README." is README.
            if (c != "." && c != "..") {
                while (!c.empty() && c.back() == '.') c.pop_back();
                if (c.empty()) return DOSERR_PATH_NOT_FOUND;
            }
            p.comps.push_back(std::move(c));
        }
        i = j;
    }
    return 0;
}

bool is_directory_entry(const std::string& dir, const Entry& e) {
    if (e.type == DT_DIR) return true;
    if (e.type != DT_LNK && e.type != DT_UNKNOWN) return false;
    struct stat st;
    return hostfs::stat(join_host(dir, e.host), st) == 0 && S_ISDIR(st.st_mode);
}

// Steps into one more directory component; false when there is none.
bool step(int drive, std::vector<std::string>& comps, std::string& host, const std::string& c) {
    if (c == ".") return true;
    if (c == "..") {
        if (comps.empty()) return false;   // the root has no parent
        comps.pop_back();
        host = host_dir_of(drive, comps);
        return true;
    }
    if (has_wildcard(c)) return false;
    Entry e;
    if (!lookup(host, c, e, Lookup::host) || !is_directory_entry(host, e)) return false;
    comps.push_back(e.host);
    host = join_host(host, e.host);
    return true;
}

// Parses a path and makes sure its drive answers. drive_ready records its
// own extended error (a failed call returns 83 but leaves 21 behind).
uint16_t start_path(const char* path, Parsed& p, bool write) {
    if (uint16_t e = parse(path, p)) return fail(e);
    return drive_ready(p.drive, write);
}

void install_critical_handler() {
    FarPtr h = dos_code_address();
    register_code(h, [](Regs& r) { r.set_al(3); });
    dos_set_vector(0x24, h);
    block_device_header = dos_code_address();
    dos_code_address();   // the header is 18 bytes: two slots
    uint8_t* hdr = block_device_header.host();
    std::memset(hdr, 0, 18);
    pc::wr32(block_device_header.linear(), 0xFFFFFFFFu);   // last driver in the chain
    hdr[10] = 1;                                           // block device: one unit
}

}  // namespace

uint16_t fail(uint16_t code) {
    last_error = code;
    return code;
}

std::string join_host(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string host_dir_of(int drive, const std::vector<std::string>& comps) {
    std::string h = drives[drive].root;
    for (const auto& c : comps) h = join_host(h, c);
    return h;
}

// INT 24h as DOS raises it for a drive that does not answer: AH says a
// disk error (bit 7 clear), read or write (bit 0), the directory area
// (bits 1-2) and that fail, retry and ignore are all allowed (bits 3-5); AL
// is the drive, DI the error "drive not ready", BP:SI the driver header.
uint16_t drive_ready(int drive, bool write) {
    for (int attempt = 0;; ++attempt) {
        if (drive_usable(drive)) return 0;
        Regs r;
        uint8_t ah = static_cast<uint8_t>(0x38 | (2 << 1) | (write ? 1 : 0));
        r.ax = static_cast<uint16_t>((ah << 8) | static_cast<uint8_t>(drive));
        r.di = 0x0002;
        r.bp = block_device_header.seg;
        r.si = block_device_header.off;
        uint8_t answer = 3;
        if (call_vector(0x24, r)) answer = r.al();
        if (answer == 1 && attempt < kMaxRetries) continue;
        if (answer == 0) return fail(DOSERR_NOT_READY);
        last_error = DOSERR_NOT_READY;   // Fail, Abort, or too many retries
        return DOSERR_FAIL_INT24;
    }
}

uint16_t resolve_parent(const char* path, Path& out, bool write) {
    Parsed p;
    if (uint16_t e = start_path(path, p, write)) return e;
    out = Path{};
    out.drive = p.drive;
    out.trailing_sep = p.trailing;
    if (!p.absolute) out.dir = drives[p.drive].cwd;
    std::string host = host_dir_of(p.drive, out.dir);
    size_t last = p.trailing ? p.comps.size() : (p.comps.empty() ? 0 : p.comps.size() - 1);
    for (size_t i = 0; i < last; ++i)
        if (!step(p.drive, out.dir, host, p.comps[i])) return fail(DOSERR_PATH_NOT_FOUND);
    if (last < p.comps.size()) out.name = p.comps[last];
    out.dir_host = host;
    return 0;
}

uint16_t resolve_dir(const char* path, int& drive, std::vector<std::string>& comps, bool write) {
    Parsed p;
    if (uint16_t e = start_path(path, p, write)) return e;
    drive = p.drive;
    comps = p.absolute ? std::vector<std::string>() : drives[p.drive].cwd;
    std::string host = host_dir_of(p.drive, comps);
    for (const auto& c : p.comps)
        if (!step(p.drive, comps, host, c)) return fail(DOSERR_PATH_NOT_FOUND);
    return 0;
}

std::string dos_names_of(int drive, const std::vector<std::string>& comps, bool keep_missing) {
    std::string out;
    std::string host = drives[drive].root;
    bool known = !host.empty();
    for (const auto& c : comps) {
        std::string name = keep_missing ? c : upper_ascii(c);
        if (known) {
            Entry e;
            if (lookup(host, c, e, Lookup::by_host) && !e.dos.empty()) name = e.dos;
            else known = false;
        }
        if (!out.empty()) out += '\\';
        out += name;
        host = join_host(host, c);
    }
    return out;
}

bool stat_entry(const std::string& host, Found& f) {
    struct stat ls;
    if (hostfs::lstat(host, ls) != 0) return false;
    f.host = host;
    f.exists = true;
    f.is_link = S_ISLNK(ls.st_mode);
    f.st = ls;
    if (f.is_link) {
        struct stat ts;
        if (hostfs::stat(host, ts) == 0) f.st = ts;
    }
    f.is_dir = S_ISDIR(f.st.st_mode);
    return true;
}

void find_entry(const Path& p, Found& f, bool with_dos_name) {
    f = Found{};
    if (p.name.empty() || has_wildcard(p.name)) return;
    // A name that has gone from the host since the directory was read
    // means the listing is out of date: once more with a fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Entry e;
        if (!lookup(p.dir_host, p.name, e, with_dos_name ? Lookup::dos_name : Lookup::host)) return;
        f.name = e.host;
        f.dos = e.dos;
        if (stat_entry(join_host(p.dir_host, f.name), f)) return;
        f = Found{};
        listing_forget(p.dir_host);
    }
}

bool read_only_mode(const struct stat& st) {
    if (my_uid == 0 || my_uid == st.st_uid) return !(st.st_mode & S_IWUSR);
    if (my_gid == st.st_gid || std::find(my_groups.begin(), my_groups.end(), st.st_gid) != my_groups.end())
        return !(st.st_mode & S_IWGRP);
    return !(st.st_mode & S_IWOTH);
}

// A link's own permissions mean nothing and changing them would change its
// target's, so a link is never read-only.
uint8_t attributes_of(const Found& f, const std::string& host_name) {
    uint8_t a = f.is_dir ? ATTR_DIRECTORY : ATTR_ARCHIVE;
    if (!host_name.empty() && host_name[0] == '.') a |= ATTR_HIDDEN;
    if (!f.is_link && read_only_mode(f.st)) a |= ATTR_READONLY;
    return a;
}

bool is_current_dir(const std::string& host_dir) {
    struct stat a;
    if (hostfs::stat(host_dir, a) != 0) return false;
    for (int d = 0; d < kDrives; ++d) {
        if (drives[d].root.empty()) continue;
        struct stat b;
        if (hostfs::stat(host_dir_of(d, drives[d].cwd), b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return true;
    }
    return false;
}

bool holds_current_dir(const std::string& host_dir) {
    if (is_current_dir(host_dir)) return true;
    for (int d = 0; d < kDrives; ++d) {
        if (drives[d].root.empty()) continue;
        std::string cwd = host_dir_of(d, drives[d].cwd);
        if (cwd.size() > host_dir.size() && cwd.compare(0, host_dir.size(), host_dir) == 0 &&
            cwd[host_dir.size()] == '/')
            return true;
    }
    return false;
}

int drive_of_path(const char* path) {
    if (!path || !path[0] || path[1] != ':') return current_drive;
    char l = path[0];
    if (l >= 'a' && l <= 'z') l = static_cast<char>(l - 'a' + 'A');
    return (l >= 'A' && l <= 'Z') ? l - 'A' : -1;
}

std::string without_trailing_sep(const char* path) {
    std::string s = path ? std::string(path, strnlen(path, kMaxDosPath + 1)) : std::string();
    size_t keep = (s.size() >= 2 && s[1] == ':') ? 3 : 1;
    while (s.size() > keep && is_sep(s.back())) s.pop_back();
    return s;
}

}  // namespace pc::dosfs

using namespace pc::dosfs;

uint8_t dos_get_drive() { return current_drive; }

uint8_t dos_set_drive(uint8_t drive) {
    if (drive < kDrives) current_drive = drive;
    return kDrives;
}

uint16_t dos_get_cwd(uint8_t drive, char* out64) {
    int d = drive == 0 ? current_drive : drive - 1;
    if (d >= kDrives) return fail(DOSERR_INVALID_DRIVE);
    if (uint16_t e = drive_ready(d, false)) return e;
    std::string s = dos_names_of(d, drives[d].cwd);
    if (s.size() > kMaxCwd) s.resize(kMaxCwd);
    std::memcpy(out64, s.c_str(), s.size() + 1);
    return 0;
}

uint16_t dos_chdir(const char* path) {
    int d = 0;
    std::vector<std::string> comps;
    if (uint16_t e = resolve_dir(path, d, comps)) return e;
    if (dos_names_of(d, comps).size() > kMaxCwd) return fail(DOSERR_PATH_NOT_FOUND);
    drives[d].cwd = std::move(comps);
    return 0;
}

namespace {

// What the files under a drive's directory take, links not followed.
unsigned long long bytes_under(const std::string& root) {
    if (hostfs::is_memory(root)) return hostfs::memory_bytes(root);
    std::error_code ec;
    unsigned long long sum = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        if (it->is_regular_file(e2) && !it->is_symlink(e2)) sum += it->file_size(e2);
    }
    return sum;
}

}  // namespace

unsigned long long pc::dosfs::drive_room_left(int d) {
    if (d < 0 || d >= kDrives) return ~0ull;
    unsigned long long size = pc::settings().drive_size[d];
    if (!size) return ~0ull;
    unsigned long long used = bytes_under(drives[d].root);
    return used < size ? size - used : 0;
}

namespace {

// What a drive in memory reports as its size unless its size is set
// (writes are held only to a set size).
constexpr unsigned long long kMemoryDriveBytes = 1ull << 30;

// The drive's size and the bytes a program may still write there; false
// for a drive that does not answer (the critical-error path has run).
bool measure_drive(uint8_t drive, unsigned long long& total, unsigned long long& avail) {
    int d = drive == 0 ? current_drive : drive - 1;
    if (d >= kDrives) {
        fail(DOSERR_INVALID_DRIVE);
        return false;
    }
    if (drive_ready(d, false)) return false;
    if (drives[d].fixed_total) {
        total = drives[d].fixed_total;
        avail = std::min(drives[d].fixed_free, total);
        return true;
    }
    if (hostfs::is_memory(drives[d].root)) {
        // Memory is no disk: it reports one of a set size, less what its
        // files take.
        total = kMemoryDriveBytes;
        avail = total - std::min(total, hostfs::memory_bytes(drives[d].root));
    } else {
        struct statvfs vfs;
        if (statvfs(host_dir_of(d, drives[d].cwd).c_str(), &vfs) != 0 && statvfs(drives[d].root.c_str(), &vfs) != 0) {
            fail(DOSERR_INVALID_DRIVE);
            return false;
        }
        unsigned long long unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
        total = static_cast<unsigned long long>(vfs.f_blocks) * unit;
        avail = std::min(static_cast<unsigned long long>(vfs.f_bavail) * unit, total);
    }
    // A drive of a set size: what its files leave of it.
    if (unsigned long long size = pc::settings().drive_size[d]) {
        avail = std::min(avail, drive_room_left(d));
        total = size;
    }
    return true;
}

}  // namespace

// DOS reports big disks as at most 65535 clusters of 64 sectors of 512
// bytes (just under 2 GB), so that bytes per sector x sectors per cluster x
// clusters always fits 32 bits.
void dos_free_space(uint8_t drive, uint16_t& sectors_per_cluster, uint16_t& free_clusters,
                    uint16_t& bytes_per_sector, uint16_t& total_clusters) {
    sectors_per_cluster = 0xFFFF;
    unsigned long long total = 0, avail = 0;
    if (!measure_drive(drive, total, avail)) return;
    unsigned spc = 1;
    while (spc < 64 && total / (512ull * spc) > 0xFFFF) spc *= 2;
    unsigned long long cluster = 512ull * spc;
    unsigned long long tc = std::min(total / cluster, 0xFFFFull);
    unsigned long long fc = std::min(std::min(avail / cluster, 0xFFFFull), tc);
    sectors_per_cluster = static_cast<uint16_t>(spc);
    bytes_per_sector = 512;
    total_clusters = static_cast<uint16_t>(tc);
    free_clusters = static_cast<uint16_t>(fc);
}

// Clusters of 4 KB, larger only for disks of more than 16 TB.
bool dos_disk_space(uint8_t drive, DosDiskSpace& out) {
    out = DosDiskSpace{};
    unsigned long long total = 0, avail = 0;
    if (!measure_drive(drive, total, avail)) return false;
    unsigned long long spc = 8;
    while (spc < 0x10000 && total / (512ull * spc) > 0xFFFFFFFFull) spc *= 2;
    unsigned long long cluster = 512ull * spc;
    out.sectors_per_cluster = static_cast<uint32_t>(spc);
    out.bytes_per_sector = 512;
    out.total_clusters = static_cast<uint32_t>(std::min(total / cluster, 0xFFFFFFFFull));
    out.free_clusters = static_cast<uint32_t>(std::min(avail / cluster, static_cast<unsigned long long>(out.total_clusters)));
    return true;
}

void dos_disk_reset() {
    listings_clear();
    handles_drop_buffers();
}

// 60h works on names only, as DOS does: it reads no disk, so a drive that is
// not ready gives its name without the critical-error path.
uint16_t dos_truename(const char* path, char* out128) {
    Parsed p;
    if (uint16_t e = parse(path, p)) return fail(e);
    std::vector<std::string> host = p.absolute ? std::vector<std::string>() : drives[p.drive].cwd;
    std::vector<std::string> given;   // components with no host entry, as given
    for (const auto& c : p.comps) {
        if (c == ".") continue;
        if (c == "..") {
            if (!given.empty()) given.pop_back();
            else if (!host.empty()) host.pop_back();
            else return fail(DOSERR_PATH_NOT_FOUND);
            continue;
        }
        if (given.empty() && !drives[p.drive].root.empty() && !has_wildcard(c)) {
            Entry e;
            if (lookup(host_dir_of(p.drive, host), c, e) && !e.dos.empty()) {
                host.push_back(e.host);
                continue;
            }
        }
        std::string u = upper_ascii(c);
        if (has_wildcard(u)) {
            char f[11];
            fcb_form(u, f);
            std::string name(f, 8), ext(f + 8, 3);
            name.erase(name.find_last_not_of(' ') + 1);
            ext.erase(ext.find_last_not_of(' ') + 1);
            u = ext.empty() ? name : name + "." + ext;
        }
        given.push_back(u);
    }
    std::string s = std::string(1, static_cast<char>('A' + p.drive)) + ":\\" + dos_names_of(p.drive, host);
    for (const auto& g : given) {
        if (s.back() != '\\') s += '\\';
        s += g;
    }
    if (s.size() > 127) return fail(DOSERR_PATH_NOT_FOUND);
    std::memcpy(out128, s.c_str(), s.size() + 1);
    return 0;
}

uint16_t dos_extended_error() { return last_error; }

namespace pc {

std::string host_path_of(const char* dos_path) {
    Parsed p;
    if (parse(dos_path, p) || drives[p.drive].root.empty()) return {};
    std::vector<std::string> comps = p.absolute ? std::vector<std::string>() : drives[p.drive].cwd;
    bool known = true;
    for (size_t i = 0; i < p.comps.size(); ++i) {
        const std::string& c = p.comps[i];
        if (c == ".") continue;
        if (c == "..") {
            if (!comps.empty()) comps.pop_back();
            continue;
        }
        if (i + 1 == p.comps.size() && !p.trailing && device_of(c) == DEV_NUL) return "/dev/null";
        std::string name = c;
        if (known) {
            Entry e;
            if (lookup(host_dir_of(p.drive, comps), c, e, Lookup::host)) name = e.host;
            else known = false;
        }
        comps.push_back(name);
    }
    return host_dir_of(p.drive, comps);
}

std::string dos_path_of_host(const std::string& host_path) {
    std::string path = normal_root(host_path);
    if (path.empty()) return {};
    int best = -1;
    size_t best_len = 0;
    std::vector<std::string> rest, best_rest;
    for (int d = 0; d < kDrives; ++d) {
        for (const std::string* r : {&drives[d].root, &drives[d].root_real}) {
            if (under_root(*r, path, rest) && (best < 0 || r->size() > best_len)) {
                best = d;
                best_len = r->size();
                best_rest = rest;
            }
        }
    }
    if (best < 0) return {};
    // What does not exist yet keeps its host spelling, so that creating it
    // through this path makes that very host name.
    return std::string(1, static_cast<char>('A' + best)) + ":\\" + dos_names_of(best, best_rest, true);
}

void map_drive(char letter, const std::string& host_dir) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return;
    Drive& d = drives[letter - 'A'];
    d.root = host_dir == hostfs::kMemorySetting ? hostfs::new_memory_root(letter) : normal_root(host_dir);
    d.root_real = d.root.empty() ? std::string() : real_of(d.root);
    d.cwd.clear();
    d.fixed_total = d.fixed_free = 0;
}

void set_drive_size(char letter, unsigned long long total_bytes, unsigned long long free_bytes) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return;
    drives[letter - 'A'].fixed_total = total_bytes;
    drives[letter - 'A'].fixed_free = free_bytes;
}

void files_init(const std::string& host_cwd) {
    handles_reset();
    searches_reset();
    names_reset();
    last_error = 0;
    my_uid = geteuid();
    my_gid = getegid();
    int n = getgroups(0, nullptr);
    my_groups.assign(n > 0 ? n : 0, 0);
    if (n > 0 && getgroups(n, my_groups.data()) < 0) my_groups.clear();
    for (int d = 0; d < kDrives; ++d) map_drive(static_cast<char>('A' + d), settings().drives[d]);
    current_drive = 2;
    std::string cwd = normal_root(host_cwd);
    std::string real = real_of(cwd);
    size_t best_len = 0;
    bool found = false;
    std::vector<std::string> rest;
    // C: first, so that it wins a tie with another drive on the same root.
    for (int k = 0; k < kDrives; ++k) {
        int d = (k + 2) % kDrives;
        for (const std::string* r : {&drives[d].root, &drives[d].root_real}) {
            for (const std::string* c : {&cwd, &real}) {
                if (under_root(*r, *c, rest) && (!found || r->size() > best_len)) {
                    found = true;
                    best_len = r->size();
                    current_drive = static_cast<uint8_t>(d);
                    drives[d].cwd = rest;
                }
            }
        }
    }
    // The current directory of a DOS drive is at most 63 characters deep.
    std::vector<std::string>& c = drives[current_drive].cwd;
    while (!c.empty() && dos_names_of(current_drive, c).size() > kMaxCwd) c.pop_back();
}

void dos_handlers_install() {
    install_critical_handler();
    console_install();
}

}  // namespace pc
