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
#include "ui/paths.h"

namespace {

const uint8_t kCentralSig[4] = {'P', 'K', 1, 2};
const uint8_t kLocalSig[4] = {'P', 'K', 3, 4};
const uint8_t kEndSig[4] = {'P', 'K', 5, 6};
const uint8_t kSpanningSig[4] = {'P', 'K', 7, 8};

constexpr int kMaxName = 150;

// General-purpose flag bits.
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagAuthenticity = 0x2000;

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
static_assert(offsetof(CentralHeader, name_length) == 24 && offsetof(CentralHeader, external_attributes) == 34);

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

bool same4(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 4) == 0; }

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

// Finds the end record backwards from the end of the file in 200-byte
// windows, each searched together with the first 5 bytes of the window
// after it, at most about 65 KB back. Returns its offset or -1.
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
        for (uint32_t p = 0; p <= n + 1; ++p) {
            if (start + p + 4 <= length && same4(window + p, kEndSig)) match = start + p;
        }
        if (match >= 0) return match;
        if (span == length || span > 65000) return -1;
        next_start = start;
        span += 200;
        if (span > length) span = length;
    }
}

}  // namespace

int read_zip(const char* path, uint32_t /*offset*/) {
    if (!reader_start(zip_file, path)) return READ_STRUCTURE;

    int64_t end = find_end_record(zip_file.handle, zip_file.length);
    if (end < 0) return finish(READ_SEEK);
    uint8_t sig[4];
    EndRecord rec;
    if (!reader_seek(zip_file, end) || !reader_read_all(zip_file, sig, 4) || !same4(sig, kEndSig) ||
        !reader_read_all(zip_file, &rec, sizeof rec))
        return finish(READ_SEEK);
    if (rec.directory_offset > archive_length) return finish(READ_SEEK);
    if (!reader_seek(zip_file, rec.directory_offset) || !reader_read_all(zip_file, sig, 4)) return finish(READ_SEEK);
    // An archive without members has its end record where the directory
    // would start.
    if (!same4(sig, kCentralSig) && !same4(sig, kEndSig)) return finish(READ_SEEK);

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
        char own_name[kMaxName];
        const char* name = reinterpret_cast<const char*>(reader_view(zip_file, name_length));
        if (!name) {
            if (zip_file.buf_size >= name_length || !reader_read_all(zip_file, own_name, name_length))
                return finish(READ_SEEK);
            name = own_name;
        }
        int r = append_zip_member(name, name_length, fields, first_intern);
        if (r == READ_DIR_FULL) return finish(READ_DIR_FULL);
        if (r == 1) return finish(READ_OK);
        int64_t skip = comment_length;
        if (extra_length != 0) {
            uint8_t id[2];
            if (!reader_read_all(zip_file, id, 2)) return finish(READ_SEEK);
            if (id[0] == 0x07 && id[1] == 0x00) archive_notice = 1;   // authenticity verification block
            skip += extra_length - 2;
        }
        if (!reader_skip(zip_file, skip)) return finish(READ_SEEK);
        if (!reader_read_all(zip_file, sig, 4)) return finish(READ_SEEK);
    }
    if (!same4(sig, kEndSig)) return finish(READ_SEEK);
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
    dos_close(h);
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
    for (;;) {
        // A volume that ends exactly after a member's data: its successor
        // holds the next header.
        if (remaining <= 0) {
            if (int r = change_volume()) return finish(r);
        }
        if (!reader_read_all(zip_file, sig, 4)) return finish(READ_SEEK);
        remaining -= 4;
        if (same4(sig, kSpanningSig) && descriptor_follows) {
            // The data descriptor of the member before: CRC and two sizes.
            descriptor_follows = false;
            if (int r = skip_bytes(12)) return finish(r);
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
    dos_close(h);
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

const char* const kMethodNames[] = {"STORED", "SHRUNK", "RED-1", "RED-2", "RED-3", "RED-4",
                                    "IMPLOD", " ",      "DEFLAT", " ",    " "};

}  // namespace

const ArchiveFormat format_zip = {
    KIND_ZIP, "ZIP", "z", zip_bid, nullptr, zip_search, nullptr, read_zip, kMethodNames, 11,
};
const ArchiveFormat format_zip_backup = {
    KIND_ZIP_BACKUP, nullptr, "z", zip_backup_bid, split_set_last_part, nullptr, nullptr, read_zip_backup,
    kMethodNames, 11,
};
