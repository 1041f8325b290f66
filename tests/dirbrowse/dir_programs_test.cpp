// Handing files of the directory list to other programs: the user menu's
// programs with their "$" codes (the highlighted file or, after the
// question, each tagged one), the viewer of a file's extension
// (Ctrl-Enter), and the disk-information window (Ctrl-F).
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/startup_state.h"
#include "dir_fixture.h"
#include "pc/clib/runtime.h"
#include "pc/machine.h"
#include "ui/ini.h"

namespace {

namespace fs = std::filesystem;

// The INI file and the programs are in T:\BIN, on the PATH. C: is the
// scratch directory too, where the command processor of TRUX's
// environment (C:\COMMAND.COM) is, for the programs run swapped out.
class DirProgramsTest : public DirTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.drives['C' - 'A'] = scratch;
        return s;
    }
    void SetUp() override {
        DirTest::SetUp();
        put_file("COMMAND.COM", "the command processor\r\n");
        std::strcpy(cfg().swap_dirs, "T:\\");
        rt_putenv("PATH=T:\\BIN");
        script("BIN/ARGS.EXE", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" + scratch + "/args'");
        script("BIN/SHOW.EXE", "/bin/cat \"$1\" > '" + scratch + "/shown'");
    }
    void TearDown() override {
        ini_close();
        DirTest::TearDown();
    }
    void script(const std::string& rel, const std::string& body) {
        std::string p = put_file(rel, "#!/bin/sh\n" + body + "\n");
        chmod(p.c_str(), 0755);
    }
    void ini(const std::string& text) {
        put_file("BIN/trux.ini", text);
        ini_read_startup_settings();
    }
    std::string seen(const char* name) {
        std::ifstream in(fs::path(scratch) / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string whole_screen() {
        std::string s;
        for (int r = 0; r < video_state.rows; ++r) s += screen_text(r, 0, 80) + "\n";
        return s;
    }
};

TEST_F(DirProgramsTest, AUserProgramRunsForTheHighlightedFileWithItsCodes) {
    ini("[User-menu]\nname = Args\nprogram = ~args.exe $F [$A] [$M] $CD$CP $?\n");
    put_file("U/A.TXT", "a");
    std::string asked, paused;
    KeyScript keys;
    // .., A.TXT: the uSer menu's first entry.
    keys.key(KEY_DOWN).key('/').text("S").key(KEY_ENTER);
    keys.then([&] { asked = whole_screen(); }).text("typed words").key(KEY_ENTER);
    keys.then([&] { paused = screen_text(0, 0, 51); }).key(' ').key(KEY_F7);
    run("T:\\U\\*.*");
    EXPECT_NE(asked.find("ENTER PARMAMETERS TO PASS TO PROGRAM:"), std::string::npos) << asked;
    EXPECT_NE(asked.find("PRESS ENTER TO SAVE, ESC to cancel"), std::string::npos) << asked;
    EXPECT_NE(asked.find("==>"), std::string::npos);
    EXPECT_EQ(paused, "Pausing to view results - Press any key to continue");
    // $A and $M are blanks here; the file is used where it lies.
    EXPECT_EQ(seen("args"), "[" + scratch + "/U/A.TXT]\n[[]\n[]]\n[[]\n[]]\n[" + scratch + "/U/]\n[typed]\n[words]\n");
}

// With files tagged the question comes first: H runs once for the
// highlighted file, T and Esc for each tagged file (directories left out);
// Esc at the "$?" window ends the whole command.
TEST_F(DirProgramsTest, TaggedFilesAfterTheQuestion) {
    ini("[User-menu]\nname = Args\nprogram = args.exe $F\nname = Asks\nprogram = args.exe $? $F\n");
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) put_file(std::string("G/") + f, "x");
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* ran;
    } cases[] = {
        {"H", {'H'}, "B"},
        {"T", {'T'}, "AC"},
        {"Esc", {KEY_ESC}, "AC"},
        {"Esc at the typed text", {'T', KEY_ESC}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(fs::path(scratch) / "args");
        std::string question;
        KeyScript keys;
        // .., A, B, C: tag A and C (Space moves on), back to B.
        keys.key(KEY_DOWN).key(' ').key(KEY_DOWN).key(' ').key(KEY_UP);
        keys.key('/').text("S");
        if (std::string(c.what).find("typed") != std::string::npos) keys.key(KEY_DOWN);
        keys.key(KEY_ENTER).then([&] { question = whole_screen(); });
        for (int k : c.keys) keys.key(k);
        keys.key(KEY_F7);
        run("T:\\G\\*.*");
        EXPECT_NE(question.find("Process against highlighted or all tagged?"), std::string::npos) << question;
        EXPECT_NE(question.find("Enter H or T :"), std::string::npos) << question;
        std::string want;
        for (const char* p = c.ran; *p; ++p) want += "[" + scratch + "/G/" + *p + ".TXT]\n";
        EXPECT_EQ(seen("args"), want);
        dir_depth = 0;
    }
}

TEST_F(DirProgramsTest, CtrlEnterViewsWithTheViewerOfTheExtension) {
    ini("[External Viewers]\ntxt = show.exe $F\nbin = nosuch.exe $F /x\n");
    put_file("V/A.DOC", "a document");
    put_file("V/B.TXT", "the text");
    put_file("V/C.BIN", "binary");
    std::string internal, missing;
    KeyScript keys;
    // .., C.BIN, A.DOC, B.TXT (by extension): a viewer that is not there;
    // no viewer for .DOC (and no generic one): the internal viewer; then
    // the viewer of .TXT.
    keys.key(KEY_DOWN).key(KEY_CTRL_ENTER).then([&] { missing = whole_screen(); }).key(KEY_ESC);
    keys.key(KEY_DOWN).key(KEY_CTRL_ENTER).then([&] { internal = screen_text(1, 0, 80); }).key(KEY_ESC);
    keys.key(KEY_DOWN).key(KEY_CTRL_ENTER).key(KEY_F7);
    run("T:\\V\\*.*");
    EXPECT_NE(missing.find("EXTERNAL FILE VIEWER SHOWN BELOW WAS NOT FOUND"), std::string::npos) << missing;
    EXPECT_NE(missing.find("nosuch.exe T:\\V\\C.BIN /x"), std::string::npos) << missing;
    EXPECT_NE(internal.find("a document"), std::string::npos) << internal;
    EXPECT_EQ(seen("shown"), "the text");
}

// Alt-E: the configured editor ("program#parameters") on the file itself.
TEST_F(DirProgramsTest, AltEEditsTheFileWhereItLies) {
    script("BIN/EDIT.EXE", "printf '%s|' \"$@\" > '" + scratch + "/edited'");
    std::strcpy(cfg().external_editor, "edit.exe#-w 3");
    put_file("E/A.TXT", "a");
    KeyScript keys;
    keys.key(KEY_DOWN).key(KEY_ALT_E).key(KEY_F7);
    run("T:\\E\\*.*");
    EXPECT_EQ(seen("edited"), scratch + "/E/A.TXT|-w|3|");
}

// Ctrl-F: the figures of the current drive, then of the drive typed; a
// letter that names no drive closes the window, and the screen is as it
// was.
TEST_F(DirProgramsTest, DiskInformation) {
    char tmpl[] = "/tmp/trux-test-e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string other = tmpl;
    pc::map_drive('E', other);
    pc::settings().drive_size['E' - 'A'] = 1000 * 1024;
    std::ofstream(other + "/USED.BIN", std::ios::binary) << std::string(300 * 1024, 'u');
    put_file("D/A.TXT", "a");
    std::string before, first, second, after, error;
    KeyScript keys;
    auto window_area = [] {
        std::string cells;
        // Row 6 holds the panel's memory figure, which moves by itself.
        for (int r = 2; r <= 7; ++r)
            if (r != 6) cells += screen_text(r, 50, 30) + "\n";
        return cells;
    };
    // (The panel's memory figure settles at the first key.)
    keys.key(KEY_DOWN).then([&] { before = window_area(); }).key(0x06).then([&] {
        for (int r = 2; r <= 7; ++r) first += screen_text(r, 50, 30) + "\n";
    });
    keys.text("E").key(KEY_ENTER).then([&] {
        for (int r = 2; r <= 7; ++r) second += screen_text(r, 50, 30) + "\n";
    });
    keys.text("Q").key(KEY_ENTER).then([&] { error = whole_screen(); }).key(KEY_ESC);
    keys.then([&] { after = window_area(); }).key(KEY_F7);
    run("T:\\D\\*.*");
    fs::remove_all(other);
    EXPECT_NE(first.find("DISK-INFO"), std::string::npos) << first;
    EXPECT_NE(first.find("DRIVE:T:"), std::string::npos) << first;
    EXPECT_NE(first.find("PRESS ESC REMOVE"), std::string::npos) << first;
    EXPECT_NE(second.find("DRIVE:E:"), std::string::npos) << second;
    EXPECT_NE(second.find("AVAIL:    716,800"), std::string::npos) << second;
    EXPECT_NE(second.find("USED :    307,200"), std::string::npos) << second;
    EXPECT_NE(second.find("TOT  :  1,024,000"), std::string::npos) << second;
    EXPECT_EQ(after, before);
}

}  // namespace
