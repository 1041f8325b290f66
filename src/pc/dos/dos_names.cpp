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

// Aliases are handed out per directory in host-name order, each name taking
// the lowest free number for its prefix and extension. Adding a name only
// moves the aliases of later names that share its prefix.
void assign_aliases(Listing& l, const std::vector<Entry*>& need) {
    std::unordered_map<std::string, unsigned> next;
    for (Entry* e : need) {
        const std::string& h = e->host;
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
            if (!l.by_dos.count(cand)) {
                e->dos = cand;
                l.by_dos.emplace(cand, e);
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
    std::vector<Entry*> need;
    for (auto& [host, e] : l->entries) {
        if (valid_83(host)) {
            std::string u = upper_ascii(host);
            // Of names that differ only in case, the first in byte order (the
            // upper-case one when there is one) keeps the plain name.
            if (l->by_dos.emplace(u, &e).second) {
                e.dos = u;
                continue;
            }
        }
        need.push_back(&e);
    }
    assign_aliases(*l, need);
    for (auto& [host, e] : l->entries) index_fold(*l, &e);
    l->stamp = st;
    l->trusted = is_trusted(st, now);
    return l;
}

Listing* cached(const std::string& dir) {
    auto it = cache().dirs.find(dir);
    return it == cache().dirs.end() ? nullptr : it->second.get();
}

const Entry* find_in(const Listing& l, const std::string& name, bool host_only) {
    if (name.empty()) return nullptr;
    if (!host_only) {
        if (auto it = l.by_dos.find(upper_ascii(name)); it != l.by_dos.end()) return it->second;
    }
    if (auto it = l.entries.find(name); it != l.entries.end()) return &it->second;
    if (host_only) return nullptr;
    if (auto it = l.by_fold.find(upper_ascii(name)); it != l.by_fold.end()) return it->second;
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
    const Entry* e = find_in(*l, name, host_only);
    if (!e && !l->trusted) {
        l = listing_of(host_dir, true);
        e = l ? find_in(*l, name, host_only) : nullptr;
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
    if (!valid_83(host_name) || l->by_dos.count(u) || l->by_fold.count(u) || l->entries.count(host_name) ||
        stat(host_dir.c_str(), &st) != 0) {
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

}  // namespace pc::dosfs
