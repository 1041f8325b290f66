// Find first / find next through the disk transfer address.
//
// The first 21 bytes of the record at the DTA hold the search: drive, the
// 11-character pattern, the attribute mask, and the number of a search
// kept here (its directory and how far it got). How far it got is the host
// name last returned, so a search goes on correctly when entries are
// deleted or added while it runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/host_fs.h"
#include "pc/machine.h"

using namespace pc::dosfs;

namespace {

FarPtr dta;

struct Search {
    uint32_t dta_linear = 0;
    std::string dir;      // host directory searched
    int stage = 0;        // 0: "." next, 1: ".." next, 2: the entries
    std::string last;     // host name last returned
    // The listing the search walks: read fresh when it starts, and kept
    // while it is the one the cache holds (our own changes are patched into
    // it), so that going on costs no look at the directory.
    std::shared_ptr<Listing> listing;
    // Where in the listing it got to, while no entry was added or removed.
    std::map<std::string, Entry>::const_iterator next;
    uint64_t changes = 0;
    bool placed = false;
    uint64_t used = 0;
};
std::unordered_map<uint32_t, Search> searches;
std::unordered_map<uint32_t, uint32_t> search_at_dta;   // DTA address -> search number
uint32_t next_search = 1;
uint32_t salt = 0;
uint64_t ticks = 0;
// Programs never end their searches; a search whose DTA has been used for
// another is dropped, and past this many the least recently used goes.
constexpr size_t kMaxSearches = 1024;

struct State {
    uint8_t drive;
    char pattern[11];
    uint8_t attr;
    le32 id;
    le32 check;
};
static_assert(sizeof(State) == 21);

DosFindData* dta_record() {
    if (dta.linear() + sizeof(DosFindData) > pc::kMemorySize) return nullptr;
    return reinterpret_cast<DosFindData*>(dta.host() ? dta.host() : pc::at(0));
}

void drop(uint32_t id) {
    auto it = searches.find(id);
    if (it == searches.end()) return;
    auto d = search_at_dta.find(it->second.dta_linear);
    if (d != search_at_dta.end() && d->second == id) search_at_dta.erase(d);
    searches.erase(it);
}

void fill(DosFindData& r, const std::string& dos, uint8_t attr, const struct stat& st) {
    r.attr = attr;
    uint16_t date = 0, time = 0;
    pc::host_time_to_dos(st.st_mtim.tv_sec, date, time);
    r.date = date;
    r.time = time;
    unsigned long long size = (attr & ATTR_DIRECTORY) ? 0 : static_cast<unsigned long long>(st.st_size);
    r.size = static_cast<uint32_t>(std::min(size, 0xFFFFFFFFull));
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, dos.data(), std::min(dos.size(), sizeof r.name - 1));
}

// Hidden, system and directory entries are found only when the mask asks
// for them; read-only and archive ones always.
bool wanted(uint8_t entry_attr, uint8_t mask) {
    return ((entry_attr & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY)) & ~mask) == 0;
}

// The entries a search returns are looked at relative to their directory,
// not by their whole path, so that the host resolves one name instead of
// all of them. The directory kept open is the one the search's listing was
// read from (the same device and inode), else entries go by their paths.
struct EntryDir {
    std::string path;
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
} entry_dir;

void entry_dir_close() {
    if (entry_dir.fd >= 0) close(entry_dir.fd);
    entry_dir = EntryDir{};
}

int entry_dir_for(const std::string& dir, const struct stat& stamp) {
    if (entry_dir.path == dir && entry_dir.dev == stamp.st_dev && entry_dir.ino == stamp.st_ino) return entry_dir.fd;
    entry_dir_close();
    entry_dir.path = dir;
    entry_dir.dev = stamp.st_dev;
    entry_dir.ino = stamp.st_ino;
    // A memory directory is looked into by its paths, at no cost.
    if (hostfs::is_memory(dir)) return -1;
    int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == stamp.st_dev && st.st_ino == stamp.st_ino) {
        entry_dir.fd = fd;
    } else if (fd >= 0) {
        close(fd);
    }
    return entry_dir.fd;
}

// An entry of the search's listing, looked at through the open directory
// when there is one.
bool stat_listed(const std::string& dir, const Listing& l, const std::string& name, Found& f) {
    int fd = entry_dir_for(dir, l.stamp);
    if (fd < 0) return stat_entry(join_host(dir, name), f);
    struct stat ls;
    if (fstatat(fd, name.c_str(), &ls, AT_SYMLINK_NOFOLLOW) != 0) return false;
    f.exists = true;
    f.is_link = S_ISLNK(ls.st_mode);
    f.st = ls;
    if (f.is_link) {
        struct stat ts;
        if (fstatat(fd, name.c_str(), &ts, 0) == 0) f.st = ts;
    }
    f.is_dir = S_ISDIR(f.st.st_mode);
    return true;
}

bool next_match(Search& s, const char pattern[11], uint8_t mask, DosFindData& r) {
    while (s.stage < 2) {
        const char* dots = s.stage == 0 ? "." : "..";
        ++s.stage;
        char f[11];
        fcb_form(dots, f);
        struct stat st;
        if ((mask & ATTR_DIRECTORY) && fcb_match(pattern, f) && hostfs::stat(join_host(s.dir, dots), st) == 0) {
            fill(r, dots, ATTR_DIRECTORY, st);
            return true;
        }
    }
    if (!s.listing || !listing_current(s.dir, s.listing.get())) {
        s.listing = listing_of(s.dir, !s.listing);
        s.placed = false;
    }
    const Listing* l = s.listing.get();
    if (!l) return false;
    auto it = s.placed && s.changes == l->changes ? s.next : l->entries.upper_bound(s.last);
    for (; it != l->entries.end(); ++it) {
        if (it->second.dos.empty()) continue;
        const Entry& en = it->second;
        char f[11];
        fcb_form(en.dos, f);
        if (!fcb_match(pattern, f)) continue;
        Found e;
        if (!stat_listed(s.dir, *l, en.host, e)) continue;
        uint8_t a = attributes_of(e, en.host);
        if (!wanted(a, mask)) continue;
        if (e.is_link) a |= ATTR_LINK;
        s.last = en.host;
        s.next = std::next(it);
        s.changes = l->changes;
        s.placed = true;
        fill(r, en.dos, a, e.st);
        return true;
    }
    return false;
}

}  // namespace

namespace pc::dosfs {
void searches_reset() {
    entry_dir_close();
    searches.clear();
    search_at_dta.clear();
    salt = pc::boot_count() * 2654435761u + next_search;
}
}  // namespace pc::dosfs

FarPtr dos_get_dta() { return dta; }
void dos_set_dta(FarPtr p) { dta = p; }

uint16_t dos_find_first(const char* spec, uint8_t attr) {
    DosFindData* r = dta_record();
    if (!r) return fail(DOSERR_INVALID_DATA);
    Path p;
    if (uint16_t e = resolve_parent(spec, p)) return e;
    if (p.name.empty()) return fail(DOSERR_NO_MORE_FILES);
    // The host has no volume labels.
    if (attr == ATTR_VOLUME) return fail(DOSERR_FILE_NOT_FOUND);
    if (auto old = search_at_dta.find(dta.linear()); old != search_at_dta.end()) drop(old->second);

    DosFindData out{};
    State st{};
    st.drive = static_cast<uint8_t>(p.drive);
    st.attr = attr;
    // A name without wildcards may also be a host name (long, or in
    // another case): that entry is the one result.
    if (!has_wildcard(p.name) && p.name != "." && p.name != "..") {
        Found f;
        find_entry(p, f, true);
        if (f.exists && !f.dos.empty()) {
            uint8_t a = attributes_of(f, f.name);
            if (wanted(a, attr)) {
                if (f.is_link) a |= ATTR_LINK;
                fill(out, f.dos, a, f.st);
                fcb_form(f.dos, st.pattern);
                std::memcpy(&out, &st, sizeof st);   // no search to go on with
                std::memcpy(r, &out, sizeof out);
                return 0;
            }
        }
    }
    fcb_form(p.name, st.pattern);
    Search s;
    s.dta_linear = dta.linear();
    s.dir = p.dir_host;
    s.stage = p.dir.empty() ? 2 : 0;   // the root has no "." and ".."
    if (!next_match(s, st.pattern, attr, out)) return fail(DOSERR_FILE_NOT_FOUND);
    if (searches.size() >= kMaxSearches) {
        auto oldest = std::min_element(searches.begin(), searches.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        drop(oldest->first);
    }
    uint32_t id = next_search++;
    s.used = ++ticks;
    search_at_dta[s.dta_linear] = id;
    searches[id] = std::move(s);
    st.id = id;
    st.check = id ^ salt;
    std::memcpy(&out, &st, sizeof st);
    std::memcpy(r, &out, sizeof out);
    return 0;
}

uint16_t dos_find_next() {
    DosFindData* r = dta_record();
    if (!r) return fail(DOSERR_INVALID_DATA);
    State st;
    std::memcpy(&st, r, sizeof st);
    uint32_t id = st.id;
    auto it = searches.find(id);
    if (id == 0 || uint32_t(st.check) != (id ^ salt) || it == searches.end()) return fail(DOSERR_NO_MORE_FILES);
    Search& s = it->second;
    s.used = ++ticks;
    DosFindData out{};
    if (!next_match(s, st.pattern, st.attr, out)) {
        drop(id);
        return fail(DOSERR_NO_MORE_FILES);
    }
    std::memcpy(&out, &st, sizeof st);
    std::memcpy(r, &out, sizeof out);
    return 0;
}
