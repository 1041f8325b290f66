// 8.3 names, aliases for host names DOS cannot show, and the cached
// listings of host directories that name lookups go through.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "pc/dos/dos_host.h"

namespace pc::dosfs {
namespace {

bool dos_special(unsigned char c) { return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0; }
bool dos_char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || dos_special(c);
}
char upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A directory read less than this after it changed may miss a change made
// within the same timestamp tick.
constexpr long long kRacyNs = 25'000'000;
// The cache is dropped whole when it grows past this many entries in all.
constexpr size_t kCacheEntries = 200'000;
constexpr size_t kCacheDirs = 256;

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<Listing>> dirs;
    size_t entries = 0;
};
Cache& cache() {
    static Cache c;
    return c;
}

long long ns_of(const struct timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool same_stamp(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size && a.st_nlink == b.st_nlink &&
           ns_of(a.st_mtim) == ns_of(b.st_mtim) && ns_of(a.st_ctim) == ns_of(b.st_ctim);
}

std::string clean_part(const std::string& s, size_t limit) {
    std::string out;
    for (unsigned char c : s) {
        if (out.size() >= limit) break;
        if (c == ' ' || c == '.') continue;
        out += dos_char(c) ? upper_char(static_cast<char>(c)) : '_';
    }
    return out;
}

// The aliases handed out in one host directory during this run. An alias,
// once given, stays with its host name for the rest of the run: it is
// handed out again only to that name, and while that file is gone it names
// nothing, so a short name on the screen never comes to mean another file.
struct AliasBook {
    std::unordered_map<std::string, std::string> host_of;    // alias -> host name
    std::unordered_map<std::string, std::string> alias_of;   // host name -> alias
};
std::unordered_map<std::string, AliasBook>& books() {
    static std::unordered_map<std::string, AliasBook> b;
    return b;
}
const AliasBook* book_of(const std::string& dir) {
    auto it = books().find(dir);
    return it == books().end() ? nullptr : &it->second;
}

// Of several host names that differ only in case, the one that keeps the
// plain 8.3 name: the upper-case spelling, else the lower-case one, else
// the first in byte order.
int case_rank(const std::string& host) {
    bool upper = true, lower = true;
    for (unsigned char c : host) {
        if (c >= 'a' && c <= 'z') upper = false;
        if (c >= 'A' && c <= 'Z') lower = false;
    }
    return upper ? 0 : lower ? 1 : 2;
}

// New aliases are handed out in host-name order, each name taking the
// lowest number for its prefix and extension that no name of the directory
// holds and no earlier alias of this run has held. A name the book knows
// gets its alias back.
void assign_aliases(Listing& l, AliasBook& book, const std::vector<Entry*>& need) {
    std::unordered_map<std::string, unsigned> next;
    for (Entry* e : need) {
        const std::string& h = e->host;
        if (auto known = book.alias_of.find(h); known != book.alias_of.end()) {
            e->dos = known->second;
            l.by_dos.emplace(e->dos, e);
            continue;
        }
        size_t start = h.find_first_not_of('.');
        std::string rest = start == std::string::npos ? std::string() : h.substr(start);
        size_t dot = rest.rfind('.');
        std::string base = clean_part(dot == std::string::npos ? rest : rest.substr(0, dot), 6);
        std::string ext = dot == std::string::npos ? std::string() : clean_part(rest.substr(dot + 1), 3);
        if (base.empty()) base.push_back('_');
        std::string key = base;
        key += '.';
        key += ext;
        unsigned n = next.count(key) ? next[key] : 1;
        for (; n <= 999999; ++n) {
            std::string num = std::to_string(n);
            size_t keep = std::min(base.size(), 8 - 1 - num.size());
            std::string cand(base, 0, keep);
            cand += '~';
            cand += num;
            if (!ext.empty()) {
                cand += '.';
                cand += ext;
            }
            if (!l.by_dos.count(cand) && !book.host_of.count(cand)) {
                e->dos = cand;
                l.by_dos.emplace(cand, e);
                book.host_of.emplace(cand, h);
                book.alias_of.emplace(h, cand);
                break;
            }
        }
        next[key] = n + 1;
    }
}

void index_fold(Listing& l, Entry* e) {
    auto [it, fresh] = l.by_fold.emplace(upper_ascii(e->host), e);
    if (!fresh) it->second = nullptr;
}

bool is_trusted(const struct stat& st, const struct timespec& read_at) {
    return ns_of(read_at) - std::max(ns_of(st.st_mtim), ns_of(st.st_ctim)) > kRacyNs;
}

std::shared_ptr<Listing> read_listing(const std::string& dir, const struct stat& st) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    DIR* d = opendir(dir.c_str());
    if (!d) return nullptr;
    auto l = std::make_shared<Listing>();
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        l->entries.emplace(e->d_name, Entry{e->d_name, std::string(), e->d_type});
    }
    closedir(d);
    // A valid 8.3 name shows as itself, upper-cased, unless a case variant
    // is preferred to it, or the name has had an alias in this run, or an
    // alias of this run is spelt like it.
    AliasBook& book = books()[dir];
    std::unordered_map<std::string, Entry*> plain;
    for (auto& [host, e] : l->entries) {
        if (!valid_83(host)) continue;
        auto [it, fresh] = plain.emplace(upper_ascii(host), &e);
        if (!fresh && case_rank(host) < case_rank(it->second->host)) it->second = &e;
    }
    for (auto& [u, e] : plain) {
        if (book.host_of.count(u) || book.alias_of.count(e->host)) continue;
        e->dos = u;
        l->by_dos.emplace(u, e);
    }
    std::vector<Entry*> need;
    for (auto& [host, e] : l->entries)
        if (e.dos.empty()) need.push_back(&e);
    assign_aliases(*l, book, need);
    for (auto& [host, e] : l->entries) index_fold(*l, &e);
    l->stamp = st;
    l->trusted = is_trusted(st, now);
    return l;
}

Listing* cached(const std::string& dir) {
    auto it = cache().dirs.find(dir);
    return it == cache().dirs.end() ? nullptr : it->second.get();
}

std::string lower_ascii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The entry a DOS-side name names: an alias handed out in this run names
// its own host file or nothing; then the plain 8.3 names; then the host
// name in upper case, in lower case, and as given; then a host name that
// differs only in case, when just one does.
const Entry* find_in(const std::string& dir, const Listing& l, const std::string& name, bool host_only) {
    if (name.empty()) return nullptr;
    if (host_only) {
        auto it = l.entries.find(name);
        return it == l.entries.end() ? nullptr : &it->second;
    }
    std::string u = upper_ascii(name);
    if (const AliasBook* book = book_of(dir)) {
        if (auto a = book->host_of.find(u); a != book->host_of.end()) {
            auto it = l.entries.find(a->second);
            return it == l.entries.end() ? nullptr : &it->second;
        }
    }
    if (auto it = l.by_dos.find(u); it != l.by_dos.end()) return it->second;
    if (valid_83(name)) {
        for (const std::string& spelling : {u, lower_ascii(name)})
            if (auto it = l.entries.find(spelling); it != l.entries.end()) return &it->second;
    }
    if (auto it = l.entries.find(name); it != l.entries.end()) return &it->second;
    if (auto it = l.by_fold.find(u); it != l.by_fold.end()) return it->second;
    return nullptr;
}

}  // namespace

std::string upper_ascii(std::string s) {
    for (auto& c : s) c = upper_char(c);
    return s;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool creatable_name(const std::string& s) {
    if (s.empty() || s == "." || s == ".." || s.size() > 255) return false;
    for (unsigned char c : s)
        if (c < 0x20 || std::strchr("*?\"<>|:", c)) return false;
    return true;
}

DeviceKind device_of(const std::string& name) {
    std::string base = upper_ascii(name.substr(0, name.find('.')));
    if (base == "NUL") return DEV_NUL;
    if (base == "CON") return DEV_CON;
    if (base == "AUX" || base == "COM1" || base == "COM2" || base == "COM3" || base == "COM4") return DEV_AUX;
    if (base == "PRN" || base == "LPT1" || base == "LPT2" || base == "LPT3") return DEV_PRN;
    if (base == "CLOCK$") return DEV_CLOCK;
    return DEV_NONE;
}

bool valid_83(const std::string& h) {
    if (h.empty() || h.size() > 12 || h[0] == '.') return false;
    size_t dot = h.find('.');
    size_t base = dot == std::string::npos ? h.size() : dot;
    if (base < 1 || base > 8) return false;
    if (dot != std::string::npos) {
        size_t ext = h.size() - dot - 1;
        if (ext < 1 || ext > 3 || h.find('.', dot + 1) != std::string::npos) return false;
    }
    for (size_t i = 0; i < h.size(); ++i) {
        if (i == dot) continue;
        if (!dos_char(static_cast<unsigned char>(h[i]))) return false;
    }
    return device_of(h) == DEV_NONE;
}

void fcb_form(const std::string& name, char out[11]) {
    std::memset(out, ' ', 11);
    // "." and ".." are the only names whose dots belong to the name.
    if (name == "." || name == "..") {
        std::memcpy(out, name.data(), name.size());
        return;
    }
    size_t i = 0;
    for (int pos = 0; i < name.size() && name[i] != '.'; ++i) {
        if (name[i] == '*') {
            while (pos < 8) out[pos++] = '?';
        } else if (pos < 8) {
            out[pos++] = upper_char(name[i]);
        }
    }
    while (i < name.size() && name[i] != '.') ++i;
    if (i < name.size()) ++i;
    for (int pos = 8; i < name.size() && name[i] != '.'; ++i) {
        if (name[i] == '*') {
            while (pos < 11) out[pos++] = '?';
        } else if (pos < 11) {
            out[pos++] = upper_char(name[i]);
        }
    }
}

bool fcb_match(const char pattern[11], const char name[11]) {
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

std::shared_ptr<Listing> listing_of(const std::string& host_dir, bool fresh) {
    struct stat st;
    if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    Cache& c = cache();
    auto it = c.dirs.find(host_dir);
    if (it != c.dirs.end()) {
        Listing& l = *it->second;
        if (same_stamp(l.stamp, st) && (l.trusted || !fresh)) return it->second;
        c.entries -= l.entries.size();
        c.dirs.erase(it);
    }
    auto l = read_listing(host_dir, st);
    if (!l) return nullptr;
    if (c.dirs.size() >= kCacheDirs || c.entries + l->entries.size() > kCacheEntries) listings_clear();
    c.entries += l->entries.size();
    c.dirs[host_dir] = l;
    return l;
}

bool lookup(const std::string& host_dir, const std::string& name, Entry& out, bool host_only) {
    auto l = listing_of(host_dir);
    if (!l) return false;
    const Entry* e = find_in(host_dir, *l, name, host_only);
    if (!e && !l->trusted) {
        l = listing_of(host_dir, true);
        e = l ? find_in(host_dir, *l, name, host_only) : nullptr;
    }
    if (!e) return false;
    out = *e;
    return true;
}

void listing_forget(const std::string& host_dir) {
    Cache& c = cache();
    auto it = c.dirs.find(host_dir);
    if (it == c.dirs.end()) return;
    c.entries -= it->second->entries.size();
    c.dirs.erase(it);
}

// Our own changes are patched into the listing rather than read again, so
// that emptying or filling a big directory does not read it once per file.
// The other names keep their aliases until the directory is next read. The
// listing was revalidated when the name was resolved, just before the
// change.
void listing_removed(const std::string& host_dir, const std::string& host_name) {
    Listing* l = cached(host_dir);
    struct stat st;
    if (!l) return;
    auto it = l->entries.find(host_name);
    if (it == l->entries.end() || stat(host_dir.c_str(), &st) != 0) {
        listing_forget(host_dir);
        return;
    }
    Entry* e = &it->second;
    if (auto d = l->by_dos.find(e->dos); d != l->by_dos.end() && d->second == e) l->by_dos.erase(d);
    if (auto f = l->by_fold.find(upper_ascii(host_name)); f != l->by_fold.end() && f->second == e)
        l->by_fold.erase(f);
    l->entries.erase(it);
    --cache().entries;
    l->stamp = st;
}

// An added name that is a plain 8.3 name clashing with nothing takes its
// name as a fresh read would give it; anything else has the directory read
// again, so that aliases come out as they always do.
void listing_added(const std::string& host_dir, const std::string& host_name, uint8_t type) {
    Listing* l = cached(host_dir);
    struct stat st;
    if (!l) return;
    std::string u = upper_ascii(host_name);
    const AliasBook* book = book_of(host_dir);
    bool in_book = book && (book->host_of.count(u) || book->alias_of.count(host_name));
    if (!valid_83(host_name) || in_book || l->by_dos.count(u) || l->by_fold.count(u) ||
        l->entries.count(host_name) || stat(host_dir.c_str(), &st) != 0) {
        listing_forget(host_dir);
        return;
    }
    Entry& e = l->entries.emplace(host_name, Entry{host_name, u, type}).first->second;
    l->by_dos.emplace(u, &e);
    l->by_fold.emplace(u, &e);
    ++cache().entries;
    l->stamp = st;
}

void listings_clear() {
    cache().dirs.clear();
    cache().entries = 0;
}

void names_reset() {
    listings_clear();
    books().clear();
}

}  // namespace pc::dosfs
