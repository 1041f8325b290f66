// The CRC-32 that ARJ and RAR protect their headers with: the reflected
// polynomial EDB88320, started at all ones and inverted at the end.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t crc32_of(const uint8_t* data, size_t n);
// The same over data that comes in pieces: start with kCrc32Start, feed
// each piece, and invert the result at the end.
constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;
uint32_t crc32_add(uint32_t crc, const uint8_t* data, size_t n);
