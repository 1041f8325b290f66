// RAR directories: a chain of typed blocks, each with a 7-byte header giving
// its size, from the marker block on. File blocks describe the members; all
// other blocks are stepped over by their size (and added size).
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "archive/crc32.h"
#include "archive/identify.h"
#include "archive/reader_start.h"

namespace {

struct RarBlock {
    le16 crc;
    uint8_t type;
    le16 flags;
    le16 size;
};
static_assert(sizeof(RarBlock) == 7);
static_assert(offsetof(RarBlock, type) == 2 && offsetof(RarBlock, flags) == 3 && offsetof(RarBlock, size) == 5);

struct RarFile {
    le32 packed_size;
    le32 unpacked_size;
    uint8_t host;
    le32 file_crc;
    le16 time;
    le16 date;
    uint8_t version;
    uint8_t method;
    le16 name_size;
    le32 attributes;
};
static_assert(sizeof(RarFile) == 25);
static_assert(offsetof(RarFile, host) == 8 && offsetof(RarFile, time) == 13 && offsetof(RarFile, date) == 15 &&
              offsetof(RarFile, method) == 18 && offsetof(RarFile, name_size) == 19);

// High halves of the sizes, present in a file block between the fixed part
// and the name when the member is larger than 4 GB.
struct RarLargeSizes {
    le32 packed_high;
    le32 unpacked_high;
};
static_assert(sizeof(RarLargeSizes) == 8);

// The marker block that starts every archive of this format; the later
// format's marker differs in its sixth byte, and both begin with the same
// five bytes.
const uint8_t kRarMarker[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr size_t kRarStartBytes = 5;
const uint8_t kRar5Marker[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01};

constexpr uint8_t kRarArchiveHeader = 0x73;
constexpr uint16_t kArchiveHeaderSize = 13;   // the block header and 6 reserved bytes
constexpr uint8_t kRarFileBlock = 0x74;
constexpr uint16_t kRarLongBlock = 0x8000;      // a 4-byte added size follows the header
constexpr uint16_t kRarEncrypted = 0x0004;
constexpr uint16_t kRarDirectory = 0x00E0;      // all three dictionary bits: a directory entry
constexpr uint16_t kRarLarge = 0x0100;
constexpr uint16_t kRarAuthenticity = 0x0020;   // in the archive header
constexpr uint16_t kFileBlockFixed = sizeof(RarBlock) + sizeof(RarFile);

// The reader buffer: read-ahead first, then the member path.
constexpr uint16_t kReadAhead = 4096;
constexpr uint16_t kPathRoom = kReaderBufferSize - kReadAhead;

// How far the search for a self-extractor's archive reaches: the stubs of
// today's self-extractors are some hundred KB.
constexpr uint32_t kWideSearchRange = 2u << 20;

uint32_t clamp32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

constexpr int kTableFull = -1;

// Reads a file block's fixed part and path and appends the member; `skip`
// becomes the distance to the next block. Returns a ReadResult, or
// kTableFull.
int read_file_block(ReaderFile& f, const RarBlock& b, bool& first_intern, int64_t& skip) {
    RarFile h{};
    if (!reader_read_all(f, &h, sizeof h)) return READ_STRUCTURE;
    uint16_t flags = b.flags;
    uint64_t packed = h.packed_size, unpacked = h.unpacked_size;
    int64_t header_read = kFileBlockFixed;
    if (flags & kRarLarge) {
        RarLargeSizes high{};
        if (!reader_read_all(f, &high, sizeof high)) return READ_STRUCTURE;
        packed |= static_cast<uint64_t>(high.packed_high) << 32;
        unpacked |= static_cast<uint64_t>(high.unpacked_high) << 32;
        header_read += sizeof high;
    }
    uint16_t name_size = h.name_size;
    char local[256];
    char* path = reader_buffer_bytes() ? reinterpret_cast<char*>(reader_buffer_bytes() + kReadAhead) : local;
    uint16_t room = reader_buffer_bytes() ? kPathRoom : sizeof local;
    uint16_t take = name_size < room ? name_size : room;
    if (!reader_read_all(f, path, take)) return READ_STRUCTURE;
    skip = static_cast<int64_t>(b.size) - header_read - name_size + static_cast<int64_t>(packed);
    // What does not fit is skipped with the rest of the block.
    skip += name_size - take;

    // A name with a Unicode form keeps it after a NUL.
    int len = 0;
    while (len < take && path[len]) ++len;
    // Made on a UNIX host, the path has "/" between directories; it is
    // split there as at "\".

    // A directory entry only records that the directory exists; its
    // members carry their own paths.
    if ((flags & kRarDirectory) == kRarDirectory) return READ_OK;

    MemberRecord r{};
    r.packed_size = clamp32(packed);
    r.expanded_size = clamp32(unpacked);
    r.date = h.date;
    r.time = h.time;
    r.method = static_cast<uint16_t>(h.method - '0');
    r.flags = (flags & kRarEncrypted) ? MEMBER_ENCRYPTED : 0;
    int rc = member_append(path, len, PATHS_DOS, r, first_intern);
    return rc == 1 ? kTableFull : rc;
}

int walk(ReaderFile& f, uint32_t offset) {
    if (offset && !reader_seek(f, offset)) return READ_SEEK;
    RarBlock marker{}, archive{};
    if (!reader_read_all(f, &marker, sizeof marker) || !reader_read_all(f, &archive, sizeof archive))
        return READ_STRUCTURE;
    // The marker of the later RAR format (a 1 where this one has 0) begins
    // blocks of another layout altogether.
    if (std::memcmp(&marker, kRar5Marker, sizeof marker) == 0) return READ_STRUCTURE;
    if (archive.size > sizeof archive && !reader_skip(f, archive.size - sizeof archive)) return READ_SEEK;

    bool first_intern = true;
    for (;;) {
        RarBlock b{};
        if (!reader_read_all(f, &b, sizeof b)) break;
        int64_t skip = 0;
        if (b.type == kRarFileBlock) {
            int rc = read_file_block(f, b, first_intern, skip);
            if (rc == kTableFull) return READ_OK;
            if (rc != READ_OK) return rc;
        } else {
            uint32_t added = 0;
            int64_t header_read = sizeof b;
            if (b.flags & kRarLongBlock) {
                le32 a;
                if (!reader_read_all(f, &a, sizeof a)) return READ_STRUCTURE;
                added = a;
                header_read += sizeof a;
            }
            // The block size counts the added-size field too.
            skip = static_cast<int64_t>(b.size) - header_read + added;
        }
        if (skip >= 1 && !reader_skip(f, skip)) return READ_SEEK;
    }
    if (archive.flags & kRarAuthenticity) archive_notice = 1;
    return READ_OK;
}

}  // namespace

int read_rar(const char* path, uint32_t offset) {
    archive_notice = 0;
    return reader_walk(path, offset, walk, kReadAhead);
}

namespace {

bool rar_bid(const ProbeBytes& p) { return std::memcmp(p.at, kRarMarker, kRarStartBytes) == 0; }

// A self-extractor: the marker within the first 10000 bytes.
bool rar_search(const char* path, SearchHit& hit) {
    int32_t at = find_signature(path, kRarMarker, sizeof kRarMarker, 10000);
    if (at < 0) return false;
    hit.offset = static_cast<uint32_t>(at);
    hit.sfx_row = hit.name_row = kSfxRowRar;
    return true;
}

// Whether a valid archive header follows the marker at `at`: its type, a
// size that holds at least its fixed fields, and a header CRC (the low half
// of the CRC-32 of the header from its type byte on) that fits.
bool archive_header_follows(ReaderFile& f, uint32_t at) {
    uint8_t head[sizeof(RarBlock)];
    if (!reader_seek(f, int64_t(at) + sizeof kRarMarker) || !reader_read_all(f, head, sizeof head)) return false;
    RarBlock b;
    std::memcpy(&b, head, sizeof b);
    if (b.type != kRarArchiveHeader || b.size < kArchiveHeaderSize) return false;
    uint32_t crc = crc32_add(kCrc32Start, head + offsetof(RarBlock, type), sizeof head - offsetof(RarBlock, type));
    uint8_t piece[256];
    for (uint32_t left = uint32_t(b.size) - uint32_t(sizeof head); left > 0;) {
        uint16_t n = static_cast<uint16_t>(left < sizeof piece ? left : sizeof piece);
        if (!reader_read_all(f, piece, n)) return false;
        crc = crc32_add(crc, piece, n);
        left -= n;
    }
    return static_cast<uint16_t>(crc ^ 0xFFFFFFFFu) == b.crc;
}

// A self-extractor whose stub is larger than the first search covers: the
// first marker, within the stub sizes known, that a valid archive header
// follows.
bool rar_wide_search(const char* path, SearchHit& hit) {
    ReaderFile f;
    if (!reader_open_archive(f, path, kReadAhead)) return false;
    uint32_t end = f.length < kWideSearchRange ? f.length : kWideSearchRange;
    // Blocks that overlap by the marker's length less one, so that a marker
    // across a block boundary is seen.
    constexpr uint32_t kStep = 4096;
    uint8_t block[kStep + sizeof kRarMarker - 1];
    bool found = false;
    for (uint32_t pos = 0; pos < end && !found; pos += kStep) {
        if (!reader_seek(f, pos)) break;
        uint16_t got = reader_read(f, block, sizeof block);
        uint32_t limit = std::min<uint32_t>(kStep, end - pos);
        if (got < sizeof kRarMarker) break;
        limit = std::min<uint32_t>(limit, got - static_cast<uint32_t>(sizeof kRarMarker) + 1);
        for (const uint8_t* at = block; (at = next_byte(at, block + limit, kRarMarker[0])); ++at) {
            uint32_t i = static_cast<uint32_t>(at - block);
            if (std::memcmp(at, kRarMarker, sizeof kRarMarker) == 0 && archive_header_follows(f, pos + i)) {
                hit.offset = pos + i;
                found = true;
                break;
            }
        }
    }
    reader_close(f);
    if (found) hit.sfx_row = hit.name_row = kSfxRowRar;
    return found;
}

const char* const kMethodNames[] = {"STORED", "FASTEST", "FAST", "NORMAL", "GOOD", "BEST",
                                    " ",      " ",       " ",    " ",      " "};

}  // namespace

const ArchiveFormat format_rar = {
    KIND_RAR, "RAR", "", rar_bid, nullptr, rar_search, rar_wide_search, read_rar, kMethodNames, 11,
};
