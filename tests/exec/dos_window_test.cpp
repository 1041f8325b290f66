/*
 * Opens the DOS window over a patterned screen, sends it output the way a child program would, and
 * reads the video cells back. Text goes into a block of DOS memory and then through INT 21h, so
 * the handlers that opening installs do the drawing. The fixture sets the trace and the pattern
 * before a test and closes a window left open afterwards. Key waits go through the on_starved hook
 * of the headless backend: a test either stuffs a key there and notes the screen, or throws to
 * prove that no wait is expected.
 */
#include "exec/dos_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/dos/dos_console.h"
#include "pc/dos/dos_memory.h"
#include "pc/host/backend.h"
#include "pc/interrupts.h"
#include "startup/startup.h"
#include "ui/format.h"
#include "ui/screen_fixture.h"

namespace {

// A BIOS key word: scan code 1Ch in the high byte, carriage return 0Dh in the low byte.
constexpr uint16_t kEnter = 0x1C0D;
// The window the exec front end opens: frame rows 2-23, columns 0-79;
// inside rows 3-22, columns 1-78.
constexpr int kTop = 2, kBottom = 23, kInTop = 3, kInBottom = 22, kInLeft = 1, kInRight = 78;

class DosWindowTest : public ScreenTest {
protected:
    // The trace must be off here, because trace '1' makes closing show the key bar and wait even
    // for setup 0. The pattern gives the cells around the window known contents, so that stray
    // output shows up.
    void SetUp() override {
        ScreenTest::SetUp();
        trace_setting[0] = 'N';
        trace_setting[1] = 0;
        pattern();
        // A screen cell has one attribute byte, so just the low byte of the configured colour can
        // be compared with it.
        attr_ = cfg().dos_window_colour & 0xFF;
        buffer_ = dos_farmalloc(4096);
        ASSERT_FALSE(buffer_.is_null());
    }
    void TearDown() override {
        // A test may end with its window open. Closing gives vectors 21h and 29h back before the
        // base fixture is taken down, and setup 0 with the trace off closes without waiting for a
        // key.
        if (dos_window.open) dos_window_close(kTop, 0, kBottom, 79, 0);
        pc::headless()->on_starved = nullptr;
        ScreenTest::TearDown();
    }
    void open(int setup = 1) { dos_window_open(kTop, 0, kBottom, 79, setup); }

    // Output through INT 21h function 40h on handle 1, as a child's is.
    Regs write(const std::string& s, uint16_t handle = 1) {
        // Copied without a length check, so a text must fit the 4096 bytes allocated in SetUp.
        std::memcpy(buffer_.host(), s.data(), s.size());
        Regs r;
        r.ax = 0x4000;
        r.bx = handle;
        r.cx = static_cast<uint16_t>(s.size());
        r.ds = buffer_.seg;
        r.dx = buffer_.off;
        // Set beforehand, so that a handler which does not clear the carry on success is noticed
        // by the caller's check.
        r.carry = true;
        pc::call_vector(0x21, r);
        return r;
    }
    static std::pair<int, int> cursor() {
        uint8_t row = 0, col = 0, start = 0, end = 0;
        bios_get_cursor(0, row, col, start, end);
        return {row, col};
    }
    // The row inside the window, without trailing blanks.
    static std::string line(int row) {
        std::string s = text(row, kInLeft, kInRight - kInLeft + 1);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // Every cell outside the window's frame still holds the pattern.
    void expect_outside_untouched(const std::string& before) {
        // A row is 160 bytes, a character and an attribute for each of 80 columns; row 24 begins
        // at byte 3840.
        std::string now = snapshot();
        for (int r = 0; r < video_state.rows; ++r) {
            if (r >= kTop && r <= kBottom) continue;
            ASSERT_EQ(now.substr(r * 160, 160), before.substr(r * 160, 160)) << "row " << r;
        }
    }

    int attr_ = 0;
    FarPtr buffer_;
};

// The vectors are read before opening, since opening replaces them; closing must put back these
// same two pointers.
TEST_F(DosWindowTest, OpenDrawsTheFrameAndTakesTheConsoleVectorsCloseGivesThemBack) {
    FarPtr int21 = dos_get_vector(0x21), int29 = dos_get_vector(0x29);
    std::string before = snapshot();
    open();
    EXPECT_EQ(text(kTop, 0, 1), "\xD5");
    EXPECT_NE(text(kTop, 0, 80).find("DOS WINDOW"), std::string::npos);
    EXPECT_EQ(attr(kTop, 0), attr_);
    EXPECT_EQ(line(kInTop), "");
    EXPECT_EQ(attr(kInTop, kInLeft), attr_);
    EXPECT_EQ(cursor(), std::make_pair(kInTop, kInLeft));
    EXPECT_FALSE(dos_get_vector(0x21) == int21);
    EXPECT_FALSE(dos_get_vector(0x29) == int29);
    expect_outside_untouched(before);
    dos_window_close(kTop, 0, kBottom, 79, 0);
    EXPECT_TRUE(dos_get_vector(0x21) == int21);
    EXPECT_TRUE(dos_get_vector(0x29) == int29);
}

TEST_F(DosWindowTest, CharacterHandling) {
    struct Case {
        const char* out;
        std::vector<std::string> rows;   // the first rows inside the window
        int row, col;                    // cursor, relative to the inside
    };
    const std::string full(78, 'x');
    // Tab stops are 8 columns apart: after "abc" the tab goes from column 3 to 8, A lands there
    // and the cursor ends at 9. After eight letters the cursor is already on a stop, so the tab
    // goes on to 16.
    const Case cases[] = {
        {"ab\acd", {"abcd"}, 0, 4},                 // bell ignored
        {"abc\b\bZ", {"aZ"}, 0, 2},                 // backspace blanks the cell it moves to
        {"\b\bA", {"A"}, 0, 1},                     // backspace at the left edge does nothing
        {"\tA", {"        A"}, 0, 9},               // tab stops count from the window's edge
        {"abc\tA", {"abc     A"}, 0, 9},
        {"abcdefgh\tA", {"abcdefgh        A"}, 0, 17},
        {"one\r\ntwo", {"one", "two"}, 1, 3},
        {"ab\ncd", {"ab", "  cd"}, 1, 4},          // line feed keeps the column
        {"abcd\rX", {"Xbcd"}, 0, 1},
    };
    // Each case gets a fresh window, because opening puts the cursor back at the top left of the
    // inside.
    for (const Case& c : cases) {
        pattern();
        open();
        write(c.out);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(line(kInTop + static_cast<int>(i)), c.rows[i]) << c.out;
        EXPECT_EQ(cursor(), std::make_pair(kInTop + c.row, kInLeft + c.col)) << c.out;
        dos_window_close(kTop, 0, kBottom, 79, 0);
    }
    // Wrap at the right edge, and a tab that reaches it.
    open();
    // The 78 letters fill the first row exactly, so "yz" starts the second. The carriage return
    // then goes back to the start of that row, and 72 dashes leave the cursor at column 72. The
    // next tab stop, 80, lies beyond the 78 columns, so Q begins the third row.
    write(full + "yz");
    EXPECT_EQ(line(kInTop), full);
    EXPECT_EQ(line(kInTop + 1), "yz");
    write("\r" + std::string(72, '-') + "\tQ");
    EXPECT_EQ(line(kInTop + 1), std::string(72, '-'));
    EXPECT_EQ(line(kInTop + 2), "Q");
}

TEST_F(DosWindowTest, EveryConsoleCallStaysInsideTheWindowAndScrolls) {
    std::string before = snapshot();
    open();
    // 02h, 06h, 09h, 40h on handles 1 and 2, INT 29h and DOS output, for
    // more lines than the window holds.
    for (int i = 0; i < 30; ++i) {
        char l[16];
        buf_format(l, sizeof l, "L%02d", i);
        // Six ways of output take turns, so each one writes five of the 30 lines, some before and
        // some after the scrolling starts.
        switch (i % 6) {
        case 0: {
            Regs r;
            for (const char* p = l; *p; ++p) {
                r.ax = 0x0200;
                r.dx = static_cast<uint8_t>(*p);
                pc::call_vector(0x21, r);
                EXPECT_FALSE(r.carry);
            }
            break;
        }
        case 1: {
            Regs r;
            for (const char* p = l; *p; ++p) {
                r.ax = 0x0600;
                r.dx = static_cast<uint8_t>(*p);
                pc::call_vector(0x21, r);
            }
            break;
        }
        case 2: {
            // Function 09h stops at the dollar sign; if "junk" appeared, the row comparison below
            // would fail.
            std::string s = std::string(l) + "$junk";
            std::memcpy(buffer_.host(), s.data(), s.size());
            Regs r;
            r.ax = 0x0900;
            r.ds = buffer_.seg;
            r.dx = buffer_.off;
            pc::call_vector(0x21, r);
            break;
        }
        case 3: write(l, 1); break;
        case 4: {
            Regs r = write(l, 2);
            EXPECT_EQ(r.ax, 3);
            EXPECT_FALSE(r.carry);
            break;
        }
        case 5: dos_format("%s", l); break;
        }
        write("\r\n");
    }
    // 30 lines and the line feed after the last: the last 19 lines and an
    // empty bottom row.
    for (int r = kInTop; r < kInBottom; ++r) EXPECT_EQ(line(r), "L" + std::to_string(r - kInTop + 11)) << r;
    EXPECT_EQ(line(kInBottom), "");
    EXPECT_EQ(attr(kInTop, kInLeft), attr_);
    EXPECT_EQ(text(kBottom, 0, 1), "\xD4");   // the frame survives the scrolling
    EXPECT_EQ(text(kTop, 0, 1), "\xD5");
    expect_outside_untouched(before);

    // Nothing for an empty write; other handles and functions are passed on.
    EXPECT_EQ(write("").ax, 0);
    EXPECT_EQ(line(kInBottom), "");
    Regs r;
    r.ax = 0x0600;
    r.dx = 0xFF;   // an input request
    pc::call_vector(0x21, r);
    EXPECT_EQ(line(kInBottom), "");
}

// The window takes up a position set through the BIOS when it lies inside. After the move to row 0
// it goes on from its own place instead: B follows A at column 41, and the cursor ends at 42.
TEST_F(DosWindowTest, TheWindowFollowsABiosCursorMoveInsideItOnly) {
    open();
    bios_set_cursor_pos(0, 10, 40);
    write("A");
    EXPECT_EQ(text(10, 40, 1), "A");
    bios_set_cursor_pos(0, 0, 5);   // outside: ignored
    write("B");
    EXPECT_EQ(text(10, 41, 1), "B");
    EXPECT_NE(text(0, 5, 1), "B");
    EXPECT_EQ(cursor(), std::make_pair(10, 42));
}

// The inside has 20 rows, so 45 lines pause after L20 and after L40, and the last five lines cause
// no pause. The hook must stuff a key, since the pause waits for one.
TEST_F(DosWindowTest, PagedWindowWaitsForAKeyEveryFullWindow) {
    open(100);
    std::vector<std::string> pages;   // the window's first and last rows at each pause
    pc::headless()->on_starved = [&pages] {
        pages.push_back(line(kInTop) + "|" + line(kInBottom));
        pc::key_stuff(kEnter);
    };
    for (int i = 1; i <= 45; ++i) write("L" + std::to_string(i) + "\r\n");
    EXPECT_EQ(pages, (std::vector<std::string>{"L1|L20", "L21|L40"}));
}

TEST_F(DosWindowTest, UnpagedWindowNeverWaits) {
    open(1);
    // An unexpected wait throws and so fails the test.
    pc::headless()->on_starved = [] { throw pc::NoMoreInput{}; };
    for (int i = 1; i <= 45; ++i) write("L" + std::to_string(i) + "\r\n");
    EXPECT_EQ(line(kInBottom - 1), "L45");
}

TEST_F(DosWindowTest, CloseDrawsTheKeyBarAndWaitsUnlessSetupIsZero) {
    struct Case {
        int setup;
        char trace;
        bool bar;
    };
    const Case cases[] = {{1, 'N', true}, {100, 'N', true}, {0, 'N', false}, {0, '1', true}};
    for (const Case& c : cases) {
        pattern();
        trace_setting[0] = c.trace;
        open(c.setup);
        int waits = 0;
        std::string bar;
        // The bar is read during the wait, while it is certainly on the screen, and not after the
        // close has returned.
        pc::headless()->on_starved = [&] {
            ++waits;
            bar = text(kBottom, 0, 80);
            pc::key_stuff(kEnter);
        };
        dos_window_close(kTop, 0, kBottom, 79, c.setup);
        EXPECT_EQ(waits, c.bar ? 1 : 0) << c.setup;
        if (!c.bar) continue;
        // One corner, 33 characters of text, 45 line characters and the other corner make up the
        // 80 columns.
        EXPECT_EQ(bar, "\xD4[PRESS ANY KEY TO RETURN TO TRUX]" + std::string(45, '\xCD') + "\xBE");
        // The bar is in reverse video, black on light grey, from column 1 to 78; the corner keeps
        // the window's colour.
        EXPECT_EQ(attr(kBottom, 1), 0x70);
        EXPECT_EQ(attr(kBottom, 78), 0x70);
        EXPECT_EQ(attr(kBottom, 0), attr_);
    }
}

}  // namespace
