// Copying and moving files: the destination dialog and its forms, the room
// on the destination drive, dates kept, moves on one drive as renames, and
// the directory browser's single, tagged and smart copies and moves.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/startup_state.h"
#include "dir_fixture.h"
#include "dirbrowse/dir_pick.h"
#include "filemgmt/copy_move.h"
#include "pc/clib/runtime.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

// Runs copy_move_file and the directory browser on scripted keys, with temporary host directories
// standing as DOS drives, then checks the return value, the screen text and the files left on the
// host. A KeyScript is filled before the call that consumes it, and its then steps run between
// keys, so they capture a dialog while it is still open. The operation letter picks the path: C, D
// and R open the dialog, c reuses one destination, X copies raw and Z resets. A result of 0 means
// done, 1 means cancelled or failed. The destination and the configuration are globals, so the
// fixture sets them again before each test.
constexpr int KEY_CTRL_F2 = 0x15F, KEY_CTRL_F3 = 0x160;
// In the browser tests Ctrl acts on the highlighted file, Shift on the tagged files and Alt on the
// tagged files by the smart rule; F2 copies and F3 moves in all three.
constexpr int KEY_SHIFT_F2 = 0x155, KEY_SHIFT_F3 = 0x156;
constexpr int KEY_ALT_F2 = 0x169, KEY_ALT_F3 = 0x16A;
// 15 June 1995, 10:20:30 local time: a stamp DOS can hold exactly.
const time_t kOldStamp = [] {
    // The seconds must be even, because a DOS time stamp counts in steps of two seconds; an odd
    // value could not come back unchanged from a copy.
    std::tm t{};
    t.tm_year = 95;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 30;
    // With -1 mktime works out daylight saving itself, so the hour stays 10 local time in whatever
    // zone the test runs.
    t.tm_isdst = -1;
    return std::mktime(&t);
}();

// T: is the scratch directory, E: another directory that tests give a size
// to.
class CopyTest : public DirTest {
protected:
    void SetUp() override {
        DirTest::SetUp();
        char tmpl[] = "/tmp/trux-test-e-XXXXXX";
        // mkdtemp writes the unique name over the X's, which is why tmpl is a writable array and
        // not a pointer to a literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        other = tmpl;
        pc::map_drive('E', other);
        // The reset makes the next lower-case call ask for its destination. Without it, a
        // destination given in an earlier test could be reused silently and the scripted keys
        // would go unread.
        copy_move_file(nullptr, 'Z', nullptr, 0);
        copy_dest_drive[0] = copy_dest_dir[0] = 0;
        // The overwrite test relies on the question being on at its start and switches it off
        // halfway, so the value has to be set anew here.
        cfg().confirm_overwrite = 'Y';
    }
    void TearDown() override {
        fs::remove_all(other);
        DirTest::TearDown();
    }
    // The table is indexed by drive letter from A, so E: is entry 4. Tests call this before the
    // copy whose room they want to limit.
    void size_e(unsigned long long bytes) { pc::settings().drive_size['E' - 'A'] = bytes; }
    // A file of `n` bytes, dated kOldStamp.
    std::string old_file(const std::string& rel, size_t n, char fill = 'x') {
        // Returns the host path, not the DOS one, so that a test can change the file behind the
        // program's back.
        std::string path = put_file(rel, std::string(n, fill));
        utimbuf u{kOldStamp, kOldStamp};
        utime(path.c_str(), &u);
        return path;
    }
    // Binary mode keeps CR LF pairs as they are for exact comparison. A file that cannot be opened
    // gives an empty string, so a missing file and an empty one look alike here.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Gives 0 when the file cannot be read, which differs from kOldStamp, so a missing copy fails
    // the date check too.
    static time_t mtime(const fs::path& p) {
        struct stat st {};
        return stat(p.c_str(), &st) == 0 ? st.st_mtime : 0;
    }
    static ino_t inode(const fs::path& p) {
        struct stat st {};
        return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // The name must be relative and use forward slashes; joining an absolute path would drop the
    // scratch directory.
    fs::path on_t(const std::string& rel) const { return fs::path(scratch) / rel; }
    fs::path on_e(const std::string& rel) const { return fs::path(other) / rel; }
    // The error box's two lines, as one text.
    static std::string box() {
        // Takes 80 columns of every screen row, so a search does not depend on where a box is
        // drawn. The newline after each row means that a text broken over two rows is not found as
        // one.
        std::string s;
        for (int r = 0; r < video_state.rows; ++r) s += screen_text(r, 0, 80) + "\n";
        return s;
    }
    std::string other;
};

// Every form a destination can take, for a copy of T:\SRC\REPORT.TXT.
TEST_F(CopyTest, DestinationForms) {
    old_file("SRC/REPORT.TXT", 300, 'r');
    mkdir("DEST");
    mkdir("E/SUB");
    fs::create_directories(on_e("SUB"));
    ASSERT_EQ(dos_chdir("E:\\SUB"), 0);   // E:'s current directory
    // Makes T: the current drive again, which the relative form "dest" needs, while E: keeps SUB
    // as its own current directory for the bare "E:" form.
    ASSERT_EQ(change_dir("T:\\"), 0);
    struct Case {
        const char* typed;
        const char* made;   // "T/..." or "E/..."
    } cases[] = {
        {"T:\\DEST", "T/DEST/REPORT.TXT"},           // an existing directory
        {"T:\\DEST\\", "T/DEST/REPORT.TXT"},
        {"dest", "T/DEST/REPORT.TXT"},               // relative to the current directory
        {"E:", "E/SUB/REPORT.TXT"},                  // a bare drive: its current directory
        {"T:\\DEST\\*.*", "T/DEST/REPORT.TXT"},
        {"T:\\DEST\\*", "T/DEST/REPORT.TXT"},
        {"T:\\DEST\\NEW.*", "T/DEST/NEW.TXT"},
        {"T:\\DEST\\NEW", "T/DEST/NEW.TXT"},         // no extension: the source's
        {"t:\\dest\\other.doc", "T/DEST/OTHER.DOC"},
        {"T:\\", "T/REPORT.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string window, done;
        KeyScript keys;
        // Captured before any key is typed, so it shows the dialog as it opens: title on row 1,
        // source on row 2, prompt on row 4.
        keys.then([&] { window = screen_text(1, 10, 67) + "|" + screen_text(2, 11, 40) + "|" + screen_text(4, 10, 67); });
        // The closing message waits for a key, so it is read between Enter and the space that
        // dismisses it.
        keys.text(c.typed).key(KEY_ENTER).then([&] { done = screen_text(1, 11, 48); }).key(' ');
        EXPECT_EQ(copy_move_file("T:\\SRC\\REPORT.TXT", 'C', nullptr, 0), 0);
        EXPECT_NE(window.find("COPYFILE"), std::string::npos) << window;
        EXPECT_NE(window.find("FROM:T:\\SRC\\REPORT.TXT"), std::string::npos) << window;
        EXPECT_NE(window.find("Enter destination press ENTER / ESC to cancel / F9 for list"), std::string::npos);
        EXPECT_EQ(done, "FILE HAS BEEN COPIED - PRESS ANY KEY TO CONTINUE");
        std::string made = c.made;
        // The first letter picks the drive and substr(2) drops it with its slash:
        // "E/SUB/REPORT.TXT" becomes SUB/REPORT.TXT below the E: directory.
        fs::path p = made[0] == 'E' ? on_e(made.substr(2)) : on_t(made.substr(2));
        EXPECT_EQ(slurp(p), std::string(300, 'r'));
        EXPECT_EQ(mtime(p), kOldStamp);   // the copy keeps the source's date and time
        // Several cases make the same DEST/REPORT.TXT. A copy left behind would bring up the
        // overwrite question in the next case and put its keys out of step.
        fs::remove(p);
    }
    EXPECT_EQ(slurp(on_t("SRC/REPORT.TXT")), std::string(300, 'r'));
}

TEST_F(CopyTest, CancelsAndFailuresLeaveEverythingAsItWas) {
    old_file("SRC/A.TXT", 10);
    mkdir("DEST");
    // The message need only be part of the screen text. Typing T:\SRC for T:\SRC\A.TXT names an
    // existing directory, so the source's name is added and the destination turns out to be the
    // source itself.
    struct Case {
        const char* what;
        std::function<void(KeyScript&)> keys;
        const char* message;   // in the error box, or "" for none
    } cases[] = {
        {"Esc", [](KeyScript& k) { k.text("T:\\DEST").key(KEY_ESC); }, ""},
        {"an empty destination", [](KeyScript& k) { k.key(KEY_ENTER); }, ""},
        {"a directory that is not there",
         [](KeyScript& k) { k.text("T:\\NOWHERE\\A.TXT").key(KEY_ENTER); }, "T:\\NOWHERE\\A.TXT"},
        {"the file itself", [](KeyScript& k) { k.text("T:\\SRC").key(KEY_ENTER); }, "is the file itself"},
        {"a drive that is not there", [](KeyScript& k) { k.text("Q:\\").key(KEY_ENTER); }, "Q:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown;
        KeyScript keys;
        c.keys(keys);
        // The screen is read after the case's own keys and before the Escs, since those close what
        // the failure left open.
        keys.then([&] { shown = box(); }).key(KEY_ESC).key(KEY_ESC);
        EXPECT_EQ(copy_move_file("T:\\SRC\\A.TXT", 'C', nullptr, 0), 1);
        // Esc and an empty destination have no message to look for; for them the return value and
        // the untouched files are the whole check.
        if (c.message[0]) {
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        }
        EXPECT_EQ(slurp(on_t("SRC/A.TXT")), std::string(10, 'x'));
        EXPECT_TRUE(fs::is_empty(on_t("DEST")));
        EXPECT_FALSE(fs::exists(on_t("NOWHERE")));
    }
}

// F9 in the destination field: the tree of the source's drive; the
// directory chosen is the destination at once, Esc in the tree cancels.
TEST_F(CopyTest, F9ChoosesTheDestinationFromTheTree) {
    // The picker is what F9 opens in the destination field. It is set outside the fixture, so this
    // test has to install it and take it away again.
    copy_move_set_picker(dir_pick_chosen);
    old_file("REPORT.TXT", 20, 'r');
    mkdir("DEST");
    std::string tree, done;
    KeyScript keys;
    keys.key(KEY_F9).then([&] { tree = screen_text(8, 3, 23) + "|" + screen_text(9, 3, 7) + "|" + screen_text(10, 3, 7); });
    // Down goes from the root to DEST. One Enter both chooses the directory and starts the copy;
    // the space only dismisses the closing message.
    keys.key(KEY_DOWN).key(KEY_ENTER).then([&] { done = screen_text(1, 11, 48); }).key(' ');
    EXPECT_EQ(copy_move_file("T:\\REPORT.TXT", 'C', nullptr, 0), 0);
    // The three bytes are the code page 437 line characters in front of a subdirectory. The
    // literal is split before DEST because D and E are hex digits and would otherwise be read as
    // part of the last \x escape.
    EXPECT_EQ(tree, "[DIRECTORY OF DRIVE T:]|T:\\    |\xC0\xC4\xC4" "DEST");
    EXPECT_EQ(done, "FILE HAS BEEN COPIED - PRESS ANY KEY TO CONTINUE");
    EXPECT_EQ(slurp(on_t("DEST/REPORT.TXT")), std::string(20, 'r'));

    KeyScript cancel;
    // A single Esc in the tree ends the whole call with 1; it does not lead back to the
    // destination field.
    cancel.key(KEY_F9).key(KEY_ESC);
    EXPECT_EQ(copy_move_file("T:\\REPORT.TXT", 'D', nullptr, 0), 1);
    EXPECT_TRUE(fs::exists(on_t("REPORT.TXT")));
    // SetUp does not clear the picker, so it would stay installed for later tests. The checks
    // above are EXPECTs, which do not leave the test when they fail, so this line is still
    // reached.
    copy_move_set_picker(nullptr);
}

TEST_F(CopyTest, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    old_file("SRC/A.TXT", 10, 'n');
    put_file("DEST/A.TXT", "old");
    std::string question;
    {
        KeyScript keys;
        // Answering N returns 1, the same result as a cancel, and the three bytes of "old" stay in
        // place.
        keys.text("T:\\DEST").key(KEY_ENTER).then([&] { question = box(); }).text("N");
        EXPECT_EQ(copy_move_file("T:\\SRC\\A.TXT", 'C', nullptr, 0), 1);
    }
    EXPECT_NE(question.find("OUTPUT FILE EXISTS. OVER-WRITE THE FILE? Y OR N->"), std::string::npos) << question;
    EXPECT_NE(question.find("OLD FILE SIZE=3 DATE/TIME="), std::string::npos) << question;
    EXPECT_EQ(slurp(on_t("DEST/A.TXT")), "old");
    {
        KeyScript keys;
        keys.text("T:\\DEST").key(KEY_ENTER).text("Y").key(' ');
        EXPECT_EQ(copy_move_file("T:\\SRC\\A.TXT", 'C', nullptr, 0), 0);
    }
    EXPECT_EQ(slurp(on_t("DEST/A.TXT")), std::string(10, 'n'));
    // Copies replace without asking when so configured; moves still ask.
    cfg().confirm_overwrite = 'N';
    // Puts the old contents back, since the copy just made already holds ten n's and a second
    // replacement could not be told from none.
    put_file("DEST/A.TXT", "old");
    {
        KeyScript keys;
        // No answer key stands between Enter and the closing space, so the script only fits if the
        // question does not come up.
        keys.text("T:\\DEST").key(KEY_ENTER).key(' ');
        EXPECT_EQ(copy_move_file("T:\\SRC\\A.TXT", 'C', nullptr, 0), 0);
    }
    EXPECT_EQ(slurp(on_t("DEST/A.TXT")), std::string(10, 'n'));
    put_file("DEST/A.TXT", "old");
    {
        KeyScript keys;
        // Esc counts as a refusal here: the move returns 1 and both files are kept.
        keys.text("T:\\DEST").key(KEY_ENTER).then([&] { question = box(); }).key(KEY_ESC);
        EXPECT_EQ(copy_move_file("T:\\SRC\\A.TXT", 'D', nullptr, 0), 1);
    }
    EXPECT_NE(question.find("OVER-WRITE"), std::string::npos);
    EXPECT_EQ(slurp(on_t("DEST/A.TXT")), "old");
    EXPECT_TRUE(fs::exists(on_t("SRC/A.TXT")));
}

TEST_F(CopyTest, TooLittleRoomIsRefusedBeforeAnythingIsWritten) {
    // Nothing is on E: yet, so the whole 16384 bytes count as available against the 40000 needed,
    // and both figures must appear in the message.
    size_e(16384);
    old_file("SRC/BIG.BIN", 40000);
    for (char op : {'C', 'D'}) {
        SCOPED_TRACE(op);
        std::string shown;
        KeyScript keys;
        keys.text("E:\\").key(KEY_ENTER).then([&] { shown = box(); }).key(KEY_ESC);
        EXPECT_EQ(copy_move_file("T:\\SRC\\BIG.BIN", op, nullptr, 0), 1);
        EXPECT_NE(shown.find("No room to copy E:\\BIG.BIN"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Available=16384 Needed=40000"), std::string::npos) << shown;
        EXPECT_TRUE(fs::is_empty(other));
        EXPECT_EQ(fs::file_size(on_t("SRC/BIG.BIN")), 40000u);
    }
}

// The file grows while the dialog waits: the room was there for what it
// was, not for what it is; the copy runs out and nothing of it is left.
TEST_F(CopyTest, ACopyThatRunsOutOfRoomLeavesNoPartialFile) {
    // The 4000 bytes pass the first check against 16384. With the 30000 added later the source is
    // 34000 bytes, and the room ends during the copy itself.
    size_e(16384);
    std::string src = old_file("SRC/GROWS.BIN", 4000);
    for (char op : {'C', 'D'}) {
        SCOPED_TRACE(op);
        std::string shown;
        KeyScript keys;
        // Runs once the dialog is up and before the destination is typed. The temporary stream
        // closes at the end of the statement, so the added bytes are in the file before the copy
        // starts.
        keys.then([&] { std::ofstream(src, std::ios::binary | std::ios::app) << std::string(30000, 'y'); });
        keys.text("E:\\").key(KEY_ENTER).then([&] { shown = box(); }).key(KEY_ESC);
        EXPECT_EQ(copy_move_file("T:\\SRC\\GROWS.BIN", op, nullptr, 0), 1);
        EXPECT_NE(shown.find("E:\\GROWS.BIN"), std::string::npos) << shown;
        EXPECT_NE(shown.find("INSUFFICIENT DISK SPACE"), std::string::npos) << shown;
        EXPECT_TRUE(fs::is_empty(other));
        EXPECT_TRUE(fs::exists(src));   // a move keeps its source
        // Cuts the file back for the second operation; at 34000 bytes it would no longer fit at
        // the start, and the failure during copying would not be tested.
        fs::resize_file(src, 4000);
    }
}

TEST_F(CopyTest, MovesRenameOnOneDriveAndCopyAcrossDrives) {
    old_file("SRC/ONE.TXT", 100, '1');
    old_file("SRC/TWO.TXT", 100, '2');
    mkdir("DEST");
    // Has to be read before the move, as the source name is gone afterwards. An equal inode at the
    // new name shows that no data was copied.
    ino_t before = inode(on_t("SRC/ONE.TXT"));
    std::string title, done;
    {
        KeyScript keys;
        keys.then([&] { title = screen_text(1, 10, 67); });
        keys.text("T:\\DEST\\").key(KEY_ENTER).then([&] { done = screen_text(1, 11, 48); }).key(' ');
        EXPECT_EQ(copy_move_file("T:\\SRC\\ONE.TXT", 'D', nullptr, 0), 0);
    }
    EXPECT_NE(title.find("MOVE FILE"), std::string::npos);
    // The two spaces after MOVED pad the message to the 48 columns of the COPIED one, which is the
    // width read from the screen.
    EXPECT_EQ(done, "FILE HAS BEEN MOVED  - PRESS ANY KEY TO CONTINUE");
    EXPECT_FALSE(fs::exists(on_t("SRC/ONE.TXT")));
    EXPECT_EQ(inode(on_t("DEST/ONE.TXT")), before);   // the same file: renamed, not copied
    {
        KeyScript keys;
        keys.text("E:\\").key(KEY_ENTER).key(' ');
        EXPECT_EQ(copy_move_file("T:\\SRC\\TWO.TXT", 'D', nullptr, 0), 0);
    }
    EXPECT_FALSE(fs::exists(on_t("SRC/TWO.TXT")));
    EXPECT_EQ(slurp(on_e("TWO.TXT")), std::string(100, '2'));
    // A move to another drive writes a new file, so the date has to be carried over explicitly, as
    // for a copy.
    EXPECT_EQ(mtime(on_e("TWO.TXT")), kOldStamp);
}

TEST_F(CopyTest, RenameStartsFromTheSourceAndStaysPut) {
    old_file("SRC/OLD.TXT", 5);
    std::string window;
    KeyScript keys;
    // Column 16 of row 3 is the input field. For a rename it already holds the full source path
    // instead of starting empty.
    keys.then([&] { window = screen_text(1, 10, 67) + "|" + screen_text(3, 16, 20) + "|" + screen_text(4, 10, 67); });
    keys.text("T:\\SRC\\NEW.TXT").key(KEY_ENTER).key(' ');
    EXPECT_EQ(copy_move_file("T:\\SRC\\OLD.TXT", 'R', nullptr, 0), 0);
    EXPECT_NE(window.find("RENAME FILE"), std::string::npos) << window;
    EXPECT_NE(window.find("T:\\SRC\\OLD.TXT"), std::string::npos) << window;
    EXPECT_NE(window.find("Enter destination and press ENTER -- ESC to cancel"), std::string::npos) << window;
    EXPECT_FALSE(fs::exists(on_t("SRC/OLD.TXT")));
    EXPECT_TRUE(fs::exists(on_t("SRC/NEW.TXT")));
}

// After a reset the first lower-case call asks; the next ones put their
// files where it said, without a question or a key.
TEST_F(CopyTest, TheTaggedFormAsksOnceAfterAReset) {
    old_file("SRC/A.TXT", 1);
    old_file("SRC/B.TXT", 2);
    mkdir("DEST");
    int fields = 0;
    KeyScript keys;
    // The count rises only when the script reaches this step. There is no key after Enter, because
    // the lower-case form ends without a closing message.
    keys.then([&] { ++fields; }).text("T:\\DEST").key(KEY_ENTER);
    EXPECT_EQ(copy_move_file("T:\\SRC\\A.TXT", 'c', nullptr, 0), 0);
    EXPECT_EQ(copy_move_file("T:\\SRC\\B.TXT", 'c', nullptr, 0), 0);
    // The first call used up every key, so the second had none to read and must have taken the
    // remembered destination.
    EXPECT_TRUE(keys.done());
    EXPECT_EQ(fields, 1);
    EXPECT_TRUE(fs::exists(on_t("DEST/A.TXT")));
    EXPECT_TRUE(fs::exists(on_t("DEST/B.TXT")));
    // The destination is remembered in two parts: the drive with its colon and the directory with
    // a backslash at both ends.
    EXPECT_STREQ(copy_dest_drive, "T:");
    EXPECT_STREQ(copy_dest_dir, "\\DEST\\");
}

TEST_F(CopyTest, TheRawCopyFromAnOffset) {
    // "MZcodecode" is 10 bytes long, so a copy from offset 10 starts at the P of "PK-archive".
    put_file("SRC/SFX.EXE", "MZcodecodePK-archive");
    // Here the destination comes as the third argument and the offset as the fourth. No keys are
    // scripted, since this form opens no dialog.
    EXPECT_EQ(copy_move_file("T:\\SRC\\SFX.EXE", 'X', "T:\\OUT.ZIP", 10), 0);
    EXPECT_EQ(slurp(on_t("OUT.ZIP")), "PK-archive");
    // A missing source gives 1 and does not leave an empty output file behind.
    EXPECT_EQ(copy_move_file("T:\\SRC\\NONE.EXE", 'X', "T:\\OUT2.ZIP", 0), 1);
    EXPECT_FALSE(fs::exists(on_t("OUT2.ZIP")));
}

// With 4DOS as the command processor its COPY, MOVE and RENAME do the
// work, so that the files' descriptions go with them.
class FourDosCopyTest : public CopyTest {
protected:
    pc::Settings settings_for_test() override {
        // C: is the scratch directory too, where the command processor of
        // TRUX's environment (C:\COMMAND.COM) is.
        pc::Settings s;
        s.four_dos = true;
        s.drives['C' - 'A'] = scratch;
        return s;
    }
    void SetUp() override {
        CopyTest::SetUp();
        // This global selects the 4DOS path. It is cleared in TearDown so that the tests of the
        // plain fixture do their own copying again.
        four_dos_present = true;
        put_file("COMMAND.COM", "the command processor\r\n");
        std::strcpy(cfg().swap_dirs, "T:\\");
    }
    void TearDown() override {
        four_dos_present = false;
        CopyTest::TearDown();
    }
};

TEST_F(FourDosCopyTest, CopiesMovesAndRenamesTakeTheirDescriptions) {
    put_file("SRC/A.TXT", "a");
    put_file("SRC/B.TXT", "b");
    put_file("SRC/C.TXT", "c");
    // Each line holds a file name, a space and its description, ended by CR LF. The expected texts
    // below are compared byte for byte, line ends included.
    put_file("SRC/descript.ion", "a.txt about a\r\nb.txt about b\r\nc.txt about c\r\n");
    struct Case {
        const char* source;
        char op;
        const char* typed;
    } cases[] = {
        {"T:\\SRC\\A.TXT", 'C', "E:\\"},
        {"T:\\SRC\\B.TXT", 'D', "E:\\"},
        {"T:\\SRC\\C.TXT", 'R', "T:\\SRC\\RENAMED.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        KeyScript keys;
        // The rename field starts with the source path, T:\SRC\C.TXT, which is 12 characters; 15
        // backspaces are enough to empty it before typing.
        if (c.op == 'R') keys.text(std::string(15, '\b'));
        std::string shown;
        keys.text(c.typed).key(KEY_ENTER).then([&] { shown = box(); }).key(' ');
        EXPECT_EQ(copy_move_file(c.source, c.op, nullptr, 0), 0) << shown;
    }
    // The cases run in order on the same directories, so E: collects A's line and then B's. In SRC
    // the copied A keeps its line, the moved B loses it and C's line changes its name.
    EXPECT_EQ(slurp(on_e("descript.ion")), "a.txt about a\r\nb.txt about b\r\n");
    EXPECT_EQ(slurp(on_t("SRC/descript.ion")), "a.txt about a\r\nrenamed.txt about c\r\n");
    EXPECT_TRUE(fs::exists(on_t("SRC/A.TXT")));
    EXPECT_FALSE(fs::exists(on_t("SRC/B.TXT")));
    EXPECT_EQ(slurp(on_e("B.TXT")), "b");
    EXPECT_EQ(slurp(on_t("SRC/RENAMED.TXT")), "c");
}

// Tagged files go to 4DOS in one batch file, run once: the destination is
// asked once ("MOVE-TAGGED"), and the descriptions follow the files.
TEST_F(FourDosCopyTest, TaggedFilesGoThroughOneBatchFile) {
    for (const char* f : {"A.BIN", "B.BIN", "C.BIN"}) put_file(std::string("SRC/") + f, f);
    put_file("SRC/descript.ion", "a.bin about a\r\nb.bin about b\r\nc.bin about c\r\n");
    mkdir("WORK");
    // The batch file is written to this directory. Nothing else is put there, so finding it empty
    // at the end shows that the batch file was deleted.
    copy_text(work_dir, sizeof work_dir, "T:\\WORK");
    std::string title;
    KeyScript keys;
    // .., A.BIN, B.BIN, C.BIN, DESCRIPT.ION: tag A and C, move them.
    keys.key(KEY_DOWN).key(' ').key(KEY_DOWN).key(' ');
    // Space tags and steps on, so the Down after it passes over B to C. No key follows Enter for a
    // closing message, as the tagged form shows none; F7 then leaves the browser.
    keys.key(KEY_SHIFT_F3).then([&] { title = screen_text(1, 10, 67); }).text("E:\\").key(KEY_ENTER).key(KEY_F7);
    run("T:\\SRC\\*.*");
    EXPECT_NE(title.find("MOVE-TAGGED"), std::string::npos) << title;
    EXPECT_EQ(slurp(on_e("A.BIN")), "A.BIN");
    EXPECT_EQ(slurp(on_e("C.BIN")), "C.BIN");
    EXPECT_FALSE(fs::exists(on_t("SRC/A.BIN")));
    EXPECT_TRUE(fs::exists(on_t("SRC/B.BIN")));
    // "a.bin about a" with CR LF is exactly 15 bytes, so only the first line is compared here.
    EXPECT_EQ(slurp(on_e("descript.ion")).substr(0, 15), "a.bin about a\r\n");
    // Only B's line may remain, which also shows that C's description left with its file.
    EXPECT_EQ(slurp(on_t("SRC/descript.ion")), "b.bin about b\r\n");
    EXPECT_TRUE(fs::is_empty(on_t("WORK")));   // the batch file is gone
}

// ---- From the directory list --------------------------------------------------------------------

TEST_F(CopyTest, TheListCopiesAndMovesTheHighlightedAndTheTaggedFiles) {
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) old_file(std::string("L/") + f, 3);
    mkdir("OUT");
    std::string moved_line;
    KeyScript keys;
    // .., A, B, C: Ctrl-F2 copies A, Ctrl-F3 moves B; then C tagged and
    // copied with Shift-F2.
    keys.key(KEY_DOWN).key(KEY_CTRL_F2).text("T:\\OUT").key(KEY_ENTER).key(' ');
    keys.key(KEY_DOWN).key(KEY_CTRL_F3).text("T:\\OUT").key(KEY_ENTER).key(' ');
    // The row of ".." is first_row(), so A is one below and B two. The line is read while the list
    // is still open, because the moved file keeps its place there with a mark instead of its size.
    keys.then([&] { moved_line = screen_text(first_row() + 2, 1, 27); });
    keys.key(KEY_DOWN).key(' ').key(KEY_SHIFT_F2).text("T:\\OUT").key(KEY_ENTER).key(KEY_F7);
    run("T:\\L\\*.*");
    EXPECT_EQ(moved_line, "#B        TXT <--MOVED-->  ");
    EXPECT_TRUE(fs::exists(on_t("L/A.TXT")));
    EXPECT_FALSE(fs::exists(on_t("L/B.TXT")));
    EXPECT_TRUE(fs::exists(on_t("L/C.TXT")));
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) EXPECT_TRUE(fs::exists(on_t(std::string("OUT/") + f))) << f;
    // The entry outlives the file: B is gone from L but still listed as moved, while a tagged file
    // that was copied just loses its tag.
    EXPECT_EQ(entry("B.TXT")->state, FILE_MOVED);
    EXPECT_EQ(entry("C.TXT")->state, FILE_UNTAGGED);
}

// 700, 500 and 400 KB tagged, 1000 KB free: 700 goes, then 300 KB are left
// and neither of the others fits; both stay tagged.
TEST_F(CopyTest, SmartCopyFillsTheDriveLargestFirst) {
    // Copy and move share the same keys and sizes; they differ only in whether the source remains
    // and in the state the list shows for it.
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "smart move" : "smart copy");
        // Both sides are emptied first, since files left by the smart copy would take up room on
        // E: and change what fits in the smart move.
        fs::remove_all(on_t("SM"));
        for (const fs::path& p : fs::directory_iterator(other)) fs::remove_all(p);
        size_e(1000 * 1024);
        old_file("SM/A400.BIN", 400 * 1024);
        old_file("SM/B700.BIN", 700 * 1024);
        old_file("SM/C500.BIN", 500 * 1024);
        std::string title, info;
        KeyScript keys;
        keys.key(KEY_DOWN).key(' ').key(' ').key(' ');   // .., A, B, C: Space tags and moves on
        keys.key(move ? KEY_ALT_F3 : KEY_ALT_F2).then([&] { title = screen_text(1, 10, 67); });
        // The space closes the notice about the files left over; only then does F7 reach the list.
        keys.text("E:\\").key(KEY_ENTER).then([&] { info = box(); }).key(' ').key(KEY_F7);
        run("T:\\SM\\*.*");
        EXPECT_NE(title.find(move ? "SMART-MOVE" : "SMART-COPY"), std::string::npos) << title;
        EXPECT_NE(info.find("Some files still tagged"), std::string::npos) << info;
        EXPECT_NE(info.find("due to insufficient space"), std::string::npos) << info;
        // In list order 400 and then 500 KB would have gone, 900 of the 1000, leaving out the 700.
        // Finding B700 alone on E: shows that the largest was taken first.
        EXPECT_TRUE(fs::exists(on_e("B700.BIN")));
        EXPECT_FALSE(fs::exists(on_e("A400.BIN")));
        EXPECT_FALSE(fs::exists(on_e("C500.BIN")));
        EXPECT_EQ(fs::exists(on_t("SM/B700.BIN")), !move);
        EXPECT_EQ(entry("A400.BIN")->state, FILE_TAGGED);
        EXPECT_EQ(entry("C500.BIN")->state, FILE_TAGGED);
        // A smart move marks the entry as deleted, unlike the single move with Ctrl-F3, which
        // marks it as moved.
        EXPECT_EQ(entry("B700.BIN")->state, move ? FILE_DELETED : FILE_UNTAGGED);
        // The depth is a global that the browser uses, so it is set back to 0 before the second
        // pass calls run again.
        dir_depth = 0;
    }
}

}  // namespace
