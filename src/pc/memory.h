// The PC's real-mode address space: 1 MB of conventional and upper memory
// (plus the 64 KB high memory area), the interrupt vector table at 0000:0000
// and the BIOS data area at 0040:0000. Everything TRUX keeps in "DOS memory"
// lives in this array, so records have their DOS sizes and far pointers are
// four bytes (offset, then segment).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace pc {

constexpr uint32_t kMemorySize = 0x110000;  // 1 MB + HMA
extern uint8_t memory[kMemorySize];

constexpr uint32_t linear(uint16_t seg, uint16_t off) {
    return (static_cast<uint32_t>(seg) << 4) + off;
}

inline uint8_t* at(uint32_t lin) { return memory + lin; }
inline uint8_t* at(uint16_t seg, uint16_t off) { return memory + linear(seg, off); }

inline uint8_t rd8(uint32_t lin) { return memory[lin]; }
inline void wr8(uint32_t lin, uint8_t v) { memory[lin] = v; }
inline uint16_t rd16(uint32_t lin) {
    return static_cast<uint16_t>(memory[lin] | (memory[lin + 1] << 8));
}
inline void wr16(uint32_t lin, uint16_t v) {
    memory[lin] = static_cast<uint8_t>(v);
    memory[lin + 1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t rd32(uint32_t lin) { return rd16(lin) | (static_cast<uint32_t>(rd16(lin + 2)) << 16); }
inline void wr32(uint32_t lin, uint32_t v) {
    wr16(lin, static_cast<uint16_t>(v));
    wr16(lin + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace pc

// Little-endian fields for records laid out byte for byte as on disk or in
// DOS memory. They have alignment 1, so a record of them has no padding.
struct le16 {
    uint8_t b[2];
    le16() = default;
    constexpr le16(uint16_t v) : b{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)} {}
    constexpr operator uint16_t() const { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
    constexpr le16& operator=(uint16_t v) {
        b[0] = static_cast<uint8_t>(v);
        b[1] = static_cast<uint8_t>(v >> 8);
        return *this;
    }
};

struct le32 {
    uint8_t b[4];
    le32() = default;
    constexpr le32(uint32_t v)
        : b{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)} {}
    constexpr operator uint32_t() const {
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    constexpr le32& operator=(uint32_t v) {
        *this = le32(v);
        return *this;
    }
};

// A far pointer as DOS stores it: offset word, then segment word.
struct FarPtr {
    le16 off;
    le16 seg;
    FarPtr() = default;
    constexpr FarPtr(uint16_t s, uint16_t o) : off(o), seg(s) {}
    static FarPtr from_linear(uint32_t lin) {
        return FarPtr(static_cast<uint16_t>(lin >> 4), static_cast<uint16_t>(lin & 0xF));
    }
    constexpr bool is_null() const { return uint16_t(off) == 0 && uint16_t(seg) == 0; }
    constexpr uint32_t linear() const { return pc::linear(seg, off); }
    // The host address of what the pointer points at; null for a null pointer.
    uint8_t* host() const { return is_null() ? nullptr : pc::at(linear()); }
    char* str() const { return reinterpret_cast<char*>(host()); }
    constexpr uint32_t raw() const { return (static_cast<uint32_t>(uint16_t(seg)) << 16) | uint16_t(off); }
    friend constexpr bool operator==(const FarPtr& a, const FarPtr& b) { return a.raw() == b.raw(); }
};
static_assert(std::is_trivial_v<le16> && std::is_trivial_v<FarPtr>);
static_assert(sizeof(le16) == 2 && sizeof(le32) == 4 && sizeof(FarPtr) == 4);

// A typed view of a record that lives in DOS memory.
template <typename T>
inline T* dos_ref(FarPtr p) {
    static_assert(alignof(T) == 1, "records in DOS memory must be byte-aligned");
    return reinterpret_cast<T*>(p.host());
}

// The far pointer for a host address inside the PC's memory (normalised:
// offset 0..15). The address must lie inside pc::memory.
FarPtr far_of(const void* host_address);
bool in_pc_memory(const void* host_address);
