// The directory browser with 4DOS as the command processor: descriptions
// in the file lines (both layouts) and in the panel's box, Alt-D, and
// Alt-U through the command processor's DESCRIBE.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "config/settings.h"
#include "dir_fixture.h"
#include "filemgmt/copy_move.h"
#include "filemgmt/descriptions.h"
#include "pc/clib/runtime.h"

namespace {

// Drives the directory browser with scripted keys over a three-file directory and compares what it
// draws, and what it leaves on disk, with fixed text. A test queues keys and callbacks in a
// KeyScript first and then calls run(); the callbacks fire while the browser waits, so the screen
// is copied into locals there and checked after run() has returned. The scripts end with F7, which
// makes run() return DIR_CREATE. SetUp puts 4DOS in place through globals and cfg(), so a test
// that wants another state changes it between SetUp and run().
class DirDescriptions : public DirTest {
protected:
    // Index 2 of drives is C:, which is given the same scratch directory that the tests reach as
    // T:.
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.four_dos = true;
        s.drives['C' - 'A'] = scratch;
        return s;
    }
    // The base SetUp has to come first: it switches descriptions_shown off and makes the file
    // tables, and the values below are laid over that start.
    void SetUp() override {
        DirTest::SetUp();
        four_dos_present = true;
        desc_load(nullptr);
        cfg().description_layout = '2';
        cfg().descriptions_with_details = 'N';
        cfg().list_colour = 0x30;
        cfg().dir_sort_key = 'N';
        put_file("D/A.ZIP", "a");
        put_file("D/B.TXT", "bb");
        // Three bytes, so the size at the end of its details line is the 3 that the first test
        // looks for.
        put_file("D/C.TXT", "ccc");
        // C.TXT has no line here on purpose; it is the entry that falls back to its details and
        // leaves the box empty.
        put_file("D/descript.ion",
                 "a.zip The first archive\r\n"
                 "b.txt A description long enough to need several lines of the box, with words that move\r\n");
    }
    // four_dos_present is a global that this class's SetUp turned on, so it is turned off again
    // rather than left set for the tests that follow.
    void TearDown() override {
        desc_load(nullptr);
        four_dos_present = false;
        descriptions_shown = false;
        DirTest::TearDown();
    }
    // A string of blanks gives "": find_last_not_of returns npos, and npos + 1 wraps to 0.
    static std::string trim(std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); }
    // The file line of an entry (after its mark), without trailing blanks.
    std::string line(const std::string& name) {
        // Rows are matched by the name drawn in the leftmost columns, so this works while the list
        // is not scrolled sideways. The text starts at column 2 because column 1 holds the mark.
        for (int r = first_row(); r <= last_row(); ++r)
            if (shown_name(r, 0) == name) return trim(screen_text(r, 2, 36));
        return "<not shown>";
    }

    // The panel's title and its inside as lines.
    std::string panel_title() { return screen_text(screen_last_row - 10, 41, 36); }
    // Seven rows under the title. Blank rows are dropped from the end alone, so a gap between
    // lines would still show, and an empty box gives an empty vector.
    std::vector<std::string> box() {
        std::vector<std::string> rows;
        for (int r = screen_last_row - 9; r <= screen_last_row - 3; ++r) rows.push_back(trim(screen_text(r, 41, 36)));
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }
    std::string slurp(const std::string& rel) {
        // Binary keeps the \r\n pairs as they are on disk, since the expected strings spell them
        // out. A file that cannot be opened gives "".
        std::ifstream in(scratch + "/" + rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(DirDescriptions, AltDShowsThemInTheLinesAndTheBox) {
    std::string off_line, on_a, on_b, on_c, title_on, title_off;
    std::vector<std::string> box_a, box_b, box_c;
    KeyScript keys;
    // The letter search highlights each file.
    keys.text("a").then([&] { off_line = line("A.ZIP");});
    keys.key(KEY_ALT_D).then([&] {
        on_a = line("A.ZIP");
        on_b = line("B.TXT");
        on_c = line("C.TXT");
        title_on = panel_title();
        box_a = box();
    });
    keys.text("b").then([&] { box_b = box(); });
    keys.text("c").then([&] { box_c = box(); });
    // The second Alt-D switches the descriptions off again, so the title and the line taken here
    // must be back to the plain form.
    keys.key(KEY_ALT_D).then([&] {
        title_off = panel_title();
        off_line = line("A.ZIP");
    });
    keys.key(KEY_F7);
    EXPECT_EQ(run("T:\\D\\*.*"), DIR_CREATE);
    EXPECT_EQ(on_a, "A        ZIP The first archive");
    // The name field takes 13 characters (8 + 1 + 3 + 1), which leaves 17 of the 30 for the start
    // of the description.
    EXPECT_EQ(on_b.substr(0, 30), "B        TXT A description lon");
    EXPECT_EQ(on_c.substr(0, 13), "C        TXT ");
    EXPECT_EQ(on_c.back(), '3');   // no description: the details, up to the size
    EXPECT_NE(title_on.find("4DOS Description"), std::string::npos);
    EXPECT_EQ(box_a, std::vector<std::string>{"The first archive"});
    // Lines break between words at a width of 36: "several" would bring the first line from 33 to
    // 41 characters, while the second is exactly 36 and still fits.
    EXPECT_EQ(box_b, (std::vector<std::string>{"A description long enough to need", "several lines of the box, with words",
                                               "that move"}));
    EXPECT_TRUE(box_c.empty());
    EXPECT_NE(title_off.find("CURRENT TRUX ENVIRONMENT"), std::string::npos);
    EXPECT_EQ(off_line.find("first"), std::string::npos);
}

TEST_F(DirDescriptions, TheFirstLayoutKeepsTheDetails) {
    cfg().description_layout = '1';
    descriptions_shown = true;
    std::string a;
    KeyScript keys;
    // The description follows the details, past the half window's edge.
    for (int i = 0; i < 30; ++i) keys.key(KEY_RIGHT);
    // The row is addressed by number because the scrolled line no longer has its name where line()
    // looks for it. Finding "_A" right before the text shows that the details still stand in front
    // of the description.
    keys.then([&] { a = screen_text(first_row() + 1, 1, 37); }).key(KEY_F7);
    EXPECT_EQ(run("T:\\D\\*.*"), DIR_CREATE);
    EXPECT_NE(a.find("_A The first archive"), std::string::npos) << a;
}

TEST_F(DirDescriptions, WithoutFourDosAltDDoesNothing) {
    // The four_dos setting stays true; clearing this flag alone is enough to make Alt-D do
    // nothing.
    four_dos_present = false;
    std::string title;
    KeyScript keys;
    keys.key(KEY_ALT_D).then([&] { title = panel_title(); }).key(KEY_F7);
    EXPECT_EQ(run("T:\\D\\*.*"), DIR_CREATE);
    EXPECT_FALSE(descriptions_shown);
    EXPECT_NE(title.find("CURRENT TRUX ENVIRONMENT"), std::string::npos);
}

TEST_F(DirDescriptions, AltUAsksTheCommandProcessorForTheDescription) {
    put_file("COMMAND.COM", "the command processor\r\n");
    rt_putenv("COMSPEC=T:\\COMMAND.COM");
    dir_program_exec_type = 2;
    std::string c_line;
    std::vector<std::string> c_box;
    KeyScript keys;
    // The letter picks C.TXT, the one file without a description; the typed text and Enter then
    // answer the prompt that Alt-U brings up.
    keys.text("c").key(KEY_ALT_U).text("made by describe").key(KEY_ENTER);
    keys.then([&] {
        c_line = line("C.TXT");
        c_box = box();
    });
    keys.key(KEY_F7);
    EXPECT_EQ(run("T:\\D\\*.*"), DIR_CREATE);
    EXPECT_NE(slurp("D/descript.ion").find("c.txt made by describe\r\n"), std::string::npos);
    EXPECT_TRUE(descriptions_shown);   // switched on: there are descriptions now
    EXPECT_EQ(c_line, "C        TXT made by describe");
    EXPECT_EQ(c_box, std::vector<std::string>{"made by describe"});
}

// Shift-F2 and Shift-F3 hand the tagged files to 4DOS through the batch
// file: the descriptions go with them, and the list shows them in the
// destination.
TEST_F(DirDescriptions, TaggedCopiesAndMovesCarryTheDescriptions) {
    put_file("COMMAND.COM", "the command processor\r\n");
    rt_putenv("COMSPEC=T:\\COMMAND.COM");
    dir_program_exec_type = 2;
    copy_move_file(nullptr, 'Z', nullptr, 0);
    mkdir("CP");
    mkdir("MV");
    descriptions_shown = true;
    std::string copied_line;
    KeyScript keys;
    // A.ZIP and B.TXT copied, then B.TXT moved.
    keys.text("a").key(' ').key(' ').key(0x155).text("T:\\CP").key(KEY_ENTER);
    // B.TXT is tagged afresh for the move. A.ZIP must no longer count as tagged after the copy, or
    // it would leave D too.
    keys.text("b").key(' ').key(0x156).text("T:\\MV").key(KEY_ENTER);
    keys.key(KEY_F7);
    EXPECT_EQ(run("T:\\D\\*.*"), DIR_CREATE);
    EXPECT_EQ(slurp("CP/descript.ion"),
              "a.zip The first archive\r\n"
              "b.txt A description long enough to need several lines of the box, with words that move\r\n");
    EXPECT_EQ(slurp("MV/descript.ion"),
              "b.txt A description long enough to need several lines of the box, with words that move\r\n");
    // The copy left both lines here and the move took the one for B.TXT away.
    EXPECT_EQ(slurp("D/descript.ion"), "a.zip The first archive\r\n");
    EXPECT_TRUE(host_exists("CP/A.ZIP"));
    EXPECT_FALSE(host_exists("D/B.TXT"));
    // A second browser run on the destination needs its own script; descriptions_shown is still on
    // from above.
    KeyScript shown;
    shown.then([&] { copied_line = line("A.ZIP"); }).key(KEY_F7);
    EXPECT_EQ(run("T:\\CP\\*.*"), DIR_CREATE);
    EXPECT_EQ(copied_line, "A        ZIP The first archive");
}

// Shift-F4 with 4DOS: one batch deletes the tagged files, read-only ones
// too, and their descriptions go with them.
TEST_F(DirDescriptions, TaggedDeletesTakeTheDescriptions) {
    put_file("COMMAND.COM", "the command processor\r\n");
    rt_putenv("COMSPEC=T:\\COMMAND.COM");
    dir_program_exec_type = 2;
    ASSERT_EQ(dos_set_attr("T:\\D\\B.TXT", ATTR_READONLY | ATTR_ARCHIVE), 0);
    std::string b_line;
    KeyScript keys;
    // Space tags an entry and steps down, so two of them take A.ZIP and B.TXT; "y" confirms. The
    // deleted entry keeps its row, with the marker in place of its details.
    keys.text("a").key(' ').key(' ').key(0x157).text("y").then([&] { b_line = line("B.TXT"); }).key(KEY_F7);
    EXPECT_EQ(run("T:\\D\\*.*"), DIR_CREATE);
    EXPECT_FALSE(host_exists("D/A.ZIP"));
    EXPECT_FALSE(host_exists("D/B.TXT"));
    EXPECT_TRUE(host_exists("D/C.TXT"));
    EXPECT_FALSE(host_exists("D/descript.ion"));   // its last lines went
    EXPECT_EQ(b_line, "B        TXT <--DELETED-->");
}

}  // namespace
