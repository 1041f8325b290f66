/*
 * Answers extended-memory calls from a table of numbered blocks whose bytes sit in host vectors;
 * each call takes its arguments from the PC registers and leaves its result or error code there.
 * xms_init rebuilds the shared state and, when memory is configured, hooks both the entry point
 * and the multiplex query that leads programs to it; calls through the entry and direct calls end
 * in the same dispatch. A handle is the table index plus one and is looked up again on each use.
 * Free memory is worked out from the blocks' sizes, so there is no separate count to keep in step.
 */
#include "pc/drivers/xms_driver.h"

#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "pc/multiplex.h"

namespace pc {
namespace {

// A free slot equals Block{}, so freeing drops bytes, locks and base in one assignment. The used
// flag is separate from the size because a block of 0 KB is a valid allocation.
struct Block {
    bool used = false;
    uint8_t locks = 0;
    uint32_t base = 0;              // the linear address a lock reports
    std::vector<uint8_t> data;      // size in KB * 1024
};

struct Driver {
    bool present = false;
    uint32_t total_kb = 0;
    uint16_t version = 0x0200;
    bool a20_global = false;
    uint32_t a20_local = 0;
    uint32_t next_base = 0;
    FarPtr entry;
    Block blocks[kXmsHandles];
};
Driver drv;

// Where a lock says a block lies: above the high memory area, each block
// after the one before. Nobody dereferences it; only the move reaches the
// contents.
constexpr uint32_t kExtendedBase = 0x110000;

uint32_t kb_of(const Block& b) { return static_cast<uint32_t>(b.data.size() / 1024); }

uint32_t free_kb() {
    uint32_t used = 0;
    for (const auto& b : drv.blocks)
        if (b.used) used += kb_of(b);
    return used >= drv.total_kb ? 0 : drv.total_kb - used;
}

void ok(Regs& r) {
    r.ax = 1;
    r.set_bl(0);
}
void fail(Regs& r, uint8_t code) {
    r.ax = 0;
    r.set_bl(code);
}

// Handles run from 1 to kXmsHandles; 0 must be turned away first, as it would index slot -1. A
// freed handle gives null too, so callers need only the one test.
Block* block_of(uint16_t handle) {
    if (handle == 0 || handle > kXmsHandles) return nullptr;
    Block& b = drv.blocks[handle - 1];
    return b.used ? &b : nullptr;
}

// Needs the block's final size, by which next_base moves on. After xms_init a first block of 64 KB
// gets 110000h and the next one 120000h; freeing a block does not move next_base back.
void assign_base(Block& b) {
    b.base = kExtendedBase + drv.next_base;
    drv.next_base += static_cast<uint32_t>(b.data.size());
}

// One side of a move: its bytes, or an error code for that side.
struct Side {
    uint8_t* p = nullptr;
    uint32_t lin = 0;    // for overlap checks within one space
    int space = 0;       // 0 conventional, else handle
};

uint8_t resolve(uint16_t handle, uint32_t offset, uint32_t length, bool source, Side& s) {
    uint8_t bad_handle = source ? XMSERR_INVALID_SOURCE_HANDLE : XMSERR_INVALID_DEST_HANDLE;
    uint8_t bad_offset = source ? XMSERR_INVALID_SOURCE_OFFSET : XMSERR_INVALID_DEST_OFFSET;
    if (handle == 0) {
        uint32_t lin = linear(static_cast<uint16_t>(offset >> 16), static_cast<uint16_t>(offset));
        if (lin >= kMemorySize) return bad_offset;
        if (length > kMemorySize - lin) return XMSERR_INVALID_LENGTH;
        s.p = memory + lin;
        s.lin = lin;
        s.space = 0;
        return 0;
    }
    Block* b = block_of(handle);
    if (!b) return bad_handle;
    uint32_t size = static_cast<uint32_t>(b->data.size());
    if (offset > size) return bad_offset;
    // offset is at most size here, so the subtraction cannot wrap, as offset + length could. In a
    // 1024-byte block, offset 1000 takes a length of 24 but not 25.
    if (length > size - offset) return XMSERR_INVALID_LENGTH;
    s.p = b->data.data() + offset;
    s.lin = offset;
    s.space = handle;
    return 0;
}

void move(Regs& r) {
    uint32_t lin = linear(r.ds, r.si);
    if (lin + sizeof(XmsMove) > kMemorySize) return fail(r, XMSERR_INVALID_LENGTH);
    XmsMove m;
    std::memcpy(&m, memory + lin, sizeof m);
    uint32_t length = m.length;
    Side src, dst;
    // The source is checked before the destination, and both before the even length, which decides
    // the code reported when several things are wrong. No byte is copied until every check has
    // passed.
    if (uint8_t e = resolve(m.source_handle, m.source_offset, length, true, src)) return fail(r, e);
    if (uint8_t e = resolve(m.dest_handle, m.dest_offset, length, false, dst)) return fail(r, e);
    if (length & 1) return fail(r, XMSERR_INVALID_LENGTH);
    // Only a move towards higher addresses may overlap its own source.
    if (src.space == dst.space && src.lin > dst.lin && src.lin < dst.lin + length)
        return fail(r, XMSERR_INVALID_OVERLAP);
    if (length) std::memmove(dst.p, src.p, length);
    ok(r);
}

void allocate(Regs& r) {
    uint32_t kb = r.dx;
    int slot = -1;
    for (int i = 0; i < kXmsHandles; ++i)
        if (!drv.blocks[i].used) {
            slot = i;
            break;
        }
    if (slot < 0) return fail(r, XMSERR_NO_HANDLES);
    if (kb > free_kb()) return fail(r, XMSERR_ALL_ALLOCATED);
    Block& b = drv.blocks[slot];
    b = Block{};
    b.used = true;
    b.data.assign(static_cast<size_t>(kb) * 1024, 0);
    assign_base(b);
    r.ax = 1;
    r.dx = static_cast<uint16_t>(slot + 1);
    r.set_bl(0);
}

void reallocate(Regs& r) {
    Block* b = block_of(r.dx);
    if (!b) return fail(r, XMSERR_INVALID_HANDLE);
    if (b->locks) return fail(r, XMSERR_LOCKED);
    uint32_t want = r.bx;
    // Only growth is held against free memory: with 20 KB free, a 60 KB block can become 80 KB but
    // not 81.
    if (want > kb_of(*b) && want - kb_of(*b) > free_kb()) return fail(r, XMSERR_ALL_ALLOCATED);
    b->data.resize(static_cast<size_t>(want) * 1024, 0);
    // Even shrinking gives the block a new base, so a locked block, whose address the program has
    // been told, must be refused before this.
    assign_base(*b);
    ok(r);
}

void dispatch(Regs& r) {
    switch (r.ah()) {
    case 0x00:
        r.ax = drv.version;
        r.bx = 0x0100;
        r.dx = 0;
        return;
    case 0x01:
    case 0x02:
        return fail(r, XMSERR_NO_HMA);
    case 0x03:
        drv.a20_global = true;
        return ok(r);
    case 0x04:
        drv.a20_global = false;
        return ok(r);
    case 0x05:
        ++drv.a20_local;
        return ok(r);
    case 0x06:
        if (drv.a20_local) --drv.a20_local;
        return ok(r);
    case 0x07:
        r.ax = (drv.a20_global || drv.a20_local) ? 1 : 0;
        r.set_bl(0);
        return;
    case 0x08: {
        uint32_t f = free_kb();
        // Blocks are separate host vectors, so no gaps split the free space and the largest block
        // equals the total. xms_init caps the total at FFFFh, so the casts lose nothing.
        r.ax = static_cast<uint16_t>(f);
        r.dx = static_cast<uint16_t>(f);
        r.set_bl(f ? 0 : XMSERR_ALL_ALLOCATED);
        return;
    }
    case 0x09:
        return allocate(r);
    case 0x0A: {
        Block* b = block_of(r.dx);
        if (!b) return fail(r, XMSERR_INVALID_HANDLE);
        if (b->locks) return fail(r, XMSERR_LOCKED);
        *b = Block{};
        return ok(r);
    }
    case 0x0B:
        return move(r);
    case 0x0C: {
        Block* b = block_of(r.dx);
        if (!b) return fail(r, XMSERR_INVALID_HANDLE);
        // The count has 8 bits: a 256th lock would wrap it to 0 and the block would pass for
        // unlocked.
        if (b->locks == 0xFF) return fail(r, XMSERR_LOCK_OVERFLOW);
        ++b->locks;
        r.ax = 1;
        r.dx = static_cast<uint16_t>(b->base >> 16);
        r.bx = static_cast<uint16_t>(b->base);
        return;
    }
    case 0x0D: {
        Block* b = block_of(r.dx);
        if (!b) return fail(r, XMSERR_INVALID_HANDLE);
        if (!b->locks) return fail(r, XMSERR_NOT_LOCKED);
        --b->locks;
        return ok(r);
    }
    case 0x0E: {
        Block* b = block_of(r.dx);
        if (!b) return fail(r, XMSERR_INVALID_HANDLE);
        int free_handles = 0;
        for (const auto& x : drv.blocks)
            if (!x.used) ++free_handles;
        r.ax = 1;
        r.set_bh(b->locks);
        r.set_bl(static_cast<uint8_t>(free_handles));
        r.dx = static_cast<uint16_t>(kb_of(*b));
        return;
    }
    case 0x0F:
        return reallocate(r);
    default:
        return fail(r, XMSERR_NOT_IMPLEMENTED);
    }
}

}  // namespace

void xms_init() {
    drv = Driver{};
    if (settings().xms_kb == 0) return;
    drv.present = true;
    drv.total_kb = settings().xms_kb > 0xFFFF ? 0xFFFF : settings().xms_kb;
    drv.entry = rom_code_address();
    register_code(drv.entry, dispatch);
    multiplex_register(0x43, [](Regs& r) {
        // Tested when the query arrives, not when the handler is registered, so the handler
        // declines if a later xms_init leaves no driver.
        if (!drv.present) return false;
        if (r.al() == 0x00) {
            r.set_al(0x80);
            return true;
        }
        if (r.al() == 0x10) {
            r.es = drv.entry.seg;
            r.bx = drv.entry.off;
            return true;
        }
        return false;
    });
}

FarPtr xms_entry() { return drv.present ? drv.entry : FarPtr(); }

// xms_init puts the version back to 0200h, so a call before it has no lasting effect.
void xms_model_set_version(uint16_t bcd) { drv.version = bcd; }

}  // namespace pc

void xms_driver_call(Regs& r) {
    if (!pc::drv.present) {
        r.ax = 0;
        r.set_bl(XMSERR_NOT_IMPLEMENTED);
        return;
    }
    pc::dispatch(r);
}
