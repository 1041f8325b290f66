// The drive and directory picker: the tree of directories read through
// the model's DOS services, drawn and walked with the keys, the drive
// letters, and what is put back afterwards.
#include "dirbrowse/dir_pick.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dir_fixture.h"
#include "ui/fake_mouse.h"

namespace fs = std::filesystem;

namespace {

// Builds directory trees on the host, runs dir_pick over them with scripted keys or mouse clicks,
// and checks the returned path and the rows drawn. Callbacks in the KeyScript read the screen
// while the picker waits, through helpers that look at fixed rows and at the highlight colour; the
// results are compared once the picker has returned. The three colours differ from one another so
// that the highlighted row can be told by its attribute. Some tests also check that the current
// drive, the directories and the screen are as they were before.
constexpr int kList = 0x1F, kFrame = 0x1E, kSelect = 0x70;
// The tree takes ten rows, 9 to 18; the title is on row 8, the path of the highlighted entry on
// row 20 and the key help on row 21.
constexpr int kFirstRow = 9, kPathRow = 20;

class PickTest : public DirTest {
protected:
    void SetUp() override {
        DirTest::SetUp();
        // The capacity counts the root as an entry too; the capacity test sets its own values.
        cfg().dir_picker_entries = 100;
    }
    // Runs the picker on `start` with `script`; what it returned ("" for null).
    std::string pick(KeyScript& k, const char* start = "T:") {
        // This step follows the test's own keys. A picker that has not returned by then reaches
        // it, and the exception ends the wait instead of leaving the test stuck. It is added to
        // the caller's script, so a script serves for one pick.
        k.then([] { throw pc::NoMoreInput{}; });
        const char* r = nullptr;
        try {
            r = dir_pick(start, kList, kFrame, kSelect);
        } catch (const pc::NoMoreInput&) {
            // The failure has to be recorded here, because the "" returned afterwards is also what
            // a test of Esc expects.
            ADD_FAILURE() << "the picker was still waiting";
        }
        return r ? r : "";
    }
    // The tree rows as shown (columns 3 ... 40, trailing blanks cut).
    static std::vector<std::string> tree_rows() {
        std::vector<std::string> v;
        // Blank rows are left out, so the size of the result is the number of entries on screen
        // and front() and back() are the first and last of them.
        for (int r = kFirstRow; r < kFirstRow + 10; ++r) {
            std::string s = screen_text(r, 3, 38);
            s.erase(s.find_last_not_of(' ') + 1);
            if (!s.empty()) v.push_back(s);
        }
        return v;
    }
    static std::string highlighted() {
        for (int r = kFirstRow; r < kFirstRow + 10; ++r)
            if (screen_attr(r, 3) == kSelect) {
                std::string s = screen_text(r, 3, 62);
                s.erase(s.find_last_not_of(' ') + 1);
                // Cuts the tree lines and the indentation, so an entry is compared by its bare
                // name at whatever depth it stands.
                return s.substr(s.find_first_not_of("\xB3\xC3\xC0\xC4 "));
            }
        return "";
    }
    static std::string path_row() {
        std::string s = screen_text(kPathRow, 3, 63);
        return s.erase(s.find_last_not_of(' ') + 1);
    }
    // Drive 0 is the current drive and 1 is A:, unlike dos_get_drive, which counts A: as 0. The
    // path comes without drive letter and leading backslash, as in "T1".
    static std::string cwd(uint8_t drive = 0) {
        char c[68] = "";
        EXPECT_EQ(dos_get_cwd(drive, c), 0);
        return c;
    }
};

TEST_F(PickTest, TreeIsDrawnWithItsLinesAndEnterGivesTheFullPath) {
    // With the root this makes six rows: T:\, A, B, C, E, D. Four steps down from the root
    // therefore reach E.
    for (const char* d : {"a/b", "a/c/e", "d"}) mkdir(d);
    KeyScript k;
    std::vector<std::string> rows;
    std::string title, other, footer, path_of_e;
    k.then([&] {
        rows = tree_rows();
        title = screen_text(8, 3, 23);
        other = screen_text(8, 37, 28);
        footer = screen_text(21, 4, 61);
    });
    k.key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).then([&] { path_of_e = path_row(); });
    k.key(KEY_ENTER);
    EXPECT_EQ(pick(k), "T:\\A\\C\\E");
    // \xC3 marks an entry with a sibling after it, \xC0 the last one, and \xB3 carries the line of
    // an ancestor that has more siblings: E stands under A, which D follows, and under C, which is
    // last. The literals are split before the names because A to F are hex digits and would be
    // read as part of the \xC4 escape.
    EXPECT_EQ(rows, (std::vector<std::string>{"T:\\", "\xC3\xC4\xC4" "A", "\xB3  \xC3\xC4\xC4" "B",
                                              "\xB3  \xC0\xC4\xC4" "C", "\xB3     \xC0\xC4\xC4" "E",
                                              "\xC0\xC4\xC4" "D"}));
    EXPECT_EQ(title, "[DIRECTORY OF DRIVE T:]");
    EXPECT_EQ(other, "[Press C-Z for another disk]");
    EXPECT_NE(footer.find("PGUP-DN HOME END TO SCROLL, ENTER=SELECT, ESC=QUIT"), std::string::npos) << footer;
    EXPECT_EQ(path_of_e, "T:\\A\\C\\E");
}

TEST_F(PickTest, ARootWithoutDirectoriesShowsOnlyTheRoot) {
    put_file("file.txt", "x");
    KeyScript k;
    std::vector<std::string> rows;
    // The file is not offered, so Down has nowhere to go and Enter still takes the root.
    k.then([&] { rows = tree_rows(); }).key(KEY_DOWN).key(KEY_ENTER);
    EXPECT_EQ(pick(k), "T:\\");
    EXPECT_EQ(rows, std::vector<std::string>{"T:\\"});
}

TEST_F(PickTest, KeysMoveThroughALongList) {
    // T:\ and D000 ... D033: 35 entries.
    for (int i = 0; i < 34; ++i) mkdir("d0" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    struct Case {
        std::vector<int> keys;
        const char* top;
        const char* current;
    } cases[] = {
        {{KEY_UP}, "T:\\", "T:\\"},                                        // nothing before the first
        {{KEY_DOWN}, "T:\\", "D000"},
        {std::vector<int>(10, KEY_DOWN), "D000", "D009"},                  // scrolls at the bottom row
        {{KEY_PGDN}, "D009", "D009"},                                      // ten on, the first row
        {{KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN}, "D029", "D029"},        // stops where ten more are not there
        {{KEY_PGDN, KEY_PGDN, KEY_DOWN, KEY_PGUP}, "D009", "D009"},
        {{KEY_PGDN, KEY_UP}, "D008", "D008"},                              // scrolls back at the top row
        {{KEY_END}, "D024", "D024"},                                       // the last ten, the first row
        {{KEY_END, KEY_HOME}, "T:\\", "T:\\"},
        {{'a', 'B', KEY_F5}, "T:\\", "T:\\"},                              // A, B and other keys do nothing
    };
    // A new picker for each case, so it begins at the root again. The number of keys in the
    // failure message helps to tell which case went wrong.
    for (const Case& c : cases) {
        KeyScript k;
        std::string top, current;
        for (int key : c.keys) k.key(key);
        k.then([&] {
            top = tree_rows().front();
            current = highlighted();
        });
        k.key(KEY_ESC);
        EXPECT_EQ(pick(k), "");
        // The top row is the root or one of its direct children, so there are no ancestor lines or
        // blanks to strip.
        EXPECT_EQ(top.substr(top.find_first_not_of("\xC3\xC0\xC4")), c.top) << c.keys.size();
        EXPECT_EQ(current, c.current) << c.keys.size();
    }
}

TEST_F(PickTest, TheListStopsAtItsCapacityWithoutAnError) {
    // 150 directories, the list holds 100 entries: T:\ and D000 ... D098.
    for (int i = 0; i < 150; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "d%03d", i);
        mkdir(name);
    }
    // With room for 100 the root takes one place and 99 directories follow, D000 to D098. With
    // room for 500 all 151 entries fit and the last is D149.
    struct Case {
        int capacity;
        const char* last;
    } cases[] = {{100, "D098"}, {500, "D149"}};
    for (const Case& c : cases) {
        cfg().dir_picker_entries = static_cast<uint16_t>(c.capacity);
        KeyScript k;
        std::string last;
        // End shows the last ten entries, so the bottom row is the last one the list took in.
        k.key(KEY_END).then([&] { last = tree_rows().back(); }).key(KEY_ESC);
        EXPECT_EQ(pick(k), "");
        EXPECT_EQ(last.substr(last.find_first_not_of("\xC3\xC0\xC4")), c.last) << c.capacity;
    }
}

TEST_F(PickTest, DeepTreesStopWhereDosPathsEnd) {
    // 40 levels of "A": a DOS directory path holds 32 of them (63
    // characters after "T:\"), and every path offered can be entered.
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += (i ? "/" : "") + std::string("a");
    mkdir(deep);
    // Twelve-character names: a fifth level would need 64 characters.
    mkdir("mmmmmmmm.mmm/nnnnnnnn.nnn/oooooooo.ooo/pppppppp.ppp/qqqqqqqq.qqq");
    std::string longest_a(63, 'A');
    // Every second character becomes a backslash: 32 letters and 31 separators make the 63.
    for (size_t i = 1; i < longest_a.size(); i += 2) longest_a[i] = '\\';
    KeyScript k;
    std::string drawn, deepest_row;
    k.key(KEY_DOWN);
    // With the step before, 32 times Down: from the root to the 32nd "A". The list scrolls on the
    // way, so the highlight ends on the bottom row, which is read below.
    for (int i = 0; i < 31; ++i) k.key(KEY_DOWN);
    k.then([&] {
        drawn = screen_text(kFirstRow + 9, 3, 62);
        deepest_row = path_row();
    });
    k.key(KEY_ENTER);
    std::string chosen = pick(k);
    EXPECT_EQ(chosen, "T:\\" + longest_a);
    // Choosing the path is not enough; DOS must also accept it as a directory.
    EXPECT_EQ(change_dir(chosen.c_str()), 0);
    // Drawn at a fixed indentation, with the end of its path below.
    EXPECT_NE(drawn.find('A'), std::string::npos) << drawn;
    // The full path is 3 + 63 = 66 characters and the row read here has 63, so the front gives way
    // to dots and the end stays visible.
    EXPECT_EQ(deepest_row.substr(0, 3), "...");
    EXPECT_EQ(deepest_row.substr(deepest_row.size() - 4), "\\A\\A");

    KeyScript k2;
    std::vector<std::string> rows;
    k2.key(KEY_END).then([&] { rows = tree_rows(); }).key(KEY_ESC);
    pick(k2);
    ASSERT_FALSE(rows.empty());
    // The fifth level is left out, which makes the fourth the last row of the tree.
    EXPECT_NE(rows.back().find("PPPPPPPP.PPP"), std::string::npos) << rows.back();
}

TEST_F(PickTest, LongNamesShowAsTheirAliasesAndTheAliasPathWorks) {
    mkdir("Program Files/Common Stuff");
    KeyScript k;
    std::vector<std::string> rows;
    k.then([&] { rows = tree_rows(); }).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER);
    std::string chosen = pick(k);
    // An assertion that stops the test, since the next lines index into rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], "\xC0\xC4\xC4" "PROGRA~1");
    EXPECT_EQ(rows[2], "   \xC0\xC4\xC4" "COMMON~1");
    EXPECT_EQ(chosen, "T:\\PROGRA~1\\COMMON~1");
    // The alias path has to lead back to the host directory with the long names.
    EXPECT_EQ(pc::host_path_of(chosen.c_str()), scratch + "/Program Files/Common Stuff");
}

TEST_F(PickTest, LinksAreOfferedButNotWalkedInto) {
    mkdir("real/inner");
    fs::create_directory_symlink(scratch + "/real", scratch + "/zlink");
    // The target is relative to the link's own directory, so it leads back to the scratch root.
    // Walking into it would meet REAL and LOOP again at each level.
    fs::create_directory_symlink("..", scratch + "/real/loop");
    fs::create_symlink(scratch + "/gone", scratch + "/dangle");
    KeyScript k;
    std::vector<std::string> rows;
    k.then([&] { rows = tree_rows(); });
    for (int i = 0; i < 4; ++i) k.key(KEY_DOWN);
    k.key(KEY_ENTER);
    std::string chosen = pick(k);
    // ZLINK has no INNER below it although REAL does, and the dangling link is not listed at all.
    EXPECT_EQ(rows, (std::vector<std::string>{"T:\\", "\xC3\xC4\xC4" "REAL", "\xB3  \xC3\xC4\xC4" "INNER",
                                              "\xB3  \xC0\xC4\xC4" "LOOP", "\xC0\xC4\xC4" "ZLINK"}));
    EXPECT_EQ(chosen, "T:\\ZLINK");
}

// The unreadable directory's check runs as a user the permissions hold
// for: a child process that gives up root when the tests run as root.
int as_ordinary_user(const std::string& top, const std::function<bool()>& check) {
    // Root can read a directory whatever its mode, so the check would prove nothing there; any
    // other user can run it in this process.
    if (geteuid() != 0) return check() ? 0 : 1;
    pid_t pid = fork();
    if (pid == 0) {
        // Done while still root: the new user must be able to get into the scratch directory, and
        // could not change its mode itself.
        chmod(top.c_str(), 0755);
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        // _exit leaves without running the test program's exit handlers a second time in the
        // child. The exit code is all that gets back to the parent: 0 passed, 1 failed, 2 could
        // not change user, and 3 below for a child that did not exit normally.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

TEST_F(PickTest, AnUnreadableDirectoryShowsWithoutItsSubdirectories) {
    mkdir("open/sub");
    mkdir("shut/hidden");
    mkdir("after");
    // The modes are set outright so that the umask cannot hide these directories from the other
    // user.
    chmod((scratch + "/open").c_str(), 0755);
    chmod((scratch + "/open/sub").c_str(), 0755);
    chmod((scratch + "/after").c_str(), 0755);
    chmod((scratch + "/shut").c_str(), 0);
    int result = as_ordinary_user(scratch, [&] {
        KeyScript k;
        std::vector<std::string> rows;
        k.then([&] { rows = tree_rows(); }).key(KEY_ESC);
        k.then([] { throw pc::NoMoreInput{}; });
        try {
            // dir_pick is called directly rather than through pick(): a failure recorded in the
            // child would be lost there, so a picker that keeps waiting turns into a false result.
            dir_pick("T:", kList, kFrame, kSelect);
        } catch (const pc::NoMoreInput&) {
            return false;
        }
        return rows == std::vector<std::string>{"T:\\", "\xC3\xC4\xC4" "AFTER", "\xC3\xC4\xC4" "OPEN",
                                                "\xB3  \xC0\xC4\xC4" "SUB", "\xC0\xC4\xC4" "SHUT"};
    });
    // Opened again before the check, so that the directory can be read and cleared away whatever
    // the result.
    chmod((scratch + "/shut").c_str(), 0755);
    EXPECT_EQ(result, 0);
}

TEST_F(PickTest, DriveLettersSwitchTreesAndAnUnansweringDriveKeepsTheTree) {
    mkdir("t1");
    fs::create_directories(scratch + "/uroot/u1/u2");
    // U: is a directory inside T:'s tree, which is why UROOT with U1 and U2 also shows up among
    // T:'s rows.
    pc::map_drive('U', scratch + "/uroot");
    // U: is set first and T: last, since T: has to be the current drive when the picker starts.
    ASSERT_EQ(change_dir("U:\\U1"), 0);
    ASSERT_EQ(change_dir("T:\\T1"), 0);
    KeyScript k;
    std::string error, u_title, back_title;
    std::vector<std::string> u_rows, back_rows;
    // D: does not answer. The whole screen is gathered as one string because the message is looked
    // for wherever it stands.
    k.key('d').then([&] {
        for (int r = 0; r < 25; ++r) error += screen_text(r, 0, 80);
    });
    // Enter dismisses the message, and the picker goes on with the tree it had.
    k.key(KEY_ENTER).then([&] { back_title = screen_text(8, 3, 23); back_rows = tree_rows(); });
    k.key('u').then([&] {
        u_title = screen_text(8, 3, 23);
        u_rows = tree_rows();
    });
    k.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER);
    EXPECT_EQ(pick(k), "U:\\U1\\U2");
    EXPECT_NE(error.find("Critical Error=2 on drive D:"), std::string::npos) << error;
    EXPECT_NE(error.find("Drive Not Ready"), std::string::npos) << error;
    EXPECT_EQ(back_title, "[DIRECTORY OF DRIVE T:]");
    EXPECT_EQ(back_rows, (std::vector<std::string>{"T:\\", "\xC3\xC4\xC4" "T1", "\xC0\xC4\xC4" "UROOT",
                                                   "   \xC0\xC4\xC4" "U1", "      \xC0\xC4\xC4" "U2"}));
    EXPECT_EQ(u_title, "[DIRECTORY OF DRIVE U:]");
    EXPECT_EQ(u_rows, (std::vector<std::string>{"U:\\", "\xC0\xC4\xC4" "U1", "   \xC0\xC4\xC4" "U2"}));
    // Every drive is where it was: the current one, and each one's directory.
    EXPECT_EQ(dos_get_drive(), 'T' - 'A');
    EXPECT_EQ(cwd(), "T1");
    EXPECT_EQ(cwd('U' - 'A' + 1), "U1");
}

TEST_F(PickTest, EscapeGivesNothingAndPutsScreenAndDirectoriesBack) {
    mkdir("x/y");
    // A directory two levels down, so that a picker which left the drive at its root would be
    // noticed.
    ASSERT_EQ(change_dir("T:\\X\\Y"), 0);
    pattern();
    std::string before = snapshot();
    KeyScript k;
    k.key(KEY_DOWN).key(KEY_ESC);
    // The start text has no drive letter, and Esc still has to return nothing and restore
    // everything.
    EXPECT_EQ(pick(k, "\\no drive given"), "");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(dos_get_drive(), 'T' - 'A');
    EXPECT_EQ(cwd(), "X\\Y");
}

TEST_F(PickTest, AClickOnARowMovesThereAndASecondOneChooses) {
    mkdir("m1");
    mkdir("m2");
    FakeMouse::install();
    KeyScript k;
    // The third row is M2, after the root and M1. No Enter follows, so the path can come from the
    // second click alone; if that did not choose, pick() would report a picker still waiting.
    k.then([] { FakeMouse::click(kFirstRow + 2, 10); }).pause();
    k.then([] { FakeMouse::click(kFirstRow + 2, 10); }).pause();
    EXPECT_EQ(pick(k), "T:\\M2");
    kbd_reset();
}

}  // namespace
