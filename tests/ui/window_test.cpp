/*
 * Draws windows on the emulated text screen and reads the cells back as characters and attributes.
 * The tests start at the bare frame, go on to captions, shadow and styles, and end with the
 * growing window. Several first put known content on the screen, so that a cell written outside
 * the window shows up as a change. The growing window is watched by FrameRecorder, installed as
 * the display backend, since its intermediate frames are gone once the call returns.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/host/backend.h"
#include "pc/dos/dos_clock.h"
#include "screen_fixture.h"
#include "ui/screen.h"

namespace {

class WindowTest : public ScreenTest {};

// Character codes of a frame in code page 437: double horizontal lines, single vertical ones and
// the corners that join them.
constexpr uint8_t TL = 0xD5, TR = 0xB8, BL = 0xD4, BR = 0xBE, H = 0xCD, V = 0xB3;

TEST_F(WindowTest, FrameDrawsCornersLinesAndClearsTheInside) {
    pattern();
    uint8_t outside_attr = attr(1, 3);
    win_frame(2, 3, 6, 10, 0x1F, 0x70);
    EXPECT_EQ(ch(2, 3), TL);
    EXPECT_EQ(ch(2, 10), TR);
    EXPECT_EQ(ch(6, 3), BL);
    EXPECT_EQ(ch(6, 10), BR);
    for (int c = 4; c <= 9; ++c) {
        EXPECT_EQ(ch(2, c), H);
        EXPECT_EQ(ch(6, c), H);
        EXPECT_EQ(attr(6, c), 0x70);
    }
    for (int r = 3; r <= 5; ++r) {
        EXPECT_EQ(ch(r, 3), V);
        EXPECT_EQ(ch(r, 10), V);
        EXPECT_EQ(attr(r, 10), 0x70);
        EXPECT_EQ(text(r, 4, 6), "      ");
        EXPECT_EQ(attr(r, 4), 0x1F);
    }
    EXPECT_NE(ch(2, 2), TL);
    EXPECT_NE(ch(2, 11), H);
    EXPECT_EQ(attr(1, 3), outside_attr);
    EXPECT_NE(ch(7, 5), H);
}

TEST_F(WindowTest, AFrameTwoColumnsWideHasNoHorizontalLine) {
    pattern();
    // Columns 4 and 5 are both taken by corners, so the run between them has length 0; column 6
    // would show a run that was drawn regardless.
    uint8_t beyond = ch(2, 6);
    win_frame(2, 4, 4, 5, 0x1F, 0x70);
    EXPECT_EQ(ch(2, 4), TL);
    EXPECT_EQ(ch(2, 5), TR);
    EXPECT_EQ(ch(4, 5), BR);
    EXPECT_EQ(ch(3, 4), V);
    EXPECT_EQ(ch(2, 6), beyond);
}

TEST_F(WindowTest, TitleAndFooterAreCentredAndLeftOutWhenTheyDoNotFit) {
    struct Case {
        const char* caption;
        int right;           // window from column 0, so width = right + 1
        int col;             // where "[" goes; -1 = no caption
    } cases[] = {
        {"ab", 9, 3},        // (10 - 4) / 2
        {"abc", 9, 2},       // (10 - 5) / 2
        {"abcdefg", 9, 0},   // 9 < 10: fits
        {"abcdefgh", 9, -1}, // 10 is not less than the width
        {"much too long", 9, -1},
        {"", 9, -1},
        {nullptr, 9, -1},
        {"TITLE", 61, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption ? c.caption : "(null)");
        // Each caption is tried as title and as footer while the other row gets none, so a caption
        // that lands in both rows fails on plain.
        for (bool footer : {false, true}) {
            scr_clear(0x07);
            win_open(3, 0, 7, c.right, 0x1F, 0x4E, WIN_FRAME, footer ? nullptr : c.caption,
                     footer ? c.caption : nullptr);
            int row = footer ? 7 : 3;
            int other = footer ? 3 : 7;
            std::string line = text(row, 0, c.right + 1);
            std::string plain = text(other, 0, c.right + 1);
            if (c.col < 0) {
                EXPECT_EQ(line.find('['), std::string::npos);
            } else {
                // For TITLE the window is 62 wide and the caption with its brackets 7, so it
                // starts at (62 - 7) / 2 = 27.
                std::string want = std::string("[") + c.caption + "]";
                EXPECT_EQ(line.substr(static_cast<size_t>(c.col), want.size()), want);
                EXPECT_EQ(attr(row, c.col), 0x4E);
            }
            EXPECT_EQ(plain.find('['), std::string::npos);
        }
    }
}

TEST_F(WindowTest, ShadowChangesOnlyAttributesBelowAndRight) {
    pattern();
    std::string before = snapshot();
    ASSERT_EQ(win_shadow(2, 2, 5, 10), 0);
    for (int r = 0; r < video_state.rows; ++r)
        for (int c = 0; c < 80; ++c) {
            size_t o = static_cast<size_t>(r * 160 + c * 2);
            EXPECT_EQ(static_cast<uint8_t>(before[o]), ch(r, c));
            // For a window of rows 2 to 5 and columns 2 to 10 the shadow is row 6 from column 3 to
            // 11 and column 11 from row 3 to 6. It is the window's outline moved down and right by
            // one, and both strips share the cell at 6, 11.
            bool below = r == 6 && c >= 3 && c <= 11;
            bool right = c == 11 && r >= 3 && r <= 6;
            if (below || right) EXPECT_EQ(attr(r, c), 0x07) << r << "," << c;
            else EXPECT_EQ(static_cast<uint8_t>(before[o + 1]), attr(r, c)) << r << "," << c;
        }
}

TEST_F(WindowTest, NoShadowWhereItDoesNotFit) {
    int last = video_state.rows - 1;
    struct Case {
        int top, left, bottom, right, result;
    } cases[] = {
        {2, 2, last, 10, 1},        // touches the last row
        {2, 2, 6, 79, 1},           // touches column 79
        {4, 2, 5, 10, 1},           // no inside row
        {2, 2, last - 1, 78, 0},    // just fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottom * 100 + c.right);
        pattern();
        std::string before = snapshot();
        EXPECT_EQ(win_shadow(c.top, c.left, c.bottom, c.right), c.result);
        if (c.result) EXPECT_EQ(snapshot(), before);
        else EXPECT_EQ(attr(c.bottom + 1, c.right + 1), 0x07);
    }

    // win_open still draws the window that gets no shadow.
    pattern();
    win_open(last - 3, 70, last, 79, 0x1F, 0x70, WIN_FRAME_SHADOW, "T", nullptr);
    EXPECT_EQ(ch(last, 79), BR);
    EXPECT_EQ(text(last - 3, 73, 3), "[T]");
}

TEST_F(WindowTest, StylesSelectFrameClearAndShadow) {
    struct Case {
        int style;
        bool frame, shadow;
    } cases[] = {
        {WIN_FRAME, true, false},        {WIN_FRAME_SHADOW, true, true},
        {WIN_EXPLODE, true, false},      {WIN_EXPLODE_SHADOW, true, true},
        {WIN_PLAIN, false, false},       {WIN_PLAIN_SHADOW, false, true},
        {7, true, false},                // unknown: as a plain frame
    };
    pc::clock_freeze(10, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        pattern();
        // Row 9, column 21 lies diagonally below the window's corner at 8, 20, where only a shadow
        // reaches; its character must survive even when its attribute turns to 0x07.
        uint8_t under_shadow = ch(9, 21);
        win_open(4, 10, 8, 20, 0x1F, 0x70, c.style, nullptr, nullptr);
        EXPECT_EQ(ch(4, 10), c.frame ? TL : ' ');
        EXPECT_EQ(attr(4, 10), c.frame ? 0x70 : 0x1F);
        EXPECT_EQ(ch(6, 15), ' ');
        EXPECT_EQ(attr(6, 15), 0x1F);
        EXPECT_EQ(attr(9, 21) == 0x07, c.shadow);
        EXPECT_EQ(ch(9, 21), under_shadow);
    }
}

// Records the window's corner each time the screen is brought up to date.
class FrameRecorder : public pc::HeadlessBackend {
public:
    std::vector<std::pair<int, int>> corners;   // (bottom, right) seen at each flush
    void flush() override {
        int bottom = -1, right = -1;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                if (*pc::at(0xB800, static_cast<uint16_t>((r * 80 + c) * 2)) == BR) bottom = r, right = c;
        // A flush that shows the same corner as the one before adds nothing, so the list holds the
        // stages of growth rather than the number of flushes.
        if (corners.empty() || corners.back() != std::make_pair(bottom, right)) corners.emplace_back(bottom, right);
    }
};

TEST_F(WindowTest, ExplodingGrowsThreeColumnsAndOneRowPerFrameAndEndsFull) {
    auto rec = std::make_unique<FrameRecorder>();
    // set_backend takes over ownership, so a plain pointer is kept for reading the recorder. It is
    // to be used only while that backend is installed, which is why the corners are copied out
    // before the next set_backend.
    FrameRecorder* r = rec.get();
    pc::set_backend(std::move(rec));
    pc::clock_freeze(12, 0, 0, 0);
    scr_clear(0x07);
    win_explode(2, 5, 8, 40, 0x1F, 0x70);
    std::vector<std::pair<int, int>> seen = r->corners;
    pc::set_backend(std::make_unique<pc::HeadlessBackend>());

    // Frame n has bottom min(2 + n, 8) and right min(5 + 3n, 40); the screen
    // is shown after every fifth frame.
    std::vector<std::pair<int, int>> expected = {{7, 20}, {8, 35}};
    // Frame 5 gives 2 + 5 = 7 and 5 + 15 = 20; frame 10 gives row 8, as the bottom is capped, and
    // column 35. Frame 12 reaches column 40 and ends the growth before a third showing is due.
    EXPECT_EQ(seen, expected);
    // The last frame is the full one.
    EXPECT_EQ(ch(2, 5), TL);
    EXPECT_EQ(ch(2, 40), TR);
    EXPECT_EQ(ch(8, 5), BL);
    EXPECT_EQ(ch(8, 40), BR);
    for (int row = 3; row < 8; ++row) EXPECT_EQ(ch(row, 40), V);
    EXPECT_EQ(text(5, 6, 34), std::string(34, ' '));
    // Only the final frame's corner is left on the screen.
    int corners = 0;
    // A corner of a smaller frame that the next one failed to overwrite would be counted here.
    for (int row = 0; row < 25; ++row)
        for (int c = 0; c < 80; ++c) corners += ch(row, c) == BR;
    EXPECT_EQ(corners, 1);
}

}  // namespace
