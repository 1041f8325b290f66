/*
 * Reads an archive whole into memory and follows its chain of headers, collecting the member names
 * on the way. lzh_directory and arj_directory both load the file, look further in for a first
 * sound header when there is none at the start, and then step from header to header by the sizes
 * these hold. On a fault they return at once with ok false, fault set and the names found so far.
 * Bytes reads little-endian numbers without checking the range, so have() must come before the
 * readers.
 */
#include "lib/directories.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "lib/names.h"

namespace adapt {
namespace {

// Archives larger than this are not read whole; their check is skipped.
constexpr size_t kMaxRead = size_t{1} << 31;

struct Bytes {
    std::string data;
    // Compares n with what is left instead of adding it to at, so a huge size from a damaged
    // header cannot wrap around and pass.
    bool have(size_t at, size_t n) const { return at <= data.size() && n <= data.size() - at; }
    uint8_t u8(size_t at) const { return static_cast<uint8_t>(data[at]); }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(u8(at) | (u8(at + 1) << 8)); }
    uint32_t u32(size_t at) const {
        return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16);
    }
};

bool load(const std::string& path, Bytes& b, Directory& d) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        d.fault = "cannot open the archive";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    b.data = ss.str();
    if (b.data.size() > kMaxRead) {
        d.fault = "too large to check";
        return false;
    }
    return true;
}

// The bitwise CRC-16 with the reflected polynomial 0xA001, starting from 0. The caller must keep
// at + n within the string.
uint16_t crc16(const std::string& s, size_t at, size_t n) {
    uint16_t crc = 0;
    for (size_t i = at; i < at + n; ++i) {
        crc = static_cast<uint16_t>(crc ^ static_cast<uint8_t>(s[i]));
        for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// The usual reflected CRC-32: it starts with all bits set and is inverted at the end.
uint32_t crc32(const std::string& s, size_t at, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = at; i < at + n; ++i) {
        crc ^= static_cast<uint8_t>(s[i]);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// Directory parts may be separated by 0xFF or by a backslash; both become "/". Separators at the
// end go, since lzh_header puts its own between directory and name.
std::string lzh_text(std::string s) {
    for (auto& c : s) {
        if (c == '\\' || c == '\xff') c = '/';
    }
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// One LZH header at `at`: its name and where the next one starts; false
// when it is not a sound header.
bool lzh_header(const Bytes& b, size_t at, std::string& name, size_t& next) {
    // 22 bytes reach as far as the level at offset 20 and the name length at offset 21, which are
    // read before the header's full size is known.
    if (!b.have(at, 22)) return false;
    if (b.data[at + 2] != '-' || b.data[at + 6] != '-') return false;
    uint8_t level = b.u8(at + 20);
    uint32_t packed = b.u32(at + 7);
    std::string base, dir;
    size_t ext_at = 0, ext_size = 0, end = 0;
    size_t width = 2;   // of the extension sizes
    if (level == 0 || level == 1) {
        // The size byte counts neither itself nor the checksum byte after it, so a value of 30
        // means a header of 32 bytes. The checksum is the sum of the bytes after these two, modulo
        // 256.
        size_t total = size_t{b.u8(at)} + 2;
        if (!b.have(at, total) || total < 24) return false;
        uint8_t sum = 0;
        for (size_t i = at + 2; i < at + total; ++i) sum = static_cast<uint8_t>(sum + b.u8(i));
        if (sum != b.u8(at + 1)) return false;
        size_t name_len = b.u8(at + 21);
        if (22 + name_len > total) return false;
        base = b.data.substr(at + 22, name_len);
        end = at + total;
        if (level == 1) {
            ext_at = end;
            // A level 1 header ends with the size of its first extension header, which lies
            // directly behind it.
            ext_size = b.u16(end - 2);
        }
        // In level 1 the packed size includes the extension headers, so the loop below moves
        // ext_at but leaves next alone.
        next = end + packed;
    } else if (level == 2 || level == 3) {
        // In levels 2 and 3 the total covers the extension headers too, and the packed data starts
        // right after it.
        size_t total = level == 2 ? b.u16(at) : 0;
        if (level == 3) {
            if (!b.have(at, 32) || b.u16(at) != 4) return false;
            total = b.u32(at + 24);
            width = 4;
        }
        size_t fixed = level == 2 ? 26 : 32;
        if (total < fixed || !b.have(at, total)) return false;
        ext_at = at + fixed;
        ext_size = width == 2 ? b.u16(at + fixed - 2) : b.u32(at + fixed - 4);
        end = at + total;
        next = end + packed;
    } else {
        return false;
    }
    // The extension headers: each its type, data and the size of the next.
    size_t limit = level >= 2 ? end : b.data.size();
    // Levels 2 and 3 keep the chain within the header; in level 1 it is bounded by the end of the
    // data.
    while (ext_size != 0) {
        // A size covers the type byte, the data and the next size, so it is at least 3 with
        // two-byte sizes and 5 with four-byte ones. As ext_at therefore moves on in each round,
        // the loop ends.
        if (ext_size < 1 + width || ext_at + ext_size > limit) return false;
        uint8_t type = b.u8(ext_at);
        std::string data = b.data.substr(ext_at + 1, ext_size - 1 - width);
        if (type == 0 && level >= 2 && data.size() >= 2) {
            // The header's CRC, taken with its own field cleared.
            std::string copy = b.data.substr(at, end - at);
            size_t field = ext_at + 1 - at;
            uint16_t want = static_cast<uint16_t>(b.u8(ext_at + 1) | (b.u8(ext_at + 2) << 8));
            copy[field] = copy[field + 1] = 0;
            if (crc16(copy, 0, copy.size()) != want) return false;
        }
        // A name in an extension header replaces the one from the basic header.
        if (type == 1) base = data;
        if (type == 2) dir = data;
        size_t next_size = width == 2 ? b.u16(ext_at + ext_size - 2) : b.u32(ext_at + ext_size - 4);
        ext_at += ext_size;
        ext_size = next_size;
    }
    // A next equal to the size of the data is sound: the archive then ends without a closing zero
    // byte.
    if (next > b.data.size()) return false;
    dir = lzh_text(dir);
    // Directory "SRC\LIB\" and name "A.C" give "SRC/LIB/A.C".
    name = dir.empty() ? lzh_text(base) : dir + "/" + lzh_text(base);
    return true;
}

}  // namespace

bool has_name(const std::vector<std::string>& names, const std::string& name) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& n : names) {
        if (n.size() != name.size()) continue;
        size_t i = 0;
        while (i < n.size() && lower(n[i]) == lower(name[i])) ++i;
        if (i == n.size()) return true;
    }
    return false;
}

Directory lzh_directory(const std::string& path) {
    Directory d;
    Bytes b;
    if (!load(path, b, d)) return d;
    // An archive behind a self-extracting program starts at its first
    // sound header.
    size_t at = 0;
    std::string name;
    size_t next = 0;
    // A zero first byte marks an archive without members and an empty file has none either; both
    // skip the search and give ok with no names.
    if (!b.data.empty() && b.data[0] != 0 && !lzh_header(b, 0, name, next)) {
        at = std::string::npos;
        for (size_t i = 1; i + 22 <= b.data.size() && i < 65536; ++i) {
            // The two cheap comparisons come first, so that checksums are worked out only where a
            // method such as "-lh5-" may stand.
            if (b.data[i + 2] == '-' && b.data[i + 3] == 'l' && lzh_header(b, i, name, next)) {
                at = i;
                break;
            }
        }
        if (at == std::string::npos) {
            d.fault = "no LZH header";
            return d;
        }
    }
    // The chain ends at a zero byte or at the end of the data. An accepted header is at least 24
    // bytes long, so at grows in each round.
    while (at < b.data.size() && b.data[at] != 0) {
        if (!lzh_header(b, at, name, next)) {
            d.fault = "damaged header at offset " + std::to_string(at);
            return d;
        }
        d.names.push_back(name);
        d.stored.push_back(name);
        at = next;
    }
    d.ok = true;
    return d;
}

Directory arj_directory(const std::string& path) {
    Directory d;
    Bytes b;
    if (!load(path, b, d)) return d;
    // A header: 60 EA, its size, the basic header, its CRC-32, then
    // extended headers (size, data, CRC-32) up to a size of 0.
    auto header = [&](size_t at, size_t& basic, size_t& size, size_t& next) {
        if (!b.have(at, 4) || b.u8(at) != 0x60 || b.u8(at + 1) != 0xEA) return false;
        size = b.u16(at + 2);
        basic = at + 4;
        // A size of 0 is the end mark, 60 EA 00 00, which has no CRC behind it.
        if (size == 0) {
            next = basic;
            return true;
        }
        if (size > 2600 || !b.have(basic, size + 4) || crc32(b.data, basic, size) != b.u32(basic + size)) return false;
        size_t p = basic + size + 4;
        for (;;) {
            if (!b.have(p, 2)) return false;
            size_t ext = b.u16(p);
            p += 2;
            if (ext == 0) break;
            if (!b.have(p, ext + 4)) return false;
            p += ext + 4;
        }
        next = p;
        return true;
    };
    size_t at = 0, basic = 0, size = 0, next = 0;
    // The first header describes the archive itself and cannot be the end mark, hence the test for
    // size 0 here and in the search.
    if (!header(0, basic, size, next) || size == 0) {
        at = std::string::npos;
        for (size_t i = 1; i + 4 <= b.data.size(); ++i) {
            if (b.u8(i) == 0x60 && b.u8(i + 1) == 0xEA && header(i, basic, size, next) && size != 0) {
                at = i;
                break;
            }
        }
        if (at == std::string::npos) {
            d.fault = "no ARJ header";
            return d;
        }
    }
    at = next;   // past the main header
    for (;;) {
        // Unlike an LZH chain, this one has to reach its end mark: data that stops before it fails
        // here as a damaged header.
        if (!header(at, basic, size, next)) {
            d.fault = "damaged header at offset " + std::to_string(at);
            return d;
        }
        if (size == 0) break;
        size_t first = b.u8(basic);
        // The first byte is the length of the fixed part, with the name right behind it. At least
        // 30 bytes also keeps the packed size, read at offset 12 below, inside the checked header.
        if (first < 30 || first >= size) {
            d.fault = "damaged header at offset " + std::to_string(at);
            return d;
        }
        // The name ends at a zero byte; if there is none within the header, it ends with the
        // header.
        size_t name_end = b.data.find('\0', basic + first);
        if (name_end == std::string::npos || name_end >= basic + size) name_end = basic + size;
        d.stored.push_back(b.data.substr(basic + first, name_end - basic - first));
        d.names.push_back(to_slash(d.stored.back()));
        // The packed data follows the headers: with next at 100 and a packed size of 50, the next
        // header is at 150.
        at = next + b.u32(basic + 12);
        if (at > b.data.size()) {
            d.fault = "member data cut short";
            return d;
        }
    }
    d.ok = true;
    return d;
}

}  // namespace adapt
