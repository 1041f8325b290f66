/*
 * Drives the expanded-memory manager the way a program does: a register set goes through INT 67h,
 * with the function in AH, and the status comes back in AH. Handles from the allocation call are
 * then used to map 16 KB logical pages into the four physical pages of the frame. Bytes written to
 * the frame are the evidence, since a mapping has to store what the frame held and bring in what
 * the new page held. The tests share a pool of 300 pages, and the page counts they expect follow
 * from it.
 */
#include "pc/drivers/ems_driver.h"

#include <cstring>

#include "pc/dos/dos_devices.h"
#include "pc/dos/dos_memory.h"
#include "pc_fixture.h"

namespace {

class EmsTest : public PcTest {
protected:
    // The pool is 300 pages of 16 KB, 4800 KB in all; the limits tried below, such as 301 pages,
    // depend on it.
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.ems_kb = 16 * 300;
        return s;
    }
    Regs ems(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
        Regs r;
        r.ax = ax;
        r.bx = bx;
        r.dx = dx;
        int67(r);
        return r;
    }
    // A failed allocation is recorded but does not stop the test, because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    uint16_t alloc(uint16_t pages) {
        Regs r = ems(0x4300, pages);
        EXPECT_EQ(r.ah(), 0);
        return r.dx;
    }
    // The physical page travels in AL beside the function number: page 2 makes AX 0x4402.
    uint8_t map(uint8_t physical, uint16_t logical, uint16_t handle) {
        return ems(static_cast<uint16_t>(0x4400 | physical), logical, handle).ah();
    }
    // Page 3 starts at offset 0xC000, the last that fits; page 4 would wrap to offset 0 in the
    // 16-bit cast.
    uint8_t* frame(int page) { return pc::at(pc::kEmsFrameSeg, static_cast<uint16_t>(page * 0x4000)); }
    void fill(int page, uint8_t v) { std::memset(frame(page), v, pc::kEmsPageBytes); }
    // Samples every 997th byte, then the last one, which the steps miss: in 16384 bytes they end
    // at 15952.
    bool shows(int page, uint8_t v) {
        for (uint32_t i = 0; i < pc::kEmsPageBytes; i += 997)
            if (frame(page)[i] != v) return false;
        return frame(page)[pc::kEmsPageBytes - 1] == v;
    }
};

TEST_F(EmsTest, ManagerIsFoundByItsDeviceName) {
    FarPtr v = dos_get_vector(0x67);
    // The name is looked for at offset 0x0A of the handler's segment, where a DOS device header
    // keeps it; the vector's own offset plays no part.
    EXPECT_EQ(std::memcmp(pc::at(v.seg, 0x0A), "EMMXXXX0", 8), 0);
    uint16_t h = 0;
    ASSERT_EQ(dos_open("EMMXXXX0", OPEN_READ, h), 0);
    uint8_t status = 0;
    EXPECT_EQ(dos_ioctl_output_status(h, status), 0);
    EXPECT_EQ(status, 0xFF);
    uint16_t info = 0;
    EXPECT_EQ(dos_device_info(h, info), 0);
    EXPECT_TRUE(info & 0x80);   // a character device
    EXPECT_EQ(dos_close(h), 0);
    // Device names open in any directory, with any extension.
    ASSERT_EQ(dos_open("C:\\DEV\\emmxxxx0.sys", OPEN_READ, h), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(dos_ioctl_output_status(h, status), DOSERR_INVALID_HANDLE);
}

TEST_F(EmsTest, AbsentManagerHasNoDeviceAndNoName) {
    // Boots again with default settings, replacing the machine that the fixture gave a pool.
    boot(pc::Settings{});
    FarPtr v = dos_get_vector(0x67);
    EXPECT_NE(std::memcmp(pc::at(v.seg, 0x0A), "EMMXXXX0", 8), 0);
    uint16_t h = 0;
    EXPECT_EQ(dos_open("EMMXXXX0", OPEN_READ, h), DOSERR_FILE_NOT_FOUND);
}

TEST_F(EmsTest, StatusFrameCountsAndVersion) {
    EXPECT_EQ(ems(0x4000).ah(), 0);
    Regs f = ems(0x4100);
    EXPECT_EQ(f.ah(), 0);
    EXPECT_EQ(f.bx, pc::kEmsFrameSeg);
    Regs v = ems(0x4600);
    EXPECT_EQ(v.al(), 0x40);
    alloc(100);
    Regs c = ems(0x4200);
    // BX counts the free pages, 300 - 100, and DX the total.
    EXPECT_EQ(c.bx, 200);
    EXPECT_EQ(c.dx, 300);
    EXPECT_EQ(ems(0x4B00).bx, 2);   // the system's handle and ours
    EXPECT_EQ(ems(0x9900).ah(), EMSERR_UNDEFINED_FUNCTION);
}

TEST_F(EmsTest, AllocationErrors) {
    EXPECT_EQ(ems(0x4300, 0).ah(), EMSERR_ZERO_PAGES);
    EXPECT_EQ(ems(0x4300, 301).ah(), EMSERR_MORE_THAN_TOTAL);
    uint16_t big = alloc(200);
    // With 200 pages taken, 101 is within the total but over the 100 left, so the error differs
    // from the one for 301.
    EXPECT_EQ(ems(0x4300, 101).ah(), EMSERR_MORE_THAN_FREE);
    EXPECT_EQ(ems(0x4500, 0, big).ah(), 0);
    // Starts at 1 because the system's own handle already fills one place in the table.
    for (int i = 1; i < pc::kEmsHandles; ++i) alloc(1);
    EXPECT_EQ(ems(0x4300, 1).ah(), EMSERR_NO_HANDLES);
}

TEST_F(EmsTest, MappingCopiesPagesInAndOut) {
    uint16_t h = alloc(3);
    ASSERT_EQ(map(0, 0, h), 0);
    fill(0, 0xAA);
    ASSERT_EQ(map(0, 1, h), 0);   // page 0's bytes go back to logical page 0
    // Logical page 1 was never written, so it must show zeros and not the 0xAA left in the frame.
    EXPECT_TRUE(shows(0, 0x00));
    fill(0, 0xBB);
    ASSERT_EQ(map(1, 0, h), 0);
    EXPECT_TRUE(shows(1, 0xAA));
    ASSERT_EQ(map(0, 0xFFFF, h), 0);   // unmapping keeps logical page 1's bytes
    fill(0, 0x11);
    ASSERT_EQ(map(2, 1, h), 0);
    EXPECT_TRUE(shows(2, 0xBB));
    // The same logical page in two physical pages: the one written last is
    // what a new mapping brings.
    fill(1, 0xCC);
    ASSERT_EQ(map(3, 0, h), 0);
    EXPECT_TRUE(shows(3, 0xCC));
    // Each row has one bad argument: physical pages end at 3, this handle's logical pages end at
    // 2, and 77 was never handed out.
    struct Bad {
        uint8_t physical;
        uint16_t logical, handle;
        uint8_t want;
    } bad[] = {
        {4, 0, h, EMSERR_PHYSICAL_PAGE},
        {0, 3, h, EMSERR_LOGICAL_PAGE},
        {0, 0, 77, EMSERR_INVALID_HANDLE},
    };
    for (const auto& b : bad) EXPECT_EQ(map(b.physical, b.logical, b.handle), b.want);
    // Freeing a handle takes its pages out of the frame's map.
    EXPECT_EQ(ems(0x4500, 0, h).ah(), 0);
    EXPECT_EQ(ems(0x4500, 0, h).ah(), EMSERR_INVALID_HANDLE);
    EXPECT_EQ(ems(0x4200).bx, 300);
}

TEST_F(EmsTest, PageMapSaveAndRestorePerHandle) {
    uint16_t mine = alloc(2);
    uint16_t other = alloc(1);
    ASSERT_EQ(map(0, 0, mine), 0);
    fill(0, 0x5A);
    ASSERT_EQ(map(1, 1, mine), 0);
    EXPECT_EQ(ems(0x4700, 0, mine).ah(), 0);
    EXPECT_EQ(ems(0x4700, 0, mine).ah(), EMSERR_ALREADY_SAVED);
    // A handle with a saved map cannot be freed until the map is restored.
    EXPECT_EQ(ems(0x4500, 0, mine).ah(), EMSERR_SAVE_RESTORE);
    ASSERT_EQ(map(0, 0, other), 0);
    fill(0, 0x33);
    EXPECT_EQ(ems(0x4800, 0, mine).ah(), 0);
    EXPECT_TRUE(shows(0, 0x5A));
    // Restoring uses up the saved map, so a second restore has nothing to work on.
    EXPECT_EQ(ems(0x4800, 0, mine).ah(), EMSERR_NOT_SAVED);
    ASSERT_EQ(map(2, 0, other), 0);   // the other handle's page kept its bytes
    EXPECT_TRUE(shows(2, 0x33));
}

TEST_F(EmsTest, WholeMapToAndFromACallerBuffer) {
    uint16_t h = alloc(2);
    Regs size = ems(0x4E03);
    EXPECT_EQ(size.al(), pc::kEmsMapBytes);
    ASSERT_EQ(map(0, 1, h), 0);
    fill(0, 0x77);
    FarPtr buf = dos_farcalloc(2 * pc::kEmsMapBytes);
    Regs get;
    get.ax = 0x4E00;
    get.es = buf.seg;
    get.di = buf.off;
    int67(get);
    ASSERT_EQ(get.ah(), 0);
    // Page 0 now shows another logical page filled with zeros, so 0x77 can return only through the
    // restored map.
    ASSERT_EQ(map(0, 0, h), 0);
    fill(0, 0x00);
    Regs set;
    set.ax = 0x4E01;
    set.ds = buf.seg;
    set.si = buf.off;
    int67(set);
    ASSERT_EQ(set.ah(), 0);
    EXPECT_TRUE(shows(0, 0x77));
    // A map naming a page the handle does not have is refused whole.
    auto* e = reinterpret_cast<EmsMapEntry*>(buf.host());
    e[1].handle = h;
    e[1].page = 9;
    // The last call left its status in AH, so the function number has to be loaded again.
    set.ax = 0x4E01;
    int67(set);
    EXPECT_EQ(set.ah(), EMSERR_MAP_CORRUPTED);
    Regs sub;
    sub.ax = 0x4E07;
    int67(sub);
    EXPECT_EQ(sub.ah(), EMSERR_UNDEFINED_SUBFUNCTION);
}

TEST_F(EmsTest, HandleNames) {
    uint16_t a = alloc(1);
    uint16_t b = alloc(1);
    FarPtr name = dos_farcalloc(16);
    // The name is exactly 8 bytes, its NUL included; the buffer's second half receives the copy
    // read back.
    std::memcpy(name.host(), "TRUX   \0", 8);
    Regs r;
    r.ax = 0x5301;
    r.dx = a;
    r.ds = name.seg;
    r.si = name.off;
    int67(r);
    EXPECT_EQ(r.ah(), 0);
    r.ax = 0x5301;
    // DS:SI still point at the same name, which two handles may not share.
    r.dx = b;
    int67(r);
    EXPECT_EQ(r.ah(), EMSERR_NAME_EXISTS);
    Regs g;
    g.ax = 0x5300;
    g.dx = a;
    g.es = name.seg;
    g.di = static_cast<uint16_t>(name.off + 8);
    int67(g);
    EXPECT_EQ(g.ah(), 0);
    EXPECT_EQ(std::memcmp(name.host() + 8, "TRUX   \0", 8), 0);
    r.ax = 0x5301;
    r.dx = 200;
    int67(r);
    EXPECT_EQ(r.ah(), EMSERR_INVALID_HANDLE);
}

}  // namespace
