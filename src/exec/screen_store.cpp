/*
 * Reserves one block of XMS or EMS and copies whole text screens between video memory and its
 * areas. screen_store_try fills screen_store_state, and its kind then decides which path each
 * save, restore and release takes. XMS images go through a driver move, while EMS images are plain
 * memory copies through the page frame. The EMS copies therefore need the store's four pages
 * mapped, which screen_store_map does again after something else has used the frame.
 */
#include "exec/screen_store.h"

#include <cstring>

#include "exec/ems.h"
#include "exec/xms.h"
#include "pc/bios/keyboard.h"
#include "pc/clib/runtime.h"
#include "pc/machine.h"
#include "ui/format.h"
#include "ui/video_state.h"

ScreenStore screen_store_state;

namespace {

// Eight areas of 8000 bytes take 64000 bytes, which fits in 64 KB, or in four EMS pages of 16 KB.
constexpr uint16_t kStoreKb = 64;
constexpr uint16_t kStorePages = 4;

// A new machine has no store yet.
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { screen_store_state = ScreenStore{}; });

ScreenStore& store() { return screen_store_state; }

bool area_ok(int area) { return area >= 0 && area < kScreenAreas; }

// A whole screen, never more than an area holds.
uint32_t screen_image_bytes() {
    // 25 rows give 4000 bytes and 50 rows give 8000; 60 rows would give 9600 and are cut to 8000,
    // so that an EMS copy cannot run into the next area.
    uint32_t bytes = static_cast<uint32_t>(video_state.rows) * 160;
    return bytes > kScreenAreaBytes ? kScreenAreaBytes : bytes;
}

// The store is changed only once the block is allocated, so a failure leaves it empty and another
// letter can still be tried.
bool try_xms(ScreenStore& s) {
    if (rt_getenv("TRUXXMS")) return false;
    if (!xms_detect()) return false;
    uint16_t handle = 0;
    if (xms_alloc(kStoreKb, &handle) != 0) return false;
    s.kind = 'X';
    s.xms_handle = handle;
    return true;
}

bool try_ems(ScreenStore& s) {
    if (rt_getenv("TRUXEMS") || s.kind == 'X') return false;
    // Must come before the other EMS calls, which refuse to run until detection has set the
    // presence flag.
    if (!ems_detect()) return false;
    if (ems_status() != 0) return false;
    uint16_t frame = 0;
    if (ems_page_frame(&frame) != 0 || frame == 0) return false;
    uint16_t handle = 0;
    if (ems_alloc(&handle, kStorePages) != 0) return false;
    if (ems_map_four(0, 1, 2, 3, handle) != 0) {
        // The pages are of no use unmapped; give them back.
        ems_free(handle);
        return false;
    }
    uint8_t version = 0;
    if (ems_version(&version) == 0 && version >= 0x27) {
        // A 3.x manager refuses the call; the name is only a courtesy.
        FarPtr name = pc::static_alloc(9);
        if (!name.is_null()) {
            // Seven characters and the terminating null make up the eight bytes of an EMS handle
            // name. The buffer comes from the machine's memory because the manager is given its
            // address in DS:SI.
            std::memcpy(name.host(), "TRUX   ", 8);
            ems_set_name(handle, name);
        }
    }
    s.kind = 'E';
    s.ems_handle = handle;
    s.ems_frame = frame;
    return true;
}

}  // namespace

bool screen_store_try(char letter) {
    ScreenStore& s = store();
    // The first store taken stays; a second try would otherwise overwrite its handle, and the
    // block could no longer be freed.
    if (s.kind) return false;
    if (letter == 'X') return try_xms(s);
    if (letter == 'E') return try_ems(s);
    return false;
}

void screen_store_release() {
    ScreenStore& s = store();
    if (s.kind == 'X') xms_free(s.xms_handle);
    else if (s.kind == 'E') ems_free(s.ems_handle);
    // Clearing the kind makes a second release do nothing and lets screen_store_try take a store
    // again.
    s = ScreenStore{};
}

char screen_store_kind() { return store().kind; }

uint16_t screen_store_xms_handle() {
    const ScreenStore& s = store();
    return s.kind == 'X' ? s.xms_handle : 0;
}

FarPtr screen_store_ems_area(int area) {
    const ScreenStore& s = store();
    if (s.kind != 'E' || !area_ok(area)) return FarPtr();
    // The last area, 7, starts at 56000, so every valid offset fits in 16 bits and one segment
    // reaches the whole store.
    return FarPtr(s.ems_frame, static_cast<uint16_t>(screen_area_offset(area)));
}

bool screen_store_holds_ems() { return store().kind == 'E'; }

uint8_t screen_store_map() {
    const ScreenStore& s = store();
    if (s.kind != 'E') return 0;
    return ems_map_four(0, 1, 2, 3, s.ems_handle);
}

// The area is checked before the kind, so a bad number gives 1 with any store. The EMS copy has no
// status of its own and does not check that the pages are mapped.
int screen_store_save(int area) {
    const ScreenStore& s = store();
    if (!area_ok(area)) return 1;
    if (s.kind == 'X') return screen_xms_move(true, s.xms_handle, screen_area_offset(area));
    if (s.kind == 'E') {
        std::memmove(screen_store_ems_area(area).host(), pc::at(video_state.video_segment, 0),
                     screen_image_bytes());
        return 0;
    }
    return 1;
}

int screen_store_restore(int area) {
    const ScreenStore& s = store();
    if (!area_ok(area)) return 1;
    if (s.kind == 'X') return screen_xms_move(false, s.xms_handle, screen_area_offset(area));
    if (s.kind == 'E') {
        std::memmove(pc::at(video_state.video_segment, 0), screen_store_ems_area(area).host(),
                     screen_image_bytes());
        return 0;
    }
    return 1;
}

int screen_xms_move(bool to_xms, uint16_t handle, uint32_t offset) {
    // The rows the screen shows now, 160 bytes each.
    uint32_t bytes = static_cast<uint32_t>(video_state.rows) * 160;
    // XMS moves need an even length, which 160 bytes a row guarantees.
    uint8_t status = xms_move_conventional(to_xms, FarPtr(video_state.video_segment, 0), handle, offset, bytes);
    if (status != 0) {
        dos_format("move xms error=%d\n", status);
        // Holds the message on the screen until a key is pressed; the status still goes back to
        // the caller.
        bios_read_key();
    }
    return status;
}
