/*
 * Computes a CRC-32 one byte at a time through a 256-entry table built at compile time; crc32_of
 * is a single crc32_add call plus the final inversion.
 */
#include "archive/crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // One step per bit: for i = 128, seven plain shifts leave 1, and the eighth yields
        // EDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kTable = make_table();

}  // namespace

uint32_t crc32_add(uint32_t crc, const uint8_t* data, size_t n) {
    while (n--) crc = kTable[(crc ^ *data++) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t crc32_of(const uint8_t* data, size_t n) { return crc32_add(kCrc32Start, data, n) ^ 0xFFFFFFFFu; }
