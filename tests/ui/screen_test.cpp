/*
 * Checks the text output, rectangle, clearing and scrolling functions by reading the cells back
 * from video memory. One sequence of calls is run through direct, BIOS and retrace-waiting output,
 * and the three screens are compared; the other tests take single functions to their edges. Most
 * tests first lay down a pattern of lower-case letters and varied attributes, so that cells which
 * should stay untouched can be told from written ones. Snapshots compare the whole screen,
 * attributes included.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "config/config_block.h"
#include "exec/screen_store.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/host/backend.h"
#include "screen_fixture.h"
#include "ui/cursor.h"

namespace {

class ScreenOutputTest : public ScreenTest {};

enum class OutputPath { Direct, Bios, Snow };

// Sets both flags each time, so that the path chosen before is switched off. It has to follow
// vid_detect, which sets the same flags itself.
void use_path(OutputPath p) {
    video_state.bios_output = p == OutputPath::Bios;
    video_state.snow_check = p == OutputPath::Snow;
}

// One sequence of every writer and reader; each output path must leave the
// same screen and read back the same cells.
std::string exercise() {
    // Collects what the reading function returns, so that the caller can compare reading as well
    // as writing.
    std::string reads;
    scr_puts(1, 2, 0x1F, "hello");
    // The count of 3 cuts the text to "abc".
    scr_write(2, 0, 0x2E, "abcdef", 3);
    scr_putn(2, 10, 0x2E, "xyz", 10);
    scr_putc(3, 79, 0x4F, 'Q');
    // Runs over the end of the row: columns 77 to 79 of row 4, then columns 0 and 1 of row 5.
    scr_repc(4, 77, 0x30, '*', 5);
    // The start counts from 1, so 2 skips the "f", and the width of 6 pads the rest to "ield  ".
    scr_field(5, 5, 0x70, "field", 2, 6);
    scr_fill(6, 1, 7, 4, '#', 0x5E);
    // Recolours columns 2 to 4 of the text written above and leaves its last two letters as they
    // were, which the spot checks rely on.
    scr_set_attr(1, 2, 0x71, 3);
    scr_set_attr_down(8, 8, 0x17, 3);
    scr_set_cell_attr(3, 79, 0x0A);
    scr_printf(12, 0, 0x07, "%d-%s", 42, "ok");
    // Three rows of four cells, each a character and an attribute byte.
    uint8_t buf[3 * 4 * 2];
    scr_get_rect(1, 1, 3, 4, buf);
    // Puts rows 1 to 3 down again at rows 14 to 16. The copy starts one column left of "hello", so
    // its first row is one pattern letter and "hel".
    scr_put_rect(14, 20, 16, 23, buf);
    for (int c = 0; c < 8; ++c) {
        uint8_t x = 0;
        scr_get_char(1, c, x);
        reads += static_cast<char>(x);
    }
    return reads;
}

// Direct output has to come first in the loop, because its screen is the reference for the other
// two.
TEST_F(ScreenOutputTest, EveryOutputPathLeavesTheSameScreen) {
    std::string expected_screen, expected_reads;
    for (OutputPath p : {OutputPath::Direct, OutputPath::Bios, OutputPath::Snow}) {
        SCOPED_TRACE(static_cast<int>(p));
        boot(pc::Settings{});
        vid_detect();
        // The pattern is the same in each pass, so cells that no call writes compare equal as
        // well.
        pattern();
        cur_set(20, 30);
        use_path(p);
        std::string reads = exercise();
        int row = 0, col = 0;
        cur_get(row, col);
        EXPECT_EQ(row, 20);   // the BIOS path puts the cursor back
        EXPECT_EQ(col, 30);
        // Fixed expectations for the reference; without them an error common to all three paths
        // would pass unnoticed.
        if (p == OutputPath::Direct) {
            expected_screen = snapshot();
            expected_reads = reads;
            // Spot checks of the reference screen.
            EXPECT_EQ(text(1, 2, 5), "hello");
            EXPECT_EQ(attr(1, 4), 0x71);
            EXPECT_EQ(attr(1, 5), 0x1F);
            EXPECT_EQ(text(2, 0, 3), "abc");
            EXPECT_EQ(text(2, 10, 3), "xyz");
            EXPECT_EQ(ch(3, 79), 'Q');
            EXPECT_EQ(attr(3, 79), 0x0A);
            EXPECT_EQ(text(5, 5, 6), "ield  ");
            EXPECT_EQ(text(6, 1, 4), "####");
            EXPECT_EQ(text(7, 1, 4), "####");
            EXPECT_EQ(text(12, 0, 5), "42-ok");
            EXPECT_EQ(text(14, 20, 4), std::string(1, ch(1, 1)) + "hel");
            EXPECT_EQ(reads.substr(2, 5), "hello");
        } else {
            EXPECT_EQ(snapshot(), expected_screen);
            EXPECT_EQ(reads, expected_reads);
        }
    }
}

// Four characters from column 78 of the last row fill 78 and 79, then columns 0 and 1 of row 0.
// The cell after them must keep its pattern letter.
TEST_F(ScreenOutputTest, RepeatWrapsToTheNextRowAndFromTheLastRowToTheTop) {
    pattern();
    int last = video_state.rows - 1;
    scr_repc(last, 78, 0x4E, '+', 4);
    EXPECT_EQ(text(last, 78, 2), "++");
    EXPECT_EQ(text(0, 0, 2), "++");
    EXPECT_EQ(attr(0, 1), 0x4E);
    EXPECT_NE(ch(0, 2), '+');

    scr_repc(3, 79, 0x4E, '-', 2);
    EXPECT_EQ(ch(3, 79), '-');
    EXPECT_EQ(ch(4, 0), '-');
    EXPECT_NE(ch(4, 1), '-');
}

// The start counts from 1. A start beyond the text gives blanks, and text shorter than the width
// is padded. The long text has 86 characters, so a width of 90 adds four blanks and ends in row 6
// at column 9.
TEST_F(ScreenOutputTest, FieldWritesExactlyWidthCells) {
    struct Case {
        const char* s;
        int start, width;
        const char* expect;
    } cases[] = {
        {"hello", 1, 8, "hello   "},
        {"hello", 3, 2, "ll"},
        {"hello", 5, 3, "o  "},
        {"hello", 6, 3, "   "},     // just past the end
        {"hello", 40, 4, "    "},    // far past the end
        {"", 1, 3, "   "},
        {"a long text that is wider than one row of the screen, so it takes two chunks of output", 1, 90,
         "a long text that is wider than one row of the screen, so it takes two chunks of output    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        pattern();
        // Taken before the write: for a field wider than a row, this is the cell just behind its
        // end.
        uint8_t after = ch(6, c.width >= 80 ? c.width - 80 : 0);
        scr_field(5, 0, 0x1F, c.s, c.start, c.width);
        EXPECT_EQ(text(5, 0, c.width), c.expect);
        EXPECT_EQ(attr(5, c.width - 1), 0x1F);
        // The pattern's own attribute at row 5, column 10 is 0x1F, so a case with width 10 would
        // fail here even with correct output.
        if (c.width < 80) EXPECT_NE(attr(5, c.width), 0x1F);
        else EXPECT_EQ(ch(6, c.width - 80), after);
    }
}

// Columns 0 to 99 ask for 100 cells, but the row gets 84: 80 in row 3 and the last four at the
// start of row 4.
TEST_F(ScreenOutputTest, FillWritesAtMost84CellsPerRow) {
    pattern();
    scr_fill(3, 0, 3, 99, '=', 0x2F);
    EXPECT_EQ(text(3, 0, 80), std::string(80, '='));
    EXPECT_EQ(text(4, 0, 4), "====");
    EXPECT_NE(ch(4, 4), '=');

    std::string before = snapshot();
    scr_fill(5, 10, 6, 9, '=', 0x2F);   // right < left: nothing
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenOutputTest, AttributesDownStopAtTheLastRow) {
    pattern();
    std::string chars_before = text(video_state.rows - 1, 40, 1);
    // The attribute byte of column 40 in the row just below the screen; with 25 rows that is
    // offset 4000 + 81. It shows whether the loop ran past the end.
    uint8_t beyond = pc::at(video_state.video_segment, static_cast<uint16_t>(video_state.rows * 160 + 81))[0];
    scr_set_attr_down(video_state.rows - 2, 40, 0x07, 5);
    EXPECT_EQ(attr(video_state.rows - 2, 40), 0x07);
    EXPECT_EQ(attr(video_state.rows - 1, 40), 0x07);
    EXPECT_EQ(text(video_state.rows - 1, 40, 1), chars_before);
    EXPECT_EQ(pc::at(video_state.video_segment, static_cast<uint16_t>(video_state.rows * 160 + 81))[0], beyond);
    // The column does not wrap to the top row, as repeated characters do.
    EXPECT_NE(attr(0, 40), 0x07);
}

// A name reaches back from its "=" to the space or opening bracket before it. In "a==b" the first
// "=" marks the "a", while the second has no name in front of it and marks nothing.
TEST_F(ScreenOutputTest, KeyLegendHighlightsTheNamesBeforeEachEquals) {
    const int row = video_state.rows - 1;
    const char* legend = "F1=Help Alt-X=Exit (F10=Menu) [Q=Quit] a==b";
    scr_clear_rect(row, 0, row, 79, 0x5F);
    scr_puts(row, 0, 0x5F, legend);
    scr_hilite_keys(row);
    int key = cfg().clock_colour & 0xFF;
    std::string marks;
    // Turns the attributes into one letter per cell, so that a failure shows the marked cells
    // under each other.
    for (int c = 0; c < static_cast<int>(std::strlen(legend)); ++c) marks += attr(row, c) == key ? 'k' : '.';
    EXPECT_EQ(marks, std::string("kk") + "......" + "kkkkk" + "......." + "kkk" + "........" + "k" + "......." +
                         "k" + "...");
    EXPECT_EQ(text(row, 0, static_cast<int>(std::strlen(legend))), legend);
}

TEST_F(ScreenOutputTest, SaveAndRestoreARectangle) {
    pattern();
    std::string before = snapshot();
    // Rows 3 to 6 and columns 4 to 10, both ends included, make 4 * 7 cells of two bytes, 56 in
    // all. The second row therefore begins at byte 14.
    std::vector<uint8_t> buf(scr_rect_bytes(3, 4, 6, 10));
    ASSERT_EQ(buf.size(), 4u * 7u * 2u);
    scr_get_rect(3, 4, 6, 10, buf.data());
    // Row by row, character then attribute.
    EXPECT_EQ(buf[0], ch(3, 4));
    EXPECT_EQ(buf[1], attr(3, 4));
    EXPECT_EQ(buf[7 * 2], ch(4, 4));
    EXPECT_EQ(buf.back(), attr(6, 10));

    // Blanks everything, so that the pattern inside the rectangle can come from the buffer alone
    // and any cell outside it has to read as a space with 0x07.
    scr_clear(0x07);
    scr_put_rect(3, 4, 6, 10, buf.data());
    std::string after = snapshot();
    for (int r = 0; r < video_state.rows; ++r)
        for (int c = 0; c < 80; ++c) {
            bool inside = r >= 3 && r <= 6 && c >= 4 && c <= 10;
            size_t o = static_cast<size_t>(r * 160 + c * 2);
            if (inside) EXPECT_EQ(after.substr(o, 2), before.substr(o, 2)) << r << "," << c;
            else EXPECT_EQ(after.substr(o, 2), std::string("\x20\x07", 2)) << r << "," << c;
        }
}

// The screen store's XMS move of the whole screen, without a driver.
TEST_F(ScreenOutputTest, AFailedXmsMoveIsReportedAndAKeyAwaited) {
    // The key that the error message waits for. It has to be queued before the call, and the empty
    // queue at the end shows it was taken.
    pc::key_stuff(0x1C0D);
    EXPECT_NE(screen_xms_move(true, 7, 8000), 0);
    // The fixture empties this record before each test, so the message must come from this call.
    EXPECT_NE(pc::headless()->console_output.find("move xms error="), std::string::npos);
    EXPECT_EQ(pc::keys_waiting(), 0);
}

TEST_F(ScreenOutputTest, ClearingAndScrolling) {
    pattern();
    std::string before = snapshot();
    // Neither call has a cell to clear: the first rectangle is upside down, and rows 5 and 6 have
    // no row between them.
    scr_clear_rect(5, 5, 4, 9, 0x1F);    // bottom < top
    scr_clear_inside(5, 5, 6, 9, 0x1F);  // no inside row
    EXPECT_EQ(snapshot(), before);

    // Clears rows 3 and 4, columns 3 to 7, and leaves the border cells of the rectangle alone.
    scr_clear_inside(2, 2, 5, 8, 0x1F);
    EXPECT_EQ(text(3, 3, 5), "     ");
    EXPECT_EQ(attr(4, 7), 0x1F);
    EXPECT_NE(ch(2, 3), ' ');
    EXPECT_NE(ch(3, 8), ' ');

    // Followed through both scrolls: up takes it from row 11 to row 10 and blanks row 12 with the
    // new attribute, down brings it back to row 11.
    uint8_t moved = ch(11, 40);
    scr_scroll_up(10, 40, 12, 45, 0x2F, 1);
    EXPECT_EQ(ch(10, 40), moved);
    EXPECT_EQ(ch(12, 40), ' ');
    EXPECT_EQ(attr(12, 45), 0x2F);
    scr_scroll_down(10, 40, 12, 45, 0x2F, 1);
    EXPECT_EQ(ch(11, 40), moved);

    // Moves the cursor away from the corner, so that finding it at 0,0 shows that scr_clear put it
    // there.
    cur_set(9, 9);
    scr_clear(0x30);
    int row = -1, col = -1;
    cur_get(row, col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    std::string cleared;
    for (int i = 0; i < video_state.rows * 80; ++i) cleared += std::string("\x20\x30", 2);
    EXPECT_EQ(snapshot(), cleared);
}

}  // namespace
