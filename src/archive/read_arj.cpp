// The ARJ reader, and the search for the first valid ARJ header through
// which identification recognises plain archives and self-extractors alike.
#include <cstddef>
#include <algorithm>
#include <cstring>

#include "archive/crc32.h"
#include "archive/identify.h"
#include "archive/reader_start.h"
#include "pc/dos/dos_clock.h"

namespace {

constexpr uint16_t kHeaderId = 0xEA60;
constexpr uint16_t kMaxBasicHeader = 2169;
constexpr uint32_t kSearchRange = 25000;
// The whole path is kept (the header bounds it), so that a long path's
// last part is the member's real name.
constexpr int kMaxPath = kMaxBasicHeader;
constexpr int kMaxComment = 2047;

// Basic header flags, file types and host systems.
constexpr uint8_t kFlagGarbled = 0x01;
constexpr uint8_t kFlagSecured = 0x40;
constexpr uint8_t kTypeDirectory = 3;
constexpr uint8_t kHostUnix = 2;

// The fixed part of a basic header; the path follows at `fixed_size`.
struct ArjFixedPart {
    uint8_t fixed_size;
    uint8_t version;
    uint8_t version_needed;
    uint8_t host_os;
    uint8_t flags;
    uint8_t method;
    uint8_t file_type;
    uint8_t reserved;
    le32 timestamp;       // DOS time in the low half, date in the high half (Unix time from a Unix host)
    le32 packed_size;
    le32 expanded_size;
    le32 file_crc;
    le16 name_position;
    le16 access_mode;
    le16 host_data;
};
static_assert(sizeof(ArjFixedPart) == 30);
static_assert(offsetof(ArjFixedPart, timestamp) == 8 && offsetof(ArjFixedPart, packed_size) == 12);

struct ArjHeader {
    ArjFixedPart fixed;
    char path[kMaxPath + 1];
    int path_length;
    char comment[kMaxComment + 1];
};

// The basic header and its CRC, plus room so that a short header's fixed
// fields read as zeros.
uint8_t header_bytes[kMaxBasicHeader + 4 + sizeof(ArjFixedPart)];

bool read16(ReaderFile& f, uint16_t& v) {
    uint8_t b[2];
    if (!reader_read_all(f, b, 2)) return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

// Reads `size` bytes of basic header and the CRC after them; true when the
// CRC is right.
bool read_basic_header(ReaderFile& f, uint16_t size) {
    if (!reader_read_all(f, header_bytes, static_cast<uint16_t>(size + 4))) return false;
    uint32_t stored = header_bytes[size] | (header_bytes[size + 1] << 8) | (header_bytes[size + 2] << 16) |
                      (static_cast<uint32_t>(header_bytes[size + 3]) << 24);
    std::memset(header_bytes + size, 0, sizeof header_bytes - size);
    return stored == crc32_of(header_bytes, size);
}

// Moves `p` to the next position below `range` that holds the header id
// (or to `range` when none does), the file just after it; the bytes are
// looked at a buffer load at a time. False on a read error.
bool at_next_id(ReaderFile& f, uint32_t& p, uint32_t range) {
    while (p < range) {
        uint32_t span = std::min<uint32_t>(range - p, 4096);
        const uint8_t* v = reader_seek(f, p) ? reader_view(f, static_cast<uint16_t>(span + 1)) : nullptr;
        if (!v) {
            uint8_t id[2];
            if (!reader_seek(f, p) || !reader_read_all(f, id, 2)) return false;
            if (id[0] == 0x60 && id[1] == 0xEA) return true;
            ++p;
            continue;
        }
        const uint8_t* at = v;
        while ((at = next_byte(at, v + span, 0x60)) && at[1] != 0xEA) ++at;
        if (at) {
            p += static_cast<uint32_t>(at - v);
            return reader_seek(f, p + 2);
        }
        p += span;
    }
    return true;
}

// The position of the first valid header within the search range, or -1.
int64_t find_first_header(ReaderFile& f) {
    uint32_t range = f.length >= 2 ? f.length - 2 : 0;
    if (range > kSearchRange) range = kSearchRange;
    for (uint32_t p = 0; p < range; ++p) {
        if (!at_next_id(f, p, range)) return -1;
        if (p >= range) break;
        uint16_t size;
        if (!read16(f, size)) continue;
        if (size > kMaxBasicHeader) continue;
        if (read_basic_header(f, size)) {
            reader_seek(f, p);
            return p;
        }
    }
    return -1;
}

enum HeaderResult { HEADER_OK, HEADER_END, HEADER_ERROR };

HeaderResult read_header(ReaderFile& f, ArjHeader& h) {
    uint16_t id, size;
    if (!read16(f, id) || id != kHeaderId) return HEADER_ERROR;
    if (!read16(f, size)) return HEADER_ERROR;
    if (size == 0) return HEADER_END;
    if (size > kMaxBasicHeader) return HEADER_ERROR;
    if (!read_basic_header(f, size)) return HEADER_ERROR;
    std::memcpy(&h.fixed, header_bytes, sizeof h.fixed);
    if (h.fixed.flags & kFlagSecured) archive_notice = 3;

    // The path, then the comment, each NUL-terminated inside the header.
    int at = h.fixed.fixed_size;
    int n = 0;
    while (at < size && header_bytes[at] != 0) {
        if (n < kMaxPath) h.path[n++] = static_cast<char>(header_bytes[at]);
        ++at;
    }
    h.path[n] = 0;
    h.path_length = n;
    // The path is split at "/" as at "\" (member_append): ARJ writes "/"
    // between directories on every host, with or without the flag that
    // says so.
    ++at;
    n = 0;
    while (at < size && header_bytes[at] != 0) {
        if (n < kMaxComment) h.comment[n++] = static_cast<char>(header_bytes[at]);
        ++at;
    }
    h.comment[n] = 0;
    if (archive_comment[0] == 0 && h.comment[0] != 0) {
        int len = n > 256 ? 256 : n;
        for (int i = 0; i < len; ++i) {
            char c = h.comment[i];
            archive_comment[i] = (c == '\r' || c == '\n') ? ' ' : c;
        }
        archive_comment[len] = 0;
    }

    uint16_t ext;
    if (!read16(f, ext)) return HEADER_ERROR;
    while (ext != 0) {
        if (!reader_skip(f, static_cast<int64_t>(ext) + 4) || !read16(f, ext)) return HEADER_ERROR;
    }
    return HEADER_OK;
}

// The search mode: where the first valid header starts, or -1.
int64_t find_archive(const char* path) {
    ReaderFile f;
    if (!reader_open_archive(f, path)) return -1;
    int64_t at = find_first_header(f);
    uint16_t id;
    if (at >= 0 && (!reader_seek(f, at) || !read16(f, id) || id != kHeaderId)) at = -1;
    reader_close(f);
    return at;
}

// The archive is where its first valid header is, whatever the offset
// identification found.
int walk(ReaderFile& f, uint32_t) {
    if (find_first_header(f) < 0) return READ_STRUCTURE;
    static ArjHeader h;
    if (read_header(f, h) != HEADER_OK) return READ_STRUCTURE;
    bool first_intern = true;
    for (;;) {
        HeaderResult r = read_header(f, h);
        if (r == HEADER_END) return READ_OK;
        if (r == HEADER_ERROR) return READ_STRUCTURE;
        uint32_t data_start = f.pos;
        if (h.fixed.file_type != kTypeDirectory) {
            MemberRecord fields{};
            fields.packed_size = h.fixed.packed_size;
            fields.expanded_size = h.fixed.expanded_size;
            fields.method = h.fixed.method;
            uint32_t stamp = h.fixed.timestamp;
            if (h.fixed.host_os == kHostUnix) {
                uint16_t date, time;
                pc::host_time_to_dos(static_cast<long long>(stamp), date, time);
                fields.date = date;
                fields.time = time;
            } else {
                fields.time = static_cast<uint16_t>(stamp);
                fields.date = static_cast<uint16_t>(stamp >> 16);
            }
            fields.tag = 0;
            uint16_t flags = 0;
            if (h.fixed.file_type & 4) flags |= MEMBER_VOLUME_LABEL;
            if (h.fixed.flags & kFlagGarbled) flags = MEMBER_ENCRYPTED;
            fields.flags = flags;
            int a = member_append(h.path, h.path_length, PATHS_DOS, fields, first_intern);
            if (a == READ_DIR_FULL) return READ_DIR_FULL;
            if (a == 1) return READ_OK;
        }
        if (!reader_seek(f, static_cast<int64_t>(data_start) + h.fixed.packed_size)) return READ_STRUCTURE;
    }
}

bool search(const char* path, SearchHit& hit) {
    int64_t at = find_archive(path);
    if (at < 0) return false;
    hit.offset = static_cast<uint32_t>(at);
    // Found at the file start, it is a plain archive (shown with the
    // search's name all the same).
    hit.sfx_row = at == 0 ? 0 : kSfxRowArj;
    hit.name_row = kSfxRowArj;
    return true;
}

int read(const char* path, uint32_t) {
    uint32_t offset = 0;
    return read_arj(path, offset);
}

const char* const kMethodNames[] = {"STORED", "COMP1", "COMP2", "COMP3", "COMP4", "COMP5",
                                    "COMP6",  " ",     " ",     " ",     " "};

}  // namespace

int read_arj(const char* path, uint32_t& offset) {
    if (offset == 1) {
        offset = 0;
        int64_t at = find_archive(path);
        if (at < 0) return READ_STRUCTURE;
        offset = static_cast<uint32_t>(at);
        return READ_OK;
    }
    return reader_walk(path, 0, walk);
}

const ArchiveFormat format_arj = {
    KIND_ARJ, "ARJ", "", nullptr, nullptr, search, nullptr, read, kMethodNames, 11,
};
