// Shared by the tests of the ARC/PAK, ZOO, HAP, SZDD/KWAJ, LZH, RAR and SQZ
// readers: reading a file as a given kind, and byte builders for those
// formats.
#pragma once

#include <string>

#include "archive/fixtures.h"
#include "pc/dos/dos_files.h"

// Reads `rel` as an archive of `kind` whose data starts at `offset`, the way
// the browser calls the kind's reader after identification.
inline int read_as(const std::string& dos_path, char kind, uint32_t offset = 0) {
    data_offset = offset;
    return read_archive(dos_path.c_str(), kind);
}

// The scratch directory as a drive of its own, so that the DOS paths of the
// files in it do not depend on the directories beside it: the alias of a
// long directory name moves when other test runs add names around it.
class ReaderTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        pc::map_drive('R', scratch);
    }
    // A byte fixture and what its kind's reader makes of it.
    struct ReadCase {
        const char* what;
        std::string bytes;
        int result;
        std::vector<Listed> rows;
    };
    // Each case's bytes as scratch/`file`, read as `kind`: the case's result
    // and rows.
    void expect_reads(const std::string& file, char kind, const std::vector<ReadCase>& cases) {
        for (const auto& c : cases) {
            put_file(file, c.bytes);
            EXPECT_EQ(read_as(dos(file), kind), c.result) << c.what;
            EXPECT_EQ(table(kind), c.rows) << c.what;
        }
    }
};

// The expected row of a member, with the table's conventions.
inline Listed row(const std::string& path, uint32_t packed, uint32_t expanded, const std::string& date,
                  const std::string& time, const std::string& method, const std::string& marks = "") {
    Listed m;
    m.path = path;
    m.packed = packed;
    m.expanded = expanded;
    m.date = date;
    m.time = time;
    m.method = method;
    m.marks = marks;
    return m;
}

inline std::string bytes8(uint8_t v) { return std::string(1, static_cast<char>(v)); }
// A NUL-padded fixed field.
inline std::string fixed(const std::string& s, size_t n) {
    std::string f = s.substr(0, n);
    f.resize(n, '\0');
    return f;
}

// ---- ARC and PAK ----

// One ARC/PAK member header and its data. Method 1 headers have no
// expanded size.
inline std::string arc_member(uint8_t method, const std::string& name, const std::string& data,
                              uint16_t date = dos_date(1991, 5, 6), uint16_t time = dos_time(14, 15, 16),
                              uint32_t expanded = 0) {
    std::string s = "\x1a" + bytes8(method) + fixed(name, 13) + le32s(static_cast<uint32_t>(data.size())) +
                    le16s(date) + le16s(time) + le16s(0x1234);
    if (method != 1) s += le32s(expanded ? expanded : static_cast<uint32_t>(data.size()));
    return s + data;
}
inline const std::string kArcEnd("\x1a\0", 2);

// ---- ZOO ----

inline const std::string kZooTag = le32s(0xFDC4A7DC);

struct ZooEntry {
    std::string name;
    uint32_t next;
    uint32_t data;          // 0 ends the directory
    uint8_t method = 2;
    uint8_t deleted = 0;
    uint32_t packed = 10;
    uint32_t expanded = 20;
};

inline std::string zoo_entry(const ZooEntry& e) {
    return kZooTag + bytes8(1) + bytes8(e.method) + le32s(e.next) + le32s(e.data) + le16s(dos_date(1996, 4, 5)) +
           le16s(dos_time(6, 7, 8)) + le16s(0) + le32s(e.expanded) + le32s(e.packed) + bytes8(2) + bytes8(1) +
           bytes8(e.deleted) + std::string(7, '\0') + fixed(e.name, 13);
}

// A ZOO file of entries placed at the given positions (gaps filled), the
// archive header pointing at `first`.
inline std::string zoo_file(uint32_t first, const std::vector<std::pair<uint32_t, ZooEntry>>& entries) {
    std::string s = fixed("ZOO 2.10 Archive.\x1a", 20) + kZooTag + le32s(first) + std::string(6, '\0');
    for (const auto& [pos, e] : entries) {
        if (s.size() < pos + 51) s.resize(pos + 51, '\xee');
        s.replace(pos, 51, zoo_entry(e));
    }
    return s;
}

// ---- HAP ----

inline std::string hap_header(const std::string& comment) {
    return std::string("\x91\x33HF", 4) + le32s(static_cast<uint32_t>(comment.size())) + std::string(7, '\0') + comment;
}

inline std::string hap_member(const std::string& name, uint8_t method, const std::string& data, uint32_t expanded) {
    return std::string(4, '\x55') + le32s(static_cast<uint32_t>(data.size())) + std::string(10, '\x66') +
           le16s(dos_time(20, 30, 40)) + le16s(dos_date(1995, 11, 12)) + le32s(expanded) + fixed(name, 13) +
           bytes8(method) + data;
}

// ---- KWAJ ----

inline std::string kwaj(uint16_t flags, const std::string& optional) {
    return std::string("KWAJ\x88\xf0\x27\xd1", 8) + le16s(3) + le16s(static_cast<uint16_t>(14 + optional.size())) +
           le16s(flags) + optional + noise(40);
}

// ---- LZH ----

struct LzhExt {
    uint8_t type;
    std::string data;
};

// The extension chain: the first header's size, and the headers, each
// ending in the size of the next.
inline std::pair<uint16_t, std::string> ext_chain(const std::vector<LzhExt>& exts) {
    std::string s;
    for (size_t i = 0; i < exts.size(); ++i) {
        s += bytes8(exts[i].type) + exts[i].data;
        s += le16s(i + 1 < exts.size() ? static_cast<uint16_t>(exts[i + 1].data.size() + 3) : 0);
    }
    return {exts.empty() ? 0 : static_cast<uint16_t>(exts[0].data.size() + 3), s};
}

inline const uint16_t kLzhDate = dos_date(1992, 8, 9);
inline const uint16_t kLzhTime = dos_time(10, 11, 12);

inline std::string lzh0(const std::string& method, const std::string& name, const std::string& data,
                        const std::string& extra = "", uint32_t expanded = 0) {
    std::string s = bytes8(static_cast<uint8_t>(22 + name.size() + extra.size())) + bytes8(0) + method +
                    le32s(static_cast<uint32_t>(data.size())) +
                    le32s(expanded ? expanded : static_cast<uint32_t>(data.size())) + le16s(kLzhTime) + le16s(kLzhDate) +
                    bytes8(0x20) + bytes8(0) + bytes8(static_cast<uint8_t>(name.size())) + name + le16s(0);
    return s + extra + data;
}

inline std::string lzh1(const std::string& method, const std::string& name, const std::string& data,
                        const std::vector<LzhExt>& exts) {
    auto [first, chain] = ext_chain(exts);
    std::string s = bytes8(static_cast<uint8_t>(25 + name.size())) + bytes8(0) + method +
                    le32s(static_cast<uint32_t>(data.size() + chain.size())) +
                    le32s(static_cast<uint32_t>(data.size())) + le16s(kLzhTime) + le16s(kLzhDate) + bytes8(0x20) +
                    bytes8(1) + bytes8(static_cast<uint8_t>(name.size())) + name + le16s(0) + "U" + le16s(first);
    return s + chain + data;
}

// 2021-03-04 05:06:08 UTC.
inline constexpr uint32_t kUnixTime = 1614834368;

inline std::string lzh2(const std::string& method, const std::vector<LzhExt>& exts, const std::string& data,
                        int pad = 0, uint32_t unix_time = kUnixTime) {
    auto [first, chain] = ext_chain(exts);
    uint16_t size = static_cast<uint16_t>(26 + chain.size() + pad);
    std::string s = le16s(size) + method + le32s(static_cast<uint32_t>(data.size())) +
                    le32s(static_cast<uint32_t>(data.size())) + le32s(unix_time) + bytes8(0x20) + bytes8(2) +
                    le16s(0) + "U" + le16s(first);
    return s + chain + std::string(pad, '\0') + data;
}

inline std::string ff_path(std::string dir) {
    for (auto& c : dir) {
        if (c == '/') c = '\xff';
    }
    return dir;
}

inline const std::string kLzhEnd(1, '\0');

// ---- RAR ----

// A block: its header CRC (the low half of the CRC-32 of the header from
// the type byte on), type, flags, size, then the rest of the header; `data`
// follows the header.
inline std::string rar_block(uint8_t type, uint16_t flags, const std::string& rest, const std::string& data = "",
                             int size_adjust = 0) {
    std::string head = bytes8(type) + le16s(flags) + le16s(static_cast<uint16_t>(7 + rest.size() + size_adjust)) + rest;
    return le16s(static_cast<uint16_t>(crc32_of(head))) + head + data;
}

inline const std::string kRarMarker("Rar!\x1a\x07\x00", 7);
inline std::string rar_archive_header(uint16_t flags = 0, const std::string& inside = "") {
    return rar_block(0x73, flags, std::string(6, '\0') + inside);
}
inline const std::string kEndBlock = rar_block(0x7b, 0x4000, "");

struct RarMember {
    std::string name;
    std::string data;
    uint16_t flags = 0;
    char method = '3';
    uint8_t host = 0;
    uint32_t expanded = 0;
    std::string high = {};   // the high halves of the sizes, for large members
};

inline std::string rar_file(const RarMember& m) {
    uint32_t expanded = m.expanded ? m.expanded : static_cast<uint32_t>(m.data.size());
    std::string rest = le32s(static_cast<uint32_t>(m.data.size())) + le32s(expanded) + bytes8(m.host) +
                       le32s(crc32_of(m.data)) + le16s(dos_time(9, 8, 6)) + le16s(dos_date(1997, 10, 11)) +
                       bytes8(20) + bytes8(static_cast<uint8_t>(m.method)) +
                       le16s(static_cast<uint16_t>(m.name.size())) + le32s(0x20) + m.high + m.name;
    return rar_block(0x74, static_cast<uint16_t>(0x8000 | m.flags), rest, m.data);
}

inline std::string rar_archive(const std::vector<std::string>& blocks, uint16_t archive_flags = 0) {
    std::string s = kRarMarker + rar_archive_header(archive_flags);
    for (const auto& b : blocks) s += b;
    return s;
}

// ---- SQZ ----

inline const std::string kSqzHeader("HLSQZ1\0\0", 8);
inline const std::string kSqzEnd(1, '\0');

inline std::string sqz_file(const std::string& path, uint8_t method, const std::string& data, uint32_t expanded = 0) {
    return bytes8(static_cast<uint8_t>(18 + path.size())) + bytes8(0x5a) + bytes8(method) +
           le32s(static_cast<uint32_t>(data.size())) + le32s(expanded ? expanded : static_cast<uint32_t>(data.size())) +
           le16s(dos_time(16, 17, 18)) + le16s(dos_date(1993, 2, 1)) + bytes8(0x20) + le32s(0) + path + data;
}

// Blocks of the other kinds, with the fields each has before its length
// takes over.
inline std::string sqz_comment(const std::string& text) {
    return bytes8(1) + le16s(0) + le16s(static_cast<uint16_t>(text.size())) + bytes8(0) + le32s(0) + text;
}
inline std::string sqz_block(uint8_t kind, uint16_t length, const std::string& fields, const std::string& rest) {
    return bytes8(kind) + le16s(length) + fields + rest;
}

