// The records of a ZIP file as they lie on disk (after their four-byte
// signatures), and finding the end of its central directory: shared by the
// ZIP readers and by what corrects the offsets of an archive cut out of a
// self-extractor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/reader_file.h"
#include "pc/memory.h"

namespace zip {

constexpr uint8_t kCentralSig[4] = {'P', 'K', 1, 2};
constexpr uint8_t kLocalSig[4] = {'P', 'K', 3, 4};
constexpr uint8_t kEndSig[4] = {'P', 'K', 5, 6};
constexpr uint8_t kSpanningSig[4] = {'P', 'K', 7, 8};
constexpr uint8_t kZip64EndSig[4] = {'P', 'K', 6, 6};
constexpr uint8_t kZip64LocatorSig[4] = {'P', 'K', 6, 7};

inline bool same4(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && std::memcmp(a, b, 4) == 0; }

// A 32-bit size or offset, or a 16-bit count, that holds all ones has its
// real value in the ZIP64 records.
constexpr uint32_t kAllOnes32 = 0xFFFFFFFFu;
constexpr uint16_t kAllOnes16 = 0xFFFF;
// The extra field block that holds the 64-bit sizes and offset.
constexpr uint16_t kExtraZip64 = 0x0001;

struct EndRecord {
    le16 disk;
    le16 directory_disk;
    le16 entries_here;
    le16 entries;
    le32 directory_size;
    le32 directory_offset;
    le16 comment_length;
};
static_assert(sizeof(EndRecord) == 18);
static_assert(offsetof(EndRecord, directory_offset) == 12);

struct le64 {
    le32 low, high;
    uint64_t value() const { return uint64_t(uint32_t(low)) | (uint64_t(uint32_t(high)) << 32); }
    void set(uint64_t v) {
        low = static_cast<uint32_t>(v);
        high = static_cast<uint32_t>(v >> 32);
    }
};

// The ZIP64 end record after its signature, up to its extensible data, and
// the locator that stands just before the end record.
struct Zip64EndRecord {
    le64 record_size;   // of what follows this field
    le16 version_made;
    le16 version_needed;
    le32 disk;
    le32 directory_disk;
    le64 entries_here;
    le64 entries;
    le64 directory_size;
    le64 directory_offset;
};
static_assert(sizeof(Zip64EndRecord) == 52);
static_assert(offsetof(Zip64EndRecord, directory_offset) == 44);

struct Zip64Locator {
    uint8_t signature[4];
    le32 end_disk;
    le64 end_offset;
    le32 disks;
};
static_assert(sizeof(Zip64Locator) == 20);
static_assert(offsetof(Zip64Locator, end_offset) == 8);

struct CentralHeader {
    le16 version_made;
    le16 version_needed;
    le16 flags;
    le16 method;
    le16 time;
    le16 date;
    le32 crc;
    le32 packed_size;
    le32 expanded_size;
    le16 name_length;
    le16 extra_length;
    le16 comment_length;
    le16 disk_start;
    le16 internal_attributes;
    le32 external_attributes;
    le32 local_offset;
};
static_assert(sizeof(CentralHeader) == 42);
static_assert(offsetof(CentralHeader, name_length) == 24 && offsetof(CentralHeader, external_attributes) == 34 &&
              offsetof(CentralHeader, disk_start) == 30 && offsetof(CentralHeader, local_offset) == 38);

struct LocalHeader {
    le16 version_needed;
    le16 flags;
    le16 method;
    le16 time;
    le16 date;
    le32 crc;
    le32 packed_size;
    le32 expanded_size;
    le16 name_length;
    le16 extra_length;
};
static_assert(sizeof(LocalHeader) == 26);
static_assert(offsetof(LocalHeader, name_length) == 22);

// What the end of a central directory says: where the end record is, where
// the directory ends (at the ZIP64 end record when there is one, else at
// the end record), and the directory's entries, size and offset. For a
// ZIP64 archive also where its end record and its locator are.
struct DirectoryEnd {
    uint32_t end_record = 0;
    uint32_t directory_end = 0;
    uint64_t entries = 0;
    uint64_t directory_size = 0;
    uint64_t directory_offset = 0;
    uint16_t comment_length = 0;
    bool zip64 = false;
    uint32_t zip64_end = 0;       // the ZIP64 end record's signature
    uint32_t zip64_locator = 0;   // the locator's signature
};

// The end record's offset, searched backwards from the end of the file, at
// most about 65 KB back: -1 when there is none, -2 when a seek failed.
int64_t find_end_record(uint16_t handle, uint32_t length);

// Finds the end record and, when its fields hold all ones, the ZIP64 end
// record (through the locator before the end record, or, behind a
// self-extractor whose offsets were not adjusted, right before the
// locator). False when there is no end record.
bool find_directory_end(ReaderFile& f, DirectoryEnd& e);

}  // namespace zip
