#include "archive/zip_records.h"

#include "pc/dos/dos_files.h"

namespace zip {

namespace {

// The ZIP64 end record that the locator before the end record points at;
// behind a self-extractor whose offsets were not adjusted, the one that
// stands right before the locator. Its offset, or -1 when there is none.
int64_t find_zip64_end(ReaderFile& f, uint32_t end_record, Zip64EndRecord& z) {
    Zip64Locator loc;
    if (end_record < sizeof loc || !reader_seek(f, end_record - sizeof loc) || !reader_read_all(f, &loc, sizeof loc) ||
        !same4(loc.signature, kZip64LocatorSig))
        return -1;
    uint64_t pointed = loc.end_offset.value();
    int64_t before_locator = int64_t(end_record) - int64_t(sizeof loc) - 4 - int64_t(sizeof(Zip64EndRecord));
    const int64_t candidates[] = {pointed <= 0x7FFFFFFF ? int64_t(pointed) : -1, before_locator};
    for (int64_t at : candidates) {
        if (at < 0) continue;
        uint8_t sig[4];
        if (!reader_seek(f, at) || !reader_read_all(f, sig, 4) || !same4(sig, kZip64EndSig) ||
            !reader_read_all(f, &z, sizeof z))
            continue;
        return at;
    }
    return -1;
}

}  // namespace

// Searched in 200-byte windows, each together with the first 5 bytes of
// the window after it.
int64_t find_end_record(uint16_t handle, uint32_t length) {
    uint8_t window[205] = {};
    uint32_t span = length < 200 ? length : 200;
    uint32_t next_start = length;   // where the previous window began
    for (;;) {
        uint32_t start = length - span;
        uint32_t n = next_start - start;
        if (n > 200) n = 200;
        std::memmove(window + n, window, 5);
        uint32_t landed;
        if (dos_seek(handle, static_cast<int32_t>(start), SEEK_FROM_START, landed) != 0 || landed != start) return -2;
        uint16_t got = 0;
        if (dos_read(handle, window, static_cast<uint16_t>(n), got) != 0) got = 0;
        if (got < n) std::memset(window + got, 0, n - got);
        int64_t match = -1;
        for (const uint8_t* at = window; (at = next_byte(at, window + n + 2, kEndSig[0])); ++at) {
            uint32_t p = static_cast<uint32_t>(at - window);
            if (start + p + 4 <= length && same4(at, kEndSig)) match = start + p;
        }
        if (match >= 0) return match;
        if (span == length || span > 65000) return -1;
        next_start = start;
        span += 200;
        if (span > length) span = length;
    }
}

bool find_directory_end(ReaderFile& f, DirectoryEnd& e) {
    int64_t end = find_end_record(f.handle, f.length);
    uint8_t sig[4];
    EndRecord rec;
    if (end < 0 || !reader_seek(f, end) || !reader_read_all(f, sig, 4) || !same4(sig, kEndSig) ||
        !reader_read_all(f, &rec, sizeof rec))
        return false;
    e = DirectoryEnd{};
    e.end_record = e.directory_end = static_cast<uint32_t>(end);
    e.entries = rec.entries;
    e.directory_size = rec.directory_size;
    e.directory_offset = rec.directory_offset;
    e.comment_length = rec.comment_length;
    Zip64EndRecord z;
    int64_t at = find_zip64_end(f, e.end_record, z);
    if (at < 0) return true;
    e.zip64 = true;
    e.zip64_end = static_cast<uint32_t>(at);
    e.zip64_locator = e.end_record - static_cast<uint32_t>(sizeof(Zip64Locator));
    // The ZIP64 values count only where the end record's own say so.
    if (rec.entries == kAllOnes16 || rec.directory_size == kAllOnes32 || rec.directory_offset == kAllOnes32) {
        e.directory_end = e.zip64_end;
        e.entries = z.entries.value();
        e.directory_size = z.directory_size.value();
        e.directory_offset = z.directory_offset.value();
    }
    return true;
}

}  // namespace zip
