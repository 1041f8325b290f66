// The screen store: 64 KB of XMS or EMS that start-up reserves for whole
// screen images, in eight areas of 8000 bytes (a 50-line screen). Area 0
// holds the DOS screen as found, areas 1 and 2 the two working screens, the
// rest the saves of the browsers and windows. Without a store every screen
// save uses a conventional buffer instead.
#pragma once

#include <cstdint>

#include "pc/memory.h"

constexpr int kScreenAreas = 8;
constexpr uint32_t kScreenAreaBytes = 8000;

// The store in use: 'X' (XMS), 'E' (EMS) or 0; the XMS block's handle or
// the EMS handle; and the EMS page frame. Forgotten when the machine boots.
struct ScreenStore {
    char kind;
    uint16_t xms_handle;
    uint16_t ems_handle;
    uint16_t ems_frame;
};
extern ScreenStore screen_store_state;

// Tries one memory-use letter: 'X' takes a 64 KB XMS block unless TRUXXMS
// is set; 'E' four EMS pages mapped to the page frame (and named "TRUX")
// unless TRUXEMS is set or XMS is already taken; any other letter nothing.
// True when the store was taken.
bool screen_store_try(char letter);
// Frees the XMS block or the EMS pages (program end).
void screen_store_release();

// 'X', 'E' or 0.
char screen_store_kind();
// The XMS handle of the store (0 without an XMS store) and
// the byte offset of an area in it.
uint16_t screen_store_xms_handle();
constexpr uint32_t screen_area_offset(int area) { return static_cast<uint32_t>(area) * kScreenAreaBytes; }
// The EMS area's far address in the page frame; null without an EMS store.
FarPtr screen_store_ems_area(int area);
// True when TRUX holds EMS pages for the store, and their handle.
bool screen_store_holds_ems();

// The whole screen into (out of) an area of the store. 0 on success; 1
// when there is no store or the area is not one of the eight; for XMS the
// driver's error (reported as the screen layer reports it).
int screen_store_save(int area);
int screen_store_restore(int area);
// Maps the store's four EMS pages to the page frame again (0, or the
// manager's status; 0 as well without an EMS store).
uint8_t screen_store_map();

// The whole screen as shown (its rows, 160 bytes each) into (out of) the XMS
// block `handle` at byte `offset`. A failed move is reported on the DOS
// console and a key is awaited. 0, or the XMS error code.
int screen_xms_move(bool to_xms, uint16_t handle, uint32_t offset);
