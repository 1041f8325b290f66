// HAP directories: an archive header with the length of the archive comment
// that follows it, then one fixed member header before each member's data.
// The walk ends where the file ends.
#include <cstddef>
#include <cstring>

#include "archive/reader_start.h"

namespace {

struct HapHeader {
    uint8_t signature[4];
    le32 comment_length;
    uint8_t unused[7];
};
static_assert(sizeof(HapHeader) == 15);

struct HapMember {
    uint8_t unused0[4];
    le32 packed_size;
    uint8_t unused1[10];
    le16 time;
    le16 date;
    le32 expanded_size;
    char name[13];
    uint8_t method;
};
static_assert(sizeof(HapMember) == 40);
static_assert(offsetof(HapMember, packed_size) == 4 && offsetof(HapMember, time) == 18 &&
              offsetof(HapMember, date) == 20 && offsetof(HapMember, expanded_size) == 22 &&
              offsetof(HapMember, name) == 26 && offsetof(HapMember, method) == 39);

const uint8_t kHapSignature[] = {0x91, 0x33, 'H', 'F'};

constexpr uint8_t kHapStored = 21;
constexpr uint8_t kHapLearn = 22;

// The comment as one line: line ends dropped, each run of blanks one blank.
void set_comment(const char* text, int n) {
    int out = 0;
    for (int i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') continue;
        if (c == ' ' && out > 0 && archive_comment[out - 1] == ' ') continue;
        archive_comment[out++] = c;
    }
    archive_comment[out] = 0;
}

// The archive always starts at the file's start.
int walk(ReaderFile& f, uint32_t) {
    HapHeader h{};
    if (!reader_read_all(f, &h, sizeof h)) return READ_STRUCTURE;
    uint32_t comment = h.comment_length;
    if (comment >= 1 && comment <= 255) {
        char text[255];
        set_comment(text, reader_read(f, text, static_cast<uint16_t>(comment)));
    } else if (comment >= 256) {
        if (!reader_skip(f, comment)) return READ_SEEK;
    }
    bool first_intern = true;
    for (;;) {
        HapMember m{};
        uint16_t got = reader_read(f, &m, sizeof m);
        if (got == 0) return READ_OK;
        if (got < sizeof m) return READ_STRUCTURE;
        if (!reader_skip(f, m.packed_size)) return READ_SEEK;

        MemberRecord r{};
        r.packed_size = m.packed_size;
        r.expanded_size = m.expanded_size;
        r.date = m.date;
        r.time = m.time;
        r.method = m.method == kHapStored ? 1 : m.method == kHapLearn ? 2 : 0;
        if (member_append(m.name, field_name_length(m.name), PATHS_NONE, r, first_intern) == 1) return READ_OK;
    }
}

}  // namespace

int read_hap(const char* path, uint32_t offset) { return reader_walk(path, offset, walk); }

namespace {

bool hap_bid(const ProbeBytes& p) { return std::memcmp(p.at, kHapSignature, sizeof kHapSignature) == 0; }

const char* const kMethodNames[] = {"UNKNOWN", "STORED", "LEARN", " ", " ", " ", " ", " ", " ", " ", " "};

}  // namespace

const ArchiveFormat format_hap = {
    KIND_HAP, "HAP", "", hap_bid, nullptr, nullptr, nullptr, read_hap, kMethodNames, 11,
};
