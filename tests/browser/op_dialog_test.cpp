// The operation dialog and the extraction directory: typed into the
// running browser (a key-table row stands for the operation that opens
// the dialog), read back from the screen and the settings.
#include "browser/op_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/archiver_launch.h"
#include "browser/browser_fixture.h"
#include "browser/command_builder.h"
#include "browser/key_table.h"
#include "browser/operation_context.h"
#include "browser/real_archivers_fixture.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "ui/strings.h"

namespace fs = std::filesystem;

namespace {

// 'A' stands for the operation: it opens the dialog with the next letter
// of the test's queue and keeps what it gave.
struct DialogRun {
    // The members are static because the key table holds handler as a plain function. Each opening
    // of the dialog takes one letter from the queue and adds one entry to results and to lists, so
    // the same index in all three means the same opening.
    static inline std::vector<int> letters;
    static inline size_t next = 0;
    static inline std::vector<int> results;
    static inline std::vector<std::string> lists;
    static int handler() {
        // Once the queue is used up, further openings get 'A'.
        int letter = next < letters.size() ? letters[next++] : 'A';
        results.push_back(op_dialog(letter));
        // Copied into a string at once, because the next opening fills op_file_list again.
        lists.push_back(op_file_list);
        return 1;
    }
    // The queue and the results survive from test to test, so SetUp clears them before the script
    // adds its letters.
    static void reset() {
        letters.clear();
        next = 0;
        results.clear();
        lists.clear();
    }
};

class OpDialogTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        put_file(here("a.zip"), numbered_zip(3));
        // Creates T:\HERE\SUB, without which the typed "sub" would be completed as a file name and
        // not as a directory.
        put_file(here("sub/x.txt"), "x");
        // Saved so that TearDown can restore the row for the tests that follow.
        saved = key_table_find('A')->handler;
        key_table_set_handler('A', DialogRun::handler);
        DialogRun::reset();
    }
    void TearDown() override {
        key_table_set_handler('A', saved);
        BrowserTest::TearDown();
    }
    KeyHandler saved = nullptr;
};

// Upper and lower case letters are different forms: from "a.txt b.txt" 'A' keeps only the first
// name, while 'a' completes both. 'e' names members inside the archive, so no drive or directory
// is added. The results are key codes, 13 for Enter and 27 for Esc, and 27 also stands for a blank
// field or a letter without a form.
TEST_F(OpDialogTest, FileFormsCompleteWhatWasTyped) {
    struct Case {
        int letter;
        std::vector<int> keys;   // after the dialog opened; 0 stands for the typed text
        const char* typed;
        int result;
        const char* list;
    } cases[] = {
        {'A', {KEY_ENTER}, "", 13, "T:\\HERE\\*.*"},                      // the default: the archive's directory
        {'A', {0, KEY_ENTER}, "readme", 13, "T:\\HERE\\README.*"},          // missing extension, missing directory
        {'A', {0, KEY_ENTER}, "sub", 13, "T:\\HERE\\SUB\\*.*"},             // a directory: everything in it
        {'A', {0, KEY_ENTER}, "t:\\other\\x.", 13, "T:\\OTHER\\X."},        // an empty extension stays empty
        {'A', {0, KEY_ENTER}, "\\top\\.c", 13, "T:\\TOP\\*.C"},              // the archive's drive, a missing name
        {'A', {0, KEY_ENTER}, "t:sub\\y.c", 13, "T:\\HERE\\SUB\\Y.C"},       // drive-relative
        {'A', {0, KEY_ENTER}, "a.txt b.txt", 13, "T:\\HERE\\A.TXT"},        // one specification only
        {'a', {0, KEY_ENTER}, " a.txt  b.txt ", 13, "T:\\HERE\\A.TXT T:\\HERE\\B.TXT"},
        {'e', {KEY_ENTER}, "", 13, "*.*"},                                  // members: nothing filled in
        {'e', {0, KEY_ENTER}, "*.txt docs\\a.c", 13, "*.txt docs\\a.c"},
        {'A', {0, KEY_ENTER}, "   ", 27, ""},                              // nothing named
        {'A', {KEY_ESC}, "", 27, ""},
        {'a', {KEY_TAB}, "", KEY_TAB, ""},                                 // another key ends the dialog
        {'A', {KEY_F9, KEY_ENTER, KEY_ENTER}, "", 13, "T:\\*.*"},           // F9: the tree's root, edited on
        {'A', {KEY_F9, KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_ENTER}, "", 13, "T:\\HERE\\*.*"},   // T:\, BIN, HERE
        {'A', {KEY_F9, KEY_ESC, KEY_ENTER}, "", 13, "T:\\HERE\\*.*"},     // Esc in the tree: the field as it was
        {'p', {}, "", 27, ""},
        {'X', {}, "", 27, ""},
    };
    // One run opens the dialog once per case.
    KeyScript k;
    for (const Case& c : cases) {
        DialogRun::letters.push_back(c.letter);
        // The cases for 'p' and 'X' have no keys because the dialog returns 27 at once for these
        // letters. If a window did open, the next "a" would land in its field and every later
        // result would move to the wrong case.
        k.text("a");
        for (int key : c.keys) {
            if (key == 0) k.text(c.typed);
            else k.key(key);
        }
    }
    k.then([] {});
    run({"a.zip"}, k);
    // Must stop the test on a mismatch, since the loop below indexes results and lists by case
    // number.
    ASSERT_EQ(DialogRun::results.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(DialogRun::results[i], c.result) << char(c.letter) << " " << c.typed;
        // The list is also checked for dialogs that were not finished with Enter: after Esc, Tab
        // or a blank field it must be empty, not left over from the case before.
        EXPECT_EQ(DialogRun::lists[i], c.list) << char(c.letter) << " " << c.typed;
    }
}

TEST_F(OpDialogTest, WindowShowsTitleLabelAndArchiveDirectory) {
    struct Case {
        int letter;
        const char* title;
        const char* label;
        const char* text;
    } cases[] = {
        {'A', "[ADD]", "FILESPEC=>", "T:\\HERE\\*.*"},
        {'u', "[UPDATE]", "FILESPECS>", "T:\\HERE\\*.*"},
        {'e', "[EXTRACT]", "FILESPECS>", "*.*"},
        {'P', "[OUTPUT DIR]", "DIRSPEC==>", "T:\\OUT\\"},
    };
    copy_text(config.extraction_dir, sizeof config.extraction_dir, "T:\\OUT");
    fs::create_directories(scratch + "/out");
    KeyScript k;
    // Sized in advance, because the steps store their rows by index.
    std::vector<std::string> top(std::size(cases)), middle(std::size(cases)), bottom(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        DialogRun::letters.push_back(cases[i].letter);
        // i is captured by value: the steps run inside run(), when this loop and its counter are
        // gone.
        k.text("a").then([&, i] {
            top[i] = row_text(11);
            middle[i] = row_text(12);
            bottom[i] = row_text(13);
        });
        k.key(KEY_ESC);
    }
    run({"a.zip"}, k);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_NE(top[i].find(c.title), std::string::npos) << top[i];
        // The label takes the ten columns from 3 to 12, so the field's text starts at column 13.
        EXPECT_EQ(middle[i].substr(3, 10), c.label) << middle[i];
        EXPECT_EQ(middle[i].substr(13, std::string(c.text).size()), c.text) << middle[i];
        EXPECT_NE(bottom[i].find("PRESS ENTER WHEN DONE, F9 FOR LIST"), std::string::npos) << bottom[i];
    }
}

// ---- The OUTPUT DIR form and Alt-P -------------------------------------------------------------

class ExtractionDirTest : public BrowserTest {
protected:
    // OTHER\B.ZIP gives the tests a second archive in another directory, and OUT exists so that
    // choosing it does not bring up the question about a missing directory.
    void SetUp() override {
        BrowserTest::SetUp();
        put_file(here("a.zip"), numbered_zip(3));
        put_file("other/b.zip", numbered_zip(2));
        fs::create_directories(scratch + "/out");
    }
    // The part of the frame's row that holds the [TO:...] mark, 38 columns from column 41.
    std::string target() { return row_text(1).substr(41, 38); }
};

TEST_F(ExtractionDirTest, TypedDirectoryBecomesTheTargetWithItsBackslash) {
    KeyScript k;
    std::string shown, dir, cwd;
    k.key(KEY_ALT_P).key(KEY_END).key(KEY_CTRL_END).text("t:\\out").key(KEY_ENTER).then([&] {
        shown = target();
        dir = extraction_dir;
        char c[68] = "";
        // Drive 0 means the current drive. DOS returns the path without drive letter and leading
        // backslash, so T:\HERE comes back as HERE.
        EXPECT_EQ(dos_get_cwd(0, c), 0);
        cwd = c;
    });
    run({"a.zip"}, k);
    EXPECT_EQ(dir, "T:\\OUT\\");
    // Drives count from 0 for A:, which makes T: 19.
    EXPECT_EQ(extraction_drive, 'T' - 'A');
    EXPECT_NE(shown.find("[TO:T:\\OUT\\]"), std::string::npos) << shown;
    EXPECT_EQ(cwd, "HERE");   // back in the start-up directory
}

TEST_F(ExtractionDirTest, F9ShowsTheTreeAndTheChosenDirectoryBecomesTheTarget) {
    copy_text(config.extraction_dir, sizeof config.extraction_dir, "T:\\OTHER");
    KeyScript k;
    std::string title, tree, field_after_esc, shown, dir;
    // The tree of T:: T:\, BIN, HERE, Z# (the work directory), OTHER, OUT, PROG.
    k.key(KEY_ALT_P).key(KEY_F9).then([&] {
        title = row_text(8);
        // The bar after each row keeps a match from running across two rows.
        for (int r = 9; r <= 18; ++r) tree += row_text(r).substr(3, 12) + "|";
    });
    // Esc closes only the tree. The dialog stays open with its field untouched, so F9 can open the
    // tree a second time.
    k.key(KEY_ESC).then([&] { field_after_esc = row_text(12).substr(13, 20); });
    k.key(KEY_F9);
    // The highlight starts on the root even though the field names T:\OTHER, so five Downs pass
    // BIN, HERE, the work directory and OTHER and stop on OUT.
    for (int i = 0; i < 5; ++i) k.key(KEY_DOWN);
    // One Enter is enough here: the chosen directory becomes the target at once, whereas the file
    // forms put it into the field and wait for another Enter.
    k.key(KEY_ENTER).then([&] {
        shown = target();
        dir = extraction_dir;
    });
    run({"a.zip"}, k);
    EXPECT_NE(title.find("[DIRECTORY OF DRIVE T:]"), std::string::npos) << title;
    // The three bytes are line-drawing characters of code page 437, a branch with a line going on
    // below, because PROG still follows OUT.
    EXPECT_NE(tree.find("\xC3\xC4\xC4OUT"), std::string::npos) << tree;
    // Compares the full 20 columns, the nine characters of the path and eleven blanks, so
    // leftovers of the tree behind the text would show up.
    EXPECT_EQ(field_after_esc, "T:\\OTHER\\           ");
    EXPECT_EQ(dir, "T:\\OUT\\");
    EXPECT_NE(shown.find("[TO:T:\\OUT\\]"), std::string::npos) << shown;
}

TEST_F(ExtractionDirTest, F9OnADriveThatDoesNotAnswerEndsTheDialog) {
    copy_text(config.extraction_dir, sizeof config.extraction_dir, "T:\\OUT");
    KeyScript k;
    std::string box, dir;
    k.key(KEY_ALT_P).key(KEY_CTRL_END).text("q:\\x").key(KEY_F9).then([&] {
        for (int r = 0; r < 4; ++r) box += row_text(r);
    });
    // Enter answers the error box. The dialog has ended with it, and the target must still be the
    // one from before.
    k.key(KEY_ENTER).then([&] { dir = extraction_dir; });
    run({"a.zip"}, k);
    EXPECT_NE(box.find("Critical Error=2 on drive Q:"), std::string::npos) << box;
    EXPECT_EQ(dir, "T:\\OUT\\");
}

TEST_F(ExtractionDirTest, EscapeKeepsTheDirectoryAndAnEmptiedFieldEmptiesIt) {
    copy_text(config.extraction_dir, sizeof config.extraction_dir, "T:\\OUT");
    KeyScript k;
    std::string after_esc, after_empty;
    k.key(KEY_ALT_P).text("t:\\elsewhere").key(KEY_ESC).then([&] { after_esc = extraction_dir; });
    // Here an emptied field confirmed with Enter is an answer and clears the target, while in the
    // file forms a blank field counts as Esc.
    k.key(KEY_ALT_P).key(KEY_CTRL_END).key(KEY_ENTER).then([&] { after_empty = extraction_dir; });
    run({"a.zip"}, k);
    EXPECT_EQ(after_esc, "T:\\OUT\\");
    EXPECT_EQ(after_empty, "");
}

TEST_F(ExtractionDirTest, StarMakesEveryArchiveOpenedLaterExtractIntoItsOwnDirectory) {
    KeyScript k;
    std::string first, configured, second, frame;
    k.key(KEY_ALT_P).text("*").key(KEY_ENTER).then([&] {
        first = extraction_dir;
        configured = cfg().extraction_dir;
    });
    k.key(KEY_F2).text(dos("other") + "\\b.zip").key(KEY_ENTER).then([&] {
        second = extraction_dir;
        frame = target();
    });
    run({"a.zip"}, k);
    EXPECT_EQ(first, "T:\\HERE\\");
    EXPECT_EQ(configured, "*");
    EXPECT_EQ(second, "T:\\OTHER\\");
    EXPECT_NE(frame.find("[TO:T:\\OTHER\\]"), std::string::npos) << frame;
}

TEST_F(ExtractionDirTest, ChoosingADirectoryStopsFollowingTheArchives) {
    copy_text(config.extraction_dir, sizeof config.extraction_dir, "*");
    KeyScript k;
    std::string configured, second;
    k.key(KEY_ALT_P).text("t:\\out").key(KEY_ENTER).then([&] { configured = cfg().extraction_dir; });
    k.key(KEY_F2).text(dos("other") + "\\b.zip").key(KEY_ENTER).then([&] { second = extraction_dir; });
    run({"a.zip"}, k);
    // The typed directory must remove the star from the configuration; if it stayed, opening B.ZIP
    // would move the target to T:\OTHER\.
    EXPECT_EQ(configured, "");
    EXPECT_EQ(second, "T:\\OUT\\");
}

TEST_F(ExtractionDirTest, MissingDirectoryIsMadeWithF10OrDroppedWithEsc) {
    KeyScript k;
    std::string box, bar, made, dropped;
    k.key(KEY_ALT_P).text("t:\\new").key(KEY_ENTER).then([&] {
        box = row_text(1) + row_text(2);
        bar = row_text(legend_row);
    });
    // F10 both creates the directory and makes it the target, with no further question.
    k.key(KEY_F10).then([&] { made = extraction_dir; });
    k.key(KEY_ALT_P).text("t:\\none").key(KEY_ENTER).key(KEY_ESC).then([&] { dropped = extraction_dir; });
    run({"a.zip"}, k);
    EXPECT_NE(box.find("Specified Directory does not Exist"), std::string::npos) << box;
    EXPECT_NE(box.find("T:\\NEW\\"), std::string::npos) << box;
    EXPECT_NE(bar.find("ESC=EXIT, F10=CREATE-DIR, ENTER=AGAIN"), std::string::npos) << bar;
    EXPECT_EQ(made, "T:\\NEW\\");
    EXPECT_TRUE(dir_exists("T:\\NEW"));
    EXPECT_EQ(dropped, "");
    EXPECT_FALSE(dir_exists("T:\\NONE"));
}

TEST_F(ExtractionDirTest, EnterOnTheMissingDirectoryAsksAgain) {
    KeyScript k;
    std::string again;
    // The first Enter submits the name and the second answers the box, after which the dialog's
    // title must be back on row 11.
    k.key(KEY_ALT_P).text("t:\\new").key(KEY_ENTER).key(KEY_ENTER).then([&] { again = row_text(11); });
    k.text("t:\\out").key(KEY_ENTER);
    run({"a.zip"}, k);
    EXPECT_NE(again.find("[OUTPUT DIR]"), std::string::npos) << again;
    EXPECT_EQ(std::string(extraction_dir), "T:\\OUT\\");
}

TEST_F(ExtractionDirTest, AltPInTheDirectoryBrowserSetsTheSameDirectory) {
    KeyScript k;
    std::string dir;
    k.key(KEY_ALT_P).text("t:\\out").key(KEY_ENTER).then([&] { dir = extraction_dir; });
    // A file pattern instead of an archive name starts the directory browser, which has its own
    // key table.
    run({"*.zip"}, k);
    EXPECT_EQ(dir, "T:\\OUT\\");
}

}  // namespace

// ---- "*" with a real extraction -----------------------------------------------------------------

namespace {

// 'I' stands for the extraction of the highlighted member into the
// extraction directory, built and run as the extract operation builds it.
int extract_highlighted() {
    op_context_reset();
    op_set_command(CurrentArchiver.extract_cmd);
    // A member stored without a directory gives an empty string here, which is passed to
    // build_command as a null pointer.
    std::string dir = current_member && !current_member->dir_name.is_null() ? current_member->dir_name.str() : "";
    build_command(archive_path, extraction_dir, current_member->name, dir.empty() ? nullptr : dir.c_str(),
                  OP_CLASS_EXTRACT);
    run_extract(0);
    return 1;
}

class StarExtractionTest : public RealArchiverTest {
protected:
    void SetUp() override {
        RealArchiverTest::SetUp();
        // Row 'I' is borrowed for the length of a test and given back in TearDown, as the key
        // table is shared by all tests.
        saved = key_table_find('I')->handler;
        key_table_set_handler('I', extract_highlighted);
    }
    void TearDown() override {
        key_table_set_handler('I', saved);
        RealArchiverTest::TearDown();
    }
    KeyHandler saved = nullptr;
};

TEST_F(StarExtractionTest, ArchiveOpenedLaterExtractsIntoItsOwnDirectory) {
    fs::create_directories(scratch + "/made");
    fs::create_directories(scratch + "/other");
    put_file("made/first.txt", "first\n");
    put_file("made/second.txt", "second\n");
    // The two archives hold differently named files, so the file that appears tells which archive
    // was extracted.
    shell(scratch + "/made", "zip -q ../here/a.zip first.txt && zip -q ../other/b.zip second.txt");
    KeyScript k;
    // The star is chosen while A.ZIP is open and first stands for T:\HERE\. Only opening B.ZIP
    // moves the target, so the extraction that follows depends on it being worked out again.
    k.key(KEY_ALT_P).text("*").key(KEY_ENTER);
    k.key(KEY_F2).text(dos("other") + "\\b.zip").key(KEY_ENTER);
    k.text("i").then([] {});
    RunEnd e = run({"a.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(read_host(scratch + "/other/second.txt"), "second\n");
    // A target still fixed on the first archive's directory would have put the file here.
    EXPECT_FALSE(fs::exists(scratch + "/here/second.txt"));
}

}  // namespace
