/*
 * Drives the archive view with scripted keys on small ZIP files and compares the text and colours
 * it leaves on an 80 by 25 screen. A test writes its archive, queues steps on a KeyScript and then
 * calls run(), which plays them; the steps copy screen rows into locals, and the checks on those
 * come after run() has returned. Other tests call the view's formatting and lookup functions
 * directly, with globals such as startup_cwd, extraction_dir and sfx_row set by hand. That state
 * outlives a single test, so several tests put back what they changed.
 */
#include "browser/archive_view.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "browser/browser_fixture.h"
#include "browser/nesting.h"
#include "config/archivers.h"
#include "dirbrowse/dir_browse.h"
#include "pc/bios/keyboard.h"
#include "ui/fake_mouse.h"
#include "ui/strings.h"
#include "ui/video_state.h"

namespace {

// One member at the root and one under a directory, so a test can see the path listed apart from
// the name. The order given here is the order in which the rows are expected.
std::string sample_zip(const std::string& comment = "") {
    ZipEntry a = zip_entry("README.TXT", "hello world");
    ZipEntry b = zip_entry("SRC/MAIN.C", "int main;");
    return zip_archive({a, b}, comment);
}

TEST_F(BrowserTest, ArchiveViewShowsFrameHeadingBannerTitleAndLegend) {
    put_file(here("a.zip"), sample_zip());
    KeyScript k;
    std::vector<std::string> rows;
    std::vector<int> attrs;
    k.then([&] {
        for (int r = 0; r < 25; ++r) rows.push_back(row_text(r));
        attrs = {screen_attr(4, 1), screen_attr(5, 1), screen_attr(0, 0), screen_attr(24, 0)};
    });
    run({"a.zip"}, k);
    // Stops here if the step never ran, since the checks below index rows directly.
    ASSERT_EQ(rows.size(), 25u);
    // The date varies in length, so the pattern ends in blanks that fill the 71 columns up to the
    // clock. The clock takes the other 9 of the 80.
    EXPECT_TRUE(std::regex_match(rows[0].substr(0, 71), std::regex(" TRUX 10\\.8--The Archive Workbench--"
                                                     "(Sun|Mon|Tue|Wed|Thu|Fri|Sat), "
                                                     "(Jan|Feb|Mar|Apr|May|June|July|Aug|Sep|Oct|Nov|Dec) "
                                                     "[0-9]{1,2}, [0-9]{4} *")))
        << rows[0];
    EXPECT_EQ(rows[0].substr(71, 9), "[10:00am]") << "the clock while the reader waits";
    // The path in its brackets is 15 characters; the sixteenth, 0xCD, is the double line of code
    // page 437, so the frame must go on directly after the bracket.
    EXPECT_EQ(rows[1].substr(1, 16), "[T:\\HERE\\A.ZIP]\xCD");
    EXPECT_EQ(rows[1].substr(41, 13), "[TO:T:\\HERE]\xCD");
    EXPECT_EQ(rows[2].substr(1, 16), "\xFB NAME   [0001] ");
    EXPECT_EQ(rows[2].substr(20, 4), "SIZE");
    // The rule fills columns 1 to 67 and the type banner columns 68 to 78, which leaves column 79
    // to the frame.
    EXPECT_EQ(rows[3].substr(1, 67), std::string(67, '-'));
    EXPECT_EQ(rows[3].substr(68, 11), "[ZIP      ]");
    // Two columns for marks, eight for the name, a blank and three for the extension: 14 in all.
    EXPECT_EQ(rows[4].substr(1, 14), "  README   TXT");
    EXPECT_EQ(rows[5].substr(1, 14), "  MAIN     C  ");
    EXPECT_NE(rows[5].find(" SRC "), std::string::npos);
    EXPECT_EQ(rows[6].substr(1, 78), std::string(78, ' '));
    EXPECT_EQ(rows[24], std::string(kLegendPlain) + std::string(80 - std::strlen(kLegendPlain), ' '));
    // In the order sampled: the highlighted first member, the member below it, then the first cell
    // of the title row and of the legend row.
    EXPECT_EQ(attrs, (std::vector<int>{cfg().selection_colour & 0xFF, cfg().list_colour & 0xFF,
                                       cfg().title_colour & 0xFF, cfg().title_colour & 0xFF}));
}

TEST_F(BrowserTest, TitleLineShowsTheArchiveComment) {
    put_file(here("a.zip"), sample_zip("Greetings from the archive"));
    KeyScript k;
    std::string title;
    k.then([&] { title = row_text(0); });
    run({"a.zip"}, k);
    // The comment's 26 characters and 45 blanks make the same 71 columns the standard title has,
    // so the clock keeps its place.
    EXPECT_EQ(title, "Greetings from the archive" + std::string(45, ' ') + "[10:00am]");
}

TEST_F(BrowserTest, PathAndTargetAreShortenedToTheFrame) {
    // A path may take 35 characters. The last case has 36: its leading "T:\" gives way to "..",
    // which brings it back to 35.
    struct Case {
        const char* path;
        const char* want;
    } paths[] = {
        {"T:\\A.ZIP", "[T:\\A.ZIP]"},
        {"T:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\A.ZIP", "[T:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\A.ZIP]"},   // 35
        {"T:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\AB.ZIP", "[..ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\AB.ZIP]"},
    };
    for (const Case& c : paths) {
        char out[80];
        view_format_path(c.path, out, sizeof out);
        EXPECT_STREQ(out, c.want);
    }
    // The limit here is 33. The last case has 34 and loses "T:\" to ".." as well; with "[TO:" and
    // "]" a full target is 38 wide, and 41 + 38 is exactly 79.
    struct Target {
        const char* dir;
        const char* want;
    } targets[] = {
        {"", "[TO:T:\\HERE]"},
        {"T:\\OUT\\", "[TO:T:\\OUT\\]"},
        {"T:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\12\\", "[TO:T:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\12\\]"},   // 33
        {"T:\\ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\123\\", "[TO:..ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\123\\]"},
    };
    // The first case is wanted with this directory in it, so it must be set before the loop.
    copy_text(startup_cwd, sizeof startup_cwd, "T:\\HERE");
    for (const Target& t : targets) {
        copy_text(extraction_dir, sizeof extraction_dir, t.dir);
        char out[80];
        view_format_target(out, sizeof out);
        EXPECT_STREQ(out, t.want);
        // Never past the frame's corner at column 79.
        EXPECT_LE(41 + std::strlen(out), 79u);
    }
}

TEST_F(BrowserTest, HeadingRowShowsTheSettings) {
    put_file(here("a.zip"), sample_zip());
    KeyScript k;
    std::string plain, set, frame;
    k.then([&] { plain = row_text(2); })
        .then([&] {
            // Written straight into the globals while the browser waits; the cursor key that
            // follows makes it draw the heading row again with them.
            authenticity_on = true;
            volume_labels_on = true;
            path_option = 2;
            copy_text(password, sizeof password, "secret");
            overwrite_on_extract = true;
        })
        .key(KEY_DOWN)
        .then([&] {
            set = row_text(2);
            path_option = 1;
        })
        .key(KEY_UP)
        .then([&] { frame = row_text(2); });
    run({"a.zip"}, k);
    authenticity_on = false;
    volume_labels_on = false;
    EXPECT_EQ(plain.substr(7, 9), "   [0001]");
    EXPECT_EQ(plain.substr(61, 18), std::string(18, ' '));
    EXPECT_EQ(set.substr(7, 9), "!$ [0002]");
    // The 18 columns are shared out as 8 for the path option, 9 for the password and 1 for the
    // overwrite mark. The shorter "[SAVE]" below is padded to the same 8.
    EXPECT_EQ(set.substr(61, 18), "[SAVE-R][Passwrd]O");
    EXPECT_EQ(frame.substr(61, 8), "[SAVE]  ");
}

TEST_F(BrowserTest, TypeBannerFollowsTheArchiverAndTheSelfExtractor) {
    const std::pair<int, const char*> by_record[] = {
        {ARC_ZIP, "[ZIP      ]"}, {ARC_ARC, "[ARC      ]"}, {ARC_LZH, "[LHA      ]"}, {ARC_ZOO, "[ZOO      ]"},
        {ARC_PAK, "[PAK      ]"}, {ARC_ARJ, "[ARJ      ]"}, {ARC_SQZ, "[SQZ      ]"}, {ARC_HAP, "[HAP      ]"},
        {ARC_UC2, "[UC2      ]"}, {ARC_WINDOWS, "[WINDOWS  ]"}, {ARC_RAR, "[RAR      ]"},
    };
    cfg();
    sfx_row = 0;
    for (const auto& [record, want] : by_record) {
        CurrentArchiver = arc_record(record);
        EXPECT_STREQ(view_type_banner(), want) << record;
    }
    // CurrentArchiver still holds the last record of the loop, so this shows that a nonzero
    // sfx_row puts sfx_name ahead of it.
    sfx_row = 4;
    copy_text(sfx_name, sizeof sfx_name, "[LHARC112 ]");
    EXPECT_STREQ(view_type_banner(), "[LHARC112 ]");
    sfx_row = 0;
}

TEST_F(BrowserTest, WarningsAreShownOnceEach) {
    ZipEntry checked = zip_entry("SIGNED.TXT", "a");
    checked.flags = 0x2000;
    put_file(here("a.zip"), zip_archive({checked, zip_entry("a long name.text", "b")}));
    KeyScript k;
    std::vector<std::string> boxes;
    // Takes the box's heading from row 4 and its first line of text from row 6, joined into one
    // string.
    auto box = [&] { boxes.push_back(row_text(4).substr(18, 43) + "|" + row_text(6).substr(20, 39)); };
    std::string line;
    k.then(box).key(KEY_ESC).then(box).key(KEY_ESC).then([&] {
        boxes.push_back(row_text(6).substr(20, 39));
        line = row_text(4) + row_text(5);
    });
    run({"a.zip"}, k);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find("[WARNING-WARNING]"), std::string::npos);
    EXPECT_NE(boxes[0].find("Some members of this ZIP file have been"), std::string::npos);
    EXPECT_NE(boxes[1].find("[WARNING-WARNING]"), std::string::npos);
    EXPECT_NE(boxes[1].find("Some members of this ZIP file have"), std::string::npos);
    // Both gone, the list below them as it was; the authenticity mark stays.
    EXPECT_EQ(boxes[2].find("Some members"), std::string::npos);
    EXPECT_EQ(line.substr(1, 14), "  SIGNED   TXT");
    // The line is two rows of 80 joined, so 81 is column 1 of row 5. A name that does not fit
    // eight and three is listed as NOTDOS.$$$.
    EXPECT_EQ(line.substr(81, 14), "  NOTDOS   $$$");
    EXPECT_EQ(line[48], 'a');
    EXPECT_EQ(archive_notice, 2);
}

TEST_F(BrowserTest, LegendFollowsTheModifiersAndAltT) {
    put_file(here("a.zip"), sample_zip());
    KeyScript k;
    std::vector<std::string> legends, marks;
    auto legend = [&] {
        legends.push_back(row_text(24));
        marks.push_back(attr_marks(24, cfg().clock_colour & 0xFF, cfg().title_colour & 0xFF));
    };
    // The pause after each change gives the waiting reader a turn to redraw the legend before it
    // is copied.
    k.then([] { pc::set_shift_flags(SHIFT_ALT); })
        .pause()
        .then(legend)
        .then([] { pc::set_shift_flags(SHIFT_CTRL); })
        .pause()
        .then(legend)
        .then([] { pc::set_shift_flags(0); })
        .pause()
        .then(legend)
        .key(KEY_ALT_T)
        .then(legend)
        .key(KEY_ALT_T)
        .then(legend);
    run({"a.zip"}, k);
    ASSERT_EQ(legends.size(), 5u);
    auto padded = [](const char* s) { return std::string(s) + std::string(80 - std::strlen(s), ' '); };
    EXPECT_EQ(legends[0], padded(kLegendAlt));
    EXPECT_EQ(legends[1], padded(kLegendCtrl));
    EXPECT_EQ(legends[2], padded(kLegendPlain));
    // Nothing is tagged, so the sums are zero; 22 is the size of a bare ZIP end record.
    EXPECT_EQ(legends[3], " [#TAGGED=    0 COMP-SIZE=        0 UNCOMP-SIZE=        0 ZIP-SIZE=         22] ");
    EXPECT_EQ(legends[4], padded(kLegendPlain));
    // The key names in the clock colour, the rest in the title colour; the
    // totals line is no legend.
    const std::string plain = std::string(17, '.') + "kkk" + "......" + "kk" + "....." + "kk" + "...." + "k" +
                              "....." + "kk" + "......" + "kk" + "......" + "kk" + "....." + "kkk" +
                              std::string(9, '.');
    // The Alt and Ctrl marks are worked out from the legend text, while those of the plain legend
    // are spelled out above.
    EXPECT_EQ(marks[0], key_name_marks(kLegendAlt));
    EXPECT_EQ(marks[1], key_name_marks(kLegendCtrl));
    EXPECT_EQ(marks[2], plain);
    EXPECT_EQ(marks[3], std::string(80, '.'));
    EXPECT_EQ(marks[4], plain);
}

TEST_F(BrowserTest, LegendWordsMapToTheirKeys) {
    struct Case {
        int legend, col, key;
    } cases[] = {
        {LEGEND_PLAIN, 16, 0},        {LEGEND_PLAIN, 17, KEY_ESC}, {LEGEND_PLAIN, 24, KEY_ESC},
        {LEGEND_PLAIN, 25, 0},        {LEGEND_PLAIN, 40, '/'},     {LEGEND_PLAIN, 66, KEY_F9},
        {LEGEND_PLAIN, 74, KEY_F10},  {LEGEND_PLAIN, 75, 0},       {LEGEND_ALT, 0, KEY_ALT_A},
        {LEGEND_ALT, 29, KEY_ALT_U},  {LEGEND_ALT, 61, KEY_ALT_Q}, {LEGEND_ALT, 74, 0x171},
        {LEGEND_CTRL, 7, 0x04},       {LEGEND_CTRL, 8, 0},         {LEGEND_CTRL, 24, KEY_CTRL_ENTER},
        {LEGEND_CTRL, 76, KEY_CTRL_SPACE}, {LEGEND_TOTALS, 20, 0},
    };
    // Several cases sit on the edges of a word: columns 17 and 24 give Esc, while 16 and 25 beside
    // them give 0.
    for (const Case& c : cases) EXPECT_EQ(view_legend_key(c.legend, c.col), c.key) << c.legend << " " << c.col;
}

TEST_F(BrowserTest, MouseClicksOnTheLegendTheListAndTheScrollBar) {
    put_file(here("a.zip"), numbered_zip(60));
    KeyScript k;
    std::string dialog;
    int after_list = -1, after_bar = -1;
    k.then([] {
         FakeMouse::install();
         FakeMouse::click(10, 5);   // six rows below the highlight
     })
        .pause()
        .then([&] {
            // The list starts on row 4 with its first member highlighted, so a click on row 10
            // lands on index 6.
            after_list = member_list.current_index;
            FakeMouse::click(22, 79);   // the bar, below its thumb
        })
        .pause()
        .then([&] {
            after_bar = member_list.top_index;
            // Column 63 is the equals sign after the key name, so this also shows that the whole
            // word answers, not only "F9".
            FakeMouse::click(24, 63);   // "F9=SRT"
        })
        .pause()
        .then([&] { dialog = row_text(5) + row_text(6); })
        .key(KEY_ESC);
    run({"a.zip"}, k);
    // The hooks are globals; clearing them keeps the fake mouse out of the tests that run later.
    kbd_mouse_read = nullptr;
    kbd_mouse_to_key = nullptr;
    EXPECT_EQ(after_list, 6);
    // One page down: rows 4 to 23, between the rule and the legend, are twenty.
    EXPECT_EQ(after_bar, 20);
    EXPECT_NE(dialog.find("Sort by Name, Extension, Date, Size, Path, Tag or Unsorted?"), std::string::npos);
}

}  // namespace
