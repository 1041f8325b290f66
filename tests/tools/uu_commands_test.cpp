// Alt-F8 and Ctrl-F8 in the running program: tagged members of a real ZIP
// encoded into one directory asked for once (their copies gone
// afterwards), and a .UUE file of the directory browser decoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser/real_archivers_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAltF8 = 0x16F;
constexpr int kCtrlF8 = 0x165;

class UuCommandsTest : public RealArchiverTest {
protected:
    void SetUp() override {
        RealArchiverTest::SetUp();
        std::string made = scratch + "/made";
        fs::create_directories(made);
        fs::create_directories(scratch + "/uu");
        put_file("made/a.txt", "alpha\n");
        put_file("made/b.txt", "beta\n");
        shell(made, "zip -q -X p.zip a.txt b.txt");
        fs::copy_file(made + "/p.zip", scratch + "/here/p.zip");
    }
};

TEST_F(UuCommandsTest, TaggedMembersAreEncodedIntoOneDirectory) {
    KeyScript k;
    int dialogs = 0;
    bool empty_after = false;
    k.key(KEY_CTRL_SPACE).key(kAltF8).then([&] { ++dialogs; });
    k.text(dos("uu")).key(KEY_ENTER).then([&] { empty_after = work_dir_empty(); });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(empty_after);
    // sharutils' uudecode reads what we wrote.
    EXPECT_EQ(shell(scratch + "/uu", "uudecode A.UUE && uudecode B.UUE && cat A.TXT B.TXT"), "alpha\nbeta\n");
}

TEST_F(UuCommandsTest, FileOfTheDirectoryBrowserIsDecoded) {
    put_file("here/x.uue", "begin 644 ../../escape.txt\n#:&D*\n`\nend\n");
    std::memcpy(config.startup_spec, "$.$", 4);
    KeyScript k;
    k.key(KEY_F6).text("X").key(kCtrlF8).text(dos("uu")).key(KEY_ENTER).key(KEY_ENTER);
    RunEnd e = run({}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(read_host(scratch + "/uu/escape.txt"), "hi\n");
    EXPECT_FALSE(fs::exists(scratch + "/escape.txt"));
}

}  // namespace
