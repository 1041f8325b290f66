// Find first / find next through the disk transfer address.
//
// The first 21 bytes of the record at the DTA hold the search: drive, the
// 11-character pattern, the attribute mask, and the number of a search
// kept here (its directory and how far it got). How far it got is the host
// name last returned, so a search goes on correctly when entries are
// deleted or added while it runs.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/machine.h"

using namespace pc::dosfs;

namespace {

FarPtr dta;

struct Search {
    uint32_t dta_linear = 0;
    std::string dir;      // host directory searched
    int stage = 0;        // 0: "." next, 1: ".." next, 2: the entries
    std::string last;     // host name last returned
    bool started = false;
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

bool next_match(Search& s, const char pattern[11], uint8_t mask, DosFindData& r) {
    while (s.stage < 2) {
        const char* dots = s.stage == 0 ? "." : "..";
        ++s.stage;
        char f[11];
        fcb_form(dots, f);
        struct stat st;
        if ((mask & ATTR_DIRECTORY) && fcb_match(pattern, f) && stat(join_host(s.dir, dots).c_str(), &st) == 0) {
            fill(r, dots, ATTR_DIRECTORY, st);
            return true;
        }
    }
    // A search starts from a listing that is sure to be up to date.
    auto l = listing_of(s.dir, !s.started);
    s.started = true;
    if (!l) return false;
    for (auto it = l->entries.upper_bound(s.last); it != l->entries.end(); ++it) {
        if (it->second.dos.empty()) continue;
        const Entry& en = it->second;
        char f[11];
        fcb_form(en.dos, f);
        if (!fcb_match(pattern, f)) continue;
        Found e;
        if (!stat_entry(join_host(s.dir, en.host), e)) continue;
        uint8_t a = attributes_of(e, en.host);
        if (!wanted(a, mask)) continue;
        if (e.is_link) a |= ATTR_LINK;
        s.last = en.host;
        fill(r, en.dos, a, e.st);
        return true;
    }
    return false;
}

}  // namespace

namespace pc::dosfs {
void searches_reset() {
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
        find_entry(p, f);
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
    searches[id] = s;
    search_at_dta[s.dta_linear] = id;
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
