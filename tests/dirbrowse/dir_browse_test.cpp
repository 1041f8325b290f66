/*
 * Runs the directory list through scripted keys and compares its screen, its result code, the file
 * tables and the disk with what is expected. A test puts files in the scratch directory, which the
 * list sees as T:, queues keys and callbacks in a KeyScript and then calls run(), or dir_browse
 * itself where it needs its own buffer. The callbacks run between the keys while the list is still
 * up, so whatever they read from the screen has to be copied into locals for the checks after
 * run(). Most scripts end with F7, which makes the list return DIR_CREATE. Settings, macro state,
 * mouse hooks and the key table are global, so tests that change them set them afresh or put them
 * back.
 */
#include "dirbrowse/dir_browse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dir_fixture.h"
#include "dirbrowse/change_dir_dialog.h"
#include "dirbrowse/dir_view.h"
#include "exec/screen_store.h"
#include "ui/fake_mouse.h"
#include "ui/mouse_regions.h"
#include "ui/strings.h"

namespace {

// A control letter is its place in the alphabet: T is the 20th letter, hence 0x14. The two Alt
// keys have no character of their own and are 0x100 plus the scan code, 0x183 for scan code 0x83.
constexpr int ALT_EQUALS = 0x183, ALT_MINUS = 0x182, CTRL_T = 0x14, CTRL_U = 0x15, CTRL_X = 0x18;


// ---- Moving --------------------------------------------------------------------------

class DirMoveTest : public DirTest {
protected:
    // Two digits keep the order by name equal to the order by number; without the padding F10
    // would sort before F2. The tests count on these places: ".." is index 0, F00 is 1 and F11 is
    // 12.
    void SetUp() override {
        DirTest::SetUp();
        // "..", F00 ... F11: 13 entries on a page of 5.
        for (int i = 0; i < 12; ++i) put_file("NAV/F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".TXT", "x");
    }
};

// With five rows, PgDn adds 5 to the top entry and puts the highlight on it: index 0 goes to 5
// (F04), then to 10 (F09), and 15 is past the last index 12, so a third press changes nothing. End
// first goes to the last row shown (index 4, F03) and on a second press to the last entry, whose
// page starts at 12 - 4 = 8, which is F07. Home mirrors this, first to the top row and then to the
// first entry.
TEST_F(DirMoveTest, KeysMoveTheHighlightAndThePage) {
    struct Case {
        // Keys are sent one after another from a fresh list, so each row starts with the highlight
        // and the top on "..".
        std::vector<int> keys;
        const char* current;
        const char* top;
    } cases[] = {
        {{KEY_DOWN}, "F00.TXT", ".."},
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN}, "F04.TXT", "F00.TXT"},   // scrolls at the last row
        {{KEY_PGDN}, "F04.TXT", "F04.TXT"},
        {{KEY_PGDN, KEY_PGDN}, "F09.TXT", "F09.TXT"},
        {{KEY_PGDN, KEY_PGDN, KEY_PGDN}, "F09.TXT", "F09.TXT"},   // no entry a page further: nothing
        {{KEY_PGUP}, "..", ".."},
        {{KEY_DOWN, KEY_DOWN, KEY_PGUP}, "F01.TXT", ".."},        // already at the top: nothing
        {{KEY_PGDN, KEY_PGUP}, "..", ".."},
        {{KEY_PGDN, KEY_UP}, "F03.TXT", "F03.TXT"},               // scrolls at the first row
        {{KEY_PGDN, KEY_BACKSPACE}, "F03.TXT", "F03.TXT"},
        {{KEY_END}, "F03.TXT", ".."},
        {{KEY_END, KEY_END}, "F11.TXT", "F07.TXT"},
        {{KEY_CTRL_END}, "F11.TXT", "F07.TXT"},
        {{KEY_CTRL_END, KEY_HOME}, "F07.TXT", "F07.TXT"},
        {{KEY_CTRL_END, KEY_HOME, KEY_HOME}, "..", ".."},
        {{KEY_CTRL_END, KEY_CTRL_HOME}, "..", ".."},
        {{KEY_CTRL_END, KEY_END, KEY_END}, "F11.TXT", "F07.TXT"},
        {std::vector<int>(20, KEY_DOWN), "F11.TXT", "F07.TXT"},   // never past the last entry
        {{KEY_UP}, "..", ".."},
    };
    for (const Case& c : cases) {
        std::string cur, top;
        KeyScript keys;
        for (int k : c.keys) keys.key(k);
        // Highlight and top entry are read off while the list is still up, because the screen is
        // put back when run() returns.
        keys.then([&] {
            cur = current();
            top = top_entry();
        });
        keys.key(KEY_F7);
        // The third argument sets the five rows per page; the expected top entries hold for that
        // height only.
        EXPECT_EQ(run("T:\\NAV\\*.*", DIR_READ, 5), DIR_CREATE);
        EXPECT_EQ(cur, c.current) << "case ending at " << c.current;
        EXPECT_EQ(top, c.top) << "case ending at " << c.current;
    }
}

// Two Downs reach index 2, which the counter shows as 3 of 13 because it counts from 1. The row
// read is first_row() + 2, where F01 stands as long as the page has not scrolled.
TEST_F(DirMoveTest, PositionCounterAndHorizontalOffset) {
    std::string counter, shifted, back;
    KeyScript keys;
    keys.key(KEY_DOWN).key(KEY_DOWN).then([&] { counter = screen_text(bottom_row(), 17, 14); });
    keys.key(KEY_RIGHT).key(KEY_RIGHT).then([&] { shifted = screen_text(first_row() + 2, 1, 6); });
    // There are 92 Rights at most to undo and 100 Lefts, so the offset runs into its lower stop
    // wherever the upper one may be. Going below 1 would show as a shifted row in the text read
    // back.
    for (int i = 0; i < 90; ++i) keys.key(KEY_RIGHT);
    for (int i = 0; i < 100; ++i) keys.key(KEY_LEFT);
    keys.then([&] { back = screen_text(first_row() + 2, 1, 6); }).key(KEY_F7);
    run("T:\\NAV\\*.*", DIR_READ, 5);
    EXPECT_EQ(counter, "[   3 of   13]");   // the formatter pads numbers with blanks
    EXPECT_EQ(shifted, "01    ");   // from position 3 of " F01      TXT"
    EXPECT_EQ(back, " F01  ");   // the offset stops at 1
}

// ---- Letter search ---------------------------------------------------------------------

TEST_F(DirTest, LetterSearchFindsFilesOrAnyEntry) {
    // Lower case looks at files and upper case at directories too. Repeating the same character
    // goes on behind the entry found, while another one starts again: after "s" stands on SAMPLE
    // (index 6), "S" gives SRC (index 3), where a search going on from 6 would have found SETUP. A
    // letter without a match leaves the list where it was.
    mkdir("LS/SRC");
    mkdir("LS/ALPHA");
    for (const char* f : {"SETUP.TXT", "SAMPLE.TXT", "BETA.TXT", "0NE.TXT"}) put_file(std::string("LS/") + f, "x");
    // The directory 0DIR sorts ahead of 0NE.TXT, so "0" has to pass over it to reach the file. A
    // digit has no upper case, which is why the shifted key's character takes that part.
    mkdir("LS/0DIR");
    // Directories first, then by extension and name: .., 0DIR, ALPHA, SRC, 0NE, BETA, SAMPLE, SETUP.
    struct Case {
        const char* typed;
        const char* current;
    } cases[] = {
        {"s", "SAMPLE.TXT"},   // passes over the directory SRC
        {"ss", "SETUP.TXT"},   // the same letter goes on
        {"sss", "SETUP.TXT"},  // nothing further: nothing happens
        {"S", "SRC"},          // upper case stops at directories too
        {"SS", "SAMPLE.TXT"},
        {"sS", "SRC"},         // another character starts from the top
        {"x", ".."},
        {"b", "BETA.TXT"},
        {"0", "0NE.TXT"},
        {")", "0DIR"},         // Shift-0 stands for any entry starting with 0
        {"a", ".."},           // ALPHA is a directory
        {"A", "ALPHA"},
    };
    for (const Case& c : cases) {
        std::string cur, top;
        KeyScript keys;
        // The typed string is sent as separate key presses, so "ss" is two searches and not one
        // for a two-letter prefix.
        keys.text(c.typed).then([&] {
            cur = current();
            top = top_entry();
        });
        keys.key(KEY_F7);
        run("T:\\LS\\*.*");
        EXPECT_EQ(cur, c.current) << c.typed;
        // The entry found stands on the first row.
        EXPECT_EQ(top, c.current) << c.typed;
    }
}

TEST_F(DirTest, LetterSearchStartsOverInANewDirectory) {
    // LN: .., SUB, Z.TXT; SUB: .., SA, SB.
    mkdir("LN/SUB/SA");
    // SB is there to tell the two behaviours apart. The first search stops at index 1 (SUB); if
    // that index were kept after Enter, the next "S" would pass over SA, also at index 1, and land
    // on SB.
    mkdir("LN/SUB/SB");
    put_file("LN/Z.TXT", "x");
    std::string first, inside;
    KeyScript keys;
    keys.text("S").then([&] { first = current(); }).key(KEY_ENTER).text("S").then([&] { inside = current(); });
    keys.key(KEY_F7);
    run("T:\\LN\\*.*");
    EXPECT_EQ(first, "SUB");
    EXPECT_EQ(inside, "SA") << "the first match of the new list, not the one after SUB's index";
}

// ---- Walking the tree -----------------------------------------------------------------------

TEST_F(DirTest, EscReturnsToEachDirectoryEntered) {
    // X3 is made before X2 so that the list has to sort them; two Downs reach X2 only in sorted
    // order. Entering a directory puts the highlight on "..", while Esc puts it on the directory
    // just left, which shows that the list remembers the way it came.
    for (const char* d : {"W/AAA", "W/BBB/X1", "W/BBB/X3", "W/BBB/X2/Y1", "W/BBB/X2/Y2/Z", "W/CCC"}) mkdir(d);
    put_file("W/BBB/X2/Y2/Z/FILE.TXT", "x");
    std::vector<std::string> seen;
    // Directory and highlight go into one string, so a step with the right directory but the wrong
    // entry fails as well.
    auto note = [&] { seen.push_back(border_spec() + " " + current()); };
    KeyScript keys;
    // W: .., AAA, BBB, CCC; BBB: .., X1, X2, X3; X2: .., Y1, Y2.
    keys.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).then(note);
    keys.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).then(note);
    keys.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).then(note);
    keys.key(KEY_ESC).then(note).key(KEY_ESC).then(note).key(KEY_ESC).then(note);
    keys.key(KEY_F7);
    EXPECT_EQ(run("T:\\W\\*.*"), DIR_CREATE);
    EXPECT_EQ(seen, (std::vector<std::string>{"T:\\W\\BBB\\*.* ..", "T:\\W\\BBB\\X2\\*.* ..",
                                               "T:\\W\\BBB\\X2\\Y2\\*.* ..", "T:\\W\\BBB\\X2\\*.* Y2",
                                               "T:\\W\\BBB\\*.* X2", "T:\\W\\*.* BBB"}));
    // The caller's specification follows the list.
    EXPECT_STREQ(spec_, "T:\\W\\*.*");
}

// The trail of directories entered has to outlive the call: the first run ends with DIR_CHOSEN
// three levels down, and the next run, given the same directory, still walks back over X2 and BBB
// with Esc. What differs between the modes is the first highlight: DIR_SHOW keeps A.ZIP, DIR_READ
// begins at "..".
TEST_F(DirTest, BackFromAnArchiveEscStillLandsOnEachDirectoryLeft) {
    // W2: .., AAA, BBB; BBB: .., X1, X2; X2: .., A.ZIP.
    for (const char* d : {"W2/AAA", "W2/BBB/X1", "W2/BBB/X2"}) mkdir(d);
    put_file("W2/BBB/X2/A.ZIP", "x");
    KeyScript walk;
    walk.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER);
    walk.key(KEY_DOWN).key(KEY_ENTER);
    ASSERT_EQ(run("T:\\W2\\*.*"), DIR_CHOSEN);
    EXPECT_STREQ(dir_chosen_file, "T:\\W2\\BBB\\X2\\A.ZIP");
    // The archive browser comes back to the list as it was (mode 0), and
    // once more after reading it again (mode 1, the same directory).
    for (int mode : {DIR_SHOW, DIR_READ}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> seen;
        auto note = [&] { seen.push_back(border_spec() + " " + current()); };
        KeyScript keys;
        keys.then(note).key(KEY_ESC).then(note).key(KEY_ESC).then(note).key(KEY_F7);
        // spec_ still names the directory in which the file was chosen; the trail fits only that
        // one, so the specification is passed on unchanged.
        EXPECT_EQ(run(spec_, mode), DIR_CREATE);
        EXPECT_EQ(seen, (std::vector<std::string>{std::string("T:\\W2\\BBB\\X2\\*.* ") +
                                                       (mode == DIR_SHOW ? "A.ZIP" : ".."),
                                                   "T:\\W2\\BBB\\*.* X2", "T:\\W2\\*.* BBB"}));
        // Walk back in for the next round.
        KeyScript again;
        // The round ended in W2 with the trail used up. This walk builds it again and leaves spec_
        // at X2, for the second mode and for the check after the loop.
        again.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).key(KEY_DOWN).key(KEY_ENTER);
        ASSERT_EQ(run(spec_), DIR_CHOSEN);
    }
    // Another directory has no use for that stack.
    KeyScript other;
    std::string after;
    other.key(KEY_ESC).then([&] { after = border_spec() + " " + current(); }).key(KEY_F7);
    // The trail left by the loop ends in X2, but this run starts in BBB, so it must not be used.
    // Esc then simply goes up and the highlight stands on ".."; with the old trail it would stand
    // on BBB.
    run("T:\\W2\\BBB\\*.*", DIR_READ);
    EXPECT_EQ(after, "T:\\W2\\*.* ..");
}

// The highlight starts on "..", so Enter goes from SUB to UP, and Esc, with no directory entered
// before, goes on to the root. There Esc puts the question: N stays in the list, and the second
// Esc with Y ends it with DIR_QUIT.
TEST_F(DirTest, DotDotGoesUpAndTheRootAsksBeforeLeaving) {
    mkdir("UP/SUB");
    put_file("UP/SUB/A.TXT", "x");
    std::string after_dotdot;
    KeyScript keys;
    keys.key(KEY_ENTER).then([&] { after_dotdot = border_spec() + " " + current(); });
    keys.key(KEY_ESC).then([&] { EXPECT_EQ(border_spec(), "T:\\*.*"); });
    keys.key(KEY_ESC).then([&] { EXPECT_NE(screen_text(6, 2, 40).find("(Y or N)->"), std::string::npos); });
    keys.text("N").key(KEY_ESC).text("Y");
    EXPECT_EQ(run("T:\\UP\\SUB\\*.*"), DIR_QUIT);
    EXPECT_EQ(after_dotdot, "T:\\UP\\*.* ..");
}

TEST_F(DirTest, DirParent) {
    struct Case {
        const char* in;
        int result;
        const char* out;
    } cases[] = {
        {"C:\\A\\B\\", 0, "C:\\A\\"}, {"C:\\A\\", 0, "C:\\"}, {"C:\\", 1, "C:\\"},
        {"\\A\\", 0, "\\"},           {"", 1, ""},            {"C:\\A\\B", 0, "C:\\A\\"},
    };
    for (const Case& c : cases) {
        char buf[kDirSpecSize];
        copy_text(buf, sizeof buf, c.in);
        EXPECT_EQ(dir_parent(buf), c.result) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

// ---- F6 ------------------------------------------------------------------------------------------

TEST_F(DirTest, F6TogglesOnlyTheTwoMasks) {
    // F6 swaps *.* and $.$ and leaves other masks alone, even ones with a $ in them such as A*.$
    // or $.*. A bare * counts as *.*, so it turns into $.$.
    put_file("M/A.ZIP", "x");
    put_file("M/B.TXT", "x");
    struct Case {
        const char* mask;
        const char* after;
        // Whether B.TXT is listed shows that the files were read again under the new mask, not
        // just that the border text changed: $.$ lists A.ZIP but not B.TXT.
        bool lists_txt;
    } cases[] = {
        {"$.$", "*.*", true}, {"*.*", "$.$", false}, {"A*.$", "A*.$", false}, {"*.ZIP", "*.ZIP", false},
        {"$.*", "$.*", false}, {"*", "$.$", false},
    };
    for (const Case& c : cases) {
        std::string spec;
        bool txt = false;
        KeyScript keys;
        keys.key(KEY_F6).then([&] {
            spec = border_spec();
            // Looks through all rows of the window and keeps a hit once found, so the place of
            // B.TXT in the order does not matter.
            for (int r = first_row(); r <= last_row(); ++r) txt = txt || shown_name(r, 0) == "B.TXT";
        });
        keys.key(KEY_F7);
        run(std::string("T:\\M\\") + c.mask);
        EXPECT_EQ(spec, std::string("T:\\M\\") + c.after) << c.mask;
        EXPECT_EQ(txt, c.lists_txt) << c.mask;
    }
}

// ---- Tagging ----------------------------------------------------------------------------------------

TEST_F(DirTest, TaggingLeavesDirectoriesAndDeletedEntriesAlone) {
    // Space toggles and moves down, + tags and moves down, - untags and moves down; the two Alt
    // keys tag and untag moving up. Example: End stands on D, Alt-= tags D and goes to C, the
    // second tags C and goes to B, giving 0,0,1,1 with B.TXT current. On the last entry + has
    // nowhere to go and stays, so the Alt-minus after it untags D again.
    mkdir("TG/DIR");
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) put_file(std::string("TG/") + f, "abc");
    // .., DIR, A, B, C, D.
    struct Case {
        std::vector<int> keys;
        std::vector<int> states;   // A, B, C, D after the keys
        const char* current;
    } cases[] = {
        {{' '}, {0, 0, 0, 0}, ".."},                                   // ".." is a directory: no move
        {{KEY_DOWN, ' '}, {0, 0, 0, 0}, "DIR"},
        {{KEY_DOWN, KEY_DOWN, ' ', ' '}, {1, 1, 0, 0}, "C.TXT"},
        {{KEY_DOWN, KEY_DOWN, ' ', KEY_UP, ' '}, {0, 0, 0, 0}, "B.TXT"},
        {{KEY_DOWN, KEY_DOWN, 0x1F9}, {1, 0, 0, 0}, "A.TXT"},
        {{KEY_DOWN, KEY_DOWN, '+', '+', KEY_UP, '-'}, {1, 0, 0, 0}, "C.TXT"},
        {{KEY_END, ALT_EQUALS, ALT_EQUALS}, {0, 0, 1, 1}, "B.TXT"},
        {{KEY_END, '+', ALT_MINUS}, {0, 0, 0, 0}, "C.TXT"},
        {{CTRL_T}, {1, 1, 1, 1}, ".."},
        {{KEY_CTRL_SPACE, CTRL_U}, {0, 0, 0, 0}, ".."},
    };
    for (const Case& c : cases) {
        std::string cur;
        KeyScript keys;
        for (int k : c.keys) keys.key(k);
        keys.then([&] { cur = current(); }).key(KEY_F7);
        run("T:\\TG\\*.*");
        std::vector<int> states;
        // -1 stands for a name that is not in the table, so a lost entry shows up as a difference
        // in the states.
        for (const char* f : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) states.push_back(entry(f) ? entry(f)->state : -1);
        EXPECT_EQ(states, c.states) << "case ending at " << c.current;
        EXPECT_EQ(cur, c.current);
        // Both directories are looked up in each case, because Ctrl-T and Ctrl-Space tag the whole
        // list and must pass over them.
        EXPECT_EQ(entry("DIR")->state, 0);
        EXPECT_EQ(entry("..")->state, 0);
    }
}

// The first Space moves on to B.TXT by itself, so the second one tags that file: 100 + 20 = 120
// bytes in two files. The line stands right below the window.
TEST_F(DirTest, TotalsLineFollowsTheTags) {
    put_file("TT/A.TXT", std::string(100, 'a'));
    put_file("TT/B.TXT", std::string(20, 'b'));
    std::string totals;
    KeyScript keys;
    keys.key(KEY_DOWN).key(' ').key(' ').then([&] { totals = screen_text(bottom_row() + 1, 0, 39); }).key(KEY_F7);
    run("T:\\TT\\*.*");
    EXPECT_EQ(totals, "[FILES TAGGED=    2 TOT-SIZE=      120]");
}

// ---- Deleting ---------------------------------------------------------------------------------------

TEST_F(DirTest, F4DeletesOneEntryAndKeepsItMarked) {
    // Deleted entries keep their row, and the highlight does not move on after an answer, so one
    // Down before each F4 takes the script through EMPTY, FULL, A and B at rows 1 to 4 below "..".
    mkdir("DL/EMPTY");
    mkdir("DL/FULL");
    put_file("DL/FULL/X.TXT", "x");
    put_file("DL/A.TXT", "x");
    put_file("DL/B.TXT", "x");
    // Without write permission the file counts as read-only, and F4 has to delete it all the same.
    std::filesystem::permissions(scratch + "/DL/B.TXT", std::filesystem::perms::owner_read);
    // .., EMPTY, FULL, A, B.
    std::string prompt, line, error, dotdot;
    KeyScript keys;
    keys.key(KEY_F4).then([&] { dotdot = screen_text(1, 0, 80); }).key(KEY_ESC);   // ".." cannot go
    keys.key(KEY_DOWN).key(KEY_F4).then([&] { prompt = screen_text(first_row() + 1, 15, 23); }).text("y");
    // FULL still holds X.TXT, so confirming with y ends in the error box; the Esc closes it before
    // the next Down goes to the list.
    keys.key(KEY_DOWN).key(KEY_F4).text("y").then([&] { error = screen_text(1, 0, 80); }).key(KEY_ESC);
    keys.key(KEY_DOWN).key(KEY_F4).text("n");
    keys.key(KEY_DOWN).key(KEY_F4).text("Y").then([&] { line = screen_text(first_row() + 4, 1, 27); });
    // Space on the entry just deleted checks that the mark for deleted is not turned into a tag.
    keys.key(' ').key(KEY_F7);
    run("T:\\DL\\*.*");
    EXPECT_NE(dotdot.find("CAN NOT DELETE"), std::string::npos);
    EXPECT_EQ(prompt, "<=DELETE FILE/DIR?(Y/N)");
    EXPECT_NE(error.find("FILE/DIR COULD NOT BE DELETED."), std::string::npos);
    EXPECT_FALSE(host_exists("DL/EMPTY"));
    EXPECT_TRUE(host_exists("DL/FULL/X.TXT"));
    EXPECT_TRUE(host_exists("DL/A.TXT"));   // answered n
    EXPECT_FALSE(host_exists("DL/B.TXT"));  // read-only, deleted all the same
    EXPECT_EQ(line, "#B        TXT <--DELETED-->");
    EXPECT_EQ(entry("B.TXT")->state, FILE_DELETED);   // Space left it alone
    EXPECT_EQ(entry("EMPTY")->state, FILE_DELETED);
}

// With tags set, Del works on the tagged files and not on the highlighted one, which is why the
// script ends on the untagged B.TXT. N has to leave the tags in place: the second Del deletes A
// and C without their being tagged again.
TEST_F(DirTest, DelWithTagsDeletesTheTaggedFiles) {
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) put_file(std::string("DT/") + f, "x");
    std::string question;
    KeyScript keys;
    // .., A, B, C: tag A and C, then Del on B.
    keys.key(KEY_DOWN).key(' ').key(KEY_DOWN).key(KEY_DOWN).key(' ').key(KEY_UP);
    // Tagging A moves to B; the next Down reaches C and the one after it has no effect, C being
    // the last entry. Space tags C and stays there, and Up returns to B.
    keys.key(KEY_DEL).then([&] { question = screen_text(5, 0, 80) + screen_text(6, 0, 80); }).text("N");
    keys.key(KEY_DEL).text("Y").key(KEY_F7);
    run("T:\\DT\\*.*");
    EXPECT_NE(question.find("DELETE ALL TAGGED FILES?"), std::string::npos);
    EXPECT_NE(question.find("(Y OR N)->"), std::string::npos);
    EXPECT_FALSE(host_exists("DT/A.TXT"));
    EXPECT_TRUE(host_exists("DT/B.TXT"));
    EXPECT_FALSE(host_exists("DT/C.TXT"));
    EXPECT_EQ(entry("A.TXT")->state, FILE_DELETED);
    EXPECT_EQ(entry("B.TXT")->state, FILE_UNTAGGED);
}

// KEY_CTRL_F1 + 4 is Ctrl-F5, the function keys being numbered in a row. The key refuses "..",
// asks before it removes TREE with all below it, and does nothing on the file KEEP.TXT.
TEST_F(DirTest, CtrlF5RemovesADirectoryTree) {
    put_file("RT/TREE/SUB/DEEP.TXT", "x");
    put_file("RT/TREE/TOP.TXT", "x");
    put_file("RT/KEEP.TXT", "x");
    std::string window;
    KeyScript keys;
    std::string dotdot;
    keys.key(KEY_CTRL_F1 + 4).then([&] { dotdot = screen_text(1, 0, 80); }).key(KEY_ESC);
    keys.key(KEY_DOWN).key(KEY_CTRL_F1 + 4).then([&] { window = screen_text(1, 0, 80) + screen_text(2, 0, 80); });
    keys.text("Y").key(KEY_DOWN).key(KEY_CTRL_F1 + 4).key(KEY_F7);   // on a file: nothing
    run("T:\\RT\\*.*");
    EXPECT_NE(dotdot.find("CAN NOT DELETE"), std::string::npos);
    EXPECT_NE(window.find("ABOUT TO REMOVE THE FOLLOWING DIR AND ALL DIRS AND FILES UNDER IT"), std::string::npos);
    EXPECT_NE(window.find("T:\\RT\\TREE"), std::string::npos);
    EXPECT_FALSE(host_exists("RT/TREE"));
    EXPECT_TRUE(host_exists("RT/KEEP.TXT"));
    EXPECT_EQ(entry("TREE")->state, FILE_DELETED);
    char cwd[68] = "";
    // Drive 0 means the current drive, and DOS gives the path without a leading backslash, so the
    // root comes back as an empty string.
    EXPECT_EQ(dos_get_cwd(0, cwd), 0);
    EXPECT_STREQ(cwd, "");   // the current directory is back at T:\ .
}

// ---- Results ----------------------------------------------------------------------------------------

TEST_F(DirTest, Results) {
    // The table pairs a start directory and mode with the result code and the file name handed
    // back. Files come in order of extension, so B.TXT stands before A.ZIP.
    put_file("R/A.ZIP", "x");
    put_file("R/B.TXT", "x");
    put_file("EROOT/ONLYTXT.TXT", "x");
    // E: gets a root with a single text file. A root has no ".." entry and $.$ leaves the text
    // file out, so the list is empty and returns DIR_EMPTY without waiting for a key.
    pc::map_drive('E', scratch + "/EROOT");
    struct Case {
        const char* spec;
        int mode;
        std::vector<int> keys;
        int result;
        const char* chosen;
    } cases[] = {
        // .., B.TXT, A.ZIP
        {"T:\\R\\*.*", DIR_READ, {KEY_END, KEY_ENTER}, DIR_CHOSEN, "T:\\R\\A.ZIP"},
        {"T:\\R\\*.*", DIR_CHOOSER, {KEY_DOWN, KEY_ENTER}, DIR_CHOSEN, "T:\\R\\B.TXT"},
        {"T:\\R\\*.*", DIR_READ, {KEY_F7}, DIR_CREATE, ""},
        {"E:\\$.$", DIR_READ, {}, DIR_EMPTY, ""},
        {"T:\\NOPE\\*.*", DIR_READ, {}, DIR_MISSING, ""},
        {"T:\\R\\*.*", DIR_TAG_LIST, {' ', KEY_ENTER}, DIR_CHOSEN, "T:\\R\\A.ZIP"},   // no directories listed
        {"T:\\R\\*.*", DIR_TAG_LIST, {KEY_ESC}, DIR_NOTHING, ""},
        {"T:\\*.*", DIR_CHOOSER, {KEY_ESC}, DIR_NOTHING, ""},
        {"T:\\*.*", DIR_READ, {KEY_ESC, 'n', KEY_ESC, KEY_ESC}, DIR_QUIT, ""},
        {"T:\\R\\*.*", DIR_READ, {KEY_F2, KEY_ESC, KEY_F7}, DIR_CREATE, ""},   // a cancelled F2 changes nothing
    };
    // In DIR_TAG_LIST the highlight starts on B.TXT, Space tags it and moves on, and Enter hands
    // back the highlighted A.ZIP. At the root DIR_CHOOSER leaves on Esc without asking, while
    // DIR_READ asks; there n stays in the list and a second Esc on the question counts as yes.
    for (const Case& c : cases) {
        // Emptied first, so that a case which chooses nothing cannot pass or fail on the name left
        // by the case before it.
        dir_chosen_file[0] = 0;
        KeyScript keys;
        for (int k : c.keys) keys.key(k);
        EXPECT_EQ(run(c.spec, c.mode), c.result) << c.spec << " mode " << c.mode;
        EXPECT_STREQ(dir_chosen_file, c.chosen) << c.spec << " mode " << c.mode;
        // Whatever the way out, the nesting depth must be back at 0 and the mode flag blank again.
        EXPECT_EQ(dir_depth, 0);
        EXPECT_EQ(dir_mode_flag, ' ');
    }
}

// A layer above binds its operation into the key table; the loop runs it
// on its key like its own commands.
TEST_F(DirTest, ACommandBoundFromAboveRunsOnItsKey) {
    put_file("R/A.ZIP", "x");
    // The key table is shared by all lists in the program, so the old handler is kept here and put
    // back at the end; otherwise later tests would find F8 bound to this one.
    DirHandler before = dir_find_key(KEY_F8)->handler;
    // The handler is passed as a plain function, so the lambda cannot capture anything; a static
    // can be used without a capture. It is set to 0 separately because a static keeps its value
    // when the test is repeated.
    static int seen;
    seen = 0;
    ASSERT_TRUE(dir_key_set_handler(KEY_F8, [](DirView& v, int key) {
        seen = key;
        // The handler leaves its answer in the view and ends the loop with DA_LEAVE; run() then
        // returns that answer.
        v.result = DIR_CREATE;
        return static_cast<int>(DA_LEAVE);
    }));
    // A key without an entry in the table is refused, not added.
    EXPECT_FALSE(dir_key_set_handler(0x7FFF, nullptr));
    KeyScript keys;
    keys.key(KEY_F8);
    EXPECT_EQ(run("T:\\R\\*.*"), DIR_CREATE);
    EXPECT_EQ(seen, KEY_F8);
    dir_key_set_handler(KEY_F8, before);
}

// Both starts lie below the root, where Esc would normally go up. The setting makes it quit for
// the window at column 0; the second run puts the window at column 20, and there it has no effect.
TEST_F(DirTest, EscQuitsWhenConfiguredAndTheWindowStartsAtColumnZero) {
    put_file("Q/SUB/A.TXT", "x");
    cfg().esc_quits_dir_browser = 'Y';
    {
        KeyScript keys;
        keys.key(KEY_ESC);
        EXPECT_EQ(run("T:\\Q\\SUB\\*.*"), DIR_QUIT);
    }
    {
        // Elsewhere Esc goes up as usual.
        KeyScript keys;
        keys.key(KEY_ESC).then([&] { EXPECT_EQ(border_spec(), "T:\\Q\\*.*"); }).key(KEY_F7);
        EXPECT_EQ(run("T:\\Q\\SUB\\*.*", DIR_READ, 10, 20), DIR_CREATE);
    }
}

// ".." and 30 files on 19 rows: PgDn goes to index 19, which is F28 as F10 has index 1, and two
// Downs reach F30. The second run has to show the same top and highlight from the table alone.
TEST_F(DirTest, TheScreenComesBackAndModeZeroRemembersThePosition) {
    for (int i = 0; i < 30; ++i) put_file("P/F" + std::to_string(10 + i) + ".TXT", "x");
    // The screen is filled with a known pattern first, so a cell that is not put back afterwards
    // shows up in the comparison.
    pattern();
    std::string before = snapshot();
    std::string flag;
    {
        KeyScript keys;
        keys.key(KEY_PGDN).key(KEY_DOWN).key(KEY_DOWN).then([&] { flag = std::string(1, dir_mode_flag); }).key(KEY_F7);
        run("T:\\P\\*.*");
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(flag, "F");
    std::string cur, top;
    {
        KeyScript keys;
        keys.then([&] {
            cur = current();
            top = top_entry();
        });
        keys.key(KEY_F7);
        // Mode 0 shows the table as it is: a file removed meanwhile stays listed.
        std::filesystem::remove(scratch + "/P/F30.TXT");
        run("T:\\P\\*.*", DIR_SHOW);
    }
    EXPECT_EQ(top, "F28.TXT");
    EXPECT_EQ(cur, "F30.TXT");
}

// ---- The second file window ------------------------------------------------------------------------

TEST_F(DirTest, SecondWindowShowsOnlyAndTabCloses) {
    put_file("S2/A.TXT", "x");
    put_file("S2/B.TXT", "x");
    put_file("MAIN.TXT", "x");
    std::string second_top, second_cur, after_enter, after_esc, main_after;
    KeyScript keys;
    keys.key(KEY_TAB).then([&] { EXPECT_NE(screen_text(5, 0, 80).find("ENTER DRIVE:\\PATH\\ TO DISPLAY:"), std::string::npos); });
    keys.text("T:\\S2").key(KEY_ENTER).then([&] {
        second_top = screen_text(1, 44, 11);
        second_cur = shown_name(2, 40);
    });
    keys.key(KEY_DOWN).key(KEY_ENTER).then([&] { after_enter = screen_text(1, 44, 11) + " " + shown_name(3, 40); });
    keys.key(KEY_ESC).then([&] { after_esc = screen_text(1, 44, 11); });
    keys.key(KEY_ESC).then([&] { after_esc += "|" + screen_text(1, 44, 11); });   // at the root: nothing
    keys.key(KEY_TAB).then([&] { main_after = border_spec() + " " + current(); }).key(KEY_F7);
    EXPECT_EQ(run("T:\\*.*"), DIR_CREATE);
    // Eleven cells are read from the border, so a short specification is followed by the double
    // line: T:\S2\*.* has 9 characters and leaves 2 cells, T:\*.* has 6 and leaves 5.
    EXPECT_EQ(second_top, "T:\\S2\\*.*\xCD\xCD");
    EXPECT_EQ(second_cur, "..");
    EXPECT_EQ(after_enter, "T:\\S2\\*.*\xCD\xCD A.TXT");   // Enter on a file at depth 2: nothing
    EXPECT_EQ(after_esc, "T:\\*.*\xCD\xCD\xCD\xCD\xCD|T:\\*.*\xCD\xCD\xCD\xCD\xCD");
    EXPECT_EQ(main_after, "T:\\*.* S2");
    EXPECT_STREQ(dir_second_window_text, "T:\\S2");
    EXPECT_EQ(file_table(0)[1].name, std::string("MAIN.TXT"));
    EXPECT_EQ(file_table(1)[0].name, std::string("S2"));   // the second window's table listed T:\ last
}

// In this mode Enter on a file and Esc at the root leave the highlight where it is; Tab ends the
// list, with DIR_NOTHING.
TEST_F(DirTest, ArchiveBrowsersSecondWindowIsDisplayOnly) {
    put_file("ONE.TXT", "x");
    std::vector<std::string> seen;
    KeyScript keys;
    keys.key(KEY_ENTER).then([&] { seen.push_back(current()); });
    keys.key(KEY_ESC).then([&] { seen.push_back(current()); });
    keys.key(KEY_TAB);
    EXPECT_EQ(run("T:\\*.*", DIR_SECOND_WINDOW, 8, 39), DIR_NOTHING);
    EXPECT_EQ(seen, (std::vector<std::string>{"ONE.TXT", "ONE.TXT"}));
}

// ---- Sorting -----------------------------------------------------------------------------------------

TEST_F(DirTest, SortDialogs) {
    // Name, size and extension each give another order of the three files, so the order shown
    // tells which key was used: by name A B C, by size A C B (10, 20, 30 bytes), by extension C A
    // B.
    put_file("SO/B.ZIP", std::string(30, 'x'));
    put_file("SO/A.TXT", std::string(10, 'x'));
    put_file("SO/C.ARJ", std::string(20, 'x'));
    mkdir("SO/DIR");
    cfg().name_sort_direction = 'A';
    cfg().size_sort_direction = 'A';
    auto order = [&] {
        std::string s;
        for (int r = first_row(); r < first_row() + 5; ++r) s += shown_name(r, 0) + " ";
        return s;
    };
    struct Case {
        // KEY_ALT_F1 + 8 is Alt-F9, which asks for the direction of the current key. Descending by
        // name also turns the two directories round, though they stay ahead of the files;
        // descending by size leaves them in their order. Esc in either dialog keeps what was set.
        std::vector<int> keys;
        const char* order;
        char key_shown;
    } cases[] = {
        {{KEY_F9, 'S'}, ".. DIR A.TXT C.ARJ B.ZIP ", 'S'},
        {{KEY_F9, 'N'}, ".. DIR A.TXT B.ZIP C.ARJ ", 'N'},
        {{KEY_F9, 'N', KEY_ALT_F1 + 8, 'D'}, "DIR .. C.ARJ B.ZIP A.TXT ", 'N'},
        {{KEY_F9, 'S', KEY_ALT_F1 + 8, 'D'}, ".. DIR B.ZIP C.ARJ A.TXT ", 'S'},
        {{KEY_F9, KEY_ESC}, ".. DIR C.ARJ A.TXT B.ZIP ", 'E'},
        {{KEY_F9, 'S', KEY_ALT_F1 + 8, KEY_ESC}, ".. DIR A.TXT C.ARJ B.ZIP ", 'S'},
    };
    for (const Case& c : cases) {
        // The dialogs store their answers in the configuration, so key and directions are set
        // again before each case.
        cfg().dir_sort_key = 'E';
        cfg().name_sort_direction = 'A';
        cfg().size_sort_direction = 'A';
        std::string got;
        char shown = 0;
        KeyScript keys;
        for (int k : c.keys) keys.key(k);
        keys.then([&] {
            got = order();
            shown = static_cast<char>(screen_text(top_, 1, 1)[0]);
        });
        keys.key(KEY_F7);
        run("T:\\SO\\*.*");
        EXPECT_EQ(got, c.order) << c.order;
        EXPECT_EQ(shown, c.key_shown) << c.order;
        EXPECT_EQ(cfg().dir_sort_key, c.key_shown);
    }
    {
        // Tagged first, then larger first (directories are entries like any other).
        cfg().dir_sort_key = 'E';
        std::string got;
        KeyScript keys;
        // From the order by extension, three Downs reach A.TXT. Tagged, it comes first although it
        // is the smallest file; B with 30 bytes and C with 20 follow.
        keys.key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).key(' ').key(KEY_F9).text("T").then([&] { got = order(); });
        keys.key(KEY_F7);
        run("T:\\SO\\*.*");
        // Three names of five letters, each with a blank behind it, make the 18 characters
        // compared; the directories come after them.
        EXPECT_EQ(got.substr(0, 18), "A.TXT B.ZIP C.ARJ ");
        // Alt-F9 has no direction to ask for the tag order.
    }
    // Alt-F9 stores the answer as the key's direction; U clears the key.
    cfg().dir_sort_key = 'N';
    KeyScript keys;
    keys.key(KEY_ALT_F1 + 8).then([&] { EXPECT_NE(screen_text(5, 0, 80).find("Sort order for NAME sort"), std::string::npos); });
    keys.text("D").key(KEY_F9).text("U").key(KEY_F7);
    run("T:\\SO\\*.*");
    EXPECT_EQ(cfg().name_sort_direction, 'D');
    EXPECT_EQ(cfg().dir_sort_key, 0);
}

// ---- Pieces ---------------------------------------------------------------------------------------------

TEST_F(DirTest, ScrollBar) {
    // The marker's row is top + 1 plus the cells times current / total, rounded down and held to
    // the last cell. For rows 2 to 8 there are five cells from row 3: entry 5 of 10 gives 2.5, so
    // 2 and row 5, while entry 10 of 10 gives 5, is held to 4 and lands on row 7. An empty list
    // puts it on the first cell, and a window below seven rows gets no bar and returns -1.
    struct Case {
        int top, bottom, current, total, row;
    } cases[] = {
        {2, 7, 1, 10, -1},    // six rows: no bar
        {2, 8, 1, 10, 3},     // seven rows: five cells from row 3
        {2, 8, 10, 10, 7},    // the last entry on the last cell
        {2, 8, 5, 10, 5},     // 5 cells x 50 % = 2.5 -> 2
        {2, 8, 9, 10, 7},     // 4.5 -> 4, the last cell
        {2, 20, 2, 1000, 3},  // 200 < 1000 * ... : 0
        {2, 20, 0, 0, 3},
    };
    for (const Case& c : cases) {
        pattern();
        EXPECT_EQ(dir_scroll_bar(c.top, c.bottom, 38, kColour, c.current, c.total), c.row)
            << c.top << "-" << c.bottom << " " << c.current << "/" << c.total;
        if (c.row < 0) {
            EXPECT_NE(ch(c.top + 1, 38), 0xB1);
            continue;
        }
        // The marker is one solid cell and the rest of the bar is shaded; the rows of the top and
        // bottom border are left as they were.
        for (int r = c.top + 1; r < c.bottom; ++r) EXPECT_EQ(ch(r, 38), r == c.row ? 0xDB : 0xB1) << r;
        EXPECT_NE(ch(c.top, 38), 0xB1);
        EXPECT_NE(ch(c.bottom, 38), 0xB1);
    }
}

TEST_F(DirTest, BorderFlagsAndZoom) {
    put_file("Z/A.TXT", "x");
    authenticity_on = true;
    cfg().pkzip_version = 204;
    std::string flags, zoomed, unzoomed;
    int right_zoomed = 0;
    KeyScript keys;
    keys.then([&] { flags = screen_text(top_, 1, 3); });
    // Alt-1 takes the ! away and Alt-4 brings the $, each in its own cell, with the border line
    // showing where a flag is off. The first cell is the letter of the sort key.
    keys.key(KEY_ALT_1).key(KEY_ALT_4).then([&] { flags += "|" + screen_text(top_, 1, 3); });
    keys.key(KEY_ALT_M).then([&] {
        zoomed = screen_text(bottom_row(), 2, 3);
        right_zoomed = ch(top_, 79);
    });
    // The second Alt-M takes the window back to 39 columns: its corner is at column 38 again and
    // the background starts beside it. dir_zoomed is a global, so the window has to be left
    // unzoomed here.
    keys.key(KEY_ALT_M).then([&] { unzoomed = screen_text(top_, 38, 2); }).key(KEY_F7);
    run("T:\\Z\\*.*");
    EXPECT_EQ(flags, "E!\xCD|E\xCD$");
    EXPECT_EQ(zoomed, "[\xFE]");
    EXPECT_EQ(right_zoomed, 0xB8);
    EXPECT_EQ(unzoomed, "\xB8\xB2");   // the right half filled, the panel below
    EXPECT_FALSE(dir_zoomed);
}

TEST_F(DirTest, EnvironmentPanelAndFreeSpace) {
    put_file("EP/A.TXT", "x");
    // This path has 40 characters and the panel's field 35. It is cut from the left at a backslash
    // while the drive stays: T: and two dots, then \LONG to \HERE, make just 35; with \VERY it
    // would be 40 again.
    copy_text(startup_cwd, sizeof startup_cwd, "T:\\A\\VERY\\LONG\\START\\DIRECTORY\\NAME\\HERE");
    copy_text(extraction_dir, sizeof extraction_dir, "T:\\OUT\\");
    int t = screen_last_row - 10;
    std::vector<std::string> lines;
    std::string free_line;
    KeyScript keys;
    keys.then([&] {
        for (int r = t; r <= t + 7; ++r) lines.push_back(screen_text(r, 41, r == t ? 36 : 36));
        free_line = screen_text(bottom_row() + 2, 0, 6);
    });
    keys.key(KEY_F7);
    run("T:\\EP\\*.*");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_NE(lines[0].find("CURRENT TRUX ENVIRONMENT"), std::string::npos);
    EXPECT_EQ(lines[1], "Original Disk and Directory is:     ");
    EXPECT_EQ(lines[2].substr(0, 35), "T:..\\LONG\\START\\DIRECTORY\\NAME\\HERE");
    EXPECT_EQ(lines[4].substr(0, 35), "              T:\\OUT\\              ");
    EXPECT_EQ(lines[5].substr(0, 21), "AVAILABLE SPACE ON T:");
    EXPECT_EQ(lines[6], "Compressed Files Limit =         200");
    EXPECT_EQ(lines[7], "Wildcard Files Limit   =         200");
    EXPECT_EQ(free_line, "[FREE=");
}

TEST_F(DirTest, LegendsShowTheirKeyNamesInTheClockColour) {
    put_file("LG/A.TXT", "x");
    // Two colours that differ from each other let attr_marks turn the row into a string of marks,
    // k for a cell of a key name and a dot for the rest.
    cfg().title_colour = 0x5F;
    cfg().clock_colour = 0x70;
    const std::string plain = "F1=HLP F2=CD F3=VIEW  F4=DEL F5=EXE  F6=$\x1D* F7=MAKE F8=SFX F9=SRT F10=DOS /=MNU";
    struct Case {
        int mode;
        uint8_t held;
        std::string legend;
    } cases[] = {
        {DIR_READ, 0, plain},
        {DIR_READ, SHIFT_CTRL, "F2=CPY F3=MOVE F4=MDIR F5=KILL F6=REN ENTER=Eviewer V=cvtag U=Untag SPACE=Tagall"},
        {DIR_READ, SHIFT_ALT, "B=Browse C=Cmts P=Xpath R=Reread V=Cvt W=Wrtcfg Z=Virus 1=Zipauth F10=DOS Q=Exit"},
        {DIR_READ, SHIFT_LEFT, "F2=COPY-TAGGED F3=MOVE-TAGGED F4=DEL-TAGGED F6=RENAME-TAGGED F8=SFX-TAGGED"},
        {DIR_TAG_LIST, 0, " F1=HELP /=MENU  F3=VIEW F4=DELETE F5=EXE   F9=SORT F10=DOS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string text, marks;
        KeyScript keys;
        // The legend follows the Shift, Ctrl and Alt keys held down, not a key press, so the
        // script needs a pause for the list to notice the flags before the row is read. They are
        // cleared before the closing key, which would otherwise arrive as a shifted one.
        keys.then([&] { pc::set_shift_flags(c.held); })
            .pause()
            .then([&] {
                text = screen_text(legend_row, 0, 80);
                marks = attr_marks(legend_row, 0x70, 0x5F);
                pc::set_shift_flags(0);
            })
            .key(c.mode == DIR_TAG_LIST ? KEY_ESC : KEY_F7);
        run("T:\\LG\\*.*", c.mode);
        EXPECT_EQ(text, c.legend + std::string(80 - c.legend.size(), ' '));
        EXPECT_EQ(marks, key_name_marks(c.legend));
    }
    // Spelled out for the plain legend: F1 ... F10 and "/".
    EXPECT_EQ(key_name_marks(plain), "kk.....kk....kk.......kk.....kk......kk.....kk......kk.....kk.....kkk.....k.....");
}

// Figures stop at 4,294,967,295, the largest number 32 bits hold. That is 13 characters with its
// commas, just the width of the fields. With 100 GB and 80 GB free, both the free and the used
// figure (20 GB) stop there; with 100 clusters of 4096 bytes and 25 free, they are 102,400 and
// 307,200.
TEST_F(DirTest, DiskFiguresStayInsideTheirFramesOnDisksOfAnySize) {
    put_file("DS/A.TXT", "x");
    constexpr unsigned long long GB = 1ull << 30;
    struct Case {
        unsigned long long total, free_bytes;
        const char* free_shown;
        const char* used_shown;
    } cases[] = {
        // 20% of a big disk used: both figures as large as a DOS figure goes.
        {100 * GB, 80 * GB, "4,294,967,295", "4,294,967,295"},
        // Between 2 and 4 GB both are true.
        {3 * GB, 3 * GB / 2, "1,610,612,736", "1,610,612,736"},
        {1000000 * 4096ull, 600000 * 4096ull, "2,457,600,000", "1,638,400,000"},
        {100 * 4096ull, 25 * 4096ull, "102,400", "307,200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free_shown);
        pc::set_drive_size('T', c.total, c.free_bytes);
        int t = screen_last_row - 10;
        std::string panel, free_line;
        int frame = 0, after_line = 0;
        KeyScript keys;
        keys.then([&] {
            panel = screen_text(t + 5, 41, 36);
            frame = ch(t + 5, 77);
            free_line = screen_text(bottom_row() + 2, 0, 40);
            after_line = ch(bottom_row() + 2, 39);
        });
        keys.key(KEY_F7);
        run("T:\\DS\\*.*");
        auto right = [](const char* s, size_t w) { return std::string(w - std::strlen(s), ' ') + s; };
        // The 23 characters of text and the 13 of the figure fill the panel's 36 columns from 41
        // to 76, so one digit more would overwrite the border at column 77.
        EXPECT_EQ(panel, "AVAILABLE SPACE ON T: =" + right(c.free_shown, 13));
        EXPECT_EQ(frame, 0xB3) << "the panel's right border";
        EXPECT_EQ(free_line.substr(0, 39),
                  "[FREE=" + right(c.free_shown, 13) + " USED=" + right(c.used_shown, 13) + "]");
        // The line ends at column 38. A bracket in column 39 would mean that a figure had pushed
        // it to the right.
        EXPECT_NE(after_line, ']');
    }
}

// Sizes are shown in K, rounded up: 102,084,842 bytes are 99,692 K and 234 bytes, so 99693K. The 5
// GB file stops at 4,294,967,295 bytes first, which rounds up to 4194304K. HUGE comes first
// because IMG sorts before ISO.
TEST_F(DirTest, BigFilesShowTheirWholeSizeInTheList) {
    // Sparse host files: 102,084,842 bytes, and 5 GB (more than DOS can say).
    put_file("BG/BIG.ISO", "");
    put_file("BG/HUGE.IMG", "");
    std::filesystem::resize_file(std::filesystem::path(scratch) / "BG/BIG.ISO", 102084842);
    std::filesystem::resize_file(std::filesystem::path(scratch) / "BG/HUGE.IMG", 5ull << 30);
    std::vector<std::string> rows;
    KeyScript keys;
    keys.then([&] {
        for (int r = first_row() + 1; r <= first_row() + 2; ++r) rows.push_back(screen_text(r, 1, 37));
    });
    keys.key(KEY_F7);
    run("T:\\BG\\*.*");
    ASSERT_EQ(rows.size(), 2u);
    // The size column ends where the window's inside does.
    EXPECT_EQ(rows[0].substr(0, 13), " HUGE     IMG");
    EXPECT_EQ(rows[0].substr(28), " 4194304K");
    EXPECT_EQ(rows[1].substr(0, 13), " BIG      ISO");
    EXPECT_EQ(rows[1].substr(28), "   99693K");
}

TEST_F(DirTest, ExtractionDirectoryFollowsTheList) {
    mkdir("FX/SUB");
    // The asterisk stands for the directory shown in the list, so extraction_dir has to change
    // when the highlight enters SUB.
    std::strcpy(cfg().extraction_dir, "*");
    std::string shown;
    KeyScript keys;
    keys.key(KEY_DOWN).key(KEY_ENTER).then([&] { shown = extraction_dir; }).key(KEY_F7);
    run("T:\\FX\\*.*");
    EXPECT_EQ(shown, "T:\\FX\\SUB\\");
}

// Alt-Q and Ctrl-X end the whole program, which arrives here as an exception; Ctrl-X also asks to
// end up in the extraction directory. While a macro is being recorded both keys are passed over,
// so the list goes on to the F7.
TEST_F(DirTest, QuitKeysEndTheProgramUnlessRecording) {
    put_file("QK/A.TXT", "x");
    for (int key : {KEY_ALT_Q, CTRL_X}) {
        mac_reset();
        quit_to_extraction_dir = false;
        KeyScript keys;
        keys.key(key);
        bool ended = false;
        try {
            run("T:\\QK\\*.*");
        } catch (const pc::ProcessExit&) {
            ended = true;
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(quit_to_extraction_dir, key == CTRL_X);
        // The exception leaves the list without its normal way out, so the depth is set back by
        // hand for the next round.
        dir_depth = 0;
    }
    mac_reset();
    quit_to_extraction_dir = false;
    mac_toggle_record();
    KeyScript keys;
    keys.key(KEY_ALT_Q).key(CTRL_X).key(KEY_F7);
    EXPECT_EQ(run("T:\\QK\\*.*"), DIR_CREATE);
    EXPECT_FALSE(quit_to_extraction_dir);
}

// The change is looked for in three places: the dialog opened again, the entry in the table and
// the attribute DOS reports for the file. ARCHIVE has to survive, since the pick list replaces the
// whole set and not just the item added.
TEST_F(DirTest, AttributesDialogSetsWhatIsTagged) {
    put_file("AT/A.TXT", "x");
    std::string before, after;
    KeyScript keys;
    keys.key(KEY_DOWN).key(KEY_ALT_A).then([&] { before = screen_text(12, 11, 40); });
    // The pick list starts on ROnly, preset with Arc: tag ROnly too.
    keys.key(KEY_ENTER).key(' ').key(KEY_ENTER);
    keys.key(KEY_ALT_A).then([&] { after = screen_text(12, 11, 40); }).key(KEY_ESC).key(KEY_F7);
    run("T:\\AT\\*.*");
    EXPECT_EQ(before.substr(0, before.find(']') + 1), "Attributes=[      ARCHIVE]");
    EXPECT_EQ(after.substr(0, after.find(']') + 1), "Attributes=[READ-ONLY     ARCHIVE]");
    EXPECT_EQ(entry("A.TXT")->attributes & (ATTR_READONLY | ATTR_ARCHIVE), ATTR_READONLY | ATTR_ARCHIVE);
    uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("T:\\AT\\A.TXT", attr), 0);
    EXPECT_TRUE(attr & ATTR_READONLY);
}

// The menu has 19 items on rows 3 to 21, so two Ups from the last reach the 17th. The script holds
// no F7 of its own; DIR_CREATE can only come from the key the menu pushed.
TEST_F(DirTest, ShortMenuPushesTheChosenKey) {
    put_file("SM/A.TXT", "x");
    std::string menu;
    KeyScript keys;
    keys.key(KEY_CTRL_A).then([&] { menu = screen_text(3, 7, 12) + "|" + screen_text(21, 7, 15); });
    // "Create new" is the 17th item: End, Up, Up, Enter.
    keys.key(KEY_END).key(KEY_UP).key(KEY_UP).key(KEY_ENTER);
    EXPECT_EQ(run("T:\\SM\\*.*"), DIR_CREATE);
    EXPECT_EQ(menu, "View A File |Exit to Extract");
}

// At the top level the list does not read the new directory itself: it puts the completed
// specification into the caller's buffer and returns DIR_NEW_SPEC. The mask $.$ comes from the
// default name and extension set here, as only a directory was typed.
TEST_F(DirTest, F2AtTheTopLevelStartsOver) {
    mkdir("CD/NEW");
    default_mask_name[0] = '$';
    default_mask_name[1] = 0;
    copy_text(default_mask_ext, sizeof default_mask_ext, ".$");
    KeyScript keys;
    keys.key(KEY_F2).text("T:\\CD\\NEW").key(KEY_ENTER);
    EXPECT_EQ(run("T:\\CD\\*.*"), DIR_NEW_SPEC);
    EXPECT_STREQ(spec_, "T:\\CD\\NEW\\$.$");
}

}  // namespace

namespace {

TEST_F(DirTest, ChangeDirCompletion) {
    mkdir("CC/SUB");
    put_file("CC/A.ZIP", "x");
    copy_text(default_mask_name, sizeof default_mask_name, "$");
    copy_text(default_mask_ext, sizeof default_mask_ext, ".$");
    // T:SUB and SUB are completed from the current directory of the drive, so it has to be T:\CC
    // before the table is run.
    ASSERT_EQ(change_dir("T:\\CC"), 0);
    struct Case {
        const char* typed;
        int result;
        const char* spec;
    } cases[] = {
        {"t:\\cc\\sub", 0, "T:\\CC\\SUB\\$.$"},     // a directory gets the default mask
        {"T:\\CC\\SUB\\", 0, "T:\\CC\\SUB\\$.$"},
        {"  T:\\CC\\*.ZIP  ", 0, "T:\\CC\\*.ZIP"},
        {"T:\\CC\\A.ZIP", 0, "T:\\CC\\A.ZIP"},       // an existing file stays as it is
        {"T:\\CC\\B", 0, "T:\\CC\\B.$"},             // a missing extension from the default mask
        {"T:\\CC\\.ZIP", 0, "T:\\CC\\$.ZIP"},
        {"T:SUB", 0, "T:\\CC\\SUB\\$.$"},            // relative to the drive's current directory
        {"SUB", 0, "T:\\CC\\SUB\\$.$"},              // the browser's drive
        {"T:\\\\CC\\\\SUB", 0, "T:\\CC\\SUB\\$.$"},
        {"T:\\", 0, "T:\\$.$"},
        {"", 1, ""},
        {"   ", 1, ""},
    };
    for (const Case& c : cases) {
        char out[84] = "";
        EXPECT_EQ(change_dir_complete(c.typed, 'T', out), c.result) << c.typed;
        // On failure the output is not part of the table; the long path further down checks that
        // it is left alone.
        if (c.result == 0) {
            EXPECT_STREQ(out, c.spec) << c.typed;
        }
    }
    char out[84] = "unchanged";
    // 123 characters do not fit in the 84 of the buffer. The path is refused as a whole and not
    // cut, since a cut path could name another directory.
    std::string longer = "T:\\" + std::string(120, 'A');
    EXPECT_EQ(change_dir_complete(longer.c_str(), 'T', out), 1);
    EXPECT_STREQ(out, "unchanged");
}

TEST_F(DirTest, HostileSpecificationsEndQuietly) {
    put_file("H/A.TXT", "x");
    struct Case {
        std::string spec;
        int result;
    } cases[] = {
        {"T:\\" + std::string(300, 'X') + "\\*.*", DIR_MISSING},
        {std::string(83, '\\'), DIR_MISSING},
        {"Q:\\*.*", DIR_EMPTY},       // a drive that is not there lists nothing
        {"T:\\H\\A.TXT\\*.*", DIR_MISSING},
        {"T:\\H\\*.*\xFF\x01", DIR_CREATE},
    };
    // Calls dir_browse with a local buffer of exactly kDirSpecSize, so the text left in it can be
    // measured. Specifications that fail return before the F7 is needed; the last one, with odd
    // bytes behind its mask, still opens a list and uses it.
    for (const Case& c : cases) {
        KeyScript keys;
        keys.key(KEY_F7);
        char spec[kDirSpecSize];
        copy_text(spec, sizeof spec, c.spec.substr(0, kDirSpecSize - 1).c_str());
        EXPECT_EQ(dir_browse(file_table(0), 200, DIR_READ, spec, kColour, 1, 0, 19), c.result) << c.spec;
        EXPECT_LT(std::strlen(spec), static_cast<size_t>(kDirSpecSize));
        EXPECT_EQ(dir_depth, 0);
    }
    // Geometry outside the screen is pulled in.
    KeyScript keys;
    keys.key(KEY_F7);
    char spec[kDirSpecSize] = "T:\\H\\*.*";
    // Top row 90, column 200 and 500 rows all lie outside the screen; the list still has to open
    // and take its key.
    EXPECT_EQ(dir_browse(file_table(0), 200, DIR_READ, spec, kColour, 90, 200, 500), DIR_CREATE);
}

// The length is T:\D with 4 characters, seven levels of 9 and the mask's 4, in all 71; the eighth
// directory would add 9. Enter must leave both the list and the caller's specification as they
// are, not cut the path.
TEST_F(DirTest, EnteringADirectoryThatWouldNotFitStaysPut) {
    std::string deep = "D";
    for (int i = 0; i < 8; ++i) deep += "/ABCDEFGH";
    mkdir(deep);
    std::string dos_deep = "T:\\D";
    for (int i = 0; i < 7; ++i) dos_deep += "\\ABCDEFGH";
    // 71 characters with the mask: one more level would make 80.
    KeyScript keys;
    keys.key(KEY_DOWN).key(KEY_ENTER).key(KEY_F7);
    char spec[kDirSpecSize];
    copy_text(spec, sizeof spec, (dos_deep + "\\*.*").c_str());
    EXPECT_EQ(dir_browse(file_table(0), 200, DIR_READ, spec, kColour, 1, 0, 19), DIR_CREATE);
    EXPECT_EQ(std::string(spec), dos_deep + "\\*.*");
}

}  // namespace

namespace {

TEST_F(DirTest, NoMemoryForTheScreenSave) {
    put_file("NM/A.TXT", "x");
    uint16_t seg = 0;
    // Takes the largest free block, so that the list finds no room to save the screen. It then
    // shows the message, waits for a key and returns DIR_NOTHING with the depth back at 0.
    ASSERT_EQ(dos_alloc(dos_largest_free(), seg), 0);
    std::string box;
    KeyScript keys;
    keys.then([&] { box = screen_text(1, 0, 80) + screen_text(2, 0, 80); }).key(KEY_ESC);
    EXPECT_EQ(run("T:\\NM\\*.*"), DIR_NOTHING);
    EXPECT_EQ(dos_free(seg), 0);
    EXPECT_NE(box.find("Insufficient Memory to"), std::string::npos);
    EXPECT_NE(box.find("perform requested operation"), std::string::npos);
    EXPECT_EQ(dir_depth, 0);
}

}  // namespace

namespace {

// With an XMS screen store the list saves the screen there and needs no
// memory of its own for it, also for the second window.
class DirStoreTest : public DirTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.xms_kb = 128;
        return s;
    }
};

// The memory is taken once the first list is up, so the second window has to save its part of the
// screen without any from DOS. Both parts must come back in the right order for the final picture
// to match the first.
TEST_F(DirStoreTest, TheScreenGoesToTheStore) {
    ASSERT_TRUE(screen_store_try('X'));
    put_file("ST/A.TXT", "x");
    pattern();
    std::string before = snapshot();
    uint16_t seg = 0;
    std::string second;
    KeyScript keys;
    // An ASSERT in a callback leaves just that callback; the script goes on with its next key.
    keys.then([&] { ASSERT_EQ(dos_alloc(dos_largest_free(), seg), 0); });
    keys.key(KEY_TAB).text("T:\\ST").key(KEY_ENTER).then([&] { second = screen_text(1, 44, 9); });
    keys.key(KEY_TAB).key(KEY_F7);
    EXPECT_EQ(run("T:\\*.*"), DIR_CREATE);
    EXPECT_EQ(dos_free(seg), 0);
    EXPECT_EQ(second, "T:\\ST\\*.*");
    EXPECT_EQ(snapshot(), before);
    screen_store_release();
}

}  // namespace

namespace {

TEST_F(DirTest, F5RunsTheProgramInItsDirectory) {
    // The program is a shell script that writes its first two parameters to a file named without a
    // path. The file turns up in PRG only if the program was started there, and "one two" shows
    // that the line typed was split into two parameters.
    put_file("PRG/RUN.EXE", "#!/bin/sh\necho \"$1 $2\" > ran.txt\n");
    put_file("PRG/DATA.TXT", "x");
    std::filesystem::permissions(scratch + "/PRG/RUN.EXE", std::filesystem::perms::owner_all);
    std::string window, after;
    KeyScript keys;
    // .., RUN.EXE, DATA.TXT: F5 on a text file does nothing.
    keys.key(KEY_DOWN).key(KEY_DOWN).key(KEY_F5).key(KEY_UP).key(KEY_F5).then([&] { window = screen_text(5, 0, 80) + screen_text(6, 0, 80); });
    // The Space answers the prompt shown when the program has ended. The second F5 is given up
    // with Esc at the parameter line and must not run it again.
    keys.text("one two").key(KEY_ENTER).then([&] { after = screen_text(0, 0, 33); }).key(' ');
    keys.key(KEY_F5).key(KEY_ESC).key(KEY_F7);
    EXPECT_EQ(run("T:\\PRG\\*.*"), DIR_CREATE);
    EXPECT_NE(window.find("ENTER PROGRAMS PARMS"), std::string::npos);
    EXPECT_NE(window.find("OPTIONAL PROGRAM PARMS->"), std::string::npos);
    EXPECT_EQ(after, "[TRUX] Press any key to continue.");
    std::ifstream ran(scratch + "/PRG/ran.txt");
    std::string line;
    std::getline(ran, line);
    EXPECT_EQ(line, "one two");
    char cwd[68] = "";
    // Running the program changed the current directory to PRG; it has to be back at the root
    // afterwards.
    EXPECT_EQ(dos_get_cwd(0, cwd), 0);
    EXPECT_STREQ(cwd, "");
}

}  // namespace

namespace {

// A click on another row moves the highlight there, and one on the highlighted row acts as Enter,
// so the two clicks on row 5 first go to C.TXT and then choose it. A click in column 0 moves to
// the row and toggles its tag without moving on.
TEST_F(DirTest, MouseClicksBecomeTheListsKeys) {
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) put_file(std::string("MS/") + f, "x");
    FakeMouse::install();
    // Row and column are captured by value because the click happens later, when the script runs
    // and the parameters are gone. The pause gives the list a turn to take the click before the
    // next step looks at the screen.
    auto click = [](KeyScript& k, int r, int c) { k.then([=] { FakeMouse::click(r, c); }).pause(); };
    std::vector<std::string> seen;
    KeyScript keys;
    // .., A, B, C on rows 2-5.
    click(keys, 4, 10);
    keys.then([&] { seen.push_back(current()); });
    click(keys, 3, 0);   // the tag column: move there and toggle
    keys.then([&] { seen.push_back(current() + (entry("A.TXT")->state == FILE_TAGGED ? " tagged" : "")); });
    click(keys, 24, 60);   // "F9=SRT" on the legend
    keys.then([&] { seen.push_back(screen_text(5, 0, 80).find("Sort by Name") != std::string::npos ? "sort" : "-"); });
    keys.key(KEY_ESC);
    click(keys, 21, 3);   // the zoom button
    keys.then([&] { seen.push_back(ch(1, 79) == 0xB8 ? "zoomed" : "-"); });
    click(keys, 5, 10);
    click(keys, 5, 10);   // on the highlighted row: Enter
    EXPECT_EQ(run("T:\\MS\\*.*"), DIR_CHOSEN);
    EXPECT_EQ(seen, (std::vector<std::string>{"B.TXT", "A.TXT tagged", "sort", "zoomed"}));
    EXPECT_STREQ(dir_chosen_file, "T:\\MS\\C.TXT");
    // The mouse hooks and the click regions are globals; left in place they would feed this mouse
    // into the tests that follow.
    input_context = InputContext{};
    kbd_mouse_read = nullptr;
    kbd_mouse_to_key = nullptr;
}

}  // namespace

namespace {

// B.TXT is made while the list is up, so it can appear only through Alt-R. KEY_CTRL_F1 + 3 is
// Ctrl-F4; it makes NEW and DEEP in one go and reads the list again by itself. The empty fourth
// row of the first reading leaves the double blank at the end of its string.
TEST_F(DirTest, RereadMakeDirAndWriteConfiguration) {
    put_file("MK/A.TXT", "x");
    std::vector<std::string> seen;
    auto listed = [&] {
        std::string s;
        for (int r = first_row(); r < first_row() + 4; ++r) s += shown_name(r, 0) + " ";
        seen.push_back(s);
    };
    KeyScript keys;
    keys.then([&] { put_file("MK/B.TXT", "x"); });
    keys.key(KEY_ALT_R).then(listed);
    keys.key(KEY_CTRL_F1 + 3).text("T:\\MK\\NEW\\DEEP").key(KEY_ENTER).then(listed);
    keys.key(KEY_ALT_W).key(KEY_F7);
    // Alt-W writes to the current directory and not to the one listed, so it is set to MK for the
    // file to be found there.
    ASSERT_EQ(change_dir("T:\\MK"), 0);
    run("T:\\MK\\*.*");
    EXPECT_EQ(seen, (std::vector<std::string>{".. A.TXT B.TXT  ", ".. NEW A.TXT B.TXT "}));
    EXPECT_TRUE(host_exists("MK/NEW/DEEP"));
    // Alt-W writes trux.cfg into the current directory.
    EXPECT_EQ(std::filesystem::file_size(scratch + "/MK/trux.cfg"), sizeof(ConfigBlock));
}

}  // namespace

namespace {

// As with the short menu, the script holds no F7, so DIR_CREATE shows that the item pushed its
// key. The highlighted file's name is filled in before the menu opens, although Enter was not
// pressed on it.
TEST_F(DirTest, MenuBarItemsPushTheirKeys) {
    put_file("MB/A.TXT", "x");
    std::string bar;
    KeyScript keys;
    // "Misc", then its sixth item "F7 Create new COMPRESS file".
    keys.key(KEY_DOWN).key('/').then([&] { bar = screen_text(0, 0, 80); }).text("M").text("F");
    EXPECT_EQ(run("T:\\MB\\*.*"), DIR_CREATE);
    EXPECT_NE(bar.find("View"), std::string::npos);
    EXPECT_NE(bar.find("4dos"), std::string::npos);
    EXPECT_STREQ(dir_chosen_file, "T:\\MB\\A.TXT");   // what the menu's actions work on
}

}  // namespace

namespace {

// F3 and Alt-B hand the file to the viewer choice with Enter, Ctrl-Q
// always to the internal viewer: full-screen in the pick-list colours,
// with the list's key legend left alone, and the list back afterwards.
TEST_F(DirTest, ViewKeysShowTheFileInTheInternalViewer) {
    // The tab goes to the next stop at column 8, so "hello" is followed by three blanks before
    // "world" in the text expected from the viewer.
    put_file("V/README.TXT", "hello\tworld\r\nsecond line\r\n");
    cfg().pick_colour = 0x30;
    struct Case {
        const char* what;
        std::vector<int> keys;   // after Down onto README.TXT
        // Y sends F3 to the internal viewer. N sends it to the external one, but with no name
        // configured the internal viewer is used after all. Ctrl-Q does not look at the setting.
        char enter_views_internally;
        const char* external_viewer;
        bool viewed;
    } cases[] = {
        {"F3", {KEY_F3}, 'Y', "trux-view", true},
        {"F3 without an external viewer", {KEY_F3}, 'N', "", true},
        {"F3 when Enter asks for the external viewer", {KEY_F3}, 'N', "trux-view", false},
        {"Ctrl-Q", {KEY_CTRL_Q}, 'N', "trux-view", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cfg().enter_views_internally = c.enter_views_internally;
        copy_text(cfg().external_viewer, sizeof cfg().external_viewer, c.external_viewer);
        // The list's half of the screen (the panel's memory figure moves
        // once the browser has its own screen save).
        auto list_half = [] {
            std::string cells;
            for (int r = 0; r < video_state.rows; ++r) cells += screen_text(r, 0, 39) + "\n";
            return cells;
        };
        std::string list, shown, title, box, status, after;
        int shown_attr = -1;
        bool legend_off = false;
        KeyScript keys;
        keys.key(KEY_DOWN).then([&] { list = list_half(); });
        for (int k : c.keys) keys.key(k);
        keys.then([&] {
            title = screen_text(0, 0, 80);
            box = screen_text(1, 0, 80) + screen_text(2, 0, 80);
            shown = screen_text(1, 1, 20) + "|" + screen_text(2, 1, 11);
            shown_attr = screen_attr(1, 1);
            status = screen_text(23, 0, 5);
            // While the viewer is up, the legend's regions must be off, or a click on its last row
            // would push keys meant for the list.
            legend_off = !input_context.on_plain && !input_context.on_ctrl;
        });
        // Esc leaves the internal viewer, and Enter closes the error box of the external one;
        // either way the list's half has to look as it did before the key.
        keys.key(c.viewed ? KEY_ESC : KEY_ENTER).then([&] { after = list_half(); }).key(KEY_F7);
        EXPECT_EQ(run("T:\\V\\*.*"), DIR_CREATE);
        if (c.viewed) {
            EXPECT_NE(title.find("[T:\\V\\README.TXT]"), std::string::npos) << title;
            EXPECT_EQ(shown, "hello   world       |second line");
            EXPECT_EQ(shown_attr, 0x30);
            EXPECT_EQ(status, "Line:");
            EXPECT_TRUE(legend_off);
        } else {
            // The external viewer, which this machine does not have.
            EXPECT_NE(box.find("ERROR CODE=-1"), std::string::npos) << box;
            EXPECT_NE(box.find("trux-view"), std::string::npos) << box;
        }
        EXPECT_EQ(after, list);
        dir_depth = 0;
    }
    cfg().enter_views_internally = 'Y';
}

// Alt-B takes any path typed, whatever is highlighted. A missing file gives a message with the
// full name, Enter closes it, and the list goes on to the F7.
TEST_F(DirTest, BrowseAnyFileViewsTheNamedFileOrSaysItIsNotThere) {
    put_file("B/NOTES.TXT", "some notes\n");
    std::string viewed, missing;
    KeyScript keys;
    keys.key(KEY_ALT_B).text("T:\\B\\NOTES.TXT").key(KEY_ENTER).then([&] { viewed = screen_text(1, 1, 10); });
    keys.key(KEY_ESC);
    keys.key(KEY_ALT_B).text("T:\\B\\NONE.TXT").key(KEY_ENTER).then([&] {
        missing = screen_text(1, 0, 80) + screen_text(2, 0, 80);
    });
    keys.key(KEY_ENTER).key(KEY_F7);
    EXPECT_EQ(run("T:\\B\\*.*"), DIR_CREATE);
    EXPECT_EQ(viewed, "some notes");
    EXPECT_NE(missing.find("File not found:"), std::string::npos) << missing;
    EXPECT_NE(missing.find("T:\\B\\NONE.TXT"), std::string::npos) << missing;
}

}  // namespace
