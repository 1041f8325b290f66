// Nested archives with the shipped configuration and Debian's zip and
// unzip behind their adapters: Enter extracts the member and opens it in
// place, Esc puts a changed copy back into its parent. The archives are
// made by zip and checked with unzip -l afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/nesting.h"
#include "browser/real_archivers_fixture.h"

namespace fs = std::filesystem;

namespace {

// Each test starts from the same P.ZIP in T:\HERE and keeps that file's original bytes in parent,
// so a test can tell byte for byte whether leaving a nested level rewrote the archive.
class NestedArchiveTest : public RealArchiverTest {
protected:
    void SetUp() override {
        RealArchiverTest::SetUp();
        // INNER.ZIP in the directory SUB of P.ZIP, between two plain members.
        std::string made = scratch + "/made";
        fs::create_directories(made + "/sub");
        put_file("made/deep.txt", "deep down\n");
        put_file("made/a.txt", "a\n");
        put_file("made/c.txt", "c\n");
        // zip runs inside made with relative paths, so the member is stored as sub/inner.zip with
        // its directory. The argument order becomes the member order, which is why one Down from
        // A.TXT reaches INNER.ZIP in the tests.
        shell(made, "zip -q sub/inner.zip deep.txt && zip -q p.zip a.txt sub/inner.zip c.txt");
        fs::copy_file(made + "/p.zip", scratch + "/here/p.zip");
        parent = read_host(scratch + "/here/p.zip");
        // Comparing against an empty parent would prove nothing, so a failed setup stops the test
        // before its body runs.
        ASSERT_FALSE(parent.empty());
    }

    std::string parent;
};

TEST_F(NestedArchiveTest, ZipInAZipOpensAsANestedLevelAndGoesAwayUnchanged) {
    KeyScript k;
    std::string frame, copy;
    std::vector<std::string> inside;
    bool empty_after = false;
    // Members in stored order: A.TXT, INNER.ZIP (in SUB), C.TXT.
    k.key(KEY_DOWN).key(KEY_ENTER).then([&] {
        // These values must be taken while the level is open, since archive_path names the parent
        // again after Esc.
        frame = row_text(1);
        inside = shown_names();
        copy = archive_path;
    });
    // Asked while the program still runs, so the answer shows what Esc itself cleaned up and not
    // what the end of the run did.
    k.key(KEY_ESC).then([&] { empty_after = work_dir_empty(); });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    // The frame counts levels from 1, while nest_level is 0 for the same level.
    EXPECT_EQ(frame.substr(2, 3), "[1]") << frame;
    EXPECT_EQ(inside, std::vector<std::string>{"deep"});
    // The copy sits under a directory for its level and then under the member's own directory, so
    // SUB\INNER.ZIP keeps the path it has in the parent.
    EXPECT_EQ(copy, std::string(work_dir) + "\\NEST1\\SUB\\INNER.ZIP");
    EXPECT_TRUE(empty_after);
    EXPECT_EQ(read_host(scratch + "/here/p.zip"), parent) << "an unchanged level leaves the parent alone";
}

TEST_F(NestedArchiveTest, FileAddedToTheNestedArchiveGoesBackIntoTheParent) {
    KeyScript k;
    bool empty_after = false;
    std::string back;
    k.key(KEY_DOWN).key(KEY_ENTER).then([&] {
        // A member added to the nested copy (zip run on the copy itself).
        std::string host_copy = pc::host_path_of(archive_path);
        put_file("made/new.txt", "new one\n");
        // The copy changes on disk while its level is open, which gives Esc something to put back.
        shell(scratch + "/made", "zip -q '" + host_copy + "' new.txt");
    });
    k.key(KEY_ESC).then([&] {
        empty_after = work_dir_empty();
        back = archive_path;
    });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(back, dos("here") + "\\P.ZIP");
    EXPECT_TRUE(empty_after);
    std::string outer = listing(scratch + "/here/p.zip");
    EXPECT_NE(outer.find("sub/inner.zip"), std::string::npos) << outer;
    // The leading newline limits the match to a name at the start of a line; without it the tail
    // of sub/inner.zip would match too.
    EXPECT_EQ(outer.find("\ninner.zip"), std::string::npos) << "put back under its directory: " << outer;
    // The parent's listing shows only that the member exists, so it is unpacked to look inside.
    // With -o unzip overwrites without stopping to ask.
    shell(scratch, "mkdir -p check && cd check && unzip -q -o ../here/p.zip sub/inner.zip");
    std::string inner = listing(scratch + "/check/sub/inner.zip");
    EXPECT_NE(inner.find("deep.txt"), std::string::npos) << inner;
    EXPECT_NE(inner.find("new.txt"), std::string::npos) << inner;
}

TEST_F(NestedArchiveTest, ArchiverErrorOnPuttingBackLeavesTheParentAsItWas) {
    std::string fail = put_file("bin/failzip", "#!/bin/sh\nexit 12\n");
    fs::permissions(fail, fs::perms::owner_all);
    KeyScript k;
    std::string box, back;
    bool empty_after = false;
    k.key(KEY_DOWN).key(KEY_ENTER).then([&] {
        std::string host_copy = pc::host_path_of(archive_path);
        put_file("made/new.txt", "new one\n");
        shell(scratch + "/made", "zip -q '" + host_copy + "' new.txt");
        // The add program of the ZIP definition fails from now on.
        std::strcpy(cfg().pkzip_program, "failzip");
    });
    // The box has to be read before Enter, which closes it and lets the return to the parent
    // finish.
    k.key(KEY_ESC).then([&] { box = row_text(1) + row_text(2); }).key(KEY_ENTER).then([&] {
        empty_after = work_dir_empty();
        back = archive_path;
    });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_NE(box.find("ERROR CODE=12"), std::string::npos) << box;
    EXPECT_EQ(back, dos("here") + "\\P.ZIP");
    EXPECT_TRUE(empty_after);
    EXPECT_EQ(read_host(scratch + "/here/p.zip"), parent);
}

TEST_F(NestedArchiveTest, MemberThatIsNoArchiveIsViewedAndItsCopyRemoved) {
    KeyScript k;
    std::string viewer;
    bool empty_after = false;
    // A start value of -9 keeps a step that never ran from passing for the expected -1.
    int level = -9;
    // No Down is needed, because A.TXT is the first member and is highlighted from the start.
    k.key(KEY_CTRL_Q).then([&] {
        viewer = row_text(0) + row_text(1);
        level = nest_level;
    });
    k.key(KEY_ESC).then([&] { empty_after = work_dir_empty(); });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_NE(viewer.find("A.TXT"), std::string::npos) << viewer;
    EXPECT_EQ(level, -1);
    EXPECT_TRUE(empty_after);
}

TEST_F(NestedArchiveTest, FailedExtractionIsReportedAndLeavesNothing) {
    std::strcpy(config.pkunzip_program, "nosuchunzip");
    KeyScript k;
    std::string box;
    bool empty_after = false;
    // The first Enter attempts the extraction and brings up the error box; the second closes it.
    k.key(KEY_DOWN).key(KEY_ENTER).then([&] { box = row_text(1) + row_text(2); }).key(KEY_ENTER).then([&] {
        empty_after = work_dir_empty();
    });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    // The code is -1 when the program cannot be started, as opposed to an exit code such as 12
    // from one that ran.
    EXPECT_NE(box.find("ERROR CODE=-1"), std::string::npos) << box;
    EXPECT_EQ(nest_level, -1);
    EXPECT_TRUE(empty_after);
}

}  // namespace
