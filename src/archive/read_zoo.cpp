// ZOO directories: an archive header pointing at the first directory entry,
// and a chain of entries, each holding the file position of the next one.
// The chain ends at an entry whose data position is 0. Deleted members keep
// their entries, marked.
#include <cstddef>

#include "archive/reader_start.h"

namespace {

constexpr uint32_t kZooTag = 0xFDC4A7DC;
// The archive header's text begins with it.
const char kZooText[] = "ZOO";

struct ZooHeader {
    char text[20];
    le32 tag;
    le32 first_entry;
    uint8_t unused[6];
};
static_assert(sizeof(ZooHeader) == 34);
static_assert(offsetof(ZooHeader, tag) == 20 && offsetof(ZooHeader, first_entry) == 24);

struct ZooEntry {
    le32 tag;
    uint8_t type;
    uint8_t method;
    le32 next;
    le32 data;
    le16 date;
    le16 time;
    le16 crc;
    le32 expanded_size;
    le32 packed_size;
    uint8_t version[2];
    uint8_t deleted;
    uint8_t unused[7];
    char name[13];
};
static_assert(sizeof(ZooEntry) == 51);
static_assert(offsetof(ZooEntry, next) == 6 && offsetof(ZooEntry, data) == 10 &&
              offsetof(ZooEntry, date) == 14 && offsetof(ZooEntry, expanded_size) == 20 &&
              offsetof(ZooEntry, packed_size) == 24 && offsetof(ZooEntry, deleted) == 30 &&
              offsetof(ZooEntry, name) == 38);

int walk(ReaderFile& f, uint32_t offset) {
    if (offset && !reader_seek(f, offset)) return READ_SEEK;
    ZooHeader h{};
    if (!reader_read_all(f, &h, sizeof h) || h.tag != kZooTag) return READ_STRUCTURE;
    if (!reader_seek(f, h.first_entry)) return READ_SEEK;
    // The chain may lead anywhere, also back to an entry already read. Real
    // entries do not overlap, so an archive cannot hold more of them than
    // its length has room for: a longer chain is a loop.
    uint32_t entries_left = static_cast<uint32_t>(f.length / sizeof(ZooEntry)) + 1;
    bool first_intern = true;
    for (;;) {
        ZooEntry e{};
        if (!reader_read_all(f, &e, sizeof e) || e.tag != kZooTag) return READ_STRUCTURE;
        if (e.data == 0) return READ_OK;
        if (entries_left-- == 0) return READ_SEEK;
        if (!reader_seek(f, e.next)) return READ_SEEK;
        if (e.deleted) continue;

        MemberRecord r{};
        r.packed_size = e.packed_size;
        r.expanded_size = e.expanded_size;
        r.date = e.date;
        r.time = e.time;
        r.method = e.method;
        if (member_append(e.name, field_name_length(e.name), PATHS_NONE, r, first_intern) == 1) return READ_OK;
    }
}

}  // namespace

int read_zoo(const char* path, uint32_t offset) { return reader_walk(path, offset, walk); }

namespace {

bool zoo_bid(const ProbeBytes& p) {
    return !p.packed_program && std::memcmp(p.at, kZooText, sizeof kZooText - 1) == 0;
}

const char* const kMethodNames[] = {"STORED", "COMPRE", " ", " ", " ", " ", " ", " ", " ", " ", " "};

}  // namespace

const ArchiveFormat format_zoo = {
    KIND_ZOO, "ZOO", "o", zoo_bid, nullptr, nullptr, nullptr, read_zoo, kMethodNames, 11,
};
