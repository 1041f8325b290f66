// The print keys and menu items in the running program: Ctrl-P on a member
// of a real ZIP (extracted, printed, the copy gone), on tagged members with
// the questions asked once, in the directory browser, and the archive's
// member list from the "Prt" menu; LPT1 of the model writes to a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser/real_archivers_fixture.h"
#include "print/print.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCtrlP = 0x10;

class PrintCommandsTest : public RealArchiverTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s = RealArchiverTest::settings_for_test();
        s.printer[0] = scratch + "/lpt1.out";
        return s;
    }
    void SetUp() override {
        RealArchiverTest::SetUp();
        std::string made = scratch + "/made";
        fs::create_directories(made + "/sub");
        put_file("made/a.txt", "alpha\r\n");
        put_file("made/sub/b.txt", "beta\r\n");
        put_file("made/c.txt", "gamma\r\n");
        shell(made, "zip -q -X p.zip a.txt sub/b.txt c.txt");
        fs::copy_file(made + "/p.zip", scratch + "/here/p.zip");
    }
    std::string printed() { return read_host(scratch + "/lpt1.out"); }
    // DOS80 (the second item of the layout list), no header.
    static void dos80_no_header(KeyScript& k) { k.key(KEY_DOWN).key(KEY_ENTER).key('N'); }
};

TEST_F(PrintCommandsTest, HighlightedMemberIsExtractedPrintedAndItsCopyDeleted) {
    KeyScript k;
    bool empty_after = false;
    k.key(kCtrlP);
    dos80_no_header(k);
    k.then([&] { empty_after = work_dir_empty(); });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(printed(), "alpha\r\n\f");
    EXPECT_TRUE(empty_after);
}

TEST_F(PrintCommandsTest, TaggedMembersAskOnceAndPrintInTableOrder) {
    KeyScript k;
    // Tag B.TXT and C.TXT, then Ctrl-P, T for all tagged.
    k.key(KEY_DOWN).key(' ').key(' ').key(kCtrlP).key('T');
    dos80_no_header(k);
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(printed(), "beta\r\n\fgamma\r\n\f");
}

TEST_F(PrintCommandsTest, FileOfTheDirectoryBrowserIsPrintedWhereItLies) {
    put_file("here/notes.txt", "note\r\n");
    KeyScript k;
    // The archives-only list; F6 shows every file, N goes to NOTES.TXT.
    std::memcpy(config.startup_spec, "$.$", 4);
    k.key(KEY_F6).text("N").key(kCtrlP);
    dos80_no_header(k);
    RunEnd e = run({}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(printed(), "note\r\n\f");
    EXPECT_TRUE(fs::exists(scratch + "/here/notes.txt"));
}

TEST_F(PrintCommandsTest, ArchiveDirectoryFromThePrtMenu) {
    KeyScript k;
    // The menu bar, "Prt", its second item, LPT1.
    k.key('/').text("P").key(KEY_DOWN).key(KEY_ENTER).key(KEY_ENTER);
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    std::string out = printed();
    EXPECT_EQ(out.substr(0, 13), "Directory of ");
    EXPECT_NE(out.find("Compressed files = 3 Size COMPRESSED = "), std::string::npos) << out;
    EXPECT_NE(out.find("UNCOMPRESSED = 20\r\n\r\n"
                       "NAME     EXT     SIZE DATE     TIME      LENG  METHOD PATH\r\n"
                       "----------------------------------------------------------\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\r\nb        txt        6 "), std::string::npos) << out;
    EXPECT_NE(out.find(" sub"), std::string::npos) << out;
    EXPECT_EQ(out.back(), '\f');
}

}  // namespace
