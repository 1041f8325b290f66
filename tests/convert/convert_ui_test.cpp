// Conversion and scanning from the browsers' keys and menus, the program
// started whole on the headless PC with the shipped configuration and the
// real archivers: keys typed into the BIOS buffer, the screen read back,
// the results checked on disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/real_archivers_fixture.h"
#include "config/startup_state.h"
#include "pc/clib/runtime.h"
#include "convert_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEY_CTRL_V = 0x16;
constexpr int KEY_CTRL_Z = 0x1A;

class ConvertUiTest : public RealArchiverTest {
protected:
    void SetUp() override {
        RealArchiverTest::SetUp();
        // The tools the tests run inherit it.
        setenv("TZ", "UTC", 1);
        tzset();
        fs::create_directories(scratch + "/made/sub");
        put_file("made/a.txt", "alpha\n");
        put_file("made/sub/b.txt", "bravo\n");
    }
    std::string here_host(const std::string& rel) const { return scratch + "/here/" + rel; }
    bool here_exists(const std::string& rel) const { return fs::exists(here_host(rel)); }
    std::string zip_names(const std::string& rel) { return shell(scratch + "/here", "unzip -Z1 " + rel); }
    // TRUX started in the directory browser on the archives of the current
    // directory ("$.$", as shipped; F6 shows every file).
    RunEnd run_in_directory_browser(KeyScript& k) {
        std::memset(config.startup_spec, 0, sizeof config.startup_spec);
        std::memcpy(config.startup_spec, "$.$", 3);
        return run({}, k);
    }
    // The rows of the screen that hold `text`.
    static bool on_screen(const std::string& text) { return screen_has(text); }
};

// Ctrl-V in the archive browser on a self-extractor made of unzipsfx and a
// ZIP: NAME.ZIP beside it, which unzip lists.
TEST_F(ConvertUiTest, CtrlVUnwrapsTheSelfExtractorShown) {
    shell(scratch + "/made", "zip -q -r p.zip a.txt sub && cat \"$(command -v unzipsfx)\" p.zip > ../here/SELF.EXE && "
                             "zip -q -A ../here/SELF.EXE");
    KeyScript k;
    bool complete = false, already = false;
    std::string banner;
    k.then([&] { banner = row_text(list_first_row - 1); });
    k.key(KEY_CTRL_V).then([&] { complete = on_screen("CONVERSION COMPLETE") && on_screen("TO:"); });
    k.key(KEY_ENTER).key(KEY_CTRL_V).then([&] { already = on_screen("Already exists."); });
    k.key(KEY_ENTER);
    RunEnd e = run({"SELF.EXE"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_NE(banner.find("[ZIP      ]"), std::string::npos) << banner;
    EXPECT_TRUE(complete);
    EXPECT_TRUE(already);
    EXPECT_EQ(zip_names("SELF.ZIP"), "a.txt\nsub/\nsub/b.txt\n");
    EXPECT_EQ(shell(scratch + "/here", "unzip -tq SELF.ZIP").find("No errors"), 0u);
}

// The menu's "Convert to another format" on the open archive: the targets
// offered (no read-only kind), the nested question, and the new archive
// beside the source, which stays.
TEST_F(ConvertUiTest, ConvertToAnotherFormatFromTheMenu) {
    shell(scratch + "/made", "zip -q -r ../here/P.ZIP a.txt sub");
    KeyScript k;
    std::vector<std::string> offered;
    std::string nested_question, report;
    k.key('/').key('C').key(KEY_DOWN).key(KEY_ENTER).then([&] {
        // The pick list's items stand in column 2 from row 5.
        for (int r = 5; r < 16; ++r) {
            std::string item = screen_text(r, 1, 5);
            for (const char* t : {"ZIP", "ARC", "ARJ", "HAP", "LZH", "PAK", "SQZ", "UC2", "ZOO", "RAR"})
                if (item == std::string(" ") + t + " ") offered.push_back(t);
        }
    });
    k.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).then([&] { nested_question = row_text(6); });
    bool cleaned = false;
    k.key('N').then([&] { report = row_text(legend_row); });
    k.key(KEY_ENTER).then([&] { cleaned = work_dir_empty(); });
    RunEnd e = run({"P.ZIP"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(offered, (std::vector<std::string>{"ZIP", "ARC", "ARJ", "LZH"}));
    EXPECT_NE(nested_question.find("Convert nested compressed files?(Y or N)->"), std::string::npos) << nested_question;
    EXPECT_EQ(report.find("New file(s) are "), 0u) << report;
    EXPECT_TRUE(here_exists("P.ZIP"));
    ASSERT_TRUE(here_exists("P.ARJ"));
    EXPECT_NE(shell(scratch + "/here", "arj v P.ARJ").find("sub/b.txt"), std::string::npos);
    EXPECT_TRUE(cleaned);
}

// Alt-V in the directory browser: the highlighted ZIP becomes an ARJ and,
// asked to, goes; the list shows the new file.
TEST_F(ConvertUiTest, AltVConvertsTheHighlightedFileAndDeletesItOnRequest) {
    shell(scratch + "/made", "zip -q -r ../here/P.ZIP a.txt sub");
    KeyScript k;
    std::string delete_question;
    bool listed = false;
    // Entries: "..", the work directory Z#, P.ZIP.
    k.key(KEY_END).key(KEY_ALT_V).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).key('N').then([&] {
        delete_question = row_text(5) + row_text(6);
    });
    k.key('Y').key(KEY_ENTER).then([&] { listed = on_screen("P" + std::string(8, ' ') + "ARJ"); });
    RunEnd e = run_in_directory_browser(k);
    EXPECT_TRUE(e.script_done);
    EXPECT_NE(delete_question.find("Delete original archive file after conversion?"), std::string::npos)
        << delete_question;
    EXPECT_FALSE(here_exists("P.ZIP"));
    ASSERT_TRUE(here_exists("P.ARJ"));
    EXPECT_TRUE(listed);
}

// Ctrl-V on two tagged archives: both converted, the size report in the
// DOS window.
TEST_F(ConvertUiTest, CtrlVConvertsTheTaggedFiles) {
    shell(scratch + "/made", "zip -q ../here/ONE.ZIP a.txt && zip -q -r ../here/TWO.ZIP sub");
    KeyScript k;
    bool report = false;
    k.key(KEY_DOWN).key(KEY_DOWN).key(' ').key(' ').key(KEY_CTRL_V).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).key('N').key('N').then([&] {
        report = on_screen("New file(s) are ") && on_screen("DOS WINDOW");
    });
    k.key(KEY_ENTER);
    RunEnd e = run_in_directory_browser(k);
    EXPECT_TRUE(e.script_done);
    EXPECT_TRUE(report);
    EXPECT_TRUE(here_exists("ONE.ARJ"));
    EXPECT_TRUE(here_exists("TWO.ARJ"));
    EXPECT_TRUE(here_exists("ONE.ZIP"));
}

// Alt-Z in the archive browser: the test file in the nested archive is
// found (the scanner's report on the terminal, its status in the box).
TEST_F(ConvertUiTest, AltZScansTheOpenArchive) {
    put_file("made/EICAR.COM", eicar_test_file());
    shell(scratch + "/made", "zip -q inner.zip EICAR.COM && zip -q ../here/P.ZIP a.txt inner.zip");
    std::strcpy(config.virus_scanner, "trux-scan#--scan-archive=no");
    KeyScript k;
    bool paused = false, box = false, cleaned = false;
    // The first level is clean (the pause box), the second is not.
    k.key(KEY_ALT_Z).then([&] { paused = on_screen("Pausing TRUX to"); });
    k.key(KEY_ENTER).then([&] { box = on_screen("ERROR CODE=1"); });
    k.key(KEY_ENTER).then([&] { cleaned = work_dir_empty(); });
    RunEnd e;
    std::string shown = capture_terminal(scratch + "/terminal.out", [&] { e = run({"P.ZIP"}, k); });
    EXPECT_TRUE(e.script_done);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(box);
    EXPECT_NE(shown.find("/EICAR.COM: Eicar-Test-Signature.UNOFFICIAL FOUND"), std::string::npos) << shown;
    EXPECT_TRUE(cleaned);
}

// The directory browser: Ctrl-Z scans the tagged files into the log named
// by TRUXLOG (a program and an archive holding the test file in a nested
// archive), Alt-S a directory; ".." is refused for Alt-S.
TEST_F(ConvertUiTest, TaggedFilesAndADirectoryScannedFromTheDirectoryBrowser) {
    put_file("here/EICAR.COM", eicar_test_file());
    put_file("here/SUB/CLEAN.EXE", "clean\n");
    put_file("made/EICAR.COM", eicar_test_file());
    shell(scratch + "/made", "zip -q inner.zip EICAR.COM && zip -q ../here/P.ZIP a.txt inner.zip");
    std::strcpy(config.virus_scanner, "trux-scan#--scan-archive=no");
    rt_putenv(("TRUXLOG=" + pc::dos_path_of_host(scratch) + "\\SCAN.LOG").c_str());
    KeyScript k;
    bool refused = false, box = true, cleaned = false;
    // Entries: "..", SUB, the work directory Z#, EICAR.COM, P.ZIP.
    k.key(KEY_F6).key(KEY_ALT_S).then([&] { refused = on_screen("CAN NOT SCAN"); });
    k.key(KEY_ENTER).key(KEY_DOWN).key(KEY_ALT_S);
    k.key(KEY_DOWN).key(KEY_DOWN).key(' ').key(' ').key(KEY_CTRL_Z).then([&] {
        box = on_screen("ERROR") || on_screen("Pausing");
        cleaned = work_dir_empty();
    });
    RunEnd e = run_in_directory_browser(k);
    EXPECT_TRUE(e.script_done);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(box);
    std::string log = read_host(scratch + "/SCAN.LOG");
    EXPECT_NE(log.find("Running virus check on dir "), std::string::npos) << log;
    EXPECT_NE(log.find("EICAR.COM not a compressed file."), std::string::npos) << log;
    EXPECT_NE(log.find("NON-ZERO RETURN CODE FROM VIRUS SCAN."), std::string::npos) << log;
    size_t nested = log.find("INNER.ZIP Nest-level=1");
    ASSERT_NE(nested, std::string::npos) << log;
    EXPECT_NE(log.find("EICAR.COM     will virus checked.", nested), std::string::npos) << log;
    EXPECT_NE(log.find("ONE OR MORE PROGRAM MAY BE INFECTED", nested), std::string::npos) << log;
    EXPECT_TRUE(cleaned);
}

}  // namespace
