/*
 * Defines the zero-initialised array behind the PC's memory and maps host addresses back to far
 * pointers.
 */
#include "pc/memory.h"

namespace pc {
alignas(16) uint8_t memory[kMemorySize];
}  // namespace pc

bool in_pc_memory(const void* host_address) {
    auto p = static_cast<const uint8_t*>(host_address);
    return p >= pc::memory && p < pc::memory + pc::kMemorySize;
}

FarPtr far_of(const void* host_address) {
    if (!host_address) return FarPtr();
    auto lin = static_cast<uint32_t>(static_cast<const uint8_t*>(host_address) - pc::memory);
    // Linear 12345h becomes 1234:0005.
    return FarPtr::from_linear(lin);
}
