/*
 * Feeds scripted keys to view_file over files put on the emulated drive T:, and compares what the
 * screen showed between the keys with rows worked out from the file's bytes. A KeyScript is filled
 * before the view is opened, because the call does not return until a key ends the view; its
 * callbacks run between keys and copy rows, status fields or attributes into locals that are
 * checked afterwards. The script must therefore end with a key that closes the view. The inside of
 * the full view is 21 rows of 78 columns, on which many expected numbers rest.
 */
#include "viewer/view_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/dos/dos_memory.h"
#include "view_fixture.h"

namespace {

// ---- Text lines --------------------------------------------------------------------------------

TEST_F(ViewTest, EveryKindOfLineEndShowsOneLinePerRow) {
    std::vector<std::string> lines = {"one", "two", "", "four"};
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"LF", joined(lines, "\n")},
        {"CR", joined(lines, "\r")},
        {"CR LF", joined(lines, "\r\n")},
        {"LF, the last line without one", "one\ntwo\n\nfour"},
        {"CR, the last line without one", "one\rtwo\r\rfour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_file("A.TXT", c.bytes);
        std::vector<std::string> shown;
        KeyScript k;
        k.then([&] { shown = rows(); }).key(KEY_ESC);
        EXPECT_EQ(view("A.TXT"), VIEW_CLOSED);
        EXPECT_EQ(shown, expected_rows(lines, 0));
    }
}

TEST_F(ViewTest, CrEndsLinesWhenTheFirstBlockHoldsNoLf) {
    // CR-only lines; an LF turns up only after the first 4096 bytes and is
    // dropped where it stands, at the start of a line.
    std::vector<std::string> lines = numbered_lines(400);
    std::string bytes = joined(lines, "\r");
    size_t at = bytes.find("line 0300");
    // The LF must lie past the first 4096 bytes, or the block that decides the kind of line end
    // would already hold one.
    ASSERT_GT(at, 4096u);
    bytes.insert(at, "\n");
    put_file("CR.TXT", bytes);
    std::vector<std::string> first, last;
    KeyScript k;
    k.then([&] { first = rows(); }).key(KEY_END).then([&] { last = rows(); }).key(KEY_ESC);
    view("CR.TXT");
    EXPECT_EQ(first, expected_rows(lines, 0));
    EXPECT_EQ(last, expected_rows(lines, 400 - (kRows - 1), kRows - 1));
}

TEST_F(ViewTest, ControlBytesTabsAndEscapesShowAsGlyphs) {
    // Tabs stop at multiples of 4 and move by at least one column: after "a" the next stop is 3
    // blanks away, after "abcd" it is 4.
    struct Case {
        const char* what;
        // The NUL case gives its length of 10, because a string built from the bare literal would
        // end at the NUL. The BEL literal is split because the b after it would be read as one
        // more hex digit.
        std::string bytes;
        // Rows are compared without trailing blanks, so the BEL that closes the escape sequence,
        // itself shown as a blank, is not in the expected row.
        std::string row0, row1;
    } cases[] = {
        {"a tab at column 2 reaches column 4", "a\tb", "a   b", ""},
        {"a tab at the start", "\tx", "    x", ""},
        {"a tab on a multiple of 4", "abcd\te", "abcd    e", ""},
        {"BEL is a blank", "a\x07" "b", "a b", ""},
        {"a backspace first is dropped", "\x08" "ab", "ab", ""},
        {"a backspace later stays", "a\x08" "b", "a\x08" "b", ""},
        {"a NUL ends what is shown of the line", std::string("ab\0cd\nnext", 10), "ab", "next"},
        {"a CR inside an LF line is dropped", "ab\rcd\n", "abcd", ""},
        {"an ANSI escape sequence stays bytes", "\x1b[31mred\x1b[0m\x1b]0;t\x07", "\x1b[31mred\x1b[0m\x1b]0;t", ""},
        {"other control and high bytes", "\x01\x02\x1f\x7f\xff\xcd", "\x01\x02\x1f\x7f\xff\xcd", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_file("C.TXT", c.bytes);
        std::string r0, r1;
        KeyScript k;
        k.then([&] { r0 = row(0); r1 = row(1); }).key(KEY_ESC);
        view("C.TXT");
        EXPECT_EQ(r0, c.row0);
        EXPECT_EQ(r1, c.row1);
    }
}

TEST_F(ViewTest, FrameTitleAndStatusLine) {
    put_file("S.TXT", std::string(1234, 'x'));
    set_mtime("S.TXT", 2003, 7, 4, 9, 5, 6);
    pattern();
    std::string top, line, below, legend_before = text(24, 0, 80), legend;
    KeyScript k;
    k.then([&] {
         top = text(0, 0, 80);
         line = status();
         below = text(22, 0, 80);
         legend = text(24, 0, 80);
     }).key(KEY_ESC);
    view("S.TXT");
    std::string title = "[T:\\S.TXT]";
    std::string frame = "\xD5" + std::string(78, '\xCD') + "\xB8";
    frame.replace((80 - title.size()) / 2, title.size(), title);
    EXPECT_EQ(top, frame);
    EXPECT_EQ(below, "\xD4" + std::string(78, '\xCD') + "\xBE");
    // The pieces follow the fields: 5 places for the line, 4 for the column, 9 for the size.
    // Month, day and hour are padded with a blank, while year, minutes and seconds take a zero.
    EXPECT_EQ(line, std::string("Line:") + "  " + "    1" + " " + "Col:" + "  " + "   1" + "     " + "     1234" +
                        " bytes  " + " 7/ 4/03" + " " + " 9:05:06" + "  (F1=help)   " + "    ");
    EXPECT_EQ(attr(23, 0), kText);
    EXPECT_EQ(legend, legend_before) << "the row below the status line is the caller's";
}

TEST_F(ViewTest, TheStatusLineShowsYearsAndTimesWithTwoDigits) {
    put_file("Y.TXT", "y");
    set_mtime("Y.TXT", 1995, 12, 31, 23, 59, 58);
    std::string line;
    KeyScript k;
    k.then([&] { line = status(); }).key(KEY_ESC);
    view("Y.TXT");
    EXPECT_NE(line.find(" 1 bytes  12/31/95 23:59:58  (F1=help)"), std::string::npos) << line;
}

TEST_F(ViewTest, LongLinesMoveSidewaysInStepsOfFive) {
    std::string longline;
    for (int i = 0; i < 1200; ++i) longline += static_cast<char>('0' + i % 10);
    put_file("L.TXT", longline + "\nafter\n");
    std::string at0, at5, col5, last_at_end, back_to_0;
    int max_offset = -1;
    KeyScript k;
    k.then([&] { at0 = row(0); }).key(KEY_RIGHT).then([&] {
        at5 = row(0);
        col5 = status_col();
    });
    // 185 steps of five reach the limit of 925, so the 300 keys also press on against it, and on
    // the way back against column 0.
    for (int i = 0; i < 300; ++i) k.key(KEY_RIGHT);
    k.then([&] {
        last_at_end = row(0);
        max_offset = std::stoi(status_col()) - 1;
    });
    for (int i = 0; i < 300; ++i) k.key(KEY_LEFT);
    k.then([&] { back_to_0 = row(0) + "|" + status_col(); }).key(KEY_ESC);
    view("L.TXT");
    EXPECT_EQ(at0, longline.substr(0, kWidth));
    EXPECT_EQ(at5, longline.substr(5, kWidth));
    EXPECT_EQ(col5, "6");
    // Steps stop once the offset has reached 999 - width; the 999th
    // character is then in sight and the rest of the line is not shown.
    EXPECT_EQ(max_offset, 925);
    // 999 - 78 is 921, and the first multiple of five that is not below it is 925. From there 74
    // characters are left, so the last 4 columns are blank.
    EXPECT_EQ(last_at_end, longline.substr(925, 999 - 925));
    EXPECT_EQ(back_to_0, longline.substr(0, kWidth) + "|1");
}

TEST_F(ViewTest, TheRestOfAnOverlongLineIsPassedOver) {
    // Both long lines exceed the 999 characters that can be brought into sight, and the one of b
    // also crosses the block boundary at 4096, as it runs from offset 1508 to 4507. What is passed
    // over must not come up as rows of its own.
    put_file("O.TXT", std::string(1500, 'a') + "\nsecond\n" + std::string(3000, 'b') + "\nthird");
    std::vector<std::string> shown;
    KeyScript k;
    k.then([&] { shown = rows(); }).key(KEY_ESC);
    view("O.TXT");
    EXPECT_EQ(shown[0], std::string(kWidth, 'a'));
    EXPECT_EQ(shown[1], "second");
    EXPECT_EQ(shown[2], std::string(kWidth, 'b'));
    EXPECT_EQ(shown[3], "third");
}

TEST_F(ViewTest, AFileWithoutLineEndsIsOneLine) {
    std::string bytes;
    // 9000 bytes are more than two blocks of 4096, so looking for a line end in either direction
    // runs through whole blocks without finding one.
    for (int i = 0; i < 9000; ++i) bytes += static_cast<char>('a' + i % 26);
    put_file("N.TXT", bytes);
    std::vector<std::string> home_rows, after_keys;
    KeyScript k;
    k.then([&] { home_rows = rows(); });
    for (int key : {KEY_PGDN, KEY_DOWN, KEY_END, KEY_PGUP, KEY_UP, KEY_HOME}) k.key(key);
    k.then([&] { after_keys = rows(); }).key(KEY_ESC);
    view("N.TXT");
    EXPECT_EQ(home_rows, expected_rows({bytes.substr(0, kWidth)}, 0));
    EXPECT_EQ(after_keys, home_rows);
}

// ---- Moving -----------------------------------------------------------------------------------

// Lines whose ends fall anywhere in the blocks, so paging and scrolling
// cross block boundaries forwards and backwards.
TEST_F(ViewTest, PagingAndScrollingAcrossBlockBoundaries) {
    std::vector<std::string> lines = numbered_lines(1000);
    // End leaves the bottom row blank, so 20 lines show and the first of them is index 980.
    const size_t last_screen = lines.size() - (kRows - 1);
    // Each step starts where the one before it left off, so their order counts. A page is 21
    // lines: two PgDn go from 0 to 21 and 42, two PgUp go from 43 to 22 and 1, and the third stops
    // at 0 instead of passing it. After End the line number stays unknown until Home.
    struct Step {
        int key;
        size_t first;          // index of the line on the first row
        const char* number;    // the status line's line number ("" unknown)
        int shown = kRows;
    } steps[] = {
        {KEY_PGDN, 21, "22"},
        {KEY_PGDN, 42, "43"},
        {KEY_DOWN, 43, "44"},
        {KEY_DOWN, 44, "45"},
        {KEY_UP, 43, "44"},
        {KEY_PGUP, 22, "23"},
        {KEY_PGUP, 1, "2"},
        {KEY_PGUP, 0, "1"},             // stops at the start of the file
        {KEY_PGUP, 0, "1"},
        {KEY_UP, 0, "1"},
        {KEY_END, last_screen, "", kRows - 1},
        {KEY_DOWN, last_screen, "", kRows - 1},   // at the end: nothing
        {KEY_PGDN, last_screen, "", kRows - 1},
        {KEY_UP, last_screen - 1, ""},
        {KEY_PGUP, last_screen - 22, ""},
        {KEY_HOME, 0, "1"},
    };
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\r' ? end[1] ? "CR LF" : "CR" : "LF");
        put_file("P.TXT", joined(lines, end));
        KeyScript k;
        std::vector<std::vector<std::string>> seen;
        std::vector<std::string> numbers;
        // The whole script is queued first and the callbacks run later, inside view, so they fill
        // the vectors by reference and must not depend on the loop variable.
        for (const Step& s : steps)
            k.key(s.key).then([&] {
                seen.push_back(rows());
                numbers.push_back(status_line());
            });
        k.key(KEY_ESC);
        view("P.TXT");
        ASSERT_EQ(seen.size(), std::size(steps));
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(seen[i], expected_rows(lines, steps[i].first, steps[i].shown));
            EXPECT_EQ(numbers[i], steps[i].number);
        }
    }
}

TEST_F(ViewTest, ACrLfPairSplitByTheBlockBoundary) {
    // The header is cut so that a CR is the last byte of the first block
    // and its LF the first byte of the second.
    std::string bytes = "header line 001\r\n";
    std::vector<std::string> lines = {"header line 001"};
    for (int i = 0; bytes.size() < 5000; ++i) {
        char l[16];
        std::snprintf(l, sizeof l, "%04d", i);
        lines.push_back(l);
        bytes += std::string(l) + "\r\n";
    }
    ASSERT_EQ(bytes[4095], '\r');
    ASSERT_EQ(bytes[4096], '\n');
    put_file("B.TXT", bytes);
    // The line ending in the split pair is line 681 (index 680).
    size_t split = 680;
    ASSERT_EQ(bytes.find(lines[split] + "\r\n") + 4, 4095u);
    KeyScript k;
    std::vector<std::string> down, up;
    for (size_t i = 0; i < split; ++i) k.key(KEY_DOWN);
    // One Down and two Up cross the split pair in both directions and end one line above it.
    // Taking its halves for two line ends would put a blank row in.
    k.then([&] { down = rows(); }).key(KEY_DOWN).key(KEY_UP).key(KEY_UP).then([&] { up = rows(); }).key(KEY_ESC);
    view("B.TXT");
    EXPECT_EQ(down, expected_rows(lines, split));
    EXPECT_EQ(up, expected_rows(lines, split - 1));
}

// ---- Search ---------------------------------------------------------------------------------------

class ViewSearchTest : public ViewTest {
protected:
    // 200 numbered lines, three of them with "Needle" in varying case.
    void SetUp() override {
        ViewTest::SetUp();
        lines = numbered_lines(200);
        // The three lines are 50 and 70 apart, more than the 21 rows of a screen, so no two of
        // them are in sight together and the row that matches tells which one was found.
        lines[29] = "thirty has a needle";
        lines[79] = "eighty has a NEEDLE";
        lines[149] = "one-fifty has a Needle";
        put_file("F.TXT", joined(lines, "\r\n"));
    }
    // The inside row of line `index` on the screen shown now, or -1.
    static int row_of(const std::string& line) {
        for (int r = 0; r < kRows; ++r)
            if (row(r) == line) return r;
        return -1;
    }
    std::vector<std::string> lines;
};

TEST_F(ViewSearchTest, FindsWithAndWithoutCase) {
    struct Case {
        // f ignores case and s respects it, each as a small or a capital letter. The three
        // spellings make the difference visible: s with NEEDLE has to pass over index 29 and stop
        // at 79.
        int key;
        const char* text;
        int found;    // index of the line found, -1 none
    } cases[] = {
        {'f', "needle", 29},
        {'F', "NEEDLE", 29},
        {'s', "NEEDLE", 79},
        {'S', "Needle", 149},
        {'s', "nEEDLE", -1},
        {'f', "not there", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " " + c.text);
        history_clear();
        std::string panel, prompt, waiting;
        int found_row = -2, found_attr = -1, other_attr = -1;
        std::vector<std::string> before, after;
        std::string number;
        KeyScript k;
        k.then([&] { before = rows(); }).key(c.key).then([&] {
            panel = text(1, 1, 79) + text(3, 1, 79);
            prompt = text(2, 2, 16);
        });
        // Ctrl-End empties the field before typing, because the text of an earlier search is kept.
        k.key(KEY_CTRL_END).text(c.text).key(KEY_ENTER);
        // Only a miss waits for a key; after a find the Space would go to the view itself.
        if (c.found < 0) k.then([&] { waiting = status(); }).key(KEY_SPACE);
        k.then([&] {
            after = rows();
            number = status_line();
            found_row = c.found < 0 ? -1 : row_of(lines[static_cast<size_t>(c.found)]);
            if (found_row >= 0) {
                found_attr = attr(1 + found_row, 1);
                other_attr = attr(found_row == 0 ? 2 : 1, 1);
            }
        }).key(KEY_ESC);
        view("F.TXT");
        EXPECT_NE(panel.find("[FIND PANEL]"), std::string::npos) << panel;
        EXPECT_NE(panel.find("[Press ESC to CANCEL -  ENTER to ACCEPT]"), std::string::npos) << panel;
        std::string want = c.key == 's' || c.key == 'S' ? "Find(case-sen):" : "Find:";
        EXPECT_EQ(prompt.substr(0, want.size()), want);
        if (c.found < 0) {
            EXPECT_EQ(waiting.substr(0, 26), "Not Found. (press any key)");
            EXPECT_EQ(after, before) << "a miss stays where it was";
            EXPECT_EQ(number, "1");
            continue;
        }
        // The line found stands in the middle, highlighted; the line number
        // is no longer known.
        EXPECT_EQ(found_row, kRows / 2);
        EXPECT_EQ(found_attr, kHigh);
        EXPECT_EQ(other_attr, kText);
        EXPECT_EQ(number, "");
    }
}

TEST_F(ViewSearchTest, RepeatGoesOnAfterTheFindAndStaysAfterTheLast) {
    std::vector<int> rows_found;
    std::string miss;
    std::vector<std::string> last_find, after_miss;
    KeyScript k;
    auto found = [&] {
        // At most one of the three lines is in sight, so a call adds one index or none, and the
        // list gives the finds in order.
        for (size_t i : {29u, 79u, 149u})
            if (row_of(lines[i]) >= 0) rows_found.push_back(static_cast<int>(i));
    };
    k.key('f').key(KEY_CTRL_END).text("needle").key(KEY_ENTER).then(found);
    k.key('a').then(found);
    k.key('A').then([&] {
        found();
        last_find = rows();
    });
    k.key('a').then([&] { miss = status(); }).key(KEY_ENTER).then([&] { after_miss = rows(); });
    k.key(KEY_ESC);
    view("F.TXT");
    EXPECT_EQ(rows_found, (std::vector<int>{29, 79, 149}));
    EXPECT_EQ(miss.substr(0, 26), "Not Found. (press any key)");
    EXPECT_EQ(after_miss, last_find);

    // The text is kept for the next view: A there searches at once, from
    // the start of the file.
    KeyScript again;
    int first_find = -1;
    again.key('a').then([&] { first_find = row_of(lines[29]); }).key(KEY_ESC);
    view("F.TXT");
    EXPECT_EQ(first_find, kRows / 2);
}

TEST_F(ViewSearchTest, EscAndAnEmptyTextCancelAndPutTheRowsBack) {
    std::string before_screen, after_esc, after_empty, kept_text;
    KeyScript k;
    k.then([&] { before_screen = snapshot(); });
    k.key('f').text("needle").key(KEY_ENTER);   // a find, then the kept text is "needle"
    k.key(KEY_HOME).then([&] { before_screen = snapshot(); });
    k.key('f').key(KEY_CTRL_END).text("other").key(KEY_ESC).then([&] { after_esc = snapshot(); });
    k.key('s').key(KEY_CTRL_END).key(KEY_ENTER).then([&] { after_empty = snapshot(); });
    // Esc kept "needle", the empty text was accepted as empty: A asks again.
    k.key('a').then([&] { kept_text = text(2, 2, 30); }).key(KEY_ESC).key(KEY_ESC);
    view("F.TXT");
    EXPECT_EQ(after_esc, before_screen);
    EXPECT_EQ(after_empty, before_screen);
    // The prompt carries the case mode of the last accepted panel, opened with s, and nothing
    // follows it, so the kept text is empty.
    EXPECT_EQ(trimmed(kept_text), "Find(case-sen):");
}

TEST_F(ViewTest, AFindBeyondTheWidthMovesTheTextIntoSight) {
    // The word starts at offset 152. The view moves to offset 150, a multiple of five shown as
    // column 151, which leaves two dashes in front of it.
    put_file("W.TXT", "short\n" + std::string(152, '-') + "needle\n");
    std::string shown, col;
    KeyScript k;
    k.key('f').text("needle").key(KEY_ENTER).then([&] {
        shown = row(1);
        col = status_col();
    }).key(KEY_ESC);
    view("W.TXT");
    EXPECT_EQ(col, "151");
    EXPECT_EQ(shown, "--needle");
}

TEST_F(ViewTest, EveryRowHoldingTheTextIsHighlighted) {
    put_file("H.TXT", "a cat\nno\nthe CAT sat\ncats\nnone\n");
    std::vector<int> attrs;
    KeyScript k;
    k.key('f').text("cat").key(KEY_ENTER).then([&] {
        for (int r = 0; r < 5; ++r) attrs.push_back(attr(1 + r, 1));
    }).key(KEY_ESC);
    view("H.TXT");
    EXPECT_EQ(attrs, (std::vector<int>{kHigh, kText, kHigh, kHigh, kText}));
}

TEST_F(ViewTest, TheFirstScreenIsSearchedFromItsStartAlsoAfterEnd) {
    put_file("E.TXT", "alpha\nbeta\ngamma\n");
    int attr_beta = -1;
    std::string miss;
    KeyScript k;
    // Three lines fit on one screen, so there is nothing to page to; a search that went on from
    // the end of the file would miss beta.
    k.key(KEY_END).key('f').text("beta").key(KEY_ENTER).then([&] {
        attr_beta = attr(2, 1);
        miss = status();
    }).key(KEY_ESC);
    view("E.TXT");
    EXPECT_EQ(attr_beta, kHigh);
    EXPECT_EQ(miss.find("Not Found"), std::string::npos);
}

// ---- Hex ------------------------------------------------------------------------------------------

TEST_F(ViewTest, HexOfATwentyByteFile) {
    // The length is passed because the bytes include a NUL; 20 bytes make one full row of 16 and a
    // short one of 4.
    put_file("X.BIN", std::string("Hello\tWorld\r\n\0\x07\x08\x1b\x01z!", 20));
    std::string r0, r1, r2, number, col, text_again;
    KeyScript k;
    k.key('h').then([&] {
        r0 = text(1, 1, kWidth);
        r1 = text(2, 1, kWidth);
        r2 = row(2);
        number = text(23, 7, 5);
        col = text(23, 19, 4);
    });
    k.key(KEY_RIGHT).key(KEY_END).key(KEY_PGUP).key('H').then([&] { text_again = row(0); }).key(KEY_ESC);
    view("X.BIN");
    // A dash parts the two groups of 8 bytes. In the character column tab, CR, LF, NUL, BEL and
    // backspace turn into dots, while 1B and 01 on the next row are shown as they are.
    std::string want0 = std::string(" 000000 ") + " " + "48 65 6C 6C 6F 09 57 6F " + "- " + "72 6C 64 0D 0A 00 07 08 " +
                        " " + "Hello.World.....";
    std::string want1 = std::string(" 000010 ") + " " + "1B 01 7A 21 ";
    // The short row is filled up so that its characters start at screen column 61 like those of a
    // full row; the string itself starts at column 1, hence the 1 taken off.
    want1 += std::string(61 - 1 - want1.size(), ' ') + "\x1b\x01z!";
    EXPECT_EQ(r0, want0 + std::string(kWidth - want0.size(), ' '));
    EXPECT_EQ(r1, want1 + std::string(kWidth - want1.size(), ' '));
    EXPECT_EQ(r2, "");
    EXPECT_EQ(number, "     ");
    EXPECT_EQ(col, "    ");
    EXPECT_EQ(text_again, "Hello   World");
}

TEST_F(ViewTest, HexPagesAcrossBlocks) {
    std::string bytes;
    for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i * 13 % 251);
    put_file("X.BIN", bytes);
    auto offset_of_row = [](int r) { return text(1 + r, 2, 6); };
    std::vector<std::string> seen;
    KeyScript k;
    k.key('h');
    // With 21 rows the bottom offset is the top one plus 0x140, as in 0x150 and 0x290. End fills
    // 20 rows, so the top is 0x2700 - 0x130 = 0x25D0 and the bottom row is blank.
    for (int key : {KEY_PGDN, KEY_PGDN, KEY_DOWN, KEY_UP, KEY_UP, KEY_PGUP, KEY_END, KEY_PGUP, KEY_HOME})
        k.key(key).then([&] { seen.push_back(offset_of_row(0) + " " + trimmed(text(1 + kRows - 1, 2, 6))); });
    k.key(KEY_ESC);
    view("X.BIN");
    // 21 rows of 16 bytes a page: 0x150 bytes. The file's last row is 0x2710 - 0x10 = 0x2700.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "000150 000290", "0002A0 0003E0", "0002B0 0003F0", "0002A0 0003E0", "000290 0003D0",
                        "000140 000280", "0025D0 ", "002480 0025C0", "000000 000140"}));
}

// ---- Empty files, the window form, failures --------------------------------------------------------

TEST_F(ViewTest, AnEmptyFileBeepsAndSaysSoAndOnlyEscLeaves) {
    put_file("Z.TXT", "");
    std::string first, after_keys;
    std::string beeps_first;
    KeyScript k;
    k.then([&] {
        first = text(1, 1, 20);
        beeps_first = pc::headless()->beeps;
    });
    // These keys must not change the message, beep again or leave the view. The casts give the
    // list a single element type, which the loop needs to deduce it.
    for (int key : {KEY_DOWN, KEY_END, KEY_PGDN, int('f'), int('h'), KEY_ENTER, KEY_RIGHT}) k.key(key);
    k.then([&] { after_keys = text(1, 1, 20) + "|" + pc::headless()->beeps; });
    k.key(KEY_HOME).key(KEY_ESC);
    EXPECT_EQ(view("Z.TXT"), VIEW_CLOSED);
    EXPECT_EQ(first, "File is Empty       ");
    EXPECT_EQ(beeps_first, "800/100 ");
    EXPECT_EQ(after_keys, "File is Empty       |800/100 ");
    EXPECT_EQ(pc::headless()->beeps, "800/100 800/100 ");
    // A key left over would mean that one of those before Esc had closed the view.
    EXPECT_TRUE(k.done());
}

TEST_F(ViewTest, TheWindowFormEndsWithEnterOrCtrlEnter) {
    put_file("W.TXT", "first\tline\nsecond\n");
    struct Case {
        int key;
        int result;
    } cases[] = {{KEY_ENTER, KEY_ENTER}, {KEY_CTRL_ENTER, KEY_CTRL_ENTER}, {KEY_ESC, VIEW_CLOSED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        pattern();
        std::string before = snapshot();
        std::string top, inside, bottom, below, hex_ignored;
        KeyScript k;
        k.then([&] {
            top = text(5, 10, 70);
            inside = text(6, 11, 68);
            bottom = text(15, 10, 70);
            below = text(16, 10, 70);
        });
        k.key('h').then([&] { hex_ignored = text(6, 11, 10); }).key(c.key);
        // 15, 5 and 10 are the bottom row, the top row and the left column; the window runs to
        // column 79, so it is 70 wide. The caption of the bottom border comes before that of the
        // top one.
        int r = view_file(dos("W.TXT").c_str(), kText, kHigh, 15, 5, 10, "ENTER TO GO ON", "A PREVIEW");
        EXPECT_EQ(r, c.result);
        std::string frame_top = "\xD5" + std::string(68, '\xCD') + "\xB8";
        frame_top.replace(29, 11, "[A PREVIEW]");
        EXPECT_EQ(top, frame_top);
        EXPECT_EQ(inside, "first   line" + std::string(56, ' '));
        EXPECT_NE(bottom.find("[ENTER TO GO ON]"), std::string::npos);
        EXPECT_EQ(below, std::string(70, ' ')) << "the row below is cleared and gets no status line";
        EXPECT_EQ(hex_ignored, "first   li");
        // Nothing outside the window and the row below it was touched.
        std::string after = snapshot();
        for (int r2 = 0; r2 < video_state.rows; ++r2)
            for (int col = 0; col < 80; ++col) {
                if (r2 >= 5 && r2 <= 16 && col >= 10) continue;
                size_t at = static_cast<size_t>(r2 * 160 + col * 2);
                ASSERT_EQ(after.substr(at, 2), before.substr(at, 2)) << r2 << "," << col;
            }
    }
}

TEST_F(ViewTest, FailuresToStartAreReturned) {
    put_file("DIR/IN.TXT", "x");
    put_file("A.TXT", "a");
    struct Case {
        const char* what;
        std::string path;
        int result;
        // Tells whether the screen had already been changed when the call failed. A missing path
        // or file is refused before anything is drawn, while the wildcard gets as far as the open
        // and fails there with the window up.
        bool drawn;
    } cases[] = {
        {"no path", "", VIEW_NO_PATH, false},
        {"no such file", "T:\\NONE.TXT", VIEW_NOT_FOUND, false},
        {"a directory", "T:\\DIR", VIEW_NOT_FOUND, false},
        {"a wildcard names no file to open", "T:\\*.TXT", VIEW_OPEN_FAILED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pattern();
        std::string before = snapshot();
        EXPECT_EQ(view_file(c.path.c_str(), kText, kHigh, 22, 0, 0, nullptr, nullptr), c.result);
        EXPECT_EQ(snapshot() != before, c.drawn);
    }
    EXPECT_EQ(view_file(nullptr, kText, kHigh, 22, 0, 0, nullptr, nullptr), VIEW_NO_PATH);

    uint16_t seg = 0;
    // Taking the largest free block leaves too little for the view's buffer, while the file itself
    // is there to be opened.
    ASSERT_EQ(dos_alloc(dos_largest_free(), seg), 0);
    EXPECT_EQ(view_file("T:\\A.TXT", kText, kHigh, 22, 0, 0, nullptr, nullptr), VIEW_NO_MEMORY);
    EXPECT_EQ(dos_free(seg), 0);
    // The buffer is given back: views one after the other do not run out.
    uint16_t before_free = dos_largest_free();
    KeyScript k;
    for (int i = 0; i < 3; ++i) k.key(KEY_ESC);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view_file("T:\\A.TXT", kText, kHigh, 22, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(dos_largest_free(), before_free);
}

// A binary file walked with every key: nothing is read beyond the data
// (the sanitizers watch), nothing hangs, and Home shows the first screen
// again.
TEST_F(ViewTest, BinaryFilesAreWalkedSafely) {
    std::string bytes;
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods; the fixed seed gives the same file on each run.
        bytes += static_cast<char>(seed >> 24);
    }
    // 3000 NULs in a row hold no line end and nothing to show, and are longer than the part of a
    // line that can be brought into sight.
    bytes.replace(5000, 3000, std::string(3000, '\0'));
    put_file("R.BIN", bytes);
    std::string first, again, hex_again;
    KeyScript k;
    k.then([&] { first = snapshot(); });
    const int walk[] = {KEY_PGDN, KEY_PGDN, KEY_DOWN, KEY_END, KEY_UP, KEY_PGUP, KEY_RIGHT, KEY_PGUP, KEY_LEFT,
                        KEY_DOWN, KEY_PGDN, KEY_END, KEY_PGDN, KEY_UP};
    for (int key : walk) k.key(key);
    // The second Enter answers the message of a miss, which would otherwise swallow the Home that
    // follows.
    k.key('f').text("\x7f" "zz").key(KEY_ENTER).key(KEY_ENTER);
    k.key(KEY_HOME).then([&] { again = snapshot(); });
    k.key('h');
    for (int key : walk) k.key(key);
    // Leaving the hex view starts the text at the beginning of the file again, so no Home is
    // needed here although the walk stops near the end.
    k.key('h').then([&] { hex_again = snapshot(); }).key(KEY_ESC);
    EXPECT_EQ(view("R.BIN"), VIEW_CLOSED);
    EXPECT_TRUE(k.done());
    // Whole screens are compared, attributes and status line included, so a highlight or line
    // number left over from the walk fails too.
    EXPECT_EQ(again, first);
    EXPECT_EQ(hex_again, first);
}

}  // namespace
