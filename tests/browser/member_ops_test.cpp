// Renaming a member (Alt-R) and copying the tagged members into another
// archive (Ctrl-Y), from the keys, on archives made by zip and arj.
#include <gtest/gtest.h>

#include "adapters/handmade.h"
#include "browser/archive_ops.h"
#include "browser/ops_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEY_CTRL_Y = 0x19;

class MemberOpsTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        made("a.txt", "first file\n");
        made("b.txt", "second file\n");
        made("sub/c.txt", "in a directory\n");
    }
    // The paths in an ARJ archive ("001) sub/c.txt" in arj's verbose list).
    std::vector<std::string> arj_names(const std::string& name) {
        std::istringstream s(shell(scratch + "/here", "arj v '" + name + "'"));
        std::vector<std::string> v;
        for (std::string l; std::getline(s, l);) {
            size_t at = l.find(") ");
            if (at == 3 && l[0] >= '0' && l[0] <= '9') v.push_back(l.substr(5));
        }
        std::sort(v.begin(), v.end());
        return v;
    }
};

// Alt-R gives a member a new name in its own directory, with its content;
// the work directory is empty afterwards.
TEST_F(MemberOpsTest, Rename) {
    make("zip -q p.zip a.txt b.txt sub/c.txt", "p.zip");
    bool empty_after = false;
    KeyScript k;
    k.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ALT_R).text("renamed.txt").key(KEY_ENTER)
        .then([&] { empty_after = work_dir_empty(); })
        // A name another member of the directory has is refused.
        .key(KEY_CTRL_HOME).key(KEY_ALT_R).text("B.TXT").key(KEY_ENTER).key(KEY_ENTER);
    open("p.zip", k);
    EXPECT_EQ(zip_names("p.zip"), (std::vector<std::string>{"a.txt", "b.txt", "sub/RENAMED.TXT"}));
    EXPECT_EQ(shell(scratch + "/here", "unzip -p p.zip sub/RENAMED.TXT"), "in a directory\n");
    EXPECT_TRUE(empty_after);
}

// Renaming a member of a ZOO archive adds the work directory's files
// with "*", the archiver's own word for every file.
TEST_F(MemberOpsTest, RenameInZooAddsWithStar) {
    // ZOO: no Debian tool writes one, so a small stand-in records its
    // command lines and extracts by copying.
    std::string log = scratch + "/zoo.log";
    std::string zoo = put_file("bin/fakezoo",
                               "#!/bin/sh\necho \"$@\" >> '" + log + "'\n"
                               "case \"$1\" in x*) echo zoo > \"$3\" ;; esac\nexit 0\n");
    chmod(zoo.c_str(), 0755);
    std::strcpy(config.zoo_program, "fakezoo");
    put_file("here/p.zoo", zoo_stored({{"A.TXT", "zoo"}}) + std::string(1, '\0'));
    KeyScript k;
    k.key(KEY_ALT_R).text("B.TXT").key(KEY_ENTER);
    open("p.zoo", k);
    std::string lines = read_host(log);
    EXPECT_NE(lines.find("ahP: "), std::string::npos) << lines;
    EXPECT_NE(lines.find("p.zoo *\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("-d "), std::string::npos) << lines;
}

// Ctrl-Y copies the tagged members into an archive of another kind, which
// F10 makes when it is not there; the source stays as it was.
TEST_F(MemberOpsTest, CopyTaggedToAnotherKind) {
    make("zip -q p.zip a.txt b.txt sub/c.txt", "p.zip");
    std::string before = here_bytes("p.zip");
    std::string refused, missing;
    bool empty_after = false;
    KeyScript k;
    k.key(' ').key(KEY_DOWN).key(' ')
        .then([&] { path_option = 1; })
        // No kind TRUX knows: asked again.
        .key(KEY_CTRL_Y).text("D:\\X.RAR").key(KEY_ENTER).then([&] { refused = screen(); }).key(KEY_ENTER)
        .text("C:\\HERE\\COPY.ARJ").key(KEY_ENTER).then([&] { missing = screen(); }).key(KEY_F10)
        .then([&] { empty_after = work_dir_empty(); });
    open("p.zip", k);
    EXPECT_NE(refused.find("YOU MUST SUPPLY A FILE EXT"), std::string::npos) << refused;
    EXPECT_NE(missing.find("File to copy to does not exist"), std::string::npos) << missing;
    // With the path option keeping directories, the member in one keeps it.
    EXPECT_EQ(arj_names("COPY.ARJ"), (std::vector<std::string>{"a.txt", "sub/c.txt"}));
    EXPECT_TRUE(here_bytes("p.zip") == before);
    EXPECT_TRUE(empty_after);
}

// Copying into an archive that exists adds to it; nothing tagged says so.
TEST_F(MemberOpsTest, CopyIntoAnExistingArchive) {
    make("zip -q p.zip a.txt b.txt", "p.zip");
    make("arj a -y -i t.arj sub/c.txt >/dev/null", "t.arj");
    std::string none;
    KeyScript k;
    k.key(KEY_CTRL_Y).then([&] { none = screen(); }).key(KEY_ENTER)
        .key(KEY_DOWN).key(' ').key(KEY_CTRL_Y).text("C:\\HERE\\T.ARJ").key(KEY_ENTER);
    open("p.zip", k);
    EXPECT_NE(none.find("NO FILES HAVE BEEN TAGGED"), std::string::npos) << none;
    EXPECT_EQ(arj_names("t.arj"), (std::vector<std::string>{"b.txt", "sub/c.txt"}));
}

}  // namespace

namespace {

// A copy that fails or is left leaves the target as it was and the work
// directory empty once the browser is back: extracting fails, the target's
// archiver fails, Esc at the prompt, a name without a drive asked again
// and then left. `look` keeps the screen of each box.
TEST_F(MemberOpsTest, CopyFailuresLeaveTheTarget) {
    std::string fails = put_file("bin/fails", "#!/bin/sh\nexit 3\n");
    chmod(fails.c_str(), 0755);
    using Look = std::function<void()>;
    struct Case {
        const char* what;
        std::function<void(ConfigBlock&)> edit;
        std::function<void(KeyScript&, Look)> keys;
        const char* message;
    };
    const Case cases[] = {
        {"extracting fails", [](ConfigBlock& c) { std::strcpy(c.pkunzip_program, "nosuch"); },
         [](KeyScript& k, Look look) {
             k.text("C:\\HERE\\T.ARJ").key(KEY_ENTER).then(look).key(KEY_ENTER).then(look).key(KEY_ENTER);
         },
         "AN ERROR OCCURRED WHILE EXTRACTING"},
        {"the target's archiver fails", [](ConfigBlock& c) { std::strcpy(c.arj_program, "fails"); },
         [](KeyScript& k, Look look) { k.text("C:\\HERE\\T.ARJ").key(KEY_ENTER).then(look).key(KEY_ENTER); },
         "ERROR CODE=3"},
        {"Esc at the prompt", nullptr, [](KeyScript& k, Look) { k.text("C:\\HERE\\T.ARJ").key(KEY_ESC); }, nullptr},
        {"no drive, then Esc", nullptr,
         [](KeyScript& k, Look look) { k.text("T.ARJ").key(KEY_ENTER).then(look).key(KEY_ENTER).key(KEY_ESC); },
         "You must specify a drive Letter"},
    };
    make("zip -q p.zip a.txt b.txt", "p.zip");
    make("arj a -y -i t.arj sub/c.txt >/dev/null", "t.arj");
    std::string before = here_bytes("t.arj");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigBlock saved = config;
        if (c.edit) c.edit(config);
        std::string shown, back;
        bool empty_after = false;
        KeyScript k;
        k.key(' ').key(KEY_CTRL_Y);
        c.keys(k, [&] { shown += screen(); });
        k.then([&] {
            back = screen();
            empty_after = work_dir_empty();
        });
        open("p.zip", k);
        config = saved;
        if (c.message) {
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        }
        EXPECT_NE(back.find("[C:\\HERE\\P.ZIP]"), std::string::npos) << back;
        EXPECT_TRUE(here_bytes("t.arj") == before);
        EXPECT_TRUE(empty_after);
    }
}

}  // namespace
