// The expanded-memory manager (LIM EMS 4.0).
//
// Present when pc::settings().ems_kb is not 0, with that many kilobytes in
// 16 KB pages (at most 2048 pages). A program finds it as DOS programs do:
// the INT 67h vector's segment holds a character-device header whose name
// at offset 0Ah is "EMMXXXX0", and the device "EMMXXXX0" opens through DOS
// and answers its output status (INT 21h 4407h) as ready. Without a manager
// INT 67h points at the BIOS's bare return and the name is an ordinary,
// missing, file.
//
// The page frame is real memory: four 16 KB physical pages at E000h. The
// logical pages live in host memory and are copied, not aliased: mapping a
// logical page into a physical page first saves what that physical page
// holds back to the logical page it showed, then copies the new page in;
// unmapping (logical page FFFFh) saves and leaves the frame as it was.
//
// Functions (AH; AH = 0 on return is success, else the error code):
// 40h status, 41h page frame (BX), 42h pages (BX free, DX total),
// 43h allocate BX pages (DX = handle), 44h map AL = physical page,
// BX = logical page, DX = handle, 45h free, 46h version (AL = 40h),
// 47h/48h save/restore the page map for handle DX, 4Bh handle count,
// 4Ch pages of a handle, 4Dh pages of every handle (ES:DI), 4Eh page map
// to ES:DI (AL = 0), from DS:SI (1), both (2), its size in AL (3),
// 53h handle name get (AL = 0, to ES:DI) and set (AL = 1, from DS:SI).
// Handle 0 is the system's: it always exists and freeing it only returns
// its pages.
#pragma once

#include <cstdint>

#include "pc/interrupts.h"
#include "pc/memory.h"

enum EmsError : uint8_t {
    EMSERR_SOFTWARE = 0x80,
    EMSERR_HARDWARE = 0x81,
    EMSERR_INVALID_HANDLE = 0x83,
    EMSERR_UNDEFINED_FUNCTION = 0x84,
    EMSERR_NO_HANDLES = 0x85,
    EMSERR_SAVE_RESTORE = 0x86,
    EMSERR_MORE_THAN_TOTAL = 0x87,
    EMSERR_MORE_THAN_FREE = 0x88,
    EMSERR_ZERO_PAGES = 0x89,
    EMSERR_LOGICAL_PAGE = 0x8A,
    EMSERR_PHYSICAL_PAGE = 0x8B,
    EMSERR_SAVE_AREA_FULL = 0x8C,
    EMSERR_ALREADY_SAVED = 0x8D,
    EMSERR_NOT_SAVED = 0x8E,
    EMSERR_UNDEFINED_SUBFUNCTION = 0x8F,
    EMSERR_NAME_EXISTS = 0xA1,
    EMSERR_MAP_CORRUPTED = 0xA3,
};

// The character-device header a driver starts with.
struct DeviceHeader {
    FarPtr next;        // FFFF:FFFF for the last driver
    le16 attributes;
    le16 strategy;
    le16 interrupt;
    char name[8];
};
static_assert(sizeof(DeviceHeader) == 18 && offsetof(DeviceHeader, name) == 0x0A);

// One physical page in the map of function 4Eh.
struct EmsMapEntry {
    le16 handle;   // FFFFh when the page shows nothing
    le16 page;
};
static_assert(sizeof(EmsMapEntry) == 4);

// INT 67h as a program issues it (through the vector).
void int67(Regs& r);

namespace pc {

constexpr uint16_t kEmsFrameSeg = 0xE000;
constexpr uint16_t kEmsDriverSeg = 0x0500;   // the manager's header and code
constexpr int kEmsPhysicalPages = 4;
constexpr uint32_t kEmsPageBytes = 16384;
constexpr int kEmsHandles = 255;
constexpr uint8_t kEmsMapBytes = kEmsPhysicalPages * sizeof(EmsMapEntry);

// Installs the manager when the settings ask for one (boot calls it).
void ems_init();

}  // namespace pc
