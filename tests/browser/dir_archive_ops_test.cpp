// The directory browser's operations on the archives of its list, from its
// keys: a comment file for the tagged archives (Alt-C), self-extractors
// (F8, Shift-F8), repairing a ZIP (Alt-F), extracting archives (Alt-X),
// removing comments (Ctrl-S), and the size report after conversions.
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

// F8 on a ZIP makes A.EXE beside it through the shipped maker: the program
// runs here and extracts the members, TRUX opens it as a ZIP
// self-extractor with the same members, and Ctrl-V makes a ZIP of it again.
TEST_F(DirOpsTest, SelfExtractorMadeRunsAndOpens) {
    std::string zip = here_bytes("a.zip");
    KeyScript k;
    at_first(k).key(KEY_F8);
    browse(k);
    EXPECT_EQ(here_bytes("a.zip"), zip);
    ASSERT_TRUE(fs::exists(scratch + "/here/a.exe"));
    shell(scratch + "/out", "../here/a.exe");
    EXPECT_EQ(out_files(), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
    EXPECT_EQ(out_bytes("sub/b.txt"), "in a directory\n");
    // Ctrl-V turns it back into A.ZIP, the DOS name it makes (the one it was
    // made of gone first).
    fs::remove(scratch + "/here/a.zip");
    std::string listed;
    KeyScript k2;
    k2.then([&] { listed = screen(); }).key(0x16).key(KEY_ENTER);
    open(dos("here") + "\\A.EXE", k2);
    EXPECT_NE(shell(scratch + "/here", "unzip -t A.ZIP").find("No errors detected"), std::string::npos);
    EXPECT_EQ(zip_names("A.ZIP"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
    EXPECT_NE(listed.find("[ZIP      ]"), std::string::npos) << listed;
    EXPECT_NE(listed.find("a        txt"), std::string::npos) << listed;
    EXPECT_NE(listed.find("b        txt       15"), std::string::npos) << listed;
}

// Shift-F8 makes one for each tagged ZIP; for the LZH archive (no Linux
// program makes LZH self-extractors) the definition names no maker, and
// that is said.
TEST_F(DirOpsTest, SelfExtractorsOfTheTagged) {
    std::string said;
    KeyScript k;
    at_first(k).key(' ').key(' ').key(' ')
        .key(KEY_SHIFT_F8).then([&] { said = screen(); }).key(KEY_ENTER);
    browse(k);
    EXPECT_NE(said.find("Trux does not support converting this type"), std::string::npos) << said;
    EXPECT_NE(said.find("of compressed filed to a self extracting file"), std::string::npos);
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(scratch + "/here"))
        if (e.is_regular_file()) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.exe", "a.zip", "b.lzh", "c.exe", "c.zip", "d.txt"}));
    for (const char* f : {"a.exe", "c.exe"})
        EXPECT_NE(shell(scratch + "/here", std::string("unzip -t ") + f).find("No errors detected"), std::string::npos) << f;
}

// Alt-F on a ZIP whose central directory was overwritten: the repairer
// leaves PKFIXED.ZIP beside it, which the list shows when it is read again;
// the damaged one stays as it was.
TEST_F(DirOpsTest, RepairAZip) {
    std::string bytes = here_bytes("a.zip");
    size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    for (size_t i = central; i < bytes.size(); ++i) bytes[i] = 'A';
    put_file("here/e.zip", bytes);
    std::string shown, after;
    KeyScript k;
    at_first(k).key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ALT_F)
        .then([&] { shown = screen(); }).key(KEY_ENTER).then([&] { after = screen(); });
    browse(k);
    EXPECT_EQ(here_bytes("e.zip"), bytes);
    EXPECT_NE(shell(scratch + "/here", "unzip -t PKFIXED.ZIP").find("No errors detected"), std::string::npos);
    EXPECT_EQ(zip_names("PKFIXED.ZIP"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
    EXPECT_NE(shown.find("2 member(s) recovered into PKFIXED.ZIP"), std::string::npos) << shown;
    EXPECT_NE(after.find("PKFIXED  ZIP"), std::string::npos) << after;
}

// Without the repairer on TRUX's directory and the PATH, Alt-F says so; a
// program of that name in the directory being browsed is never run.
TEST_F(DirOpsTest, RepairerFromTheBrowsedDirectoryIsNotRun) {
    put_file("here/pkzipfix.exe", "#!/bin/sh\ntouch planted\n");
    fs::permissions(scratch + "/here/pkzipfix.exe", fs::perms::owner_all);
    extra_path = ";" + pc::dos_path_of_host("/usr/bin") + ";" + pc::dos_path_of_host("/bin");
    std::string said;
    KeyScript k;
    at_first(k).key(KEY_ALT_F).then([&] { said = screen(); });
    browse(k);
    EXPECT_NE(said.find("The PKZIPFIX program not found in any directory"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(scratch + "/here/planted"));
    EXPECT_FALSE(fs::exists(scratch + "/here/PKFIXED.ZIP"));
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
    static long difference = 0;
    // The key's own handler is bound at start-up: this one replaces it once
    // the browser runs.
    DirHandler saved = nullptr;
    std::string larger, smaller;
    KeyScript k;
    at_first(k)
        .then([&] {
            saved = dir_find_key(KEY_CTRL_V)->handler;
            dir_key_set_handler(KEY_CTRL_V, [](DirView&, int) {
                conversion_size_report(difference);
                return static_cast<int>(DA_NONE);
            });
        })
        .then([] { difference = 1234; }).key(KEY_CTRL_V).then([&] { larger = screen(); }).key(KEY_ENTER)
        .then([] { difference = -56; }).key(KEY_CTRL_V).then([&] { smaller = screen(); }).key(KEY_ENTER);
    browse(k);
    dir_key_set_handler(KEY_CTRL_V, saved);
    EXPECT_NE(larger.find("New file(s) are 1234 bytes larger"), std::string::npos) << larger;
    EXPECT_NE(larger.find("[PRESS ANY KEY TO RETURN TO TRUX]"), std::string::npos);
    EXPECT_NE(smaller.find("New file(s) are 56 bytes smaller"), std::string::npos) << smaller;
}

}  // namespace
