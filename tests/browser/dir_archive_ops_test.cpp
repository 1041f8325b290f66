// The directory browser's operations on the archives of its list, from its
// keys: a comment file for the tagged archives (Alt-C), self-extractors
// (F8, Shift-F8), extracting archives (Alt-X), removing comments (Ctrl-S),
// and the size report after conversions.
#include <gtest/gtest.h>

#include "browser/archive_ops.h"
#include "browser/ops_fixture.h"
#include "dirbrowse/dir_view.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEY_CTRL_S = 0x13;
constexpr int KEY_SHIFT_F8 = KEY_SHIFT_F1 + 7;

class DirOpsTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        made("a.txt", "first file\n");
        made("sub/b.txt", "in a directory\n");
        make("zip -q a.zip a.txt sub/b.txt", "a.zip");
        make("jlha a b.lzh a.txt >/dev/null 2>&1", "b.lzh");
        make("zip -q c.zip a.txt", "c.zip");
        put_file("here/d.txt", "no archive\n");
        for (const char* f : {"a.zip", "b.lzh", "c.zip"}) set_mtime(scratch + "/here/" + f, 1600000000);
    }
    // The directory browser on the archives of T:\HERE: "..", the work
    // directory, then A.ZIP, B.LZH, C.ZIP. The scripts start with the
    // highlight on A.ZIP.
    static KeyScript& at_first(KeyScript& k) { return k.key(KEY_DOWN).key(KEY_DOWN); }
    RunEnd browse(KeyScript& k) {
        std::strcpy(config.startup_spec, "$.$");
        return run({"/E" + dos("out")}, k);
    }
    std::string zip_comment(const std::string& name) {
        return shell(scratch + "/here", "unzip -zq '" + name + "' | head -c 200");
    }
};

// Alt-C applies a comment file to each tagged archive, through its archiver,
// and leaves the archives' dates as they were.
TEST_F(DirOpsTest, CommentFileForTheTaggedArchives) {
    put_file("note.txt", "A comment from a file\n");
    KeyScript k;
    at_first(k).key(' ').key(KEY_DOWN).key(' ').key(KEY_ALT_C).text(dos("note.txt")).key(KEY_ENTER);
    browse(k);
    EXPECT_NE(zip_comment("a.zip").find("A comment from a file"), std::string::npos);
    EXPECT_NE(zip_comment("c.zip").find("A comment from a file"), std::string::npos) << zip_comment("c.zip");
    EXPECT_EQ(mtime_of(scratch + "/here/a.zip"), 1600000000);
    EXPECT_EQ(mtime_of(scratch + "/here/c.zip"), 1600000000);
}

// F8 on a ZIP: the definition has no self-extractor maker here. Shift-F8
// says so for each tagged one; nothing is made.
TEST_F(DirOpsTest, SelfExtractorsWithoutAMaker) {
    std::string one, tagged;
    KeyScript k;
    at_first(k).key(KEY_F8).then([&] { one = screen(); }).key(KEY_ENTER)
        .key(' ').key(KEY_DOWN).key(' ').key(KEY_SHIFT_F8).then([&] { tagged = screen(); }).key(KEY_ENTER).key(KEY_ENTER);
    browse(k);
    EXPECT_NE(one.find("Trux does not support converting this type"), std::string::npos) << one;
    EXPECT_NE(one.find("of compressed filed to a self extracting file"), std::string::npos);
    EXPECT_NE(tagged.find("Trux does not support converting this type"), std::string::npos) << tagged;
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(scratch + "/here"))
        if (e.is_regular_file()) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.zip", "b.lzh", "c.zip", "d.txt"}));
}

// Alt-X asks for the extraction directory, then whether the highlighted or
// the tagged archives; each is extracted whole, with its directories.
TEST_F(DirOpsTest, ExtractTheTaggedArchives) {
    fs::create_directories(scratch + "/out/x");
    std::string asked;
    KeyScript k;
    at_first(k).key(' ').key(KEY_DOWN).key(' ')
        .key(KEY_ALT_X).text(dos("out") + "\\X").key(KEY_ENTER).then([&] { asked = screen(); }).key('T');
    browse(k);
    EXPECT_NE(asked.find("Process against highlighted or all tagged?"), std::string::npos) << asked;
    std::vector<std::string> got;
    for (auto& e : fs::recursive_directory_iterator(scratch + "/out/x"))
        if (e.is_regular_file()) got.push_back(fs::relative(e.path(), scratch + "/out/x").string());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"a.txt", "sub/b.txt"}));
}

// Ctrl-S removes the comments of the tagged ZIP and says which files are
// no ZIP or ARJ; the tags stay.
TEST_F(DirOpsTest, StripCommentsOfTheTagged) {
    put_file("made/comment.txt", "to be removed");
    shell(scratch + "/here", "zip -q -z a.zip < ../made/comment.txt");
    set_mtime(scratch + "/here/a.zip", 1600000000);
    std::string said;
    KeyScript k;
    at_first(k).key(' ').key(' ').key(KEY_CTRL_S).then([&] { said = screen(); });
    browse(k);
    EXPECT_EQ(zip_comment("a.zip"), "");
    EXPECT_EQ(mtime_of(scratch + "/here/a.zip"), 1600000000);
}

// The size report after conversions, in the DOS window with its key bar.
TEST_F(DirOpsTest, SizeReport) {
    constexpr int KEY_CTRL_V = 0x16;
    DirHandler saved = dir_find_key(KEY_CTRL_V)->handler;
    static long difference = 0;
    dir_key_set_handler(KEY_CTRL_V, [](DirView&, int) {
        conversion_size_report(difference);
        return static_cast<int>(DA_NONE);
    });
    std::string larger, smaller;
    KeyScript k;
    at_first(k).then([] { difference = 1234; }).key(KEY_CTRL_V).then([&] { larger = screen(); }).key(KEY_ENTER)
        .then([] { difference = -56; }).key(KEY_CTRL_V).then([&] { smaller = screen(); }).key(KEY_ENTER);
    browse(k);
    dir_key_set_handler(KEY_CTRL_V, saved);
    EXPECT_NE(larger.find("New file(s) are 1234 bytes larger"), std::string::npos) << larger;
    EXPECT_NE(larger.find("[PRESS ANY KEY TO RETURN TO TRUX]"), std::string::npos);
    EXPECT_NE(smaller.find("New file(s) are 56 bytes smaller"), std::string::npos) << smaller;
}

}  // namespace
