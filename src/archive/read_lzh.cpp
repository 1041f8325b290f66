// LZH directories (header levels 0, 1 and 2): a base header of 21 bytes
// before each member, then the name and, for levels 1 and 2, a chain of
// extension headers. A 0 where the next header's size would be ends the
// archive, as does the end of the file.
#include <cstddef>
#include <cstring>

#include "archive/reader_start.h"
#include "pc/dos/dos_clock.h"

namespace {

struct LzhBase {
    uint8_t size;          // level 0/1: header size; level 2: low byte of it
    uint8_t checksum;      // level 2: high byte of the header size
    char method[5];        // "-lh5-"
    le32 packed_size;
    le32 expanded_size;
    le16 time;             // level 2: low half of a UNIX time
    le16 date;             // level 2: high half
    uint8_t attribute;
    uint8_t level;
};
static_assert(sizeof(LzhBase) == 21);
static_assert(offsetof(LzhBase, method) == 2 && offsetof(LzhBase, packed_size) == 7 &&
              offsetof(LzhBase, expanded_size) == 11 && offsetof(LzhBase, time) == 15 &&
              offsetof(LzhBase, date) == 17 && offsetof(LzhBase, level) == 20);

// CRC, system identifier and the size of the first extension header.
struct LzhHeaderTail {
    le16 crc;
    uint8_t system;
    le16 first_extension;
};
static_assert(sizeof(LzhHeaderTail) == 5);

enum LzhExtension : uint8_t {
    EXT_CRC = 0,
    EXT_NAME = 1,
    EXT_DIRECTORY = 2,
};

// The reader buffer: read-ahead first, the rest holds extension headers.
constexpr uint16_t kReadAhead = 4096;
constexpr uint16_t kExtensionRoom = kReaderBufferSize - kReadAhead;
constexpr int kTextMax = 255;   // longest name or directory text kept

struct LzhMember {
    char name[kTextMax + 1];
    int name_len;
    char dir[kTextMax + 2];   // room for a closing backslash
    int dir_len;
};

void keep_text(char* out, int& out_len, const uint8_t* data, int n) {
    if (n > kTextMax) n = kTextMax;
    std::memcpy(out, data, static_cast<size_t>(n));
    out_len = n;
    out[n] = 0;
}

// Directory levels are separated by FF; shown with backslashes, ending in
// one so that the name can follow.
void keep_directory(LzhMember& m, const uint8_t* data, int n) {
    keep_text(m.dir, m.dir_len, data, n);
    for (int i = 0; i < m.dir_len; ++i) {
        if (static_cast<uint8_t>(m.dir[i]) == 0xFF) m.dir[i] = '\\';
    }
    if (m.dir_len > 0 && m.dir[m.dir_len - 1] != '\\') {
        m.dir[m.dir_len++] = '\\';
        m.dir[m.dir_len] = 0;
    }
}

// Walks the extension headers, starting with one of size `size`. Level 1
// counts them out of the compressed size. Every type but name and
// directory is stepped over: besides the CRC (0), other tools write
// comments (3), attributes, UNIX and Windows time stamps and owners (40h
// and up), all of no use to the list.
int read_extensions(ReaderFile& f, uint16_t size, int level, uint32_t& packed, LzhMember& m) {
    uint8_t* room = reader_buffer_bytes() ? reader_buffer_bytes() + kReadAhead : nullptr;
    uint8_t small[kTextMax + 1];
    uint8_t* data = room ? room : small;
    uint16_t data_room = room ? kExtensionRoom : sizeof small;
    while (size != 0) {
        // The size counts the type byte, the data and the next size.
        if (size < 3) return READ_STRUCTURE;
        if (level == 1) {
            if (size > packed) return READ_STRUCTURE;
            packed -= size;
        }
        uint16_t body = static_cast<uint16_t>(size - 2);
        uint16_t take = body < data_room ? body : data_room;
        if (!reader_read_all(f, data, take)) return READ_STRUCTURE;
        if (take < body && !reader_skip(f, body - take)) return READ_SEEK;
        uint8_t type = data[0];
        int n = take - 1;
        if (type == EXT_DIRECTORY) {
            keep_directory(m, data + 1, n);
        } else if (type == EXT_NAME && level == 2) {
            keep_text(m.name, m.name_len, data + 1, n);
        }
        le16 next;
        if (!reader_read_all(f, &next, 2)) return READ_STRUCTURE;
        size = next;
    }
    return READ_OK;
}

int walk(ReaderFile& f, uint32_t offset) {
    if (offset && !reader_seek(f, offset)) return READ_SEEK;
    bool first_intern = true;
    for (;;) {
        uint32_t start = f.pos;
        LzhBase b{};
        uint16_t got = reader_read(f, &b, sizeof b);
        if (got == 0 || b.size == 0) return READ_OK;
        if (got < sizeof b) return READ_STRUCTURE;
        if (b.level > 2) return READ_STRUCTURE;

        LzhMember m{};
        uint32_t packed = b.packed_size;
        int64_t distance = 0;
        uint16_t date = b.date, time = b.time;
        if (b.level == 0 || b.level == 1) {
            uint8_t name_len = 0;
            if (!reader_read_all(f, &name_len, 1) || !reader_read_all(f, m.name, name_len)) return READ_STRUCTURE;
            m.name_len = name_len;
            if (b.level == 0) {
                le16 crc;
                if (!reader_read_all(f, &crc, 2)) return READ_STRUCTURE;
                uint32_t extra = b.size > name_len + 22 ? b.size - (name_len + 22u) : 0;
                distance = static_cast<int64_t>(packed) + extra;
            } else {
                LzhHeaderTail t{};
                if (!reader_read_all(f, &t, sizeof t)) return READ_STRUCTURE;
                int rc = read_extensions(f, t.first_extension, 1, packed, m);
                if (rc) return rc;
                distance = packed;
            }
        } else {
            LzhHeaderTail t{};
            if (!reader_read_all(f, &t, sizeof t)) return READ_STRUCTURE;
            int rc = read_extensions(f, t.first_extension, 2, packed, m);
            if (rc) return rc;
            distance = packed;
            // The header size covers everything up to the data, including
            // the pad byte some tools add so that the size's low byte is
            // never 0 (which would read as the end of the archive).
            uint32_t header_size = b.size | (static_cast<uint32_t>(b.checksum) << 8);
            uint32_t used = f.pos - start;
            if (header_size > used) distance += header_size - used;
            long long unix_time = static_cast<long long>(b.time) | (static_cast<long long>(b.date) << 16);
            pc::host_time_to_dos(unix_time, date, time);
        }
        if (b.method[0] != '-' || b.method[4] != '-') return READ_STRUCTURE;
        if (!reader_skip(f, distance)) return READ_SEEK;
        // A directory entry only records that the directory exists; its
        // members carry their own paths.
        if (std::memcmp(b.method, "-lhd-", 5) == 0) continue;

        char path[2 * kTextMax + 3];
        std::memcpy(path, m.dir, static_cast<size_t>(m.dir_len));
        std::memcpy(path + m.dir_len, m.name, static_cast<size_t>(m.name_len));
        MemberRecord r{};
        r.packed_size = packed;
        r.expanded_size = b.expanded_size;
        r.date = date;
        r.time = time;
        r.method = static_cast<uint16_t>(b.method[3] - '0');
        int rc = member_append(path, m.dir_len + m.name_len, PATHS_DOS, r, first_intern);
        if (rc == READ_DIR_FULL) return rc;
        if (rc == 1) return READ_OK;
    }
}

}  // namespace

int read_lzh(const char* path, uint32_t offset) { return reader_walk(path, offset, walk, kReadAhead); }

namespace {

// The method text "-lh?-" from byte 2 of the base header; the header size
// and checksum before it can be anything.
bool lzh_bid(const ProbeBytes& p) {
    return p.at[2] == '-' && p.at[3] == 'l' && p.at[4] == 'h' && p.at[6] == '-';
}

const char* const kMethodNames[] = {"STORED", "LH1", "LH2", "LH3", "LH4", "LH5", " ", " ", " ", " ", " "};

}  // namespace

const ArchiveFormat format_lzh = {
    KIND_LZH, "LZH", "l", lzh_bid, nullptr, nullptr, nullptr, read_lzh, kMethodNames, 11,
};
