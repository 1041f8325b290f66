// Extracting from the keys: E, Ctrl-E, Alt-X, Alt-N, Alt-E, the path
// option and overwriting, smart extract on a small drive, deleting the
// extracted copies again, and running a program member; on archives made
// by zip, arj and jlha, through the adapters.
#include <gtest/gtest.h>

#include "browser/archive_ops.h"
#include "browser/ops_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEY_CTRL_E = 0x05;

class ExtractTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        made("a.txt", "first file\n");
        made("b.txt", std::string(3000, 'b'));
        made("sub/c.txt", "in a directory\n");
        made("d.txt", "last\n");
    }
};

// The archive kinds that extract from the keys with the shipped
// configuration, made by their tools in the same member order.
struct Kind {
    const char* name;
    const char* command;
};
const Kind kKinds[] = {
    {"p.zip", "zip -q p.zip a.txt b.txt sub/c.txt d.txt"},
    {"p.arj", "arj a -y -i p.arj a.txt b.txt sub/c.txt d.txt >/dev/null"},
    {"p.lzh", "jlha a p.lzh a.txt b.txt sub/c.txt d.txt >/dev/null 2>&1"},
};

TEST_F(ExtractTest, HighlightedTaggedAndAll) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        make(kind.command, kind.name);
        fs::remove_all(scratch + "/out");
        fs::create_directories(scratch + "/out");
        std::vector<std::string> after_e, after_ctrl_e, after_all;
        bool empty_after = false;
        KeyScript k;
        k.key(KEY_DOWN).key('E').then([&] { after_e = out_files(); })
            // Tag A.TXT and D.TXT.
            .key(KEY_CTRL_HOME).key(' ').key(KEY_DOWN).key(KEY_DOWN).key(' ')
            .key(KEY_CTRL_E).then([&] {
                after_ctrl_e = out_files();
                empty_after = work_dir_empty();
            })
            .then([&] {
                path_option = 1;
                fs::remove_all(scratch + "/out");
                fs::create_directories(scratch + "/out");
            })
            .key(KEY_ALT_X).then([&] { after_all = out_files(); });
        open(kind.name, k);
        // The host files keep the names the tools stored.
        EXPECT_EQ(after_e, (std::vector<std::string>{"b.txt"}));
        EXPECT_EQ(after_ctrl_e, (std::vector<std::string>{"a.txt", "b.txt", "d.txt"}));
        EXPECT_TRUE(empty_after);
        EXPECT_EQ(after_all, (std::vector<std::string>{"a.txt", "b.txt", "d.txt", "sub/c.txt"}));
        EXPECT_TRUE(out_bytes("b.txt") == std::string(3000, 'b'));
        EXPECT_EQ(out_bytes("sub/c.txt"), "in a directory\n");
        fs::remove(scratch + "/here/" + kind.name);
    }
}

}  // namespace

namespace {

// Path option 1 keeps the member's directory; O makes the next extraction
// replace the file a first one left.
TEST_F(ExtractTest, PathOptionAndOverwrite) {
    make("zip -q p.zip a.txt b.txt sub/c.txt d.txt", "p.zip");
    std::vector<std::string> with_dir;
    std::string replaced, kept;
    KeyScript k;
    k.then([&] { path_option = 1; })
        .key(KEY_DOWN).key(KEY_DOWN).key('E').then([&] { with_dir = out_files(); })
        .then([&] {
            put_file("out/a.txt", "changed on disk\n");
            path_option = 0;
        })
        .key(KEY_CTRL_HOME).key('O').key('E').then([&] { replaced = out_bytes("a.txt"); });
    open("p.zip", k);
    EXPECT_EQ(with_dir, (std::vector<std::string>{"sub/c.txt"}));
    EXPECT_EQ(replaced, "first file\n");
}

// Alt-E takes the members a specification names; Alt-N only those newer
// than the copies on disk.
TEST_F(ExtractTest, BySpecificationAndNewer) {
    make("zip -q p.zip a.txt b.txt sub/c.txt d.txt", "p.zip");
    std::vector<std::string> by_spec;
    std::string older, newer;
    KeyScript k;
    k.key(KEY_ALT_E).text("a.txt ?.t?t").key(KEY_ENTER).then([&] { by_spec = out_files(); })
        .then([&] {
            fs::remove_all(scratch + "/out");
            fs::create_directories(scratch + "/out");
            // A copy older than its member is replaced, a newer one kept.
            put_file("out/a.txt", "old copy\n");
            set_mtime(scratch + "/out/a.txt", 1000000);
            put_file("out/d.txt", "new copy\n");
            set_mtime(scratch + "/out/d.txt", mtime_of(scratch + "/made/d.txt") + 100000);
        })
        .key(KEY_ALT_N).then([&] {
            older = out_bytes("a.txt");
            newer = out_bytes("d.txt");
        });
    open("p.zip", k);
    EXPECT_EQ(by_spec, (std::vector<std::string>{"a.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(older, "first file\n");
    EXPECT_EQ(newer, "new copy\n");
}

// Alt-D deletes the copies that are not newer than their members, and
// keeps the newer one after saying so.
TEST_F(ExtractTest, DeleteExtractedCopies) {
    make("zip -q p.zip a.txt b.txt d.txt", "p.zip");
    std::string window;
    KeyScript k;
    k.key(KEY_ALT_X)
        .then([&] {
            set_mtime(scratch + "/out/b.txt", mtime_of(scratch + "/made/b.txt") + 100000);
            fs::remove(scratch + "/out/d.txt");
        })
        .key(KEY_ALT_D).then([&] { window = screen(); })
        .key(KEY_ENTER).then([&] { window += screen(); });
    open("p.zip", k);
    EXPECT_EQ(out_files(), (std::vector<std::string>{"b.txt"}));
    // The members' names as the archive spells them, after the target.
    EXPECT_NE(window.find("Deleting C:\\OUT\\a.txt"), std::string::npos) << window;
    EXPECT_NE(window.find("C:\\OUT\\b.txt is newer, not deleted"), std::string::npos);
    EXPECT_NE(window.find("PAUSING -- PRESS ANY KEY TO CONTINUE"), std::string::npos);
    EXPECT_NE(window.find("C:\\OUT\\d.txt not found bypassing"), std::string::npos);
    EXPECT_NE(window.find("[PRESS ANY KEY TO RETURN TO TRUX]"), std::string::npos);
}

// R extracts the program member into the work directory, runs it there
// with the parameters typed, and removes it again.
TEST_F(ExtractTest, RunProgramMember) {
    std::string log = scratch + "/ran.txt";
    made("hello.com", "#!/bin/sh\necho \"ran $*\" > '" + log + "'\n");
    chmod((scratch + "/made/hello.com").c_str(), 0755);
    make("zip -q p.zip a.txt hello.com", "p.zip");
    bool empty_after = false;
    KeyScript k;
    k.key('R')   // A.TXT is no program: nothing happens
        .key(KEY_DOWN).key('R').text("one two").key(KEY_ENTER)
        .then([&] { empty_after = work_dir_empty(); })
        .key(KEY_ENTER);
    open("p.zip", k);
    EXPECT_EQ(read_host(log), "ran one two\n");
    EXPECT_TRUE(empty_after);
}

}  // namespace

namespace {

// E: holds 1 MB and nothing else.
class SmallDriveTest : public ExtractTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s = ExtractTest::settings_for_test();
        std::filesystem::create_directories(scratch + "/e");
        s.drives['E' - 'A'] = scratch + "/e";
        s.drive_size['E' - 'A'] = 1 << 20;
        return s;
    }
};

// 800 KB fits, 500 KB then does not, 100 KB still does: the free space is
// measured again after each member, and the one left out stays tagged.
TEST_F(SmallDriveTest, SmartExtractTakesTheLargestThatFit) {
    made("m500.bin", std::string(500 << 10, '5'));
    made("m100.bin", std::string(100 << 10, '1'));
    made("m800.bin", std::string(800 << 10, '8'));
    make("zip -q -0 p.zip m500.bin m100.bin m800.bin", "p.zip");
    std::string box;
    std::vector<int> tags;
    std::vector<std::string> names;
    KeyScript k;
    k.key(KEY_CTRL_SPACE).key(KEY_ALT_F1 + 1).then([&] { box = screen(); }).key(KEY_ENTER).then([&] {
        for (int i = 0; i < members.count(); ++i) {
            tags.push_back(members[i].tag & 1);
            names.push_back(members[i].name);
        }
    });
    RunEnd e = run({"/EE:\\", "p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    std::vector<std::string> on_e;
    for (auto& f : fs::directory_iterator(scratch + "/e")) on_e.push_back(f.path().filename().string());
    std::sort(on_e.begin(), on_e.end());
    EXPECT_EQ(on_e, (std::vector<std::string>{"m100.bin", "m800.bin"}));
    EXPECT_NE(box.find("Some files still tagged"), std::string::npos) << box;
    EXPECT_NE(box.find("due to insufficient space"), std::string::npos);
    // The list keeps the archive's order; only the 500 KB member is tagged.
    EXPECT_EQ(names, (std::vector<std::string>{"m500.bin", "m100.bin", "m800.bin"}));
    EXPECT_EQ(tags, (std::vector<int>{1, 0, 0}));
}

}  // namespace
