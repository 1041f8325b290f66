// Byte builders for the archives no Debian tool writes: ZOO and RAR (for
// which there is no writer at all) and, for every kind, archives whose
// member names no writer would store ("../x", absolute paths). The ZIP,
// ARJ and RAR builders of the reader tests are used as they are; ZOO and
// LZH members here carry real data and its CRC, so that unar and lhasa
// extract them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "archive/reader_kinds.h"

inline uint16_t crc16_of(const std::string& s) {
    uint16_t crc = 0;
    for (unsigned char b : s) {
        crc = static_cast<uint16_t>(crc ^ b);
        for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

using NamedData = std::vector<std::pair<std::string, std::string>>;

// A ZOO archive of stored members (type 1 entries: names up to 12
// characters).
inline std::string zoo_stored(const NamedData& entries) {
    std::string s = fixed("ZOO 2.10 Archive.\x1a", 20) + kZooTag + le32s(34) + le32s(static_cast<uint32_t>(-34)) +
                    bytes8(2) + bytes8(0);
    for (const auto& [name, data] : entries) {
        uint32_t at = static_cast<uint32_t>(s.size());
        uint32_t next = at + 51 + static_cast<uint32_t>(data.size());
        s += kZooTag + bytes8(1) + bytes8(0) + le32s(next) + le32s(at + 51) + le16s(dos_date(2020, 1, 1)) +
             le16s(dos_time(12, 0, 0)) + le16s(crc16_of(data)) + le32s(static_cast<uint32_t>(data.size())) +
             le32s(static_cast<uint32_t>(data.size())) + bytes8(2) + bytes8(0) + bytes8(0) + bytes8(0) + le32s(0) +
             le16s(0) + fixed(name, 13) + data;
    }
    // The last entry ends the chain.
    return s + kZooTag + bytes8(1) + std::string(45, '\0');
}

// An LZH archive of stored members with level-0 headers.
inline std::string lzh_stored(const NamedData& entries) {
    std::string s;
    for (const auto& [name, data] : entries) {
        std::string body = "-lh0-" + le32s(static_cast<uint32_t>(data.size())) +
                           le32s(static_cast<uint32_t>(data.size())) + le16s(dos_time(12, 0, 0)) +
                           le16s(dos_date(2020, 1, 1)) + bytes8(0x20) + bytes8(0) +
                           bytes8(static_cast<uint8_t>(name.size())) + name + le16s(crc16_of(data));
        uint8_t sum = 0;
        for (unsigned char c : body) sum = static_cast<uint8_t>(sum + c);
        s += bytes8(static_cast<uint8_t>(body.size())) + bytes8(sum) + body + data;
    }
    return s + kLzhEnd;
}

// A RAR archive of stored members (host DOS: "\" between directories).
inline std::string rar_stored(const NamedData& entries) {
    std::vector<std::string> blocks;
    for (const auto& [name, data] : entries) {
        RarMember m;
        m.name = name;
        m.data = data;
        m.method = '0';
        blocks.push_back(rar_file(m));
    }
    blocks.push_back(kEndBlock);
    return rar_archive(blocks);
}

inline std::string zip_stored(const NamedData& named) {
    std::vector<ZipEntry> entries;
    for (const auto& [name, data] : named) entries.push_back(zip_entry(name, data));
    return zip_archive(entries);
}

inline std::string arj_stored(const NamedData& named) {
    std::vector<ArjEntry> entries;
    for (const auto& [name, data] : named) entries.push_back(arj_entry(name, data));
    return arj_archive(entries);
}

// ARC members are stored (method 2) under names of up to 12 characters.
inline std::string arc_stored(const NamedData& entries) {
    std::string s;
    for (const auto& [name, data] : entries) {
        std::string m = arc_member(2, name, data);
        // The member's CRC-16 over its data, where arc checks it.
        uint16_t crc = crc16_of(data);
        m[23] = static_cast<char>(crc & 0xFF);
        m[24] = static_cast<char>(crc >> 8);
        s += m;
    }
    return s + kArcEnd;
}
