// One file compressed in the SZDD or KWAJ form, shown as an archive of one
// member: the file's own name, date and time, the expanded length from its
// header in the SIZE column and the file's length in the LENGTH column.
#include <cstddef>
#include <cstring>

#include "archive/reader_start.h"
#include "pc/dos/dos_files.h"

namespace {

// The two headers share their first 8 bytes (the signature). SZDD keeps the
// expanded length at 10. KWAJ has a flag word at 12, and the expanded length
// at 14 only when flag bit 0 says so; without it, what follows the flags is
// another optional field or the compressed data.
struct SzddHeader {
    char signature[8];
    uint8_t method;
    uint8_t last_char;
    le32 length;
};
static_assert(sizeof(SzddHeader) == 14 && offsetof(SzddHeader, length) == 10);

struct KwajHeader {
    char signature[8];
    le16 method;
    le16 data_offset;
    le16 flags;
    le32 length;
};
static_assert(sizeof(KwajHeader) == 18 && offsetof(KwajHeader, flags) == 12 && offsetof(KwajHeader, length) == 14);

union MsCompressedHeader {
    SzddHeader szdd;
    KwajHeader kwaj;
};

const uint8_t kSzddSignature[] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
const uint8_t kKwajSignature[] = {'K', 'W', 'A', 'J', 0x88, 0xF0, 0x27, 0xD1};
// The reader tells the two forms apart by the first four bytes.
constexpr size_t kFormLetters = 4;

constexpr uint16_t kHeaderFixed = 14;         // both forms have at least this much
constexpr uint16_t kKwajHasLength = 0x0001;
constexpr uint16_t kMethodSzdd = 1;
constexpr uint16_t kMethodKwaj = 2;

// The file's date and time from its directory entry.
bool find_file_stamp(const char* path, uint16_t& date, uint16_t& time) {
    FarPtr saved = dos_get_dta();
    FarPtr dta = reader_buffer_init() ? reader_buffer : FarPtr();
    if (dta.is_null()) return false;
    dos_set_dta(dta);
    bool found = dos_find_first(path, ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE) == 0;
    if (found) {
        const DosFindData* d = dos_ref<DosFindData>(dta);
        date = d->date;
        time = d->time;
    }
    dos_set_dta(saved);
    return found;
}

}  // namespace

int read_ms_compressed(const char* path) {
    members_begin_read();
    uint16_t date = 0, time = 0;
    if (!find_file_stamp(path, date, time)) return READ_OPEN;
    ReaderFile f;
    // The directory search used the reader buffer; the header is read
    // without read-ahead.
    if (!reader_start(f, path, 0)) return READ_OPEN;
    MsCompressedHeader h{};
    uint16_t got = reader_read(f, &h, sizeof h);
    reader_close(f);
    if (got < kHeaderFixed) return READ_STRUCTURE;

    MemberRecord r{};
    if (std::memcmp(h.szdd.signature, kSzddSignature, kFormLetters) == 0) {
        r.packed_size = h.szdd.length;
        r.method = kMethodSzdd;
    } else {
        if (h.kwaj.flags & kKwajHasLength) {
            if (got < sizeof h.kwaj) return READ_STRUCTURE;
            r.packed_size = h.kwaj.length;
        }
        r.method = kMethodKwaj;
    }
    r.expanded_size = f.length;
    r.date = date;
    r.time = time;
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\') name = p + 1;
    }
    size_t n = std::strlen(name);
    std::memcpy(r.name, name, n > 12 ? 12 : n);
    members[0] = r;
    members.last_index = 0;
    return READ_OK;
}

namespace {

bool ms_compressed_bid(const ProbeBytes& p) {
    return std::memcmp(p.at, kKwajSignature, sizeof kKwajSignature) == 0 ||
           std::memcmp(p.at, kSzddSignature, sizeof kSzddSignature) == 0;
}

int read(const char* path, uint32_t) { return read_ms_compressed(path); }

const char* const kMethodNames[] = {"UNKNOWN", "WIN3.1", "WIN/WG", " ", " ", " ", " ", " ", " ", " ", " "};

}  // namespace

const ArchiveFormat format_ms_compressed = {
    KIND_WINDOWS, nullptr, "", ms_compressed_bid, nullptr, nullptr, nullptr, read, kMethodNames, 11,
};
