/*
 * Checks how the display is detected and set up on simulated MDA, CGA, EGA and VGA machines, and
 * how it is restored after a child program. Each test boots a machine, clears the shared
 * video_state and runs vid_detect; the calls under test then read and change that state. Results
 * are compared both with video_state and with what the machine itself holds, such as the BIOS data
 * area, controller registers and video memory, because the two can differ.
 */
#include "ui/video_state.h"

#include <gtest/gtest.h>

#include "config/config_block.h"
#include "pc/bios/video.h"
#include "pc/clib/runtime.h"
#include "pc/memory.h"
#include "screen_fixture.h"
#include "ui/cursor.h"

namespace {

class VideoStateTest : public ScreenTest {
protected:
    // Boots a machine with this adapter and detects it. video_state is a global that outlives the
    // boot, so it is cleared first to keep values of the previous machine out.
    void on(pc::Adapter a, bool mono_monitor = false) {
        pc::Settings s;
        s.adapter = a;
        s.mono_monitor = mono_monitor;
        boot(s);
        video_state = VideoState{};
        vid_detect();
    }
    // The BIOS data area holds the number of the last row, so 25 lines are stored as 24.
    static int bios_rows() { return pc::rd8(pc::linear(0x40, 0x84)) + 1; }
};

TEST_F(VideoStateTest, DetectionPerAdapter) {
    struct Case {
        pc::Adapter adapter;
        uint16_t mono, ega, vga, snow, segment;
    } cases[] = {
        {pc::Adapter::MDA, 1, 0, 0, 0, 0xB000},
        {pc::Adapter::CGA, 0, 0, 0, 1, 0xB800},
        {pc::Adapter::EGA, 0, 1, 0, 0, 0xB800},
        {pc::Adapter::VGA, 0, 1, 1, 0, 0xB800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.adapter));
        on(c.adapter);
        EXPECT_EQ(video_state.mono_adapter, c.mono);
        // The two adapter flags are opposites, so one table column serves for both. A VGA sets the
        // EGA flag as well, and snow checking is on for the CGA alone.
        EXPECT_EQ(video_state.color_adapter, 1 - c.mono);
        EXPECT_EQ(video_state.ega, c.ega);
        EXPECT_EQ(video_state.vga, c.vga);
        EXPECT_EQ(video_state.snow_check, c.snow);
        EXPECT_EQ(video_state.video_segment, c.segment);
        EXPECT_EQ(video_state.rows, 25);
        EXPECT_EQ(video_state.cols, 80);
        EXPECT_EQ(video_state.bios_output, 0);
        EXPECT_EQ(video_state.mono_forced, 0);
    }
}

// A variable with an empty value does not count as present. Any other value switches the override
// on, even "0" or "no".
TEST_F(VideoStateTest, EnvironmentOverridesArePresenceOnly) {
    on(pc::Adapter::VGA);
    ASSERT_EQ(rt_putenv("MONO="), 0);
    rt_putenv("CGA=");
    rt_putenv("BIOS=");
    // The variables are read during detection, so a change takes effect only when vid_detect runs
    // again.
    vid_detect();
    EXPECT_EQ(video_state.mono_forced, 0);
    EXPECT_EQ(video_state.snow_check, 0);
    EXPECT_EQ(video_state.bios_output, 0);

    rt_putenv("MONO=0");
    rt_putenv("CGA=no");
    rt_putenv("BIOS=n");
    vid_detect();
    EXPECT_EQ(video_state.mono_forced, 1);
    EXPECT_EQ(video_state.snow_check, 1);
    EXPECT_EQ(video_state.bios_output, 1);
    // With the retrace wait the row count is not read from the BIOS.
    EXPECT_EQ(video_state.rows, 25);
}

// Unsupported counts fall back: 30 becomes 25, and 50 on an EGA becomes 43. An LCD or forced
// monochrome stays at 25 even on a VGA.
TEST_F(VideoStateTest, ChoosingTheLineCount) {
    struct Case {
        pc::Adapter adapter;
        int configured;
        bool lcd;
        bool mono_forced;
        int chosen;
    } cases[] = {
        {pc::Adapter::VGA, 50, false, false, 50},
        {pc::Adapter::VGA, 43, false, false, 43},
        {pc::Adapter::VGA, 25, false, false, 25},
        {pc::Adapter::VGA, 30, false, false, 25},
        {pc::Adapter::VGA, 50, true, false, 25},
        {pc::Adapter::VGA, 50, false, true, 25},
        {pc::Adapter::EGA, 50, false, false, 43},
        {pc::Adapter::EGA, 43, false, false, 43},
        {pc::Adapter::CGA, 43, false, false, 25},
        {pc::Adapter::MDA, 50, false, false, 25},
        {pc::Adapter::MDA, 43, false, false, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.adapter) * 1000 + c.configured);
        on(c.adapter);
        // Set after detection, because on() clears the whole state.
        video_state.mono_forced = c.mono_forced;
        EXPECT_EQ(vid_choose_lines(c.configured, c.lcd), c.chosen);
        EXPECT_EQ(video_state.rows, c.chosen);
        // Only an EGA or VGA BIOS keeps the row count in its data area.
        if (video_state.ega) {
            EXPECT_EQ(bios_rows(), c.chosen);
        }
    }
}

// Asking for 25 lines does not shrink a screen that already has 50; the result is the count in
// use, not the one asked for.
TEST_F(VideoStateTest, AScreenWithMoreRowsThanAskedKeepsThem) {
    on(pc::Adapter::VGA);
    ASSERT_EQ(vid_set_lines(50), 0);
    EXPECT_EQ(vid_choose_lines(25), 50);
    EXPECT_EQ(bios_rows(), 50);
}

// A result of 1 is a refusal and has to leave the 25 rows as they were. The VGA with the CGA
// variable set is refused because of its retrace wait, not its adapter.
TEST_F(VideoStateTest, SettingLinesIsRefusedWithoutEgaOrWithTheRetraceWait) {
    struct Case {
        pc::Adapter adapter;
        bool cga_env;
        int result;
    } cases[] = {
        {pc::Adapter::MDA, false, 1},
        {pc::Adapter::CGA, false, 1},
        {pc::Adapter::VGA, true, 1},
        {pc::Adapter::EGA, false, 0},
        {pc::Adapter::VGA, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.adapter));
        on(c.adapter);
        if (c.cga_env) {
            rt_putenv("CGA=1");
            vid_detect();
        }
        EXPECT_EQ(vid_set_lines(43), c.result);
        EXPECT_EQ(video_state.rows, c.result ? 25 : 43);
    }
}

// Adding 100 to the line count asks to keep the contents: 143 sets 43 lines and 125 sets 25. The
// marker letter stands in row 2, column 3, which exists in every mode used.
TEST_F(VideoStateTest, KeepingTheContentsAndTheCursor) {
    on(pc::Adapter::VGA);
    *pc::at(0xB800, (2 * 80 + 3) * 2) = 'K';
    cur_set(20, 7);
    ASSERT_EQ(vid_set_lines(143), 0);
    EXPECT_EQ(video_state.rows, 43);
    EXPECT_EQ(*pc::at(0xB800, (2 * 80 + 3) * 2), 'K');
    int row = 0, col = 0;
    cur_get(row, col);
    EXPECT_EQ(row, 20);
    EXPECT_EQ(col, 7);

    // Going down to 25 lines with the cursor below them puts it at the top.
    cur_set(40, 7);
    // Row 40 does not exist with 25 lines, so the cursor can't stay where it is.
    ASSERT_EQ(vid_set_lines(125), 0);
    cur_get(row, col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);

    ASSERT_EQ(vid_set_lines(50), 0);   // without keeping: video memory cleared
    EXPECT_NE(*pc::at(0xB800, (2 * 80 + 3) * 2), 'K');
}

TEST_F(VideoStateTest, EgaCursorIsProgrammedThroughTheCrtController) {
    struct Case {
        pc::Adapter adapter;
        int lines;
        int start, end;
    } cases[] = {
        {pc::Adapter::EGA, 43, 5, 7},
        {pc::Adapter::EGA, 25, 11, 13},
        {pc::Adapter::VGA, 43, 6, 7},
        {pc::Adapter::VGA, 50, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.adapter) * 100 + c.lines);
        on(c.adapter);
        ASSERT_EQ(vid_set_lines(c.lines), 0);
        // The controller takes a register number at port 0x3D4 and gives its value at 0x3D5.
        // Registers 0x0A and 0x0B hold the first and last scan line of the cursor, so this checks
        // the hardware instead of what the BIOS remembers.
        io_out(0x3D4, 0x0A);
        EXPECT_EQ(io_in(0x3D5), c.start);
        io_out(0x3D4, 0x0B);
        EXPECT_EQ(io_in(0x3D5), c.end);
    }
}

// Blinking and bright backgrounds share one attribute bit, so switching blinking off makes the
// bright backgrounds available. The configuration's 'Y' therefore expects blinking to be disabled.
TEST_F(VideoStateTest, BlinkNeedsEgaAndBrightBackgroundsAreSetAtStart) {
    on(pc::Adapter::CGA);
    EXPECT_EQ(vid_set_blink(0), 1);
    on(pc::Adapter::EGA);
    EXPECT_EQ(vid_set_blink(0), 0);
    EXPECT_FALSE(pc::video_blink_enabled());
    EXPECT_EQ(vid_set_blink(1), 0);
    EXPECT_TRUE(pc::video_blink_enabled());

    on(pc::Adapter::VGA);
    cfg().bright_backgrounds = 'Y';
    vid_choose_lines(25);
    EXPECT_FALSE(pc::video_blink_enabled());
    // A new machine for the 'N' case, so that the setting made for 'Y' does not carry over.
    on(pc::Adapter::VGA);
    cfg().bright_backgrounds = 'N';
    vid_choose_lines(25);
    EXPECT_TRUE(pc::video_blink_enabled());
}

TEST_F(VideoStateTest, RestoreAfterAChildProgram) {
    on(pc::Adapter::VGA);
    ASSERT_EQ(vid_set_lines(43), 0);
    cfg().bright_backgrounds = 'Y';
    // The child left mode 1 and 25 lines behind.
    bios_set_mode(1);
    bios_set_blink(1);
    vid_restore();
    EXPECT_EQ(vid_get_mode(), 3);
    EXPECT_EQ(bios_rows(), 43);
    EXPECT_EQ(video_state.rows, 43);
    EXPECT_FALSE(pc::video_blink_enabled());

    on(pc::Adapter::MDA);
    // A monochrome adapter goes back to mode 7, not to the colour mode 3.
    bios_set_mode(3);
    vid_restore();
    EXPECT_EQ(vid_get_mode(), 7);
}

// The driver starts with 132 columns, so vid_ext_startup switches it off and the program works on
// 80 by 25. vid_ext_end has to come last: it brings back the 132 by 44 screen found at the start.
TEST_F(VideoStateTest, ExtendedModeDriverIsSwitchedOffForAWideScreenAndBackOnAtTheEnd) {
    pc::Settings s;
    s.ext_driver = true;
    s.ext_cols = 132;
    s.ext_rows = 44;
    boot(s);
    video_state = VideoState{};
    vid_detect();
    ASSERT_EQ(video_state.cols, 132);
    ASSERT_EQ(vid_ext_present(), 1);
    vid_ext_startup();
    EXPECT_EQ(vid_ext_active(), 0);
    EXPECT_EQ(video_state.cols, 80);
    EXPECT_EQ(video_state.rows, 25);
    EXPECT_EQ(pc::video_cols(), 80);
    vid_ext_end();
    EXPECT_EQ(pc::video_cols(), 132);
    EXPECT_EQ(pc::video_rows(), 44);
}

TEST_F(VideoStateTest, AnActiveExtendedDriverRestoresItsModeInsteadOfSettingLines) {
    pc::Settings s;
    s.ext_driver = true;
    boot(s);
    video_state = VideoState{};
    vid_detect();
    vid_ext_startup();
    ASSERT_EQ(vid_ext_active(), 1);
    // The call reports the 43 that was asked for, though the machine stays at 25 rows.
    EXPECT_EQ(vid_choose_lines(43), 43);
    EXPECT_EQ(bios_rows(), 25);   // the driver keeps the screen as it is

    // A child left 50 lines: the driver's own mode comes back.
    video_state.rows = 25;
    vid_set_lines(50);
    // vid_set_lines has updated the program's own row count; putting 25 back makes the 50 lines
    // look like a change made behind its back.
    video_state.rows = 25;
    vid_restore();
    EXPECT_EQ(bios_rows(), 25);
    vid_ext_end();   // never switched off: nothing to switch on
    EXPECT_EQ(pc::video_cols(), 80);

    // Without a driver nothing answers.
    boot(pc::Settings{});
    EXPECT_EQ(vid_ext_present(), 0);
    EXPECT_EQ(vid_ext_active(), 0);
}

// The mouse bar takes the bottom row and pushes the legend up by one; without it the legend is at
// the bottom. Fifty rows of 160 bytes make 8000.
TEST_F(VideoStateTest, LayoutRowsFollowTheRowCountAndTheMouse) {
    on(pc::Adapter::VGA);
    vid_set_lines(50);
    vid_set_layout(true);
    EXPECT_EQ(mouse_bar_row, 49);
    EXPECT_EQ(legend_row, 48);
    EXPECT_EQ(screen_bytes, 8000);
    vid_set_layout(false);
    EXPECT_EQ(legend_row, 49);
}

TEST_F(VideoStateTest, CursorShapesForColourAndMonochrome) {
    struct Case {
        pc::Adapter adapter;
        bool mono_forced;
        int mode;
        int start, end;
    } cases[] = {
        {pc::Adapter::VGA, false, CURSOR_UNDERLINE, 6, 7},
        {pc::Adapter::VGA, false, CURSOR_BLOCK, 0, 7},
        {pc::Adapter::VGA, true, CURSOR_UNDERLINE, 11, 12},
        {pc::Adapter::VGA, true, CURSOR_BLOCK, 0, 12},
        {pc::Adapter::MDA, false, CURSOR_UNDERLINE, 11, 12},
        {pc::Adapter::MDA, false, CURSOR_BLOCK, 0, 12},
        {pc::Adapter::CGA, false, 3, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.adapter) * 100 + c.mode);
        on(c.adapter);
        video_state.mono_forced = c.mono_forced;
        // Hidden first, so that the change of cur_get from 1 to 0 shows that cur_show made the
        // cursor visible again.
        cur_hide();
        int row, col;
        EXPECT_EQ(cur_get(row, col), 1);
        cur_show(c.mode);
        EXPECT_EQ(cur_get(row, col), 0);
        uint8_t r, cl, start, end;
        bios_get_cursor(0, r, cl, start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST_F(VideoStateTest, CursorHideIsIgnoredWhileTrackingAndShapesSwitchEmulationOn) {
    on(pc::Adapter::VGA);
    cur_show(CURSOR_UNDERLINE);
    cursor_tracking = 1;
    cur_hide();
    int row, col;
    EXPECT_EQ(cur_get(row, col), 0);
    cursor_tracking = 0;

    // Bit 0 of this BIOS byte switches cursor emulation off. cur_shape has to clear that bit and
    // keep the others, so 0x61 becomes 0x60.
    pc::wr8(pc::linear(0x40, 0x87), 0x61);
    cur_shape(6, 7);
    EXPECT_EQ(pc::rd8(pc::linear(0x40, 0x87)), 0x60);
}

}  // namespace
