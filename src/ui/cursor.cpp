/*
 * Moves, shapes and reads the cursor through BIOS calls. Hiding and showing both come down to
 * cur_shape, and the hidden state is kept in the shape itself, where cur_get reads it back.
 */
#include "ui/cursor.h"

#include <cstdint>

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/bios/video.h"
#include "ui/video_state.h"

namespace {
constexpr uint32_t kBiosEgaByte = pc::linear(pc::kBiosDataSeg, 0x87);
}

int cur_get(int& row, int& col) {
    uint8_t r = 0, c = 0, start = 0, end = 0;
    bios_get_cursor(0, r, c, start, end);
    row = r;
    col = c;
    return (start & 0x20) ? 1 : 0;
}

void cur_set(int row, int col) {
    bios_set_cursor_pos(0, static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void cur_hide() {
    if (cursor_tracking) return;
    cur_shape(0x26, 7);
}

void cur_show(int mode) {
    bool mono = video_state.mono_adapter || video_state.mono_forced;
    bool block = mode == CURSOR_BLOCK;
    if (mono) cur_shape(block ? 0 : 11, 12);
    else cur_shape(block ? 0 : 6, 7);
}

void cur_shape(int start, int end) {
    // Only bit 0 of the byte is cleared; its other bits stay as they are.
    if (video_state.ega || video_state.vga)
        pc::wr8(kBiosEgaByte, static_cast<uint8_t>(pc::rd8(kBiosEgaByte) & ~1u));
    bios_set_cursor_shape(static_cast<uint8_t>(start), static_cast<uint8_t>(end));
}
