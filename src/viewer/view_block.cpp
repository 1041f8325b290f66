/*
 * Serves a file byte by byte in either direction from one block buffer. Stepping over a block's
 * edge or seeking to another block goes through vb_load, the one place that calls DOS. A failed
 * load leaves an empty block, which the callers take as the end.
 */
#include "viewer/view_block.h"

#include <cstdint>

#include "pc/dos/dos_files.h"

void vb_load(ViewBlock& b, uint32_t block) {
    b.block = block;
    // Set before reading, so a failed block is not tried again while it stays current.
    b.loaded = true;
    b.count = 0;
    b.pos = 0;
    if (block >= b.blocks) return;
    // DOS seeks take a signed offset here; a block beyond 2 GB reads as
    // nothing, which ends the data.
    uint64_t at = static_cast<uint64_t>(block) * kViewBlockSize;
    // Block 524287 is the last one reachable; 524288 × 4096 is already 2^31.
    if (at > INT32_MAX) return;
    uint32_t position = 0;
    if (dos_seek(b.handle, static_cast<int32_t>(at), SEEK_FROM_START, position) != 0) return;
    uint16_t done = 0;
    if (dos_read(b.handle, b.data, kViewBlockSize, done) != 0) done = 0;
    b.count = done > kViewBlockSize ? kViewBlockSize : done;
}

int vb_next(ViewBlock& b) {
    if (!b.loaded) vb_load(b, 0);
    if (b.pos >= b.count) {
        // Only a full block can have a successor.
        if (b.count < kViewBlockSize || b.block + 1 >= b.blocks) return -1;
        vb_load(b, b.block + 1);
        if (b.count == 0) return -1;
    }
    return b.data[b.pos++];
}

int vb_prev(ViewBlock& b) {
    if (!b.loaded) vb_load(b, 0);
    if (b.pos == 0) {
        if (b.block == 0) return -1;
        vb_load(b, b.block - 1);
        b.pos = b.count;
        if (b.count == 0) return -1;
    }
    return b.data[--b.pos];
}

uint32_t vb_tell(const ViewBlock& b) {
    if (!b.loaded) return 0;
    return b.block * static_cast<uint32_t>(kViewBlockSize) + static_cast<uint32_t>(b.pos);
}

void vb_seek(ViewBlock& b, uint32_t offset) {
    if (offset > b.length) offset = b.length;
    // With length 8192, offset 8192 gives block 2, which loads empty; vb_tell still answers 8192
    // and vb_prev steps into block 1.
    uint32_t block = offset / kViewBlockSize;
    if (!b.loaded || block != b.block) vb_load(b, block);
    int pos = static_cast<int>(offset % kViewBlockSize);
    b.pos = pos < b.count ? pos : b.count;
}

bool vb_at_end(ViewBlock& b) {
    if (vb_next(b) < 0) return true;
    vb_prev(b);
    return false;
}
