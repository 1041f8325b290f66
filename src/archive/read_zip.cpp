// The ZIP directory readers: read_zip walks the central directory, found
// backwards from the end of the file; read_zip_backup walks the local
// headers of a backup set spread over several disks (or of a split set's
// parts NAME.Z01, NAME.Z02 ... NAME.ZIP side by side).
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "archive/identify.h"
#include "archive/reader_start.h"
#include "pc/dos/dos_files.h"
#include "ui/msgbox.h"
#include "archive/zip_records.h"
#include "ui/paths.h"

using namespace zip;

namespace {

// The extra field block of PKWARE's authenticity verification.
constexpr uint16_t kExtraAuthenticity = 0x0007;

constexpr int kMaxName = 150;

// General-purpose flag bits.
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagAuthenticity = 0x2000;

ReaderFile zip_file;

int finish(int result) {
    reader_close(zip_file);
    return result;
}

// Appends one member under its stored name (`length` bytes, "/" between
// directories). Directory entries (names ending in "/") are not members and
// are passed over. Returns member_append's answer.
int append_zip_member(const char* name, int length, MemberRecord& fields, bool& first_intern) {
    if (length > 0 && name[length - 1] == '/') return 0;
    fields.tag = 0;
    return member_append(name, length, PATHS_ZIP, fields, first_intern);
}

// The record fields of a header. A member written with a data descriptor
// (flag bit 3) has its sizes after the data; that bit must not be taken for
// the volume-label mark, which shares bit 3 of the record's flags.
MemberRecord zip_fields(uint16_t flags, uint16_t method, uint16_t time, uint16_t date, uint32_t packed,
                        uint32_t expanded) {
    MemberRecord r{};
    r.flags = static_cast<uint16_t>(flags & ~kFlagDataDescriptor);
    r.method = method;
    r.time = time;
    r.date = date;
    r.packed_size = packed;
    r.expanded_size = expanded;
    r.tag = 0;
    if (flags & kFlagAuthenticity) archive_notice = 1;
    return r;
}

// The archive comment as shown: CR and LF removed, runs of blanks squeezed.
void set_comment(const char* text, int length) {
    int n = 0;
    for (int i = 0; i < length && text[i]; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') continue;
        if (c == ' ' && n > 0 && archive_comment[n - 1] == ' ') continue;
        archive_comment[n++] = c;
    }
    archive_comment[n] = 0;
}

uint32_t clamp32(uint64_t v) { return v > kAllOnes32 ? kAllOnes32 : static_cast<uint32_t>(v); }

// Which fields of a header hold all ones, and their values from the ZIP64
// block of the extra field, which holds them in this order.
struct Zip64Values {
    bool want_expanded = false, want_packed = false, want_offset = false;
    uint64_t expanded = 0, packed = 0, offset = 0;
    bool found = false;
};

// Reads the extra field of `length` bytes at the current position, taking
// the wanted ZIP64 values; `first_id` becomes the ID of its first block (0
// when it has none). False on a short read.
bool read_extra_field(ReaderFile& f, uint16_t length, Zip64Values& v, uint16_t& first_id) {
    first_id = 0;
    uint32_t left = length;
    bool first = true;
    while (left >= 4) {
        le16 head[2];
        if (!reader_read_all(f, head, sizeof head)) return false;
        left -= 4;
        uint16_t id = head[0];
        uint32_t size = head[1] < left ? uint32_t(head[1]) : left;
        if (first) first_id = id;
        first = false;
        uint32_t used = 0;
        if (id == kExtraZip64 && !v.found) {
            v.found = true;
            uint8_t data[24];
            uint32_t n = size < sizeof data ? size : uint32_t(sizeof data);
            if (!reader_read_all(f, data, static_cast<uint16_t>(n))) return false;
            used = n;
            uint32_t at = 0;
            auto take = [&](bool wanted, uint64_t& out) {
                if (!wanted || at + 8 > n) return;
                out = 0;
                for (int i = 7; i >= 0; --i) out = (out << 8) | data[at + static_cast<uint32_t>(i)];
                at += 8;
            };
            take(v.want_expanded, v.expanded);
            take(v.want_packed, v.packed);
            take(v.want_offset, v.offset);
        }
        if (!reader_skip(f, size - used)) return false;
        left -= size;
    }
    return left == 0 || reader_skip(f, left);
}

}  // namespace

int read_zip(const char* path, uint32_t /*offset*/) {
    if (!reader_start(zip_file, path)) return READ_STRUCTURE;

    DirectoryEnd e;
    if (!find_directory_end(zip_file, e)) return finish(READ_SEEK);
    if (e.directory_offset > archive_length) return finish(READ_SEEK);
    uint8_t sig[4];
    if (!reader_seek(zip_file, static_cast<int64_t>(e.directory_offset)) || !reader_read_all(zip_file, sig, 4))
        return finish(READ_SEEK);
    // An archive without members has its end record where the directory
    // would start.
    if (!same4(sig, kCentralSig) && !same4(sig, kEndSig) && !same4(sig, kZip64EndSig)) return finish(READ_SEEK);

    bool first_intern = true;
    while (same4(sig, kCentralSig)) {
        // The header is used where it lies in the buffer (copied only when
        // there is no buffer); what is needed of it is taken before the name
        // is viewed, which may load the buffer anew.
        CentralHeader own_header;
        const CentralHeader* h = reinterpret_cast<const CentralHeader*>(reader_view(zip_file, sizeof own_header));
        if (!h) {
            if (zip_file.buf_size >= sizeof own_header || !reader_read_all(zip_file, &own_header, sizeof own_header))
                return finish(READ_SEEK);
            h = &own_header;
        }
        uint16_t name_length = h->name_length;
        uint16_t extra_length = h->extra_length;
        uint16_t comment_length = h->comment_length;
        if (name_length > kMaxName) return finish(READ_SEEK);
        MemberRecord fields = zip_fields(h->flags, h->method, h->time, h->date, h->packed_size, h->expanded_size);
        if (h->external_attributes & ATTR_VOLUME) fields.flags = static_cast<uint16_t>(fields.flags | MEMBER_VOLUME_LABEL);
        Zip64Values z64;
        z64.want_expanded = h->expanded_size == kAllOnes32;
        z64.want_packed = h->packed_size == kAllOnes32;
        char own_name[kMaxName];
        const char* name = reinterpret_cast<const char*>(reader_view(zip_file, name_length));
        if (!name) {
            if (zip_file.buf_size >= name_length || !reader_read_all(zip_file, own_name, name_length))
                return finish(READ_SEEK);
            name = own_name;
        }
        // Sizes that hold all ones are in the extra field, which is then
        // read before the member is stored (its name kept aside, as the
        // reads may load the buffer anew).
        uint16_t first_extra = 0;
        bool extra_read = false;
        if ((z64.want_expanded || z64.want_packed) && extra_length != 0) {
            if (name != own_name) {
                std::memcpy(own_name, name, name_length);
                name = own_name;
            }
            if (!read_extra_field(zip_file, extra_length, z64, first_extra)) return finish(READ_SEEK);
            extra_read = true;
            if (z64.want_expanded && z64.found) fields.expanded_size = clamp32(z64.expanded);
            if (z64.want_packed && z64.found) fields.packed_size = clamp32(z64.packed);
        }
        int r = append_zip_member(name, name_length, fields, first_intern);
        if (r == READ_DIR_FULL) return finish(READ_DIR_FULL);
        if (r == 1) return finish(READ_OK);
        int64_t skip = comment_length;
        if (extra_length != 0 && !extra_read) {
            uint8_t id[2];
            if (!reader_read_all(zip_file, id, 2)) return finish(READ_SEEK);
            first_extra = static_cast<uint16_t>(id[0] | (id[1] << 8));
            skip += extra_length - 2;
        }
        if (extra_length != 0 && first_extra == kExtraAuthenticity) archive_notice = 1;
        if (!reader_skip(zip_file, skip)) return finish(READ_SEEK);
        if (!reader_read_all(zip_file, sig, 4)) return finish(READ_SEEK);
    }
    // Between the directory and the end record of a ZIP64 archive: the
    // ZIP64 end record and its locator.
    if (same4(sig, kZip64EndSig)) {
        le64 size;
        if (!reader_read_all(zip_file, &size, sizeof size) || size.value() > archive_length ||
            !reader_skip(zip_file, static_cast<int64_t>(size.value())) || !reader_read_all(zip_file, sig, 4))
            return finish(READ_SEEK);
        if (same4(sig, kZip64LocatorSig) &&
            (!reader_skip(zip_file, sizeof(Zip64Locator) - 4) || !reader_read_all(zip_file, sig, 4)))
            return finish(READ_SEEK);
    }
    if (!same4(sig, kEndSig)) return finish(READ_SEEK);
    EndRecord rec;
    if (!reader_read_all(zip_file, &rec, sizeof rec)) return finish(READ_SEEK);
    if (rec.comment_length <= 256) {
        char text[257];
        if (!reader_read_all(zip_file, text, rec.comment_length)) return finish(READ_SEEK);
        set_comment(text, rec.comment_length);
    }
    return finish(READ_OK);
}

namespace {

// The volumes of a backup set: PKBACK#.001, .002 ... on the floppy, asked
// for one by one; or the parts of a split set, NAME.Z01, NAME.Z02 ... and
// last NAME.ZIP, all in one directory.
struct VolumeSet {
    char first[160];
    bool split = false;
    int disk = 1;
};

bool exists(const char* path) {
    uint8_t attr;
    return dos_get_attr(path, attr) == 0 && !(attr & ATTR_DIRECTORY);
}

// Replaces the extension of `path` (which has one) by `ext`.
void with_extension(char* path, size_t size, const char* ext) {
    char* dot = std::strrchr(path, '.');
    size_t stem = static_cast<size_t>(dot + 1 - path);
    if (stem + std::strlen(ext) + 1 <= size) std::strcpy(dot + 1, ext);
}

void volumes_init(VolumeSet& v, const char* path) {
    std::snprintf(v.first, sizeof v.first, "%s", path);
    v.disk = 1;
    v.split = false;
    if (path_extension_is(path, "Z01")) {
        v.split = true;
    } else if (path_extension_is(path, "ZIP")) {
        char part[160];
        std::snprintf(part, sizeof part, "%s", path);
        with_extension(part, sizeof part, "Z01");
        if (exists(part)) {
            v.split = true;
            std::snprintf(v.first, sizeof v.first, "%s", part);
        }
    }
}

// The disk number (from 1) that the end record of a split set's last part
// gives; 0 when it has none.
int split_part_number(const char* path) {
    uint16_t h;
    if (dos_open(path, OPEN_READ, h) != 0) return 0;
    uint32_t length = 0, landed;
    int number = 0;
    if (dos_seek(h, 0, SEEK_FROM_END, length) == 0) {
        int64_t end = find_end_record(h, length);
        EndRecord rec;
        uint16_t got = 0;
        if (end >= 0 && dos_seek(h, static_cast<int32_t>(end + 4), SEEK_FROM_START, landed) == 0 &&
            dos_read(h, &rec, sizeof rec, got) == 0 && got == sizeof rec)
            number = rec.disk + 1;
    }
    (void)dos_close(h);  // only read from: its close has nothing to report
    return number;
}

// The next volume's path, after asking for its disk; false when it is not
// there.
bool next_volume(VolumeSet& v, char* out, size_t size) {
    ++v.disk;
    if (v.split) {
        char ext[8];
        std::snprintf(out, size, "%s", v.first);
        std::snprintf(ext, sizeof ext, "Z%02d", v.disk);
        with_extension(out, size, ext);
        if (exists(out)) return true;
        // The last part is NAME.ZIP; its end record says which disk it is,
        // so that a missing part before it is not passed over.
        with_extension(out, size, "ZIP");
        return exists(out) && split_part_number(out) == v.disk;
    }
    std::snprintf(out, size, "%c:\\PKBACK#.%.3d", v.first[0], v.disk);
    msg_info("Insert next backup disk", out, "Press any key when ready.", 0);
    if (exists(out)) return true;
    std::snprintf(out, size, "%c:\\PKBACK# %.3d", v.first[0], v.disk);
    return exists(out);
}

}  // namespace

int read_zip_backup(const char* path, uint32_t /*offset*/) {
    VolumeSet volumes;
    volumes_init(volumes, path);
    if (!reader_start(zip_file, volumes.first)) return READ_STRUCTURE;
    int64_t remaining = zip_file.length;

    uint8_t sig[4];
    if (!reader_read_all(zip_file, sig, 4) || !same4(sig, kSpanningSig)) return finish(READ_SEEK);
    remaining -= 4;

    // Moves on to the next volume; 0, or the result that ends the read.
    auto change_volume = [&]() -> int {
        reader_close(zip_file);
        char name[160];
        if (!next_volume(volumes, name, sizeof name)) return READ_STRUCTURE;
        // archive_length stays the first volume's.
        uint32_t first_length = archive_length;
        bool opened = reader_open_archive(zip_file, name);
        archive_length = first_length;
        if (!opened) return READ_STRUCTURE;
        remaining = zip_file.length;
        return 0;
    };
    // Skips `skip` bytes, across volumes where they run past this one.
    auto skip_bytes = [&](int64_t skip) -> int {
        while (skip > remaining) {
            skip -= remaining;
            if (int r = change_volume()) return r;
        }
        if (!reader_skip(zip_file, skip)) return READ_SEEK;
        remaining -= skip;
        return 0;
    };

    bool first_intern = true;
    bool descriptor_follows = false;
    int descriptor_size = 12;
    for (;;) {
        // A volume that ends exactly after a member's data: its successor
        // holds the next header.
        if (remaining <= 0) {
            if (int r = change_volume()) return finish(r);
        }
        if (!reader_read_all(zip_file, sig, 4)) return finish(READ_SEEK);
        remaining -= 4;
        if (same4(sig, kSpanningSig) && descriptor_follows) {
            // The data descriptor of the member before: CRC and two sizes
            // (of 8 bytes each for a ZIP64 member).
            descriptor_follows = false;
            if (int r = skip_bytes(descriptor_size)) return finish(r);
            continue;
        }
        descriptor_follows = false;
        if (same4(sig, kCentralSig)) return finish(READ_OK);
        if (!same4(sig, kLocalSig)) return finish(READ_SEEK);
        LocalHeader h;
        if (!reader_read_all(zip_file, &h, sizeof h)) return finish(READ_SEEK);
        remaining -= sizeof h;
        if (h.name_length > kMaxName) return finish(READ_SEEK);
        char name[kMaxName + 1];
        if (!reader_read_all(zip_file, name, h.name_length)) return finish(READ_SEEK);
        name[h.name_length] = 0;
        remaining -= h.name_length;
        int64_t skip = static_cast<int64_t>(h.packed_size) + h.extra_length;
        MemberRecord fields = zip_fields(h.flags, h.method, h.time, h.date, h.packed_size, h.expanded_size);
        // Sizes that hold all ones are in the extra field's ZIP64 block.
        Zip64Values z64;
        z64.want_expanded = h.expanded_size == kAllOnes32;
        z64.want_packed = h.packed_size == kAllOnes32;
        if ((z64.want_expanded || z64.want_packed) && h.extra_length != 0) {
            uint16_t first_extra;
            if (!read_extra_field(zip_file, h.extra_length, z64, first_extra)) return finish(READ_SEEK);
            remaining -= h.extra_length;
            if (z64.want_expanded && z64.found) fields.expanded_size = clamp32(z64.expanded);
            if (z64.want_packed && z64.found) {
                fields.packed_size = clamp32(z64.packed);
                skip = static_cast<int64_t>(z64.packed & 0x7FFFFFFFFFFFFFFF);
            } else {
                skip = h.packed_size;
            }
        }
        descriptor_size = z64.found ? 20 : 12;
        int r = append_zip_member(name, h.name_length, fields, first_intern);
        if (r == READ_DIR_FULL) return finish(READ_DIR_FULL);
        if (r == 1) return finish(READ_OK);
        descriptor_follows = (h.flags & kFlagDataDescriptor) != 0;
        if (int e = skip_bytes(skip)) return finish(e);
    }
}

namespace {

bool zip_bid(const ProbeBytes& p) { return same4(p.at, kLocalSig); }
bool zip_backup_bid(const ProbeBytes& p) { return same4(p.at, kSpanningSig); }

// Whether the file starts with `sig`.
bool file_starts_with(const char* path, const uint8_t* sig) {
    uint16_t h;
    if (dos_open(path, OPEN_READ, h) != 0) return false;
    uint8_t buf[4];
    uint16_t got = 0;
    bool ok = dos_read(h, buf, 4, got) == 0 && got == 4 && same4(buf, sig);
    (void)dos_close(h);  // only read from: its close has nothing to report
    return ok;
}

// The last part of a split ZIP set (NAME.ZIP) is recognised by its first
// part NAME.Z01 beside it, which starts with the spanning marker; its own
// bytes start in the middle of a member.
bool split_set_last_part(const char* path) {
    if (!path_extension_is(path, "ZIP")) return false;
    char first[160];
    if (std::strlen(path) >= sizeof first) return false;
    std::strcpy(first, path);
    with_extension(first, sizeof first, "Z01");
    return file_starts_with(first, kSpanningSig);
}

// A self-extractor whose stub has no probe row: its first local header
// within the first 50000 bytes. A file that starts with the end record is an
// archive without members.
bool zip_search(const char* path, SearchHit& hit) {
    int32_t at = find_signature(path, kLocalSig, sizeof kLocalSig, 50000);
    if (at >= 0) {
        hit.offset = static_cast<uint32_t>(at);
        hit.sfx_row = hit.name_row = kSfxRowZip;
        return true;
    }
    return file_starts_with(path, kEndSig);
}

// Where the archive starts in a file that ends with a ZIP directory: the
// directory lies just before the end record (or the ZIP64 end record), so
// the difference between where it is and the offset the end record gives
// is the length of what stands in front of an archive whose offsets were
// not adjusted (0 when they were). The first member's local header must be
// where the directory says, counted the same way. False when the end of the
// file is no such directory.
bool locate_archive(ReaderFile& f, uint32_t& start) {
    DirectoryEnd e;
    if (!find_directory_end(f, e) || e.directory_size > e.directory_end) return false;
    uint64_t where = e.directory_end - e.directory_size;
    if (e.directory_offset > where) return false;
    uint64_t shift = where - e.directory_offset;
    if (e.directory_size == 0) {
        // An archive without members.
        start = static_cast<uint32_t>(shift);
        return e.entries == 0;
    }
    uint8_t sig[4];
    CentralHeader h;
    if (!reader_seek(f, static_cast<int64_t>(where)) || !reader_read_all(f, sig, 4) || !same4(sig, kCentralSig) ||
        !reader_read_all(f, &h, sizeof h))
        return false;
    uint64_t local = h.local_offset;
    if (h.local_offset == kAllOnes32) {
        Zip64Values z64;
        z64.want_expanded = h.expanded_size == kAllOnes32;
        z64.want_packed = h.packed_size == kAllOnes32;
        z64.want_offset = true;
        uint16_t first_extra;
        if (!reader_skip(f, h.name_length) || !read_extra_field(f, h.extra_length, z64, first_extra) || !z64.found)
            return false;
        local = z64.offset;
    }
    if (local >= where || shift + local >= where) return false;
    start = static_cast<uint32_t>(shift + local);
    return reader_seek(f, start) && reader_read_all(f, sig, 4) && same4(sig, kLocalSig);
}

// A self-extractor whose stub is too large for the search from the front:
// found from the directory at the end of the file.
bool zip_wide_search(const char* path, SearchHit& hit) {
    ReaderFile f;
    if (!reader_open_archive(f, path)) return false;
    uint32_t start = 0;
    bool found = locate_archive(f, start);
    reader_close(f);
    if (!found) return false;
    hit.offset = start;
    hit.sfx_row = hit.name_row = start == 0 ? 0 : kSfxRowZip;
    return true;
}

const char* const kMethodNames[] = {"STORED", "SHRUNK", "RED-1", "RED-2", "RED-3", "RED-4",
                                    "IMPLOD", " ",      "DEFLAT", " ",    " "};

}  // namespace

const ArchiveFormat format_zip = {
    KIND_ZIP, "ZIP", "z", zip_bid, nullptr, zip_search, zip_wide_search, read_zip, kMethodNames, 11,
};
const ArchiveFormat format_zip_backup = {
    KIND_ZIP_BACKUP, nullptr, "z", zip_backup_bid, split_set_last_part, nullptr, nullptr, read_zip_backup,
    kMethodNames, 11,
};
