// The ARJ reader, and the search for the first valid ARJ header that
// identification uses to recognise plain archives and self-extractors.
#include <cstddef>
#include <cstring>

#include "archive/member_table.h"
#include "archive/reader_file.h"
#include "archive/readers.h"
#include "pc/dos/dos_clock.h"

namespace {

constexpr uint16_t kHeaderId = 0xEA60;
constexpr uint16_t kMaxBasicHeader = 2169;
constexpr uint32_t kSearchRange = 25000;
constexpr int kMaxPath = 80;
constexpr int kMaxComment = 2047;

// Basic header flags, file types and host systems.
constexpr uint8_t kFlagGarbled = 0x01;
constexpr uint8_t kFlagSlashes = 0x10;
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

uint32_t crc_table[256];

void build_crc_table() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        crc_table[i] = c;
    }
}

uint32_t crc_of(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    while (n--) c = crc_table[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

ReaderFile arj_file;
// The basic header and its CRC, plus room so that a short header's fixed
// fields read as zeros.
uint8_t header_bytes[kMaxBasicHeader + 4 + sizeof(ArjFixedPart)];

bool read16(uint16_t& v) {
    uint8_t b[2];
    if (!reader_read_all(arj_file, b, 2)) return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

// Reads `size` bytes of basic header and the CRC after them; true when the
// CRC is right.
bool read_basic_header(uint16_t size) {
    if (!reader_read_all(arj_file, header_bytes, static_cast<uint16_t>(size + 4))) return false;
    uint32_t stored = header_bytes[size] | (header_bytes[size + 1] << 8) | (header_bytes[size + 2] << 16) |
                      (static_cast<uint32_t>(header_bytes[size + 3]) << 24);
    std::memset(header_bytes + size, 0, sizeof header_bytes - size);
    return stored == (crc_of(header_bytes, size) ^ 0xFFFFFFFFu);
}

// The position of the first valid header within the search range, or -1.
int64_t find_first_header() {
    uint32_t range = arj_file.length >= 2 ? arj_file.length - 2 : 0;
    if (range > kSearchRange) range = kSearchRange;
    for (uint32_t p = 0; p < range; ++p) {
        uint8_t id[2];
        if (!reader_seek(arj_file, p) || !reader_read_all(arj_file, id, 2)) return -1;
        if (id[0] != 0x60 || id[1] != 0xEA) continue;
        uint16_t size;
        if (!read16(size)) continue;
        if (size > kMaxBasicHeader) continue;
        if (read_basic_header(size)) {
            reader_seek(arj_file, p);
            return p;
        }
    }
    return -1;
}

enum HeaderResult { HEADER_OK, HEADER_END, HEADER_ERROR };

HeaderResult read_header(ArjHeader& h) {
    uint16_t id, size;
    if (!read16(id) || id != kHeaderId) return HEADER_ERROR;
    if (!read16(size)) return HEADER_ERROR;
    if (size == 0) return HEADER_END;
    if (size > kMaxBasicHeader) return HEADER_ERROR;
    if (!read_basic_header(size)) return HEADER_ERROR;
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
    // Archives made on a Unix host keep "/" between directories whether or
    // not they set the flag for it.
    if ((h.fixed.flags & kFlagSlashes) || h.fixed.host_os == kHostUnix) {
        for (int i = 0; i < n; ++i) {
            if (h.path[i] == '/') h.path[i] = '\\';
        }
    }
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
    if (!read16(ext)) return HEADER_ERROR;
    while (ext != 0) {
        if (!reader_skip(arj_file, static_cast<int64_t>(ext) + 4) || !read16(ext)) return HEADER_ERROR;
    }
    return HEADER_OK;
}

int finish(int result) {
    reader_close(arj_file);
    return result;
}

}  // namespace

int read_arj(const char* path, uint32_t& offset) {
    bool search = offset == 1;
    build_crc_table();
    if (!search) members_begin_read();
    reader_buffer_init();
    if (reader_open(arj_file, path, reader_buffer_bytes(), reader_buffer.is_null() ? 0 : kReaderBufferSize) != 0)
        return search ? READ_STRUCTURE : READ_OPEN;
    archive_length = arj_file.length;

    if (search) {
        offset = 0;
        int64_t at = find_first_header();
        uint16_t id;
        if (at < 0 || !reader_seek(arj_file, at) || !read16(id) || id != kHeaderId) return finish(READ_STRUCTURE);
        offset = static_cast<uint32_t>(at);
        return finish(READ_OK);
    }

    if (find_first_header() < 0) return finish(READ_STRUCTURE);
    static ArjHeader h;
    if (read_header(h) != HEADER_OK) return finish(READ_STRUCTURE);
    bool first_intern = true;
    for (;;) {
        HeaderResult r = read_header(h);
        if (r == HEADER_END) return finish(READ_OK);
        if (r == HEADER_ERROR) return finish(READ_STRUCTURE);
        uint32_t data_start = arj_file.pos;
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
            int a = member_append(h.path, h.path_length, '\\', fields, first_intern);
            if (a == READ_DIR_FULL) return finish(READ_DIR_FULL);
            if (a == 1) return finish(READ_OK);
        }
        if (!reader_seek(arj_file, static_cast<int64_t>(data_start) + h.fixed.packed_size))
            return finish(READ_STRUCTURE);
    }
}
