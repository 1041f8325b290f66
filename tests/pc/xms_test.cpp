/*
 * Tests the extended memory driver on a freshly booted PC, with 100 KB of such memory except where
 * a test boots without it. Requests go in as register sets with the function number in AH, and
 * come back with the result in AX and, on failure, a code in BL. Ordinary requests go through the
 * far entry that interrupt 2Fh reports, while block moves call the driver function directly.
 * Within a test the order matters, since allocations, locks and frees change what later calls may
 * return.
 */
#include "pc/drivers/xms_driver.h"

#include <cstring>

#include "pc/dos/dos_memory.h"
#include "pc/multiplex.h"
#include "pc_fixture.h"

namespace {

class XmsTest : public PcTest {
protected:
    // PcTest::SetUp asks for these settings when it boots, so the driver is there before the test
    // body runs.
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.xms_kb = 100;
        return s;
    }
    // A far call to the driver's entry, as a program makes it.
    Regs call(uint16_t ax, uint16_t dx = 0, uint16_t bx = 0) {
        Regs r;
        r.ax = ax;
        r.dx = dx;
        r.bx = bx;
        // The entry is looked up again for each call. If no handler is found the test fails but
        // does not crash, and AX comes back as it was passed in.
        Regs q;
        q.ax = 0x4310;
        int2f(q);
        const CodeHandler* h = pc::code_at(FarPtr(q.es, q.bx));
        EXPECT_NE(h, nullptr);
        if (h) (*h)(r);
        return r;
    }
    uint16_t alloc(uint16_t kb) {
        Regs r = call(0x0900, kb);
        EXPECT_EQ(r.ax, 1) << std::hex << int(r.bl());
        return r.dx;
    }
    // Moves through a move structure in DOS memory; returns BL (0 = done).
    uint8_t move(uint32_t length, uint16_t sh, uint32_t so, uint16_t dh, uint32_t dof) {
        // The driver gets the structure as DS:SI, so it has to lie in DOS memory. Each move sets
        // all five fields, so nothing is left from the move before.
        auto* m = dos_ref<XmsMove>(block);
        m->length = length;
        m->source_handle = sh;
        m->source_offset = so;
        m->dest_handle = dh;
        m->dest_offset = dof;
        Regs r;
        r.ax = 0x0B00;
        r.ds = block.seg;
        r.si = block.off;
        xms_driver_call(r);
        // AX and BL must agree on success or failure, which lets callers check BL alone.
        EXPECT_EQ(r.ax == 1, r.bl() == 0);
        return r.bl();
    }
    void SetUp() override {
        PcTest::SetUp();
        block = dos_farcalloc(sizeof(XmsMove));
    }
    FarPtr block;
};

// With handle 0 a move offset is a far pointer with the segment in the high word: 1234:0010
// becomes 0x12340010.
uint32_t conv(FarPtr p) { return (static_cast<uint32_t>(uint16_t(p.seg)) << 16) | uint16_t(p.off); }

TEST_F(XmsTest, DriverIsFoundThroughTheMultiplexInterrupt) {
    Regs r;
    r.ax = 0x4300;
    int2f(r);
    EXPECT_EQ(r.al(), 0x80);
    EXPECT_EQ(pc::xms_entry().is_null(), false);
    Regs v = call(0x0000);
    EXPECT_EQ(v.ax, 0x0200);
    EXPECT_EQ(v.dx, 0);   // no HMA
    pc::xms_model_set_version(0x0175);
    EXPECT_EQ(call(0x0000).ax, 0x0175);
}

// ES:BX gets marker values to show that nobody answered. call() would fail here because it expects
// a handler, so the last request goes to the driver function directly.
TEST_F(XmsTest, AbsentDriverAnswersNothing) {
    boot(pc::Settings{});
    Regs r;
    r.ax = 0x4300;
    int2f(r);
    EXPECT_EQ(r.al(), 0x00);
    Regs e;
    e.ax = 0x4310;
    e.es = 0x1234;
    e.bx = 0x5678;
    int2f(e);
    EXPECT_EQ(e.es, 0x1234);
    EXPECT_EQ(e.bx, 0x5678);
    EXPECT_TRUE(pc::xms_entry().is_null());
    Regs d;
    d.ax = 0x0000;
    xms_driver_call(d);
    EXPECT_EQ(d.ax, 0);
    EXPECT_EQ(d.bl(), XMSERR_NOT_IMPLEMENTED);
}

// 64 + 36 KB use up all 100. Once the 64 are free again, the 36 KB block could grow to 100 at
// most, so 101 fails; shrunk to 10, it leaves 90 free.
TEST_F(XmsTest, AllocateQueryAndFree) {
    Regs q = call(0x0800);
    EXPECT_EQ(q.ax, 100);
    EXPECT_EQ(q.dx, 100);
    uint16_t a = alloc(64);
    Regs big = call(0x0900, 64);   // only 36 KB left: too small
    EXPECT_EQ(big.ax, 0);
    EXPECT_EQ(big.bl(), XMSERR_ALL_ALLOCATED);
    uint16_t b = alloc(36);
    EXPECT_NE(a, b);
    Regs none = call(0x0800);
    EXPECT_EQ(none.ax, 0);
    EXPECT_EQ(none.dx, 0);
    EXPECT_EQ(none.bl(), XMSERR_ALL_ALLOCATED);
    EXPECT_EQ(call(0x0A00, a).ax, 1);
    Regs again = call(0x0A00, a);
    EXPECT_EQ(again.ax, 0);
    EXPECT_EQ(again.bl(), XMSERR_INVALID_HANDLE);
    EXPECT_EQ(call(0x0800).ax, 64);
    Regs info = call(0x0E00, b);
    EXPECT_EQ(info.ax, 1);
    EXPECT_EQ(info.dx, 36);
    EXPECT_EQ(info.bl(), pc::kXmsHandles - 1);
    // Growing past what is free fails; shrinking gives memory back.
    Regs grow = call(0x0F00, b, 101);
    EXPECT_EQ(grow.bl(), XMSERR_ALL_ALLOCATED);
    EXPECT_EQ(call(0x0F00, b, 10).ax, 1);
    EXPECT_EQ(call(0x0800).dx, 90);
}

// Blocks of 0 KB take a handle but no memory, so the handles run out before the 100 KB do.
TEST_F(XmsTest, HandlesRunOut) {
    for (int i = 0; i < pc::kXmsHandles; ++i) alloc(0);
    Regs r = call(0x0900, 0);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), XMSERR_NO_HANDLES);
}

TEST_F(XmsTest, LockedBlockCannotBeFreedOrResized) {
    uint16_t h = alloc(4);
    Regs l = call(0x0C00, h);
    EXPECT_EQ(l.ax, 1);
    EXPECT_GE((static_cast<uint32_t>(l.dx) << 16) | l.bx, 0x110000u);
    EXPECT_EQ(call(0x0A00, h).bl(), XMSERR_LOCKED);
    EXPECT_EQ(call(0x0F00, h, 8).bl(), XMSERR_LOCKED);
    // One lock is already held, so 254 more reach the limit of 255 and the next one overflows.
    for (int i = 1; i < 255; ++i) ASSERT_EQ(call(0x0C00, h).ax, 1);
    EXPECT_EQ(call(0x0C00, h).bl(), XMSERR_LOCK_OVERFLOW);
    EXPECT_EQ(call(0x0E00, h).bh(), 255);
    for (int i = 0; i < 255; ++i) ASSERT_EQ(call(0x0D00, h).ax, 1);
    EXPECT_EQ(call(0x0D00, h).bl(), XMSERR_NOT_LOCKED);
    EXPECT_EQ(call(0x0A00, h).ax, 1);
    EXPECT_EQ(call(0x0100).bl(), XMSERR_NO_HMA);
    EXPECT_EQ(call(0x1000).bl(), XMSERR_NOT_IMPLEMENTED);   // no upper memory blocks
}

// Offsets 1000 and 2 differ, so a mix-up of source and destination offset would show. In the
// overlapping move, a plain forward copy would overwrite source bytes before reading them.
TEST_F(XmsTest, MovesBetweenConventionalMemoryAndBlocksAreExact) {
    uint16_t h = alloc(8);
    uint16_t k = alloc(8);
    const uint32_t n = 6000;
    FarPtr src = dos_farcalloc(n);
    FarPtr dst = dos_farcalloc(n);
    for (uint32_t i = 0; i < n; ++i) src.host()[i] = static_cast<uint8_t>(i * 7 + 3);
    ASSERT_EQ(move(n, 0, conv(src), h, 1000), 0);
    ASSERT_EQ(move(n, h, 1000, k, 2), 0);
    ASSERT_EQ(move(n, k, 2, 0, conv(dst)), 0);
    EXPECT_EQ(std::memcmp(src.host(), dst.host(), n), 0);
    // A move of nothing is done and changes nothing.
    EXPECT_EQ(move(0, h, 8192, 0, conv(dst)), 0);
    // Within one block, towards higher addresses, overlapping.
    ASSERT_EQ(move(n, h, 1000, h, 1010), 0);
    ASSERT_EQ(move(n, h, 1010, 0, conv(dst)), 0);
    EXPECT_EQ(std::memcmp(src.host(), dst.host(), n), 0);
}

TEST_F(XmsTest, MoveErrors) {
    uint16_t h = alloc(4);   // 4096 bytes
    FarPtr buf = dos_farcalloc(64);
    struct Case {
        const char* what;
        uint32_t length;
        uint16_t sh;
        uint32_t so;
        uint16_t dh;
        uint32_t dof;
        uint8_t want;
    } cases[] = {
        {"odd length", 3, 0, conv(buf), h, 0, XMSERR_INVALID_LENGTH},
        {"bad source handle", 2, 77, 0, h, 0, XMSERR_INVALID_SOURCE_HANDLE},
        {"source offset past the block", 2, h, 4098, 0, conv(buf), XMSERR_INVALID_SOURCE_OFFSET},
        {"bad destination handle", 2, 0, conv(buf), 9, 0, XMSERR_INVALID_DEST_HANDLE},
        {"destination offset past the block", 2, 0, conv(buf), h, 5000, XMSERR_INVALID_DEST_OFFSET},
        {"runs over the block's end", 64, 0, conv(buf), h, 4090, XMSERR_INVALID_LENGTH},
        {"conventional source runs past memory", 64, 0, 0xFFFFFFFFu, h, 0, XMSERR_INVALID_LENGTH},
        {"overlap towards lower addresses", 64, h, 100, h, 90, XMSERR_INVALID_OVERLAP},
        {"handle never given out", 2, 0, conv(buf), 2, 0, XMSERR_INVALID_DEST_HANDLE},
    };
    // Offset 4090 lies inside the block, but 4090 + 64 = 4154 passes 4096, so the length is blamed
    // and not the offset.
    for (const auto& c : cases) EXPECT_EQ(move(c.length, c.sh, c.so, c.dh, c.dof), c.want) << c.what;
    EXPECT_EQ(move(4096, 0, conv(buf), h, 0), 0);   // exactly to the end
}

}  // namespace
