#include "convert/zip_offsets.h"

#include <vector>

#include "archive/reader_file.h"
#include "archive/zip_records.h"
#include "pc/dos/dos_files.h"

using namespace zip;

namespace {

// A field to be written: where in the file, how wide (4 or 8 bytes), what.
struct Patch {
    uint64_t at;
    int width;
    uint64_t value;
};

class OffsetFixer {
public:
    OffsetFixer(ReaderFile& f, uint32_t stub) : f_(f), stub_(stub) {}

    // Plans the patches; false on a structure error.
    bool plan() {
        DirectoryEnd e;
        if (!find_directory_end(f_, e)) return false;
        // The directory ends where the ZIP64 end record starts, when there
        // is one, else at the end record.
        uint32_t directory_end = e.zip64 ? e.zip64_end : e.end_record;
        if (e.directory_size > directory_end) return false;
        uint32_t where = directory_end - static_cast<uint32_t>(e.directory_size);

        EndRecord rec;
        if (!read_at(e.end_record + 4, &rec, sizeof rec)) return false;
        if (rec.directory_offset != kAllOnes32 &&
            !settle(rec.directory_offset, where, e.end_record + 4 + offsetof(EndRecord, directory_offset), 4))
            return false;
        if (e.zip64) {
            Zip64EndRecord z;
            Zip64Locator loc;
            if (!read_at(e.zip64_end + 4, &z, sizeof z) || !read_at(e.zip64_locator, &loc, sizeof loc)) return false;
            if (!settle(z.directory_offset.value(), where,
                        e.zip64_end + 4 + offsetof(Zip64EndRecord, directory_offset), 8) ||
                !settle(loc.end_offset.value(), e.zip64_end, e.zip64_locator + offsetof(Zip64Locator, end_offset), 8))
                return false;
        }
        return walk_directory(where, directory_end);
    }

    const std::vector<Patch>& patches() const { return patches_; }

private:
    bool read_at(uint64_t at, void* out, uint16_t n) {
        return at + n <= f_.length && reader_seek(f_, static_cast<int64_t>(at)) && reader_read_all(f_, out, n);
    }

    bool signature_at(uint64_t at, const uint8_t* sig) {
        uint8_t got[4];
        return read_at(at, got, 4) && same4(got, sig);
    }

    // An offset that should name `actual`: counted with the stub it loses
    // the stub; counted without it stays.
    bool settle(uint64_t stored, uint64_t actual, uint64_t field_at, int width) {
        if (stub_ != 0 && stored == actual + stub_) {
            patches_.push_back({field_at, width, actual});
            return true;
        }
        return stored == actual;
    }

    // A member's local header offset: the header must be where the
    // corrected offset (or, left alone, the stored one) says.
    bool settle_local(uint64_t stored, uint64_t field_at, int width) {
        if (stub_ != 0 && stored >= stub_ && signature_at(stored - stub_, kLocalSig)) {
            patches_.push_back({field_at, width, stored - stub_});
            return true;
        }
        return signature_at(stored, kLocalSig);
    }

    // Where in the extra field of `length` bytes at `at` the ZIP64 block
    // keeps the local header offset; 0 when it does not.
    uint64_t zip64_offset_field(uint64_t at, uint16_t length, const CentralHeader& h) {
        uint64_t end = at + length;
        while (at + 4 <= end) {
            le16 head[2];
            if (!read_at(at, head, sizeof head)) return 0;
            uint64_t data = at + 4;
            uint32_t size = head[1];
            if (data + size > end) return 0;
            if (head[0] == kExtraZip64) {
                // The block holds the fields that are all ones, in this order.
                uint32_t skip = 0;
                if (h.expanded_size == kAllOnes32) skip += 8;
                if (h.packed_size == kAllOnes32) skip += 8;
                return skip + 8 <= size ? data + skip : 0;
            }
            at = data + size;
        }
        return 0;
    }

    bool walk_directory(uint64_t where, uint64_t directory_end) {
        uint64_t at = where;
        for (;;) {
            uint8_t sig[4];
            if (!read_at(at, sig, 4)) return false;
            if (!same4(sig, kCentralSig)) break;
            CentralHeader h;
            if (!read_at(at + 4, &h, sizeof h)) return false;
            uint64_t field = at + 4 + offsetof(CentralHeader, local_offset);
            uint64_t extra = at + 4 + sizeof h + h.name_length;
            if (h.local_offset != kAllOnes32) {
                if (!settle_local(h.local_offset, field, 4)) return false;
            } else {
                uint64_t field64 = zip64_offset_field(extra, h.extra_length, h);
                uint8_t raw[8];
                if (field64 == 0 || !read_at(field64, raw, sizeof raw)) return false;
                uint64_t stored = 0;
                for (int i = 7; i >= 0; --i) stored = (stored << 8) | raw[i];
                if (!settle_local(stored, field64, 8)) return false;
            }
            at = extra + h.extra_length + h.comment_length;
            if (at > directory_end) return false;
        }
        return at == directory_end;
    }

    ReaderFile& f_;
    uint32_t stub_;
    std::vector<Patch> patches_;
};

bool write_patches(const char* path, const std::vector<Patch>& patches) {
    uint16_t h = 0;
    if (dos_open(path, OPEN_READWRITE, h) != 0) return false;
    bool ok = true;
    for (const Patch& p : patches) {
        uint8_t bytes[8];
        for (int i = 0; i < p.width; ++i) bytes[i] = static_cast<uint8_t>(p.value >> (8 * i));
        uint32_t landed = 0;
        uint16_t done = 0;
        if (dos_seek(h, static_cast<int32_t>(p.at), SEEK_FROM_START, landed) != 0 || landed != p.at ||
            dos_write(h, bytes, static_cast<uint16_t>(p.width), done) != 0 || done != p.width) {
            ok = false;
            break;
        }
    }
    return dos_close(h) == 0 && ok;
}

}  // namespace

int fix_zip_offsets(const char* path, uint32_t stub_length) {
    static uint8_t buffer[4096];
    ReaderFile f;
    if (reader_open(f, path, buffer, sizeof buffer) != 0) return FIX_ZIP_NO_OPEN;
    OffsetFixer fixer(f, stub_length);
    bool planned = fixer.plan();
    reader_close(f);
    if (!planned) return FIX_ZIP_STRUCTURE;
    return write_patches(path, fixer.patches()) ? FIX_ZIP_DONE : FIX_ZIP_STRUCTURE;
}
