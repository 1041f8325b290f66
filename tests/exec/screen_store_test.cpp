/*
 * Checks where saved screens are kept, in XMS, in EMS or in conventional buffers, by starting the
 * whole program on machines with different memory and configuration. A test starts the machine,
 * looks at the chosen store or moves screens through it, and ends the program before the next
 * start. Patterned video memory serves as the screen, and images of it are compared before and
 * after. To see whether memory was taken or given back, the helpers ask the driver for all of it
 * in one allocation.
 */
#include "exec/screen_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exec/ems.h"
#include "exec/xms.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/dos/dos_memory.h"
#include "startup_machine.h"
#include "ui/screen.h"
#include "ui/video_state.h"

namespace {

std::string screen_image(int rows) {
    return std::string(reinterpret_cast<char*>(pc::at(pc::video_segment(), 0)), static_cast<size_t>(rows) * 160);
}
// The byte grows by 13 per position and by one more per row, so each row starts 33 higher than the
// one above, modulo 256. With 50 rows no two are alike, and a restore shifted by a row is noticed.
void fill_screen(int rows, uint8_t seed) {
    uint8_t* v = pc::at(pc::video_segment(), 0);
    for (int i = 0; i < rows * 160; ++i) v[i] = static_cast<uint8_t>(seed + i * 13 + i / 160);
}

// Whether the drivers still have everything: nothing is left allocated.
bool xms_all_free(unsigned kb) {
    if (!xms_detect()) return false;
    uint16_t h = 0;
    // One block of the full size can be had just when nothing else is allocated; it is freed at
    // once so that the probe leaves no trace.
    if (xms_alloc(static_cast<uint16_t>(kb), &h) != 0) return false;
    xms_free(h);
    return true;
}
bool ems_all_free(unsigned kb) {
    if (!ems_detect()) return false;
    uint16_t h = 0;
    // EMS is counted in 16 KB pages, so 256 KB are asked for as 16 pages.
    if (ems_alloc(&h, static_cast<uint16_t>(kb / 16)) != 0) return false;
    ems_free(h);
    return true;
}

class ScreenStoreTest : public StartedMachine {};

TEST_F(ScreenStoreTest, StartUpTakesTheStoreTheMemoryUseLettersAskFor) {
    struct Case {
        unsigned xms_kb, ems_kb;
        const char* letters;            // the configuration's two letters
        std::vector<std::string> env;
        char store;
        bool xms_untouched, ems_untouched;
    };
    // The letters are tried in order, and a kind with too little memory is passed over. TRUXXMS=1
    // and TRUXEMS=1 rule one kind out, so "XE" with TRUXXMS=1 ends at E. TRUXUSE replaces the
    // configured letters and may be in lower case.
    const Case cases[] = {
        {128, 256, "XE", {}, 'X', false, true},
        {128, 256, "XE", {"TRUXXMS=1"}, 'E', true, false},
        {128, 256, "EX", {}, 'E', true, false},
        {128, 256, "EX", {"TRUXEMS=1"}, 'X', false, true},
        {128, 256, "  ", {"TRUXUSE=X"}, 'X', false, true},
        {128, 256, "XE", {"TRUXUSE=EX"}, 'E', true, false},
        {128, 256, "  ", {"TRUXUSE=ex"}, 'E', true, false},
        {128, 256, "XE", {"TRUXUSE=NN"}, 0, true, true},
        {32, 256, "XN", {}, 0, true, true},      // too little XMS for 64 KB
        {32, 256, "XE", {}, 'E', true, false},
        {128, 32, "EN", {}, 0, true, true},      // too little EMS for four pages
        {0, 0, "XE", {}, 0, true, true},
    };
    for (const Case& c : cases) {
        pc::Settings s;
        s.xms_kb = c.xms_kb;
        s.ems_kb = c.ems_kb;
        ASSERT_TRUE(start(s, [&](ConfigBlock& b) { std::memcpy(b.memory_use, c.letters, 2); }, c.env))
            << c.letters;
        std::string what = std::string(c.letters) + (c.env.empty() ? "" : " " + c.env[0]);
        EXPECT_EQ(screen_store, c.store) << what;
        EXPECT_EQ(screen_store_kind(), c.store) << what;
        EXPECT_EQ(screen_store_holds_ems(), c.store == 'E') << what;
        // Without a store the screens live in conventional buffers.
        EXPECT_EQ(dos_screen_save.is_null(), c.store != 0) << what;
        EXPECT_EQ(screen_buffers[0].is_null(), c.store != 0) << what;
        EXPECT_EQ(screen_buffers[1].is_null(), c.store != 0) << what;
        // Machines with 32 KB or none are not probed; for them the chosen store alone is checked.
        if (c.xms_kb >= 64) {
            EXPECT_EQ(xms_all_free(c.xms_kb), c.xms_untouched) << what;
        }
        if (c.ems_kb >= 64) {
            EXPECT_EQ(ems_all_free(c.ems_kb), c.ems_untouched) << what;
        }
        EXPECT_EQ(end_program(), 0);
    }
}

TEST_F(ScreenStoreTest, TheDosScreenIsKeptInAreaZeroAndPutBackAtTheEnd) {
    for (const char* letters : {"XN", "EN"}) {
        pc::Settings s;
        s.xms_kb = 128;
        s.ems_kb = 128;
        std::string dos_screen;
        // The last argument draws the screen that TRUX finds when it starts, and keeps a copy to
        // compare with after the end.
        ASSERT_TRUE(start(s, [&](ConfigBlock& b) { std::memcpy(b.memory_use, letters, 2); }, {}, [&] {
            fill_screen(25, 0x41);
            dos_screen = screen_image(25);
        })) << letters;
        ASSERT_EQ(screen_store, letters[0]);
        EXPECT_NE(screen_image(25), dos_screen);   // TRUX's own screen now
        if (letters[0] == 'E') {
            // A child left another page in the frame: the exit routine maps
            // the store's pages back before it restores.
            ASSERT_EQ(ems_map(0, 0xFFFF, screen_store_state.ems_handle), 0);
            std::memset(pc::at(0xE000, 0), 0, 16384);
        }
        // Ending the program must restore the screen first and release the memory after it, since
        // the image lies in that memory; both are checked below.
        EXPECT_EQ(end_program(), 0);
        EXPECT_EQ(screen_image(25), dos_screen) << letters;
        EXPECT_EQ(screen_store_kind(), 0);
        EXPECT_TRUE(letters[0] == 'X' ? xms_all_free(128) : ems_all_free(128)) << letters;
    }
}

TEST_F(ScreenStoreTest, EveryAreaHoldsItsOwnWholeScreen) {
    for (const char* letters : {"XN", "EN"}) {
        pc::Settings s;
        s.xms_kb = 128;
        s.ems_kb = 128;
        ASSERT_TRUE(start(s, [&](ConfigBlock& b) {
            std::memcpy(b.memory_use, letters, 2);
            b.screen_lines = 50;
        })) << letters;
        ASSERT_EQ(video_state.rows, 50);
        std::vector<std::string> images;
        // All areas are filled before one is read back, and they are read in reverse order, so an
        // area that overlapped another would come back damaged. A screen of 50 rows takes 8000
        // bytes.
        for (int area = 0; area < kScreenAreas; ++area) {
            fill_screen(50, static_cast<uint8_t>(area * 31));
            images.push_back(screen_image(50));
            ASSERT_EQ(screen_store_save(area), 0) << letters << area;
        }
        for (int area = kScreenAreas - 1; area >= 0; --area) {
            // Overwrites the screen, so that a restore which does nothing cannot pass.
            fill_screen(50, 0xEE);
            ASSERT_EQ(screen_store_restore(area), 0) << letters << area;
            EXPECT_EQ(screen_image(50), images[static_cast<size_t>(area)]) << letters << area;
        }
        // The areas run from 0 to kScreenAreas - 1; a number on either side is refused with 1.
        EXPECT_EQ(screen_store_save(kScreenAreas), 1);
        EXPECT_EQ(screen_store_restore(-1), 1);
        EXPECT_EQ(end_program(), 0);
    }
}

TEST_F(ScreenStoreTest, WithoutAStoreNothingIsSavedAndAFailedXmsMoveIsReported) {
    pc::Settings s;
    s.xms_kb = 128;
    ASSERT_TRUE(start(s, [](ConfigBlock& b) { std::memcpy(b.memory_use, "NN", 2); }));
    EXPECT_EQ(screen_store_save(1), 1);
    EXPECT_EQ(screen_store_restore(1), 1);
    EXPECT_EQ(screen_store_xms_handle(), 0);
    EXPECT_TRUE(screen_store_ems_area(0).is_null());

    // A move the driver refuses: its code, a message, and a key awaited.
    ASSERT_EQ(xms_detect(), 1);
    int waits = 0;
    pc::headless()->on_starved = [&waits] {
        ++waits;
        pc::key_stuff(0x1C0D);
    };
    // Emptied so that the text searched below comes from the failed move.
    pc::headless()->console_output.clear();
    // No block was allocated under handle 77h, so the driver refuses the move. Its code A5h is 165
    // in the decimal message.
    EXPECT_EQ(screen_xms_move(true, 0x77, 0), 0xA5);
    EXPECT_EQ(waits, 1);
    // The message may have gone to the console or straight to video memory, so both are joined
    // before the search.
    std::string shown = pc::headless()->console_output;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) shown += static_cast<char>(pc::at(pc::video_segment(), 0)[(r * 80 + c) * 2]);
    EXPECT_NE(shown.find("move xms error=165"), std::string::npos);
}

}  // namespace
