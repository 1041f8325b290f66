// SQZ directories: an 8-byte archive header, then blocks each introduced by
// one byte: 0 ends the archive, 1 to 18 are blocks of other kinds (comments,
// passwords, security envelope, volume label, directories ...), anything
// larger is the size of a file header.
#include <cstddef>
#include <cstring>

#include "archive/reader_start.h"

namespace {

// A file header after its size byte; the path follows it.
struct SqzFile {
    uint8_t checksum;
    uint8_t method;
    le32 packed_size;
    le32 expanded_size;
    le16 time;
    le16 date;
    uint8_t attributes;
    le32 crc;
};
static_assert(sizeof(SqzFile) == 19);
static_assert(offsetof(SqzFile, packed_size) == 2 && offsetof(SqzFile, expanded_size) == 6 &&
              offsetof(SqzFile, time) == 10 && offsetof(SqzFile, date) == 12 && offsetof(SqzFile, crc) == 15);

const char kSqzSignature[] = "HLSQZ";
constexpr size_t kSqzSignatureBytes = 5;

constexpr uint8_t kSqzLastOtherBlock = 18;
constexpr int kSqzPathBias = 18;   // a file header of size B has a path of B - 18 bytes

// Reading past the end of the file gives FF, which the walk then takes as
// the start of a file header that cannot be complete.
uint8_t read_byte(ReaderFile& f) {
    uint8_t b = 0xFF;
    return reader_read_all(f, &b, 1) ? b : 0xFF;
}

uint16_t read_word(ReaderFile& f) {
    le16 w{0xFFFF};
    reader_read(f, &w, 2);
    return w;
}

void read_bytes(ReaderFile& f, uint16_t n) {
    uint8_t scratch[4];
    reader_read(f, scratch, n);
}

// Steps over a block of kind 1 to 18: the fields each kind has, then the
// rest by the length it states. A failing seek is of no consequence: the
// next read finds the end of the file.
void skip_other_block(ReaderFile& f, uint8_t kind) {
    int64_t skip = 0;
    switch (kind) {
        case 1:
            read_bytes(f, 2);
            skip = read_word(f);
            read_bytes(f, 1);
            read_bytes(f, 4);
            break;
        case 2:
            skip = read_word(f) - 1;
            read_bytes(f, 1);
            break;
        case 4:
            skip = read_word(f) - 2;
            read_bytes(f, 2);
            read_bytes(f, 2);
            break;
        case 5:
            skip = read_word(f) - 9;
            read_bytes(f, 4);
            read_bytes(f, 1);
            read_bytes(f, 4);
            break;
        case 6:
            skip = read_word(f) - 6;
            read_bytes(f, 1);
            read_bytes(f, 4);
            read_bytes(f, 1);
            break;
        case 7:
            skip = read_word(f) - 7;
            read_bytes(f, 2);
            read_bytes(f, 1);
            read_bytes(f, 4);
            break;
        default:   // 3 and 8 to 18
            skip = read_word(f);
            break;
    }
    // A length shorter than the fields just read is never a step back.
    if (skip > 0) reader_skip(f, skip);
}

int walk(ReaderFile& f, uint32_t offset) {
    if (offset && !reader_seek(f, offset)) return READ_OPEN;
    char header[8];
    if (!reader_read_all(f, header, sizeof header) || std::memcmp(header, kSqzSignature, kSqzSignatureBytes) != 0)
        return READ_OPEN;
    bool first_intern = true;
    int result = READ_OK;
    for (;;) {
        uint8_t size = read_byte(f);
        if (size == 0) return result;
        if (size <= kSqzLastOtherBlock) {
            skip_other_block(f, size);
            continue;
        }
        SqzFile h{};
        char path[256];
        int path_len = size - kSqzPathBias;
        if (!reader_read_all(f, &h, sizeof h) || !reader_read_all(f, path, static_cast<uint16_t>(path_len)))
            return READ_OPEN;
        MemberRecord r{};
        r.packed_size = h.packed_size;
        r.expanded_size = h.expanded_size;
        r.date = h.date;
        r.time = h.time;
        r.method = h.method;
        int rc = member_append(path, path_len, PATHS_DOS, r, first_intern);
        // A directory that finds no slot leaves its member out; the walk
        // goes on and the read reports it at the end.
        if (rc == READ_DIR_FULL) result = READ_DIR_FULL;
        if (rc == 1) return READ_OK;
        if (!reader_skip(f, h.packed_size)) return READ_OPEN;
    }
}

}  // namespace

int read_sqz(const char* path, uint32_t offset) { return reader_walk(path, offset, walk); }

namespace {

bool sqz_bid(const ProbeBytes& p) { return std::memcmp(p.at, kSqzSignature, kSqzSignatureBytes) == 0; }

const char* const kMethodNames[] = {"METH0", "METH1", "METH2", "METH3", "METH4", " ", " ", " ", " ", " ", " "};

}  // namespace

const ArchiveFormat format_sqz = {
    KIND_SQZ, "SQZ", "s", sqz_bid, nullptr, nullptr, nullptr, read_sqz, kMethodNames, 11,
};
