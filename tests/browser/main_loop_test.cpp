/*
 * Runs the browser as a user would: files are put into a scratch tree, keys are queued in a
 * KeyScript, and run() starts the program with command-line arguments. Callbacks queued between
 * the keys copy screen rows and globals into locals while the program waits for input, and the
 * assertions look at those copies after run() has returned. Three tests do without run(): two call
 * browser_complete_spec() directly and one walks the key table. Configuration fields and files
 * have to be in place before run(). Tests with several cases boot the simulated machine again
 * between them.
 */
#include "browser/main_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/member_table.h"
#include "browser/archive_view.h"
#include "browser/browser_fixture.h"
#include "browser/key_table.h"
#include "dirbrowse/dir_browse.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/strings.h"

namespace {

// X is the 24th letter, so its control code is 24, or 0x18; the key table test below has a row for
// the same value.
constexpr int KEY_CTRL_X = 0x18;

// ---- Starting over -----------------------------------------------------------------

class StartOverTest : public BrowserTest {};

// browser_complete_spec() rewrites the buffer in place. It fills in a drive and directory from the
// current ones, then a name or extension from default_mask_name and default_mask_ext, depending on
// whether the name exists as a file or a directory.
TEST_F(StartOverTest, SpecificationsAreCompletedFromTheirParts) {
    put_file(here("a.zip"), zip_archive({zip_entry("X.TXT", "x")}));
    // The file is here to make SUB a directory, which the T:\HERE\SUB case depends on.
    put_file(here("sub/b.arj"), "b");
    put_file(here("plain"), "no extension");
    // The specs without a full path are completed from the current directory, so the whole table
    // would be wrong if this failed.
    ASSERT_EQ(change_dir(dos("here").c_str()), 0);
    copy_text(default_mask_name, sizeof default_mask_name, "*");
    // Lower case on purpose: the specs are typed in upper case, so .zip in a result shows that the
    // extension came from the default and .ZIP that it was typed.
    copy_text(default_mask_ext, sizeof default_mask_ext, ".zip");
    struct Case {
        const char* spec;
        const char* want;
    } cases[] = {
        {"T:\\HERE\\A", "T:\\HERE\\A.zip"},              // the default extension finds a file
        {"T:\\HERE\\A.ZIP", "T:\\HERE\\A.ZIP"},          // an existing file stays as it is
        {"T:\\HERE\\PLAIN", "T:\\HERE\\PLAIN"},          // so does one without extension
        {"T:\\HERE\\SUB", "T:\\HERE\\SUB\\*.zip"},       // a directory gets the default mask
        {"T:\\HERE\\NOSUCH", "T:\\HERE\\NOSUCH\\*.zip"}, // so does any other name
        {"T:\\HERE\\*.ARJ", "T:\\HERE\\*.ARJ"},
        {"T:\\HERE\\SUB\\*", "T:\\HERE\\SUB\\*.zip"},
        {"T:SUB\\B.*", "T:\\HERE\\SUB\\B.*"},             // drive-relative
        {"T:", "T:\\HERE\\*.zip"},
        {"\\HERE\\X.ZIP", "T:\\HERE\\X.ZIP"},             // the current drive
        {"X.ZIP", "T:\\HERE\\X.ZIP"},                     // the current directory
        {"T:\\HERE\\.ARJ", "T:\\HERE\\*.ARJ"},            // an empty name
        {"T:\\HERE\\DOC.", "T:\\HERE\\DOC."},
    };
    for (const Case& c : cases) {
        char spec[kBrowserSpecSize];
        copy_text(spec, sizeof spec, c.spec);
        browser_complete_spec(spec);
        EXPECT_STREQ(spec, c.want) << c.spec;
        // Among these results a mask is a spec with * or ? in it. The $ form contains neither and
        // is therefore checked by itself at the end.
        EXPECT_EQ(browser_spec_is_mask(spec), std::strpbrk(c.want, "*?") != nullptr) << c.spec;
    }
    // Too long for the buffer: cut, never overrun.
    char spec[kBrowserSpecSize];
    // 3 characters of drive and root plus 120 of name make 123.
    std::string longer = "T:\\" + std::string(120, 'D');
    copy_text(spec, sizeof spec, longer.c_str());
    browser_complete_spec(spec);
    // A length below the buffer size means that the terminating null still lies inside the buffer.
    EXPECT_LT(std::strlen(spec), sizeof spec);
    EXPECT_TRUE(browser_spec_is_mask("T:\\HERE\\$.$"));
}

// With the $ mask there is no single default extension to append, so a bare name is tried with the
// archive extensions in turn before it is taken for a directory.
TEST_F(StartOverTest, UnderTheArchivesOnlyMaskANameWithoutExtensionTriesEachArchiveExtension) {
    put_file(here("b.arj"), "b");
    // C.TXT shares its name with the spec T:\HERE\C, but .TXT is no archive extension, so it must
    // not count as a match.
    put_file(here("c.txt"), "c");
    ASSERT_EQ(change_dir(dos("here").c_str()), 0);
    copy_text(default_mask_name, sizeof default_mask_name, "$");
    copy_text(default_mask_ext, sizeof default_mask_ext, ".$");
    struct Case {
        const char* spec;
        const char* want;
    } cases[] = {
        {"T:\\HERE\\B", "T:\\HERE\\B.ARJ"},     // the first archive extension that names a file
        {"T:\\HERE\\C", "T:\\HERE\\C\\$.$"},   // no archive of that name: taken as a directory
    };
    for (const Case& c : cases) {
        char spec[kBrowserSpecSize];
        copy_text(spec, sizeof spec, c.spec);
        browser_complete_spec(spec);
        EXPECT_STREQ(spec, c.want) << c.spec;
    }
}

TEST_F(BrowserTest, NameWithoutExtensionOpensTheZip) {
    put_file(here("a.zip"), zip_archive({zip_entry("README.TXT", "hello")}));
    KeyScript k;
    std::string frame;
    std::vector<std::string> names;
    k.then([&] {
        frame = row_text(1);
        names = shown_names();
    });
    run({"a"}, k);
    // Column 0 is skipped. The title is 15 characters long and the 16th, 0xCD, is the double line
    // of the frame, which proves that nothing follows the closing bracket.
    EXPECT_EQ(frame.substr(1, 16), "[T:\\HERE\\A.ZIP]\xCD");
    // The names come back without their extension: README.TXT gives README.
    EXPECT_EQ(names, std::vector<std::string>{"README"});
}

TEST_F(BrowserTest, DirectoryNameOpensTheDirectoryBrowserWithTheDefaultMask) {
    put_file(here("sub/a.zip"), zip_archive({zip_entry("README.TXT", "hello")}));
    // Four bytes: the three characters of the mask and the terminating null.
    std::memcpy(config.startup_spec, "$.$", 4);
    KeyScript k;
    std::string spec;
    char flag = 0;
    bool mode = false;
    k.then([&] {
        // Copied while the directory list waits for a key, so the values are those of the running
        // browser and not of the time after it has ended.
        spec = browser_spec;
        flag = dir_mode_flag;
        mode = dir_browser_mode;
    });
    run({"sub"}, k);
    EXPECT_EQ(spec, "T:\\HERE\\SUB\\$.$");
    EXPECT_EQ(flag, 'F');
    EXPECT_TRUE(mode);
}

TEST_F(BrowserTest, MissingArchiveIsReportedOnTheScreenAndEndsTheProgram) {
    KeyScript k;
    bool shown = false;
    // The callback runs at the wait for a key, before Enter is delivered; one step later the
    // message would be gone.
    k.then([&] { shown = screen_has("T:\\HERE\\GONE.ZIP not found."); }).key(KEY_ENTER);
    RunEnd e = run({"gone.zip"}, k);
    EXPECT_TRUE(e.exited);
    EXPECT_TRUE(shown) << "the message is on the screen while the program waits for the key";
    // The message goes to the program's own screen; nothing may be written to the DOS console as
    // well.
    EXPECT_EQ(pc::headless()->console_output, "");
}

// ---- Reading the archive ----------------------------------------------------------------

TEST_F(BrowserTest, ReadFailuresShowTheirMessageThenTheViewerAndEnd) {
    // The internal viewer shows the file under its path; Esc leaves it.
    static const char kViewer[] = "T:\\HERE\\X.ZIP";
    // Eleven members in eleven different directories, one more than the 10 slots configured below,
    // so the last directory name finds no room.
    std::vector<ZipEntry> dirs;
    for (int i = 0; i < 11; ++i) dirs.push_back(zip_entry("D" + std::to_string(i) + "/F.TXT", "f"));
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<const char*> boxes;   // the texts of the boxes in turn
    } cases[] = {
        {"damaged ZIP", std::string("PK\3\4") + std::string(40, '\xEE'), {kViewer}},
        {"no archive at all", "Just some text.\r\n", {kViewer}},
        {"unconfigured kind", arj_archive({arj_entry("A.TXT", "a")}), {"TRUX has not been confiured to", kViewer}},
        {"directory names beyond the table", zip_archive(dirs), {"Contains to many directory names", kViewer}},
        {"no members", zip_archive({}), {"No file found in Compr file or"}},
    };
    // An empty program name leaves ARJ unconfigured. The file is still called x.zip in that case,
    // so the message also shows that the kind is taken from the contents and not from the
    // extension.
    config.arj_program[0] = 0;
    config.dir_name_slots = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_file(here("x.zip"), c.bytes);
        KeyScript k;
        std::vector<std::string> seen;
        // Queues one wait for each expected box: copy the top three rows, then leave with Esc from
        // the viewer or Enter from a message. Comparing kViewer by address is enough, because the
        // table holds that very pointer.
        for (size_t i = 0; i < c.boxes.size(); ++i)
            k.then([&] { seen.push_back(row_text(0) + row_text(1) + row_text(2)); })
                .key(c.boxes[i] == kViewer ? KEY_ESC : KEY_ENTER);
        RunEnd e = run({"x.zip"}, k);
        EXPECT_TRUE(e.exited) << "the program ends after a failed read at the top level";
        // A box that never came up leaves seen shorter than the list, and the loop below indexes
        // both with the same number.
        ASSERT_EQ(seen.size(), c.boxes.size());
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NE(seen[i].find(c.boxes[i]), std::string::npos) << seen[i];
        // The program has ended, so the next case needs a freshly booted machine.
        boot(pc::Settings{});
    }
}

TEST_F(BrowserTest, FullTableIsReportedOnlyWhenAMemberWasLeftOut) {
    // A table of 10 holds 9 members. Of the sizes below, 15 leaves six members out and 10 leaves
    // one out, while 9 just fits and must bring no box.
    config.members_per_archive = 10;
    for (int n : {15, 10, 9}) {
        SCOPED_TRACE(n);
        put_file(here("a.zip"), numbered_zip(n));
        KeyScript k;
        std::string box;
        std::vector<std::string> names;
        k.then([&] { box = row_text(1) + row_text(2) + row_text(3); });
        // The key answers the box. Without a box it would reach the member list, where Enter is a
        // command of its own (0x0D in the key table) and would leave the list before its names are
        // read.
        if (n > 9) k.key(KEY_ENTER);
        k.then([&] { names = shown_names(); });
        run({"a.zip"}, k);
        bool cut = n > 9;
        EXPECT_EQ(box.find("Compressed filename area full.") != std::string::npos, cut) << box;
        EXPECT_EQ(box.find("Could not read all filenames.") != std::string::npos, cut);
        EXPECT_EQ(box.find("Press any key to continue") != std::string::npos, cut);
        EXPECT_EQ(names.size(), 9u);   // capacity - 1
        // The members kept are the first nine of the archive, F001 to F009.
        EXPECT_EQ(names.back(), "F009");
        boot(pc::Settings{});
    }
}

// The highlight has to stay on BAD.ZIP after the failed read: the script presses Down once more
// and expects to land on GOOD.ZIP. A list that began again at ".." would open BAD.ZIP a second
// time.
TEST_F(BrowserTest, FailedReadInTheDirectoryBrowserGoesBackToTheList) {
    // Keeps the work directory out of HERE, so that the list has just the entries the key presses
    // count on.
    rt_putenv(("TRUXWORK=" + dos("work")).c_str());
    std::memcpy(config.startup_spec, "$.$", 4);
    // A ZIP signature followed by 40 bytes of junk: recognised as a ZIP, but not readable as one.
    put_file(here("bad.zip"), std::string("PK\3\4") + std::string(40, '\xEE'));
    put_file(here("good.zip"), zip_archive({zip_entry("README.TXT", "r")}));
    KeyScript k;
    std::string box;
    char flag_after = 0;
    std::string opened, back_on;
    int back_attr = -1;
    // The list: "..", BAD.ZIP, GOOD.ZIP.
    k.key(KEY_DOWN).key(KEY_ENTER)
        .then([&] { box = row_text(0); })
        .key(KEY_ESC)
        .then([&] { flag_after = dir_mode_flag; })
        .key(KEY_DOWN).key(KEY_ENTER)
        .then([&] { opened = archive_path; })
        .key(KEY_ESC)
        .then([&] {
            // 'B' records that the flag was 'F' after GOOD.ZIP was left. The copy made earlier in
            // the script can be 'F' itself, so a different letter shows that this last step was
            // reached.
            flag_after = static_cast<char>(dir_mode_flag == 'F' ? 'B' : 0);
            // The list starts in row 2 with "..", which puts GOOD.ZIP, the third entry, in row 4.
            back_on = screen_text(4, 2, 8);
            back_attr = screen_attr(4, 2);
        });
    RunEnd e = run({}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_NE(box.find("T:\\HERE\\BAD.ZIP"), std::string::npos) << "the viewer shows it: " << box;
    EXPECT_EQ(opened, "T:\\HERE\\GOOD.ZIP");
    EXPECT_EQ(flag_after, 'B') << "Esc goes back to the directory list";
    EXPECT_EQ(back_on, "GOOD    ") << "on the archive just left";
    EXPECT_EQ(back_attr, cfg().selection_colour & 0xFF);
}

// Esc has to undo the walk one directory at a time and highlight the directory just left. AAA
// sorts before SUB, so a highlight merely put on the first entry after ".." would be noticed.
TEST_F(BrowserTest, EscAfterAnArchiveClimbsTheDirectoriesWalkedInto) {
    rt_putenv(("TRUXWORK=" + dos("work")).c_str());
    std::memcpy(config.startup_spec, "$.$", 4);
    // HERE: .., AAA, SUB; SUB: .., DEEP; DEEP: .., A.ZIP.
    std::filesystem::create_directories(scratch + "/here/AAA");
    put_file(here("SUB/DEEP/a.zip"), numbered_zip(2));
    // Finds the highlighted row by its colour in column 2 and returns the eight characters from
    // column 1, or an empty string when no row has the selection colour.
    auto highlighted = [] {
        for (int r = 2; r < 22; ++r)
            if (screen_attr(r, 2) == (cfg().selection_colour & 0xFF)) return screen_text(r, 1, 8);
        return std::string();
    };
    KeyScript k;
    std::string opened;
    std::vector<std::string> seen;
    // Down twice from ".." reaches SUB; in SUB and in DEEP one Down reaches DEEP and A.ZIP.
    k.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).key(KEY_DOWN).key(KEY_ENTER).key(KEY_DOWN).key(KEY_ENTER);
    k.then([&] { opened = archive_path; }).key(KEY_ESC);
    // The highlight is read before Esc is pressed, so seen gets the list of DEEP after the archive
    // was closed, then that of SUB, then that of HERE.
    for (int i = 0; i < 3; ++i) k.then([&] { seen.push_back(highlighted()); }).key(KEY_ESC);
    run({}, k);
    EXPECT_EQ(opened, "T:\\HERE\\SUB\\DEEP\\A.ZIP");
    EXPECT_EQ(seen, (std::vector<std::string>{" A      ", " <DEEP> ", " <SUB>  "}));
}

// What a user gets to see with some amount of conventional memory: the
// directory list, the archive opened from it, a menu's drop-down, the
// member list again, a second list beside the first and a file viewed
// from there.
struct MemoryRun {
    // A step's flag stays false when the program ends or hangs back before it. Printed in a row,
    // the six digits tell how far a run got: 110000 stopped at the menu.
    bool listed = false, opened = false, menu = false, back = false, second = false, viewed = false;
    std::string shown;   // the screen at the last step reached
    bool all() const { return listed && opened && menu && back && second && viewed; }
};

// Checks that there are no gaps: once some memory size carries the whole session, all larger sizes
// tried must carry it too. Sizes just too small to start must end with a message.
TEST_F(BrowserTest, StartsAtEveryMemorySizeFromTheSmallestThatWorks) {
    std::memcpy(config.startup_spec, "$.$", 4);
    auto full_screen = [] {
        std::string t;
        for (int r = 0; r < 25; ++r) t += row_text(r) + "\n";
        return t;
    };
    // Boots a machine with the given memory and plays one session on it. A size at which not even
    // loading works returns with all flags false and counts as a size that fails, not as a test
    // error.
    auto try_size = [&](unsigned kb, int members) {
        pc::Settings s;
        s.conventional_kb = kb;
        MemoryRun m;
        try {
            boot(s);
        } catch (const pc::ProcessExit&) {
            return m;   // too little to load TRUX at all
        }
        pc::clock_freeze(10, 0, 0, 0);
        rt_putenv(("TRUXWORK=" + dos("work")).c_str());
        config.members_per_archive = static_cast<uint16_t>(members);
        put_file(here("a.zip"), numbered_zip(3));
        // Builds the callback for one step. The predicate is captured by value because the
        // parameter is gone when step() returns; reached refers to a field of m, which lives until
        // run() is over.
        auto step = [&](bool& reached, std::function<bool()> seen) {
            return [&reached, seen, &m, &full_screen] {
                reached = seen();
                m.shown = full_screen();
            };
        };
        // Down moves from ".." to A.ZIP and Enter opens it. "/" and Enter drop a menu, two Esc
        // close it again, and a third leaves the archive. Tab and Enter bring up the second list,
        // whose title starts in column 44. F3 there views the archive as a plain file, so its text
        // begins with the ZIP signature PK.
        KeyScript k;
        k.then(step(m.listed, [] { return screen_has("[ESC=EXIT]") && screen_has("A        ZIP"); }))
            .key(KEY_DOWN)
            .key(KEY_ENTER)
            .then(step(m.opened, [] { return shown_names() == std::vector<std::string>{"F001", "F002", "F003"}; }))
            .text("/")
            .key(KEY_ENTER)
            .then(step(m.menu, [] { return screen_has("Extract highlighted file"); }))
            .key(KEY_ESC)
            .key(KEY_ESC)
            .then(step(m.back, [] { return shown_names().size() == 3; }))
            .key(KEY_ESC)
            .key(KEY_TAB)
            .key(KEY_ENTER)
            .then(step(m.second, [] { return screen_text(1, 44, 11) == "T:\\HERE\\*.*"; }))
            .key(KEY_DOWN)
            .key(KEY_F3)
            .then(step(m.viewed, [] { return row_text(1).substr(1, 2) == "PK"; }));
        run({}, k);
        return m;
    };
    // Too little to start: the report, and no work directory left behind
    // for the next start to ask about.
    for (unsigned kb : {186u, 190u, 200u, 212u, 230u}) {
        SCOPED_TRACE(kb);
        pc::Settings s;
        s.conventional_kb = kb;
        // Unlike in try_size() a ProcessExit is not caught here: at these sizes loading has to
        // succeed, and it is the start of the browser that runs short.
        boot(s);
        config.members_per_archive = 200;
        KeyScript k;
        std::string shown;
        k.then([&] { shown = full_screen(); }).key(KEY_ENTER);
        run({}, k);
        EXPECT_NE(shown.find("Insufficient memory for current allocation scheme."), std::string::npos) << shown;
        // TRUXWORK has not been set at this point, so the work directory would be Z# in HERE.
        EXPECT_FALSE(std::filesystem::exists(scratch + "/here/Z#"));
    }
    // Every 8 KB, and every 1 KB where a table that just fits used to leave
    // no room for the screens after it, and around where TRUX starts now.
    for (int members : {200, 32767}) {
        SCOPED_TRACE(members);
        std::vector<unsigned> sizes;
        for (unsigned kb = 184; kb <= 640; kb += 8) sizes.push_back(kb);
        for (unsigned kb = 217; kb <= 231; ++kb) sizes.push_back(kb);
        if (members == 200)
            for (unsigned kb = 249; kb <= 263; ++kb) sizes.push_back(kb);
        // The search below needs rising sizes; otherwise 217 KB would be tried after 640 KB and be
        // expected to work. 224 occurs twice, as does 256 for 200 members, which merely repeats a
        // run.
        std::sort(sizes.begin(), sizes.end());
        // 0 means that no size has worked yet. Failures are accepted until the first success and
        // are errors from then on.
        unsigned smallest = 0;
        for (unsigned kb : sizes) {
            MemoryRun m = try_size(kb, members);
            if (!smallest && m.all()) smallest = kb;
            if (smallest) {
                EXPECT_TRUE(m.all()) << kb << " KB: " << m.listed << m.opened << m.menu << m.back << m.second
                                     << m.viewed << "\n" << m.shown;
            }
        }
        EXPECT_NE(smallest, 0u);
        EXPECT_LE(smallest, 256u);
    }
}

// ---- Keys of the loop ------------------------------------------------------------------

TEST_F(BrowserTest, QuitKeysEndTheProgramExceptWhileRecording) {
    put_file(here("a.zip"), numbered_zip(3));
    // The second run names this directory with /E and has to end up in it.
    std::filesystem::create_directories(scratch + "/out");
    {
        KeyScript k;
        k.key(KEY_ALT_Q);
        RunEnd e = run({"a.zip"}, k);
        EXPECT_TRUE(e.exited);
        EXPECT_EQ(e.code, 0);
    }
    {
        // Alt-6 starts recording; Alt-Q and Ctrl-X are refused until it stops.
        KeyScript k;
        // The callback is queued behind both quit keys, so it can run only if neither of them
        // ended the program.
        bool alive = false;
        k.key(KEY_ALT_6).key(KEY_ALT_Q).key(KEY_CTRL_X).then([&] { alive = true; }).key(KEY_ALT_6).key(KEY_CTRL_X);
        RunEnd e = run({"/E" + dos("out"), "a.zip"}, k);
        EXPECT_TRUE(alive);
        EXPECT_TRUE(e.exited);
        char cwd[68] = "";
        EXPECT_EQ(dos_get_cwd(0, cwd), 0);
        // The path comes back without drive and leading backslash, hence OUT and not T:\OUT.
        EXPECT_STREQ(cwd, "OUT") << "Ctrl-X leaves the user in the extraction directory";
    }
}

// A menu item can work by pushing the key of its command. The count is read at the next wait, so
// the pushed key has to be handled before the script goes on.
TEST_F(BrowserTest, MenuBarPushesKeysAndRunsActions) {
    put_file(here("a.zip"), numbered_zip(3));
    KeyScript k;
    // -1 is no possible count and would show that the callback never ran.
    int tagged = -1;
    // Tag: B is "^-SPACE Tag all files"; Quit: B is "~-Q Exit Program".
    k.text("/").text("t").text("b").then([&] { tagged = member_list.tagged_count; }).text("\\").text("q").text("b");
    RunEnd e = run({"a.zip"}, k);
    EXPECT_EQ(tagged, 3);
    EXPECT_TRUE(e.exited);
}

TEST_F(BrowserTest, SpannedBackupSetsRefuseTheFlaggedKeys) {
    // The four bytes in front of the archive mark it as a spanned set; the 4 passed to
    // zip_archive() matches their length.
    put_file(here("a.zip"), std::string("PK\7\x08") + zip_archive({zip_entry("A.TXT", "a")}, "", 4));
    KeyScript k;
    std::vector<std::string> boxes;
    auto box = [&] { boxes.push_back(row_text(1) + row_text(2)); };
    // A and F9 have flag 1 in the key table and E has flag 0, so the first two boxes are refusals
    // and the third comes from the command itself.
    k.text("a").then(box).key(KEY_ENTER).key(KEY_F9).then(box).key(KEY_ENTER).text("e").then(box).key(KEY_ENTER);
    run({"a.zip"}, k);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find("Not supported for spanned ZIP files."), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("Not supported for spanned ZIP files."), std::string::npos) << boxes[1];
    // E is not refused: it runs the extract program (not found here).
    EXPECT_NE(boxes[2].find("ERROR CODE=-1"), std::string::npos) << boxes[2];
}

// A handler may leave the screen and the current directory in any state. The one put in here
// spoils both, and the loop has to bring back the screen, the directory and the help topic.
TEST_F(BrowserTest, HandlersRunWithTheirTopicAndCurrentMemberAndTheScreenComesBack) {
    put_file(here("a.zip"), numbered_zip(5));
    // Static because the handler is a lambda without captures, stored in the key table; it cannot
    // reach the locals of the test. They outlive the test body, so they are cleared before use.
    static std::string topic, member, screen_during;
    topic.clear();
    member.clear();
    // The key table is shared by all tests, so the real handler is put back after run().
    KeyHandler saved = key_table_find('I')->handler;
    key_table_set_handler('I', [] {
        topic = current_help_topic;
        member = current_member ? current_member->name : "";
        change_dir("T:\\");
        scr_clear(0x07);
        return 0;
    });
    KeyScript k;
    std::string before, after, after_topic, after_cwd;
    // Two Downs highlight the third member. The list starts in row 4, so F003.TXT is in row 6, the
    // row compared before and after.
    k.key(KEY_DOWN).key(KEY_DOWN).then([&] { before = row_text(6); }).text("i").then([&] {
        after = row_text(6);
        after_topic = current_help_topic;
        char cwd[68] = "";
        EXPECT_EQ(dos_get_cwd(0, cwd), 0);
        after_cwd = cwd;
    });
    run({"a.zip"}, k);
    key_table_set_handler('I', saved);
    EXPECT_EQ(topic, "i");
    EXPECT_EQ(member, "F003.TXT");
    EXPECT_EQ(after, before);
    EXPECT_EQ(after_topic, "main");
    EXPECT_EQ(after_cwd, "HERE");
}

TEST_F(BrowserTest, ChangeDirectoryOpensAnotherArchive) {
    put_file(here("a.zip"), numbered_zip(2));
    put_file("other/b.zip", zip_archive({zip_entry("OTHER.TXT", "o")}));
    KeyScript k;
    std::string opened;
    std::vector<std::string> names;
    k.key(KEY_F2).text(dos("other") + "\\b.zip").key(KEY_ENTER).then([&] {
        opened = archive_path;
        names = shown_names();
    });
    run({"a.zip"}, k);
    // The name was typed in lower case and is held in upper case.
    EXPECT_EQ(opened, dos("other") + "\\B.ZIP");
    EXPECT_EQ(names, std::vector<std::string>{"OTHER"});
}

// F9 in the dialog opens the directory tree. TRUXWORK is not set, so Z# lies under HERE and costs
// one Down of its own: four of them lead from the root to OTHER.
TEST_F(BrowserTest, ChangeDirectoryTakesADirectoryFromTheTree) {
    put_file(here("a.zip"), numbered_zip(2));
    put_file("other/b.zip", zip_archive({zip_entry("OTHER.TXT", "o")}));
    KeyScript k;
    std::string spec, listed;
    // T:\, BIN, HERE, Z# (the work directory), OTHER, PROG.
    k.key(KEY_F2).key(KEY_F9).key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).then([&] {
        spec = browser_spec;
        listed = row_text(2) + row_text(3);
    });
    run({"a.zip"}, k);
    // Just the directory part, 9 characters, is compared; the mask behind it is left open.
    EXPECT_EQ(spec.substr(0, 9), "T:\\OTHER\\");
    EXPECT_NE(listed.find("B        ZIP"), std::string::npos) << listed;
}

// Guards the whole table: a row added, moved or changed in flag or topic has to be changed here as
// well. Extended keys are 0x100 plus the scan code, so Alt-A with scan code 0x1E is 0x11E.
TEST_F(BrowserTest, KeyTableHoldsEveryCommandKeyOnceInOrder) {
    struct Row {
        int key;
        const char* topic;
        int flag;
    } want[] = {
        {'A', "a", 1}, {'D', "d", 1}, {'E', "e", 0}, {'F', "f", 1}, {'G', "g", 0}, {'I', "i", 0}, {'M', "m", 1},
        {'O', "o", 0}, {'P', "p", 0}, {'R', "r", 1}, {'S', "sfts", 1}, {'s', "s", 1}, {'T', "t", 1},
        {'U', "u", 1}, {'V', "v", 0}, {'Z', "z", 0}, {'$', "avol", 0}, {0x11E, "alta", 1}, {0x130, "altb", 0},
        {0x12E, "altc", 1}, {0x120, "altd", 0}, {0x112, "alte", 0}, {0x121, "altf", 1}, {0x122, "altg", 0},
        {0x117, "alti", 1}, {0x132, "altm", 1}, {0x131, "altn", 0}, {0x118, "alto", 1}, {0x116, "altu", 1},
        {0x119, "altp", 0}, {0x110, "q", 0}, {0x11F, "alts", 0}, {0x113, "altr", 1}, {0x12F, "altv", 1},
        {0x12D, "altx", 0}, {0x115, "alty", 1}, {0x12C, "altz", 1}, {0x178, "alt1", 0}, {0x17B, "vol", 0},
        {0x1FA, "main", 0}, {0x01, "main", 0}, {0x04, "ctld", 1}, {0x05, "ctle", 0}, {0x06, "mcf", 0},
        {0x10, "print", 0}, {0x11, "v", 0}, {0x13, "ctls", 1}, {0x14, "ctlt", 1}, {0x15, "ctlu", 0},
        {0x16, "ctlv", 1}, {0x19, "ctly", 0}, {0x18, "ctlx", 0}, {0x139, "ctlsp", 0}, {0x153, "d", 1},
        {0x0D, "v", 0}, {0x10A, "v", 0}, {0x144, "f10", 0}, {0x171, "f10", 0}, {0x141, "c", 0},
        {0x142, "f8", 1}, {0x143, "f9", 1}, {0x170, "af9", 1}, {0x09, "tab", 0}, {0x169, "af2", 1},
        {0x16F, "uue", 1}, {0x165, "uue", 1},
    };
    // The table ends with a row whose key is 0.
    size_t n = 0;
    while (browser_keys[n].key != 0) ++n;
    // Stops here on a different length, because the loop below would index past the end of the
    // shorter table.
    ASSERT_EQ(n, std::size(want));
    for (size_t i = 0; i < n; ++i) {
        const KeyTableRow& r = browser_keys[i];
        EXPECT_EQ(r.key, want[i].key) << i;
        EXPECT_STREQ(r.topic ? r.topic : "", want[i].topic ? want[i].topic : "") << i;
        EXPECT_EQ(r.spanned_refused, want[i].flag) << i;
        EXPECT_TRUE(r.what && r.what[0]) << i;
        // The lookup must return this very row. A key entered twice would give the address of one
        // row for both, and the other would fail.
        EXPECT_EQ(key_table_find(r.key), &r) << "key " << r.key << " occurs once";
    }
    EXPECT_EQ(key_table_find(0x1234), nullptr);
}

TEST_F(BrowserTest, StarExtractionDirectoryFollowsTheArchive) {
    std::memcpy(config.extraction_dir, "*", 2);
    put_file(here("sub/a.zip"), numbered_zip(1));
    KeyScript k;
    std::string frame;
    k.then([&] { frame = row_text(1); });
    run({"sub\\a.zip"}, k);
    // The title starts in column 41 and is 17 characters long: 4 for "[TO:", 12 for the path and 1
    // for the bracket.
    EXPECT_EQ(frame.substr(41, 17), "[TO:T:\\HERE\\SUB\\]");
}

// NOSUCH is neither an archive nor a directory, so it is completed as a directory with the default
// mask. The box for it leads on to the dialog for another directory.
TEST_F(BrowserTest, MissingDirectoryAsksForAnotherOne) {
    std::memcpy(config.startup_spec, "$.$", 4);
    KeyScript k;
    std::string box, dialog;
    k.then([&] { box = row_text(1) + row_text(2); })
        .key(KEY_ENTER)
        .then([&] { dialog = row_text(7) + row_text(8); })
        .key(KEY_ESC);
    RunEnd e = run({"nosuch"}, k);
    EXPECT_NE(box.find("Dir does not exist"), std::string::npos) << box;
    EXPECT_NE(box.find("T:\\HERE\\NOSUCH\\$.$"), std::string::npos) << box;
    EXPECT_NE(dialog.find("ENTER DRIVE:\\PATH\\SPEC TO SWITCH TO:"), std::string::npos) << dialog;
    EXPECT_TRUE(e.exited) << "Esc in the dialog ends the program";
}

// An empty list brings up a box instead of a directory list, and the key pressed there decides
// whether the program ends, starts over or asks for a directory.
TEST_F(BrowserTest, NoMatchingFilesBoxAndItsKeys) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool exits;
        std::vector<const char*> then_shown;   // one text per wait after the keys
    } cases[] = {
        {"Esc ends the program", {KEY_ESC}, true, {}},
        {"another key starts over", {'x'}, false, {"No matching files were found in Dir."}},
        {"F2 creates an archive; Esc there starts over", {KEY_F2, KEY_ESC}, false, {"No matching files"}},
        {"F3 asks for a directory", {KEY_F3}, false, {"ENTER DRIVE:\\PATH\\SPEC TO SWITCH TO:"}},
        {"Esc in that dialog ends", {KEY_F3, KEY_ESC}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Settings s;
        // The root of a drive has no ".." entry, so nothing at all is listed. README.TXT does not
        // count, as the $.$ mask takes archives only.
        s.drives['E' - 'A'] = scratch + "/empty";
        std::filesystem::create_directories(scratch + "/empty");
        put_file("empty/readme.txt", "no archive");
        boot(s);
        rt_putenv(("TRUXWORK=" + dos("work")).c_str());
        std::memcpy(config.startup_spec, "$.$", 4);
        KeyScript k;
        std::string first;
        std::vector<std::string> seen;
        k.then([&] { first = row_text(1) + row_text(2) + row_text(3); });
        for (int key : c.keys) k.key(key);
        // Rows 1 and 2 hold the box and rows 7 and 8 the dialog, so one copy serves both kinds of
        // case.
        for (size_t i = 0; i < c.then_shown.size(); ++i)
            k.then([&] { seen.push_back(row_text(1) + row_text(2) + row_text(7) + row_text(8)); }).key(KEY_ENTER);
        RunEnd e = run({"E:\\"}, k);
        EXPECT_NE(first.find("No matching files were found in Dir."), std::string::npos) << first;
        EXPECT_NE(first.find("E:\\$.$"), std::string::npos) << first;
        EXPECT_NE(first.find("ESC=EXIT, F1=HELP, F2=CREATE new archive, F3=goto NEW directory"), std::string::npos);
        // Tells a program that ended by itself from a run that stopped because the script had no
        // more keys.
        EXPECT_EQ(e.exited, c.exits);
        ASSERT_EQ(seen.size(), c.then_shown.size());
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NE(seen[i].find(c.then_shown[i]), std::string::npos) << seen[i];
    }
}

// The macro file holds 16-bit keys, low byte first: 0x0150 twice for Down and 0x0020 for Space.
// The length 6 is given explicitly because the last byte is a null. The highlight goes from 0 to
// 2, and Space tags member 2 and moves on to 3.
TEST_F(BrowserTest, StartUpMacroPlaysOnTheFirstTurn) {
    put_file(here("a.zip"), numbered_zip(5));
    // Down, Down, Space: the third member tagged, the highlight below it.
    put_file(here("moves.mac"), std::string("\x50\x01\x50\x01\x20\x00", 6));
    KeyScript k;
    int current = -1, tagged = -1;
    k.then([&] {
        current = member_list.current_index;
        tagged = members.count() > 2 ? members[2].tag : -1;
    });
    run({"/PLAY=moves.mac", "a.zip"}, k);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(tagged, 1);
    // The name is emptied once the macro has been started, so that a later turn of the loop does
    // not play it again.
    EXPECT_EQ(startup_macro_file[0], 0);
}

}  // namespace
