// The text search over members (Alt-G) through sgrep.com over grep, and a
// program run against each tagged member (Alt-Y), on a ZIP made by zip,
// with the shipped configuration and the adapters of the build.
#include <gtest/gtest.h>

#include "browser/member_list.h"
#include "browser/ops_fixture.h"

namespace fs = std::filesystem;

namespace {

class TextSearchTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        made("a.txt", "alpha needle\nbeta\n");
        made("b.txt", "nothing here\n");
        made("sub/c.txt", "first\nNEEDLE again\n");
        make("zip -q t.zip a.txt b.txt sub/c.txt", "t.zip");
    }
    // The search from Alt-G with the pattern typed and the two answers;
    // the screen the viewer shows the results on.
    std::string search(const std::string& pattern, char kind, char names_only, int* tagged_after = nullptr) {
        std::string shown;
        KeyScript k;
        k.key(KEY_ALT_G).text(pattern).key(KEY_ENTER).key(kind).key(names_only)
            .then([&] { shown = screen(); }).key(KEY_ESC).key('N')
            .then([&] {
                if (tagged_after) *tagged_after = member_list.tagged_count;
                stage_gone = work_dir_empty();
            });
        open(dos("here") + "\\T.ZIP", k);
        return shown;
    }
    bool stage_gone = false;
};

// A normal search: the double quotes typed are not searched for, letters
// match in either case, every member is searched when none is tagged and
// none is tagged afterwards, and the stage is gone.
TEST_F(TextSearchTest, NormalSearchOfEveryMember) {
    int tagged = -1;
    std::string shown = search("\"needle\"", 'N', 'N', &tagged);
    EXPECT_NE(shown.find("a.txt(1) alpha needle"), std::string::npos) << shown;
    EXPECT_NE(shown.find("c.txt(2) NEEDLE again"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("b.txt"), std::string::npos) << shown;
    EXPECT_EQ(tagged, 0);
    EXPECT_TRUE(stage_gone);
}

TEST_F(TextSearchTest, RegularExpressionListingOnlyNames) {
    std::string shown = search("ne+dle|^beta", 'R', 'Y');
    EXPECT_NE(shown.find("a.txt"), std::string::npos) << shown;
    EXPECT_NE(shown.find("c.txt"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("b.txt"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("alpha"), std::string::npos) << shown;
}

TEST_F(TextSearchTest, NothingFoundIsSaid) {
    std::string said;
    KeyScript k;
    k.key(KEY_ALT_G).text("absent").key(KEY_ENTER).key('N').key('N').then([&] { said = screen(); });
    open(dos("here") + "\\T.ZIP", k);
    EXPECT_NE(said.find("The pattern was not found"), std::string::npos) << said;
}

// Alt-Y: nothing tagged is refused; a parameter line without $F is asked
// again, "$f" is taken; the program runs once for each tagged member, in
// list order, on its extracted copy, and the copies are gone afterwards.
TEST_F(TextSearchTest, ProgramAgainstTheTagged) {
    put_file("bin/collect.exe", "#!/bin/sh\ncat \"$1\" >> \"$(dirname \"$0\")/../collected\"\n");
    fs::permissions(scratch + "/bin/collect.exe", fs::perms::owner_all);
    std::string refused, no_marker, running;
    bool gone = false;
    KeyScript k;
    k.key(KEY_ALT_Y).then([&] { refused = screen(); }).key(KEY_ENTER)
        // Tag A.TXT and C.TXT.
        .key(KEY_CTRL_HOME).key(' ').key(KEY_DOWN).key(' ')
        .key(KEY_ALT_Y).text(dos("bin") + "\\COLLECT.EXE").key(KEY_ENTER)
        .text("no marker").key(KEY_ENTER).then([&] { no_marker = screen(); }).key(KEY_ENTER)
        .key(KEY_CTRL_HOME).key(KEY_CTRL_END).text("$f").key(KEY_ENTER).key('Y')
        .then([&] { running = screen(); }).key(KEY_ENTER).key(KEY_ENTER)
        .then([&] { gone = work_dir_empty(); });
    open(dos("here") + "\\T.ZIP", k);
    EXPECT_NE(refused.find("No files have been tagged."), std::string::npos) << refused;
    EXPECT_NE(no_marker.find("Your parm line must contain $F to"), std::string::npos) << no_marker;
    EXPECT_NE(running.find("RUNNING: " + dos("bin") + "\\COLLECT.EXE "), std::string::npos) << running;
    EXPECT_NE(running.find("Press any key to continue"), std::string::npos) << running;
    EXPECT_EQ(read_host(scratch + "/collected"), "alpha needle\nbeta\nfirst\nNEEDLE again\n");
    EXPECT_TRUE(gone);
}

}  // namespace
