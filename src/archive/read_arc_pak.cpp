// ARC and PAK directories: a chain of fixed headers, each introduced by the
// byte 1A and a method byte, the member data between them, and a method
// byte of 0 at the end. PAK adds methods 10 and 11 and keeps extra records
// after the end marker, which are of no interest here.
#include <cstddef>

#include "archive/reader_start.h"
#include "ui/paths.h"

namespace {

constexpr uint8_t kArcMark = 0x1A;
constexpr uint8_t kArcLastMethod = 11;

// The header after the mark and the method byte. Method 1 (the oldest ARC
// form) ends before expanded_size: its data is stored as it is.
struct ArcHeader {
    char name[13];
    le32 packed_size;
    le16 date;
    le16 time;
    le16 crc;
    le32 expanded_size;
};
static_assert(sizeof(ArcHeader) == 27);
static_assert(offsetof(ArcHeader, packed_size) == 13 && offsetof(ArcHeader, date) == 17 &&
              offsetof(ArcHeader, time) == 19 && offsetof(ArcHeader, expanded_size) == 23);
constexpr uint16_t kArcMethod1Size = 23;

int walk(ReaderFile& f, uint32_t offset) {
    if (offset && !reader_seek(f, offset)) return READ_SEEK;
    bool first_intern = true;
    bool full = false;
    for (;;) {
        uint8_t mark = 0;
        if (!reader_read_all(f, &mark, 1) || mark != kArcMark) return READ_STRUCTURE;
        uint8_t method = 0;
        if (!reader_read_all(f, &method, 1)) return READ_STRUCTURE;
        if (method == 0) return READ_OK;
        if (method > kArcLastMethod) return READ_STRUCTURE;

        ArcHeader h{};
        if (!reader_read_all(f, &h, method == 1 ? kArcMethod1Size : sizeof h)) return READ_SEEK;
        uint32_t packed = h.packed_size;
        uint32_t expanded = method == 1 ? packed : static_cast<uint32_t>(h.expanded_size);
        if (!reader_skip(f, packed)) return READ_SEEK;
        // Once the table is full the walk goes on to the end marker, so that
        // a damaged archive is still reported as such.
        if (full) continue;

        MemberRecord r{};
        r.packed_size = packed;
        r.expanded_size = expanded;
        r.date = h.date;
        r.time = h.time;
        r.method = method;
        // ARC names carry no directory: no character splits them.
        if (member_append(h.name, field_name_length(h.name), PATHS_NONE, r, first_intern) == 1) full = true;
    }
}

}  // namespace

int read_arc_pak(const char* path, uint32_t offset) { return reader_walk(path, offset, walk); }

namespace {

// A PAK archive ends with FE 00 after its end marker.
bool pak_bid(const ProbeBytes& p) { return p.at[0] == kArcMark && p.last_two[0] == 0xFE && p.last_two[1] == 0x00; }

// The name decides for PAK before any byte is looked at.
bool pak_name_bid(const char* path) { return path_extension_is(path, "PAK"); }

// The mark and a method byte from 1 to 15 (later archivers' methods
// included). Compressed program code is not taken for a header.
bool arc_bid(const ProbeBytes& p) {
    if (p.packed_program || p.pklite) return false;
    return p.at[0] == kArcMark && p.at[1] >= 1 && p.at[1] <= 15;
}

const char* const kMethodNames[] = {"STORED", "STORED", "STORED", "PACKED", "SQUEEZ", "CRUNCH",
                                    "CRUNCH", "CRUNCH", "CRUNCH", "SQUASH", "CRUSH",  "DISTIL"};

}  // namespace

const ArchiveFormat format_pak = {
    KIND_PAK, "PAK", "k", pak_bid, pak_name_bid, nullptr, nullptr, read_arc_pak, kMethodNames, 12,
};
const ArchiveFormat format_arc = {
    KIND_ARC, "ARC", "ak", arc_bid, nullptr, nullptr, nullptr, read_arc_pak, kMethodNames, 12,
};
