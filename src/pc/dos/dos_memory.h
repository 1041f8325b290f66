// DOS memory management over the memory control block chain.
//
// A control block is one paragraph: type byte 'M' (more follow) or 'Z'
// (last), owner PSP word (0 = free), size word in paragraphs, then 8 bytes
// of which DOS 4+ keeps the owner's name in the last 8. The block's data
// starts one paragraph above it.
#pragma once

#include <cstdint>

#include "pc/memory.h"

struct McbHeader {
    uint8_t type;   // 'M' or 'Z'
    le16 owner;     // PSP segment of the owner, 0 = free
    le16 size;      // paragraphs of data
    uint8_t reserved[3];
    char name[8];
};
static_assert(sizeof(McbHeader) == 16);

inline McbHeader* mcb_at(uint16_t seg) { return reinterpret_cast<McbHeader*>(pc::at(seg, 0)); }

// DOS error codes returned by the services.
enum DosError : uint16_t {
    DOSERR_NONE = 0,
    DOSERR_INVALID_FUNCTION = 1,
    DOSERR_FILE_NOT_FOUND = 2,
    DOSERR_PATH_NOT_FOUND = 3,
    DOSERR_TOO_MANY_OPEN = 4,
    DOSERR_ACCESS_DENIED = 5,
    DOSERR_INVALID_HANDLE = 6,
    DOSERR_MCB_DESTROYED = 7,
    DOSERR_INSUFFICIENT_MEMORY = 8,
    DOSERR_INVALID_BLOCK = 9,
    DOSERR_BAD_ENVIRONMENT = 10,
    DOSERR_BAD_FORMAT = 11,
    DOSERR_INVALID_ACCESS = 12,
    DOSERR_INVALID_DATA = 13,
    DOSERR_INVALID_DRIVE = 15,
    DOSERR_CURRENT_DIRECTORY = 16,
    DOSERR_NOT_SAME_DEVICE = 17,
    DOSERR_NO_MORE_FILES = 18,
    DOSERR_WRITE_PROTECT = 19,
    DOSERR_NOT_READY = 21,
    DOSERR_GENERAL_FAILURE = 31,
    DOSERR_SHARING_VIOLATION = 32,
    DOSERR_FILE_EXISTS = 80,
    DOSERR_CANNOT_MAKE = 82,
    DOSERR_FAIL_INT24 = 83,
};

// INT 21h 48h: allocate `paras` paragraphs for the current process.
// Returns 0 and the segment of the data, or an error and (for error 8) the
// size of the largest free block in `largest`.
[[nodiscard]] uint16_t dos_alloc(uint16_t paras, uint16_t& segment, uint16_t* largest = nullptr);
// INT 21h 49h: free the block whose data starts at `segment`.
[[nodiscard]] uint16_t dos_free(uint16_t segment);
// INT 21h 4Ah: resize the block at `segment`; on error 8 `largest` gets the
// most it could grow to.
[[nodiscard]] uint16_t dos_resize(uint16_t segment, uint16_t paras, uint16_t* largest = nullptr);
// Largest free block in paragraphs (what 48h with FFFFh answers).
uint16_t dos_largest_free();
// INT 21h 62h / 51h: the current PSP; 50h sets it.
uint16_t dos_get_psp();
void dos_set_psp(uint16_t psp);

// Byte-sized helpers for the run-time library's far heap: blocks of bytes
// rounded up to paragraphs. Null on failure.
[[nodiscard]] FarPtr dos_farmalloc(uint32_t bytes);
[[nodiscard]] FarPtr dos_farcalloc(uint32_t bytes);
void dos_farfree(FarPtr p);
// What the run-time library reports as free memory: the largest free block
// in bytes.
uint32_t dos_coreleft();

namespace pc {
// Sets up an empty chain from kFirstMcbSeg to the top of conventional memory.
void mcb_init(uint16_t top_segment);
// Carves a block for `owner` out of free memory (used at boot for the
// environment and the program). Returns the data segment or 0.
uint16_t mcb_alloc_for(uint16_t owner, uint16_t paras, const char* name);
// Walks the chain; false when a block's type byte is neither 'M' nor 'Z'.
bool mcb_chain_valid();
}  // namespace pc
