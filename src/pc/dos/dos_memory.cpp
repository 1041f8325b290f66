/*
 * Keeps memory as a chain of blocks whose headers lie in the emulated memory itself, the next one
 * at segment + 1 + size. Allocation takes the first free block that fits and joins free neighbours
 * as it walks, which is why freeing only clears the owner. Resizing uses the same join and cut
 * helpers, and the far heap calls convert bytes to paragraphs on top. mcb_init must build the
 * chain before anything else walks it.
 */
#include "pc/dos/dos_memory.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace pc {
namespace {

// Owner stamped on new blocks. While it is 0, dos_alloc stamps 8 instead, since owner 0 would mark
// the block free.
uint16_t current_psp = 0;
uint16_t chain_top = 0;   // first segment past conventional memory

bool valid_type(const McbHeader* m) { return m->type == 'M' || m->type == 'Z'; }

// Joins `seg`'s block with the free blocks that follow it.
void merge_free_after(uint16_t seg) {
    McbHeader* m = mcb_at(seg);
    // The joined block takes over its neighbour's type, so absorbing the 'Z' block ends the loop.
    // The extra 1 is the neighbour's header: 10 and 5 paragraphs join into 16.
    while (m->type == 'M') {
        uint16_t next = static_cast<uint16_t>(seg + 1 + m->size);
        McbHeader* n = mcb_at(next);
        if (!valid_type(n) || n->owner != 0) break;
        m->type = n->type;
        m->size = static_cast<uint16_t>(m->size + 1 + n->size);
        // Wiped so that the old header's segment no longer passes valid_type.
        std::memset(n, 0, sizeof(*n));
    }
}

// Cuts `seg`'s block to `paras`, making the rest a free block.
void split(uint16_t seg, uint16_t paras) {
    McbHeader* m = mcb_at(seg);
    if (m->size <= paras) return;
    // The new header costs a paragraph: 10 cut to 4 leaves 5 free, and 10 cut to 9 leaves a free
    // block of size 0.
    uint16_t rest = static_cast<uint16_t>(m->size - paras - 1);
    uint16_t next = static_cast<uint16_t>(seg + 1 + paras);
    McbHeader* n = mcb_at(next);
    std::memset(n, 0, sizeof(*n));
    // Copied before the front block becomes 'M', so the end of the chain moves to the remainder.
    n->type = m->type;
    n->owner = 0;
    n->size = rest;
    m->type = 'M';
    m->size = paras;
    merge_free_after(next);
}

}  // namespace

void mcb_init(uint16_t top_segment) {
    chain_top = top_segment;
    McbHeader* m = mcb_at(kFirstMcbSeg);
    std::memset(m, 0, sizeof(*m));
    m->type = 'Z';
    m->owner = 0;
    // One less for the header, so that segment + 1 + size lands exactly on top_segment.
    m->size = static_cast<uint16_t>(top_segment - kFirstMcbSeg - 1);
    current_psp = 0;
}

bool mcb_chain_valid() {
    uint16_t seg = kFirstMcbSeg;
    // Sizes can wrap the 16-bit segment and make the chain loop; the bound turns that into false.
    for (int guard = 0; guard < 0x10000; ++guard) {
        McbHeader* m = mcb_at(seg);
        if (!valid_type(m)) return false;
        if (m->type == 'Z') return true;
        seg = static_cast<uint16_t>(seg + 1 + m->size);
    }
    return false;
}

uint16_t mcb_alloc_for(uint16_t owner, uint16_t paras, const char* name) {
    uint16_t saved = current_psp;
    // Lent to dos_alloc as the owner and restored before the error check, so both outcomes leave
    // the current process unchanged.
    current_psp = owner;
    uint16_t seg = 0;
    uint16_t err = dos_alloc(paras, seg);
    current_psp = saved;
    if (err) return 0;
    McbHeader* m = mcb_at(static_cast<uint16_t>(seg - 1));
    std::memset(m->name, 0, sizeof(m->name));
    // A name of 8 characters or more fills the field and has no NUL.
    if (name) std::memcpy(m->name, name, std::min(std::strlen(name), sizeof(m->name)));
    return seg;
}

}  // namespace pc

// `segment` is set only on success and `largest` only on error 8. Even a refused request leaves
// the free neighbours it passed joined.
uint16_t dos_alloc(uint16_t paras, uint16_t& segment, uint16_t* largest) {
    uint16_t seg = pc::kFirstMcbSeg;
    uint16_t best = 0;
    for (;;) {
        McbHeader* m = mcb_at(seg);
        if (!pc::valid_type(m)) return DOSERR_MCB_DESTROYED;
        if (m->owner == 0) {
            pc::merge_free_after(seg);
            if (m->size >= paras) {
                pc::split(seg, paras);
                m->owner = pc::current_psp ? pc::current_psp : 8;
                segment = static_cast<uint16_t>(seg + 1);
                return 0;
            }
            if (m->size > best) best = m->size;
        }
        if (m->type == 'Z') break;
        seg = static_cast<uint16_t>(seg + 1 + m->size);
    }
    if (largest) *largest = best;
    return DOSERR_INSUFFICIENT_MEMORY;
}

uint16_t dos_free(uint16_t segment) {
    if (segment <= pc::kFirstMcbSeg) return DOSERR_INVALID_BLOCK;
    McbHeader* m = mcb_at(static_cast<uint16_t>(segment - 1));
    if (!pc::valid_type(m)) return DOSERR_INVALID_BLOCK;
    // Joining with free neighbours waits for the next dos_alloc walk or a resize of the block
    // below.
    m->owner = 0;
    return 0;
}

uint16_t dos_resize(uint16_t segment, uint16_t paras, uint16_t* largest) {
    if (segment <= pc::kFirstMcbSeg) return DOSERR_INVALID_BLOCK;
    uint16_t seg = static_cast<uint16_t>(segment - 1);
    McbHeader* m = mcb_at(seg);
    if (!pc::valid_type(m)) return DOSERR_INVALID_BLOCK;
    if (paras <= m->size) {
        pc::split(seg, paras);
        return 0;
    }
    // Growth is in place, upwards only, and is not undone on failure: a block of 10 followed by 5
    // free that asks for 20 is refused but now holds 16, the size reported in `largest`.
    pc::merge_free_after(seg);
    if (m->size >= paras) {
        pc::split(seg, paras);
        return 0;
    }
    if (largest) *largest = m->size;
    return DOSERR_INSUFFICIENT_MEMORY;
}

uint16_t dos_largest_free() {
    uint16_t seg = 0;
    // Stays 0 if the chain is damaged, because dos_alloc then returns without setting it.
    uint16_t largest = 0;
    (void)dos_alloc(0xFFFF, seg, &largest);  // always refused: asked for the size of the largest block only
    return largest;
}

uint16_t dos_get_psp() { return pc::current_psp; }
void dos_set_psp(uint16_t psp) { pc::current_psp = psp; }

FarPtr dos_farmalloc(uint32_t bytes) {
    uint32_t paras = (bytes + 15) / 16;
    // Zero covers both an empty request and one so large that adding 15 wrapped. Otherwise 16
    // bytes take 1 paragraph and 17 take 2.
    if (paras == 0 || paras > 0xFFFF) return FarPtr();
    uint16_t seg = 0;
    if (dos_alloc(static_cast<uint16_t>(paras), seg)) return FarPtr();
    return FarPtr(seg, 0);
}

FarPtr dos_farcalloc(uint32_t bytes) {
    FarPtr p = dos_farmalloc(bytes);
    // Clears the bytes asked for, not the rest of the last paragraph.
    if (!p.is_null()) std::memset(p.host(), 0, bytes);
    return p;
}

void dos_farfree(FarPtr p) {
    if (!p.is_null()) (void)dos_free(p.seg);  // farfree has no result, as the run-time library's has none
}

// Widened before multiplying, as 4096 paragraphs already make 65536 bytes.
uint32_t dos_coreleft() { return static_cast<uint32_t>(dos_largest_free()) * 16u; }
