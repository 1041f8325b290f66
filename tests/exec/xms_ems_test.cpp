/*
 * Boots an emulated PC with chosen amounts of extended and expanded memory and checks what the
 * wrappers around the two drivers return, from detection through allocation, moves and page
 * mapping to release. The amounts go from with() into a fresh boot, and a test must then run
 * xms_detect or ems_detect before the other wrappers reach a driver. Those wrappers return a
 * status, 0 for success, 1 when no driver was detected and otherwise the driver's own code, and
 * hand results back through pointers. Detection answers the other way round, with nonzero for
 * found.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exec/ems.h"
#include "exec/xms.h"
#include "pc/host/backend.h"
#include "pc/dos/dos_memory.h"
#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "ui/screen_fixture.h"

namespace {

class DriverTest : public ScreenTest {
protected:
    pc::Settings settings_for_test() override { return machine; }
    // Boots a new machine with the given kilobytes of each memory; 0 leaves that driver out. The
    // video state is cleared and detected again because it described the machine before the boot.
    void with(unsigned xms_kb, unsigned ems_kb) {
        machine.xms_kb = xms_kb;
        machine.ems_kb = ems_kb;
        boot(machine);
        video_state = VideoState{};
        vid_detect();
        vid_set_layout(false);
    }
    pc::Settings machine;
};

constexpr uint16_t kFrame = 0xE000;
// A page is 16384 bytes, so physical page 3 starts at offset 49152 and pages 0 to 3 fill the
// segment. Page 4 would wrap to offset 0 in the cast.
uint8_t* frame_page(int physical) { return pc::at(kFrame, static_cast<uint16_t>(physical * 16384)); }

TEST_F(DriverTest, WithoutDriversEveryCallAnswersNotPresent) {
    with(0, 0);
    EXPECT_EQ(xms_detect(), 0);
    uint16_t handle = 7;
    EXPECT_EQ(xms_alloc(64, &handle), 1);
    EXPECT_EQ(xms_free(1), 1);
    EXPECT_EQ(xms_move(FarPtr(0x1000, 0)), 1);
    EXPECT_EQ(ems_detect(), 0);
    uint16_t seg = 0;
    uint8_t version = 0;
    EXPECT_EQ(ems_status(), 1);
    EXPECT_EQ(ems_page_frame(&seg), 1);
    EXPECT_EQ(ems_alloc(&handle, 4), 1);
    EXPECT_EQ(ems_map(0, 0, 1), 1);
    EXPECT_EQ(ems_map_four(0, 1, 2, 3, 1), 1);
    EXPECT_EQ(ems_version(&version), 1);
    EXPECT_EQ(ems_save_map(1), 1);
    EXPECT_EQ(ems_restore_map(1), 1);
    EXPECT_EQ(ems_set_name(1, FarPtr(0x1000, 0)), 1);
    EXPECT_EQ(ems_free(1), 1);
}

TEST_F(DriverTest, PresentDriversAreNotUsedBeforeDetection) {
    // Both drivers are installed, yet the calls below return 1 because neither detect function has
    // run on this machine.
    with(128, 128);
    uint16_t handle = 0;
    EXPECT_EQ(xms_alloc(64, &handle), 1);
    EXPECT_EQ(ems_status(), 1);
}

TEST_F(DriverTest, XmsAllocationMoveAndDriverErrors) {
    // Of these 100 KB at most 36 remain after the first block of 64, so the second request for 64
    // must fail.
    with(100, 0);
    ASSERT_EQ(xms_detect(), 1);
    EXPECT_FALSE(xms_state.entry.is_null());
    uint16_t handle = 0;
    ASSERT_EQ(xms_alloc(64, &handle), 0);
    EXPECT_NE(handle, 0);
    uint16_t second = 0xABCD;
    EXPECT_EQ(xms_alloc(64, &second), 0xA0);   // all extended memory allocated

    // Conventional memory to the block and back, through a structure in
    // TRUX's own memory.
    FarPtr buf = dos_farmalloc(512);
    ASSERT_FALSE(buf.is_null());
    for (int i = 0; i < 512; ++i) buf.host()[i] = static_cast<uint8_t>(i * 7);
    // Offset 65024 plus 512 bytes ends exactly at the block's 65536, so this move reaches the last
    // byte. Starting two bytes later, as the refused move below does, would end at 65538.
    ASSERT_EQ(xms_move_conventional(true, buf, handle, 65536 - 512, 512), 0);
    // Without this, the comparison below could pass on bytes left over from the fill.
    std::memset(buf.host(), 0, 512);
    ASSERT_EQ(xms_move_conventional(false, buf, handle, 65536 - 512, 512), 0);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(buf.host()[i], static_cast<uint8_t>(i * 7));

    // The driver's own codes come back unchanged.
    EXPECT_EQ(xms_move_conventional(true, buf, handle, 65536 - 510, 512), 0xA7);   // past the block
    EXPECT_EQ(xms_move_conventional(true, buf, 0x55, 0, 512), 0xA5);             // no such handle
    EXPECT_EQ(xms_free(handle), 0);
    EXPECT_EQ(xms_free(handle), 0xA2);
}

TEST_F(DriverTest, EmsDetectionAndManagerCalls) {
    // 256 KB make 16 pages of 16 KB, so 17 pages are refused and 4 are granted.
    with(0, 256);
    EXPECT_NE(ems_detect(), 0);
    EXPECT_NE(ems_present, 0);
    EXPECT_EQ(ems_status(), 0);
    uint16_t seg = 0;
    EXPECT_EQ(ems_page_frame(&seg), 0);
    EXPECT_EQ(seg, kFrame);
    uint8_t version = 0;
    EXPECT_EQ(ems_version(&version), 0);
    EXPECT_EQ(version, 0x40);
    uint16_t handle = 0;
    EXPECT_EQ(ems_alloc(&handle, 0), 0x89);    // the manager refuses zero pages
    EXPECT_EQ(ems_alloc(&handle, 17), 0x87);   // more than it has
    ASSERT_EQ(ems_alloc(&handle, 4), 0);
    FarPtr name = dos_farmalloc(16);
    // The text is seven characters long; the eighth byte copied is its terminating zero.
    std::memcpy(name.host(), "TRUX   ", 8);
    EXPECT_EQ(ems_set_name(handle, name), 0);
    // A handle holds one saved map: a second save is refused until a restore uses the first one
    // up.
    EXPECT_EQ(ems_save_map(handle), 0);
    EXPECT_EQ(ems_save_map(handle), 0x8D);     // already saved
    EXPECT_EQ(ems_restore_map(handle), 0);
    EXPECT_EQ(ems_restore_map(handle), 0x8E);  // nothing saved
    EXPECT_EQ(ems_map(4, 0, handle), 0x8B);
    EXPECT_EQ(ems_free(handle), 0);
    EXPECT_EQ(ems_free(handle), 0x83);
}

// Each logical page starts with its own number; a physical page shows the
// number of the logical page mapped into it, or 0xEE when it was left alone.
TEST_F(DriverTest, MapFourMapsOnlyThePagesAskedForAndStopsAtTheFirstError) {
    struct Case {
        // -1 leaves the physical page at that position as it was.
        int logical[4];
        uint8_t status;
        uint8_t shown[4];
    };
    const Case cases[] = {
        {{0, 1, -1, -1}, 0, {0, 1, 0xEE, 0xEE}},
        {{3, 2, 1, 0}, 0, {3, 2, 1, 0}},
        {{-1, -1, -1, -1}, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
        {{-1, 2, -1, 3}, 0, {0xEE, 2, 0xEE, 3}},
        {{1, 9, 2, 3}, 0x8A, {1, 0xEE, 0xEE, 0xEE}},   // page 9 does not exist: pages 2 and 3 untouched
    };
    for (const Case& c : cases) {
        with(0, 256);
        ASSERT_NE(ems_detect(), 0);
        uint16_t handle = 0;
        ASSERT_EQ(ems_alloc(&handle, 4), 0);
        for (int page = 0; page < 4; ++page) {
            ASSERT_EQ(ems_map(0, static_cast<uint16_t>(page), handle), 0);
            frame_page(0)[0] = static_cast<uint8_t>(page);
        }
        // Logical page 0xFFFF unmaps physical page 0. Logical page 3 is still mapped there after
        // the loop, and the 0xEE written next would overwrite its number.
        ASSERT_EQ(ems_map(0, 0xFFFF, handle), 0);
        for (int page = 0; page < 4; ++page) frame_page(page)[0] = 0xEE;
        EXPECT_EQ(ems_map_four(c.logical[0], c.logical[1], c.logical[2], c.logical[3], handle), c.status);
        for (int page = 0; page < 4; ++page)
            EXPECT_EQ(frame_page(page)[0], c.shown[page]) << "logical " << c.logical[0] << c.logical[1]
                                                          << c.logical[2] << c.logical[3] << " page " << page;
    }
}

TEST_F(DriverTest, EmsFatalErrorShowsTheStatusAndEndsWithCodeOne) {
    with(0, 0);
    ems_last_status = 0x8A;
    std::string shown;
    // Keeps the first screen only, then feeds Enter (scan code 0x1C, character 0x0D) so that a
    // wait for a key can end.
    pc::headless()->on_starved = [&shown] {
        if (shown.empty()) shown = snapshot();
        pc::key_stuff(0x1C0D);
    };
    // Stays -1 if ems_fatal_error returns instead of throwing ProcessExit.
    int code = -1;
    try {
        ems_fatal_error();
    } catch (const pc::ProcessExit& e) {
        code = e.code;
    }
    // The hook refers to a local string, so it must be gone before this test returns.
    pc::headless()->on_starved = nullptr;
    EXPECT_EQ(code, 1);
    std::string text;
    // The snapshot alternates character and attribute bytes; every second byte gives the text.
    for (size_t i = 0; i < shown.size(); i += 2) text += shown[i];
    EXPECT_NE(text.find("Expanded memory error has occurred."), std::string::npos);
    EXPECT_NE(text.find("EMS ERROR CODE = 008A"), std::string::npos);
}

}  // namespace
