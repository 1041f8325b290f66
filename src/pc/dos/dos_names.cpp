// 8.3 names, aliases for host names DOS cannot show, and the cached
// listings of host directories that name lookups go through.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/host_fs.h"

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

// The names a directory holds, as read from the host: what a lookup that
// missed every likely spelling needs to know of a directory it has not
// listed (whether any name folds to the one looked for), and what a
// listing is made from. Much cheaper than a listing (no entries, no
// aliases), so that a name looked for along the PATH costs little in the
// directories without it, and a directory looked into and then listed is
// read once.
struct DirNames {
    std::vector<std::pair<std::string, uint8_t>> names;   // with their directory-entry types
    std::vector<uint64_t> folds;                          // sorted hashes of the upper-cased names
    struct stat stamp;
    bool trusted = false;
};

// Names are kept by the directory itself, so that one reached by two paths
// (/bin and /usr/bin) is read once.
struct DirId {
    dev_t dev;
    ino_t ino;
    bool operator==(const DirId&) const = default;
};
struct DirIdHash {
    size_t operator()(const DirId& d) const { return std::hash<uint64_t>()(static_cast<uint64_t>(d.ino) * 31 + d.dev); }
};

// What the likely spellings of names told of a directory not listed, while
// the directory is unchanged (and was unchanged for a while before, as for
// a trusted listing): one look at the directory instead of two at names.
struct Remembered {
    struct stat stamp;
    bool trusted = false;
    std::unordered_map<std::string, std::pair<bool, Entry>> answers;   // found, and the entry
};
constexpr size_t kRememberedNames = 1024;

struct Cache {
    std::unordered_map<std::string, Remembered> remembered;
    std::unordered_map<std::string, std::shared_ptr<Listing>> dirs;
    std::unordered_map<DirId, DirNames, DirIdHash> names;
    size_t entries = 0;
};
// Kept until the process ends, with no work to tear it down at exit.
Cache& cache() {
    static Cache& c = *new Cache;
    return c;
}

pc::DirectoryWork work;

bool dir_stat(const std::string& dir, struct stat& st) {
    ++work.checks;
    return hostfs::stat(dir, st) == 0 && S_ISDIR(st.st_mode);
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
    static auto& b = *new std::unordered_map<std::string, AliasBook>;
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

bool is_trusted(const struct stat& st, const struct timespec& read_at) {
    return ns_of(read_at) - std::max(ns_of(st.st_mtim), ns_of(st.st_ctim)) > kRacyNs;
}

void forget_names(const std::string& dir) {
    struct stat st;
    if (cache().names.empty()) return;
    if (hostfs::stat(dir, st) == 0) cache().names.erase(DirId{st.st_dev, st.st_ino});
}

uint64_t fold_hash(const char* s) {
    uint64_t h = 1469598103934665603ull;
    for (; *s; ++s) {
        h ^= static_cast<unsigned char>(upper_char(*s));
        h *= 1099511628211ull;
    }
    return h;
}

// The names of a directory, read or revalidated (with `fresh`, untrusted
// names are read again); null when the directory cannot be read.
const DirNames* names_of(const std::string& dir, const struct stat& st, bool fresh) {
    Cache& c = cache();
    DirId id{st.st_dev, st.st_ino};
    if (auto it = c.names.find(id); it != c.names.end()) {
        if (same_stamp(it->second.stamp, st) && (it->second.trusted || !fresh)) return &it->second;
        c.names.erase(it);
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    ++work.reads;
    DirNames n;
    if (!hostfs::read_dir(dir, n.names)) return nullptr;
    n.folds.reserve(n.names.size());
    for (const auto& name : n.names) n.folds.push_back(fold_hash(name.first.c_str()));
    std::sort(n.folds.begin(), n.folds.end());
    n.stamp = st;
    n.trusted = is_trusted(st, now);
    if (c.names.size() >= kCacheDirs) c.names.clear();
    return &(c.names[id] = std::move(n));
}

void index_listing(Listing& l) {
    if (l.indexed) return;
    l.by_dos.reserve(l.entries.size());
    l.by_fold.reserve(l.entries.size());
    for (auto& [host, e] : l.entries) {
        if (!e.dos.empty()) l.by_dos.emplace(e.dos, &e);
        auto [f, fresh] = l.by_fold.emplace(upper_ascii(host), &e);
        if (!fresh) f->second = nullptr;
    }
    l.indexed = true;
}

std::shared_ptr<Listing> read_listing(const std::string& dir, const struct stat& st, bool fresh) {
    const DirNames* n = names_of(dir, st, fresh);
    if (!n) return nullptr;
    auto l = std::make_shared<Listing>();
    // In byte order, so that the entries go in at the end of the map.
    std::vector<const std::pair<std::string, uint8_t>*> sorted;
    sorted.reserve(n->names.size());
    for (const auto& name : n->names) sorted.push_back(&name);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const auto* name : sorted)
        l->entries.emplace_hint(l->entries.end(), name->first, Entry{name->first, std::string(), name->second});
    l->stamp = st;
    l->trusted = n->trusted;
    AliasBook& book = books()[dir];
    // A valid 8.3 name shows as itself, upper-cased, unless a case variant
    // is preferred to it, or the name has had an alias in this run, or an
    // alias of this run is spelt like it. With no two names that fold alike
    // and no alias handed out yet, each shows as itself.
    bool clash = std::adjacent_find(n->folds.begin(), n->folds.end()) != n->folds.end();
    if (!clash && book.host_of.empty()) {
        for (auto& [host, e] : l->entries)
            if (valid_83(host)) e.dos = upper_ascii(host);
    } else {
        std::unordered_map<std::string, Entry*> plain;
        for (auto& [host, e] : l->entries) {
            if (!valid_83(host)) continue;
            auto [it, fresh_name] = plain.emplace(upper_ascii(host), &e);
            if (!fresh_name && case_rank(host) < case_rank(it->second->host)) it->second = &e;
        }
        for (auto& [u, e] : plain)
            if (!book.host_of.count(u) && !book.alias_of.count(e->host)) e->dos = u;
    }
    // The listing holds all the names now, and answers for them.
    cache().names.erase(DirId{st.st_dev, st.st_ino});
    cache().remembered.erase(dir);
    std::vector<Entry*> need;
    for (auto& [host, e] : l->entries)
        if (e.dos.empty()) need.push_back(&e);
    if (!need.empty()) {
        index_listing(*l);
        assign_aliases(*l, book, need);
    }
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
const Entry* find_in(const std::string& dir, Listing& l, const std::string& name, Lookup how) {
    if (name.empty()) return nullptr;
    if (how == Lookup::by_host) {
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
    index_listing(l);
    if (auto it = l.by_dos.find(u); it != l.by_dos.end()) return it->second;
    if (valid_83(name)) {
        for (const std::string& spelling : {u, lower_ascii(name)})
            if (auto it = l.entries.find(spelling); it != l.entries.end()) return &it->second;
    }
    if (auto it = l.entries.find(name); it != l.entries.end()) return &it->second;
    if (auto it = l.by_fold.find(u); it != l.by_fold.end()) return it->second;
    return nullptr;
}

uint8_t type_of(mode_t m) { return S_ISDIR(m) ? DT_DIR : S_ISLNK(m) ? DT_LNK : S_ISREG(m) ? DT_REG : DT_UNKNOWN; }

// Whether the host has an entry of that very name.
bool probe(const std::string& dir, const std::string& name, uint8_t& type) {
    struct stat st;
    if (hostfs::lstat(join_host(dir, name), st) != 0) return false;
    type = type_of(st.st_mode);
    return true;
}

enum class Answer { found, none, ask_listing };

// What the host can tell without reading the directory. A valid 8.3 name
// found in upper case, or in lower case with no upper-case spelling, is
// the entry that shows as that name (the spellings the case rule prefers);
// any other name found as given is the entry of that host name. The names
// the alias book knows are settled by the book.
Answer probe_lookup(const std::string& dir, const std::string& name, Entry& out, Lookup how) {
    const AliasBook* book = book_of(dir);
    auto alias_of = [&](const std::string& host) -> const std::string* {
        if (!book) return nullptr;
        auto it = book->alias_of.find(host);
        return it == book->alias_of.end() ? nullptr : &it->second;
    };
    std::string u = upper_ascii(name);
    bool reserved = book && book->host_of.count(u);
    uint8_t type = 0;
    if (how == Lookup::by_host) {
        if (!probe(dir, name, type)) return Answer::none;
        const std::string* alias = alias_of(name);
        if (!alias) {
            if (!valid_83(name) || reserved) return Answer::ask_listing;
            uint8_t upper_type = 0;
            int rank = case_rank(name);
            if (rank == 2 || (rank == 1 && probe(dir, u, upper_type))) return Answer::ask_listing;
        }
        out = Entry{name, alias ? *alias : u, type};
        return Answer::found;
    }
    if (reserved) {
        const std::string& host = book->host_of.at(u);
        if (!probe(dir, host, type)) return Answer::none;
        out = Entry{host, u, type};
        return Answer::found;
    }
    if (valid_83(name)) {
        std::string lower = lower_ascii(name);
        for (const std::string* spelling : {&u, &lower}) {
            if ((spelling == &lower && lower == u) || !probe(dir, *spelling, type)) continue;
            const std::string* alias = alias_of(*spelling);
            out = Entry{*spelling, alias ? *alias : u, type};
            return Answer::found;
        }
        return Answer::ask_listing;
    }
    if (!probe(dir, name, type)) return Answer::ask_listing;
    const std::string* alias = alias_of(name);
    if (!alias && how == Lookup::dos_name) return Answer::ask_listing;
    out = Entry{name, alias ? *alias : std::string(), type};
    return Answer::found;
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
    // Every open asks: the base is looked at in place.
    size_t n = std::min(name.find('.'), name.size());
    if (n < 3 || n > 6) return DEV_NONE;
    char upper[6];
    for (size_t i = 0; i < n; ++i) upper[i] = upper_char(name[i]);
    std::string_view base(upper, n);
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
    if (!dir_stat(host_dir, st)) return nullptr;
    Cache& c = cache();
    auto it = c.dirs.find(host_dir);
    if (it != c.dirs.end()) {
        Listing& l = *it->second;
        if (same_stamp(l.stamp, st) && (l.trusted || !fresh)) return it->second;
        c.entries -= l.entries.size();
        c.dirs.erase(it);
    }
    auto l = read_listing(host_dir, st, fresh);
    if (!l) return nullptr;
    if (c.dirs.size() >= kCacheDirs || c.entries + l->entries.size() > kCacheEntries) listings_clear();
    c.entries += l->entries.size();
    c.dirs[host_dir] = l;
    return l;
}

bool listing_current(const std::string& host_dir, const Listing* l) { return l && cached(host_dir) == l; }

namespace {

Answer probe_remembered(const std::string& dir, const std::string& name, Entry& out, Lookup how) {
    struct stat st;
    if (!dir_stat(dir, st)) return Answer::none;
    Cache& c = cache();
    auto [it, fresh] = c.remembered.try_emplace(dir);
    Remembered& m = it->second;
    if (fresh || !same_stamp(m.stamp, st)) {
        if (c.remembered.size() > kCacheDirs) {
            c.remembered.clear();
            return probe_lookup(dir, name, out, how);
        }
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        m.answers.clear();
        m.stamp = st;
        m.trusted = is_trusted(st, now);
    }
    std::string key = name;
    key += static_cast<char>('0' + static_cast<int>(how));
    if (m.trusted) {
        if (auto a = m.answers.find(key); a != m.answers.end()) {
            if (!a->second.first) return Answer::none;
            out = a->second.second;
            return Answer::found;
        }
    }
    Answer a = probe_lookup(dir, name, out, how);
    if (m.trusted && a != Answer::ask_listing) {
        if (m.answers.size() >= kRememberedNames) m.answers.clear();
        m.answers.emplace(std::move(key), std::make_pair(a == Answer::found, a == Answer::found ? out : Entry{}));
    }
    return a;
}

}  // namespace

bool lookup(const std::string& host_dir, const std::string& name, Entry& out, Lookup how) {
    if (name.empty() || name == "." || name == "..") return false;
    // A directory listed already answers from its listing, for one look at
    // the directory; any other is asked for the likely spellings.
    Answer a = cached(host_dir) ? Answer::ask_listing : probe_remembered(host_dir, name, out, how);
    switch (a) {
    case Answer::found: return true;
    case Answer::none: return false;
    case Answer::ask_listing: break;
    }
    // Only a name spelt like an alias needs the listing to be sure it names
    // nothing; any other names nothing when no host name folds to it.
    bool may_be_alias = valid_83(name) && name.find('~') != std::string::npos;
    if (how != Lookup::by_host && !may_be_alias && !cached(host_dir)) {
        struct stat st;
        if (!dir_stat(host_dir, st)) return false;
        uint64_t fold = fold_hash(name.c_str());
        for (bool fresh : {false, true}) {
            const DirNames* n = names_of(host_dir, st, fresh);
            if (!n) return false;
            if (std::binary_search(n->folds.begin(), n->folds.end(), fold)) break;
            if (n->trusted || fresh) return false;
        }
    }
    auto l = listing_of(host_dir);
    if (!l) return false;
    const Entry* e = find_in(host_dir, *l, name, how);
    if (!e && !l->trusted) {
        l = listing_of(host_dir, true);
        e = l ? find_in(host_dir, *l, name, how) : nullptr;
    }
    if (!e) return false;
    out = *e;
    return true;
}

void listing_forget(const std::string& host_dir) {
    Cache& c = cache();
    c.remembered.erase(host_dir);
    forget_names(host_dir);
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
    cache().remembered.erase(host_dir);
    forget_names(host_dir);
    Listing* l = cached(host_dir);
    struct stat st;
    if (!l) return;
    auto it = l->entries.find(host_name);
    if (it == l->entries.end() || hostfs::stat(host_dir, st) != 0) {
        listing_forget(host_dir);
        return;
    }
    Entry* e = &it->second;
    if (l->indexed) {
        if (auto d = l->by_dos.find(e->dos); d != l->by_dos.end() && d->second == e) l->by_dos.erase(d);
        if (auto f = l->by_fold.find(upper_ascii(host_name)); f != l->by_fold.end() && f->second == e)
            l->by_fold.erase(f);
    }
    l->entries.erase(it);
    ++l->changes;
    --cache().entries;
    l->stamp = st;
}

// An added name that is a plain 8.3 name clashing with nothing takes its
// name as a fresh read would give it; anything else has the directory read
// again, so that aliases come out as they always do.
void listing_added(const std::string& host_dir, const std::string& host_name, uint8_t type) {
    cache().remembered.erase(host_dir);
    forget_names(host_dir);
    Listing* l = cached(host_dir);
    struct stat st;
    if (!l) return;
    std::string u = upper_ascii(host_name);
    index_listing(*l);
    const AliasBook* book = book_of(host_dir);
    bool in_book = book && (book->host_of.count(u) || book->alias_of.count(host_name));
    if (!valid_83(host_name) || in_book || l->by_dos.count(u) || l->by_fold.count(u) ||
        l->entries.count(host_name) || hostfs::stat(host_dir, st) != 0) {
        listing_forget(host_dir);
        return;
    }
    Entry& e = l->entries.emplace(host_name, Entry{host_name, u, type}).first->second;
    ++l->changes;
    l->by_dos.emplace(u, &e);
    l->by_fold.emplace(u, &e);
    ++cache().entries;
    l->stamp = st;
}

void listings_clear() {
    cache().remembered.clear();
    cache().dirs.clear();
    cache().names.clear();
    cache().entries = 0;
}

void names_reset() {
    listings_clear();
    books().clear();
    work = pc::DirectoryWork{};
}

}  // namespace pc::dosfs

namespace pc {
const DirectoryWork& directory_work() { return dosfs::work; }
}  // namespace pc
