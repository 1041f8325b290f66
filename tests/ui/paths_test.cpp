/*
 * Checks the path helpers on a model DOS in which drive D: is a scratch directory: changing and
 * probing directories, completing a path, testing for files and adding a final backslash. The
 * first helpers work through DOS state, the current drive and one current directory per drive, so
 * the tests set both before a call and compare them after it. The helpers that edit a path in
 * place are run in a buffer with a guard byte behind the permitted size.
 */
#include "ui/paths.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "pc_fixture.h"

namespace {

namespace fs = std::filesystem;

// Drive D: is the scratch directory, holding X\, DOS\UTIL\ and FILE.TXT.
class PathsTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        fs::create_directories(fs::path(scratch) / "X");
        fs::create_directories(fs::path(scratch) / "DOS" / "UTIL");
        put_file("FILE.TXT", "data");
        pc::map_drive('D', scratch);
    }
    // DOS numbers drives from 1 in this call, so 'D' becomes 4, while dos_get_drive counts from 0
    // and gives 3 for D:. The directory comes back without a leading backslash, so the root is an
    // empty string.
    static std::string cwd_of(char drive) {
        char out[80] = {};
        EXPECT_EQ(dos_get_cwd(static_cast<uint8_t>(drive - 'A' + 1), out), 0);
        return out;
    }
};

TEST_F(PathsTest, ChangeDirEntersAndMakesTheDriveCurrent) {
    struct Case {
        const char* path;
        int result;
        uint8_t drive;      // current drive afterwards
        const char* d_cwd;  // D:'s current directory afterwards
    } cases[] = {
        {"D:\\X\\", 0, 3, "X"},     {"D:\\", 0, 3, ""},          {"D:\\DOS\\UTIL", 0, 3, "DOS\\UTIL"},
        {"D:\\NONE", -1, 2, ""},    {"D:\\FILE.TXT", -1, 2, ""}, {"d:\\dos", 0, 3, "DOS"},
    };
    for (const auto& c : cases) {
        // Each case starts with C: current and D: at its root. A failed change must leave exactly
        // that: drive 2 and an empty directory.
        ASSERT_EQ(dos_chdir("D:\\"), 0);
        ASSERT_EQ(change_dir("C:\\"), 0);
        EXPECT_EQ(dos_get_drive(), 2);
        EXPECT_EQ(cwd_of('C'), "");
        EXPECT_EQ(change_dir(c.path), c.result) << c.path;
        EXPECT_EQ(dos_get_drive(), c.drive) << c.path;
        EXPECT_EQ(cwd_of('D'), c.d_cwd) << c.path;
    }
    // Without a drive the current drive is kept.
    ASSERT_EQ(change_dir("D:\\"), 0);
    EXPECT_EQ(change_dir("DOS\\UTIL\\"), 0);
    EXPECT_EQ(cwd_of('D'), "DOS\\UTIL");
}

TEST_F(PathsTest, DirValidReturnsToWhereItWas) {
    ASSERT_EQ(change_dir("D:\\DOS"), 0);
    // dos_chdir sets the directory of C: but does not make it the current drive, so the relative
    // names below are still looked up in D:\DOS.
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    EXPECT_EQ(dir_valid("UTIL"), 1);
    EXPECT_EQ(dir_valid("NONE"), 0);
    EXPECT_EQ(dos_get_drive(), 3);
    EXPECT_EQ(cwd_of('D'), "DOS");
    // Another drive's current directory stays where the test left it.
    ASSERT_EQ(dos_chdir("D:\\"), 0);
    ASSERT_EQ(change_dir("C:\\"), 0);
    EXPECT_EQ(dir_valid("D:\\X"), 1);
    EXPECT_EQ(dos_get_drive(), 2);
    EXPECT_EQ(cwd_of('C'), "");
    EXPECT_EQ(cwd_of('D'), "X");
}

TEST_F(PathsTest, FullPathUsesTheDrivesCurrentDirectory) {
    ASSERT_EQ(dos_chdir("D:\\DOS\\UTIL"), 0);
    std::string long_rest(70, 'n');
    struct Case {
        std::string in, out;
    } cases[] = {
        {"d:readme", "D:\\DOS\\UTIL\\README"},
        {"D:", "D:\\DOS\\UTIL\\"},
        {"D:SUB\\NAME", "D:\\DOS\\UTIL\\SUB\\NAME"},
        {"D:\\X", "D:\\X"},
        {"d:\\x", "d:\\x"},
        {"readme", "readme"},
        {"", ""},
        {"D:" + long_rest, "D:" + std::string(70, 'N')},
    };
    for (const auto& c : cases) {
        char buf[kPathSize + 8];
        std::memset(buf, 'Z', sizeof buf);
        std::strcpy(buf, c.in.c_str());
        full_path(buf);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
        // The guard byte shows a write past kPathSize.
        EXPECT_EQ(buf[kPathSize], 'Z') << c.in;
    }
    ASSERT_EQ(dos_chdir("D:\\"), 0);
    char root[kPathSize] = "D:NAME";
    full_path(root);
    // The root already ends in a backslash, so no second one may be added.
    EXPECT_STREQ(root, "D:\\NAME");
}

TEST_F(PathsTest, ExistenceTests) {
    put_file(".hidden", "h");
    fs::create_directories(fs::path(scratch) / "X" / "SUB");
    // A root counts as a directory even on Q:, which is not mapped. D:\X\*.* finds no file because
    // X holds only a directory.
    struct Case {
        const char* path;
        int dir, file;
    } cases[] = {
        {"D:\\", 1, 0},          {"Q:\\", 1, 0},          {"D:\\X", 1, 0},
        {"D:\\X\\SUB", 1, 0},    {"D:\\FILE.TXT", 0, 1},  {"D:\\*.TXT", 0, 1},
        {"D:\\NONE", 0, 0},      {"D:\\NONE\\F", 0, 0},   {"D:\\*.ZIP", 0, 0},
        {"D:\\*.*", 0, 1},       {"D:\\X\\*.*", 0, 0},     {"D:\\X\\S?B", 0, 0},   // a wildcard names no directory
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dir_exists(c.path), c.dir) << c.path;
        EXPECT_EQ(file_exists(c.path), c.file) << c.path;
    }
    // Hidden files are found too.
    std::string hidden = dos(".hidden");
    ASSERT_FALSE(hidden.empty());
    EXPECT_EQ(file_exists(hidden.c_str()), 1);

    // The caller's transfer address is left as it was.
    FarPtr mine = pc::static_alloc(sizeof(DosFindData));
    // DOS searches write their result to the transfer address. Both helpers search, so they must
    // put the caller's address back.
    dos_set_dta(mine);
    dir_exists("D:\\X");
    file_exists("D:\\FILE.TXT");
    EXPECT_TRUE(dos_get_dta() == mine);
}

TEST(Paths, AddSlash) {
    // 79 characters, the longest path in the test, has no room for a backslash and stays
    // unchanged; with 78 it still fits. Names without a backslash, with a wildcard or with a dot
    // in any part are left alone too.
    std::string long79 = "C:\\" + std::string(76, 'D');
    struct Case {
        std::string in, out;
    } cases[] = {
        {"C:\\DIR", "C:\\DIR\\"}, {"C:\\DIR\\", "C:\\DIR\\"}, {"DIR", "DIR"},
        {"C:\\DIR.OLD", "C:\\DIR.OLD"}, {"C:\\*", "C:\\*"}, {"C:\\A?", "C:\\A?"},
        {"C:\\A.B\\SUB", "C:\\A.B\\SUB"}, {"\\", "\\"}, {"", ""},
        {long79.substr(0, 78), long79.substr(0, 78) + "\\"}, {long79, long79},
    };
    for (const auto& c : cases) {
        char buf[kPathSize + 8];
        std::memset(buf, 'Z', sizeof buf);
        std::strcpy(buf, c.in.c_str());
        path_add_slash(buf);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
        EXPECT_EQ(buf[kPathSize], 'Z');
    }
}

}  // namespace
