/*
 * Checks remove_tree and make_dir on a real host directory mapped as drive D:, looking at the
 * host's file system afterwards to see what was removed, kept or created. remove_tree returns 0
 * when the tree is gone and 1 when it refused the path or had to stop; its second argument turns
 * on the progress window. make_dir reads its path from the keyboard, so a KeyScript with the keys
 * is set up before the call. Steps added with then() inspect the screen between keys, and done()
 * tells whether the script ran to its end.
 */
#include "filemgmt/tree.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/memory.h"
#include "ui/key_script.h"

namespace {

namespace fs = std::filesystem;

// Drive D: is the scratch directory; the screen is set up.
class TreeTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        pc::map_drive('D', scratch);
        ASSERT_EQ(dos_chdir("D:\\"), 0);
    }
    void TearDown() override {
        // Protection has to come off before the base class tears down, as the host refuses to
        // delete what is still immutable or sits in a directory without write permission.
        for (const auto& p : pinned) set_immutable(p, false);
        for (const auto& p : locked) chmod(p.c_str(), 0755);
        KeyboardTest::TearDown();
    }
    fs::path host(const std::string& rel) const { return fs::path(scratch) / rel; }
    void mkdirs(const std::string& rel) { fs::create_directories(host(rel)); }
    // Looks at the entry itself without following a link, so a dangling link counts as there. An
    // error other than "not found" also counts as there.
    bool there(const std::string& rel) const {
        std::error_code ec;
        return fs::symlink_status(host(rel), ec).type() != fs::file_type::not_found;
    }

    // Makes a host file impossible to delete: immutable for root, whom
    // permissions do not stop, else a directory without write permission.
    // False when this machine allows neither.
    bool pin(const std::string& rel) {
        if (geteuid() == 0) {
            if (!set_immutable(host(rel), true)) return false;
            // Recorded only after the flag was set, so TearDown undoes just what was done.
            pinned.push_back(host(rel));
            return true;
        }
        // Deleting a file takes write permission on the directory holding it, so the parent is
        // changed and recorded, not the file.
        if (chmod(host(rel).parent_path().c_str(), 0555) != 0) return false;
        locked.push_back(host(rel).parent_path());
        return true;
    }
    // Sets or clears the immutable flag and returns false when the file cannot be opened or its
    // file system does not support the request.
    static bool set_immutable(const fs::path& p, bool on) {
        int fd = open(p.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        // The present flags are read first so that changing one bit keeps the others.
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return ok;
    }
    // Two lists because they are undone differently: pinned entries lose the immutable flag,
    // locked directories get mode 0755 back.
    std::vector<fs::path> pinned, locked;
};

TEST_F(TreeTest, RemovesEverythingBelowAndTheTopItself) {
    put_file("TOP/PLAIN.TXT", "p");
    put_file("TOP/RO.TXT", "r");
    // This name, like "Long Host Name.text" and ".git" below, is not a plain DOS 8.3 name. If the
    // walk missed such an entry, its directory would not be empty and could not be removed.
    put_file("TOP/.hidden", "h");
    put_file("TOP/SYS.BIN", "s");
    put_file("TOP/A/B/C/DEEP.TXT", "d");
    put_file("TOP/A/F.TXT", "f");
    put_file("TOP/A/Long Host Name.text", "l");
    mkdirs("TOP/EMPTY");
    mkdirs("TOP/A/EMPTY2");
    mkdirs("TOP/A/B/.git/objects");
    put_file("KEEP.TXT", "k");
    // TOP2 begins with the same letters as TOP, so a match by prefix would show up here.
    put_file("TOP2/KEEP.TXT", "k");
    // DOS refuses to delete a read-only file, so the walk has to clear the attribute first. The
    // directory C gets it too.
    ASSERT_EQ(dos_set_attr("D:\\TOP\\RO.TXT", ATTR_READONLY), 0);
    EXPECT_EQ(dos_set_attr("D:\\TOP\\SYS.BIN", ATTR_SYSTEM | ATTR_HIDDEN | ATTR_READONLY), 0);
    ASSERT_EQ(dos_set_attr("D:\\TOP\\A\\B\\C", ATTR_DIRECTORY | ATTR_READONLY), 0);

    EXPECT_EQ(remove_tree("d:\\top", 0), 0);
    EXPECT_FALSE(there("TOP"));
    EXPECT_TRUE(there("KEEP.TXT"));
    EXPECT_TRUE(there("TOP2/KEEP.TXT"));
    // The current directory is the parent of the removed top.
    EXPECT_EQ(dos_get_drive(), 3);
    char cwd[80] = {};
    // Drive 3 above is D: counted from A: as 0, while the 0 here asks for the current drive. DOS
    // gives the path without its leading backslash, so the root is an empty string.
    EXPECT_EQ(dos_get_cwd(0, cwd), 0);
    EXPECT_STREQ(cwd, "");
}

TEST_F(TreeTest, SomethingElseThanADirectoryIsLeftAlone) {
    put_file("FILE.TXT", "f");
    put_file("X/IN.TXT", "i");
    // Besides files and missing paths, the root is refused, both written plainly and reached as
    // "D:\X\..", as are an unmapped drive and an empty path. IN.TXT would be lost if either form
    // of the root were accepted.
    struct Case {
        const char* path;
    } cases[] = {{"D:\\FILE.TXT"}, {"D:\\NONE"}, {"D:\\NONE\\SUB"}, {"D:\\"}, {"D:\\X\\.."},
                 {"Q:\\X"}, {""}};
    for (const auto& c : cases) {
        EXPECT_EQ(remove_tree(c.path, 0), 1) << c.path;
        EXPECT_TRUE(there("FILE.TXT")) << c.path;
        EXPECT_TRUE(there("X/IN.TXT")) << c.path;
    }
    // These 93 characters must be refused as a whole; a path cut short could name a different
    // directory.
    std::string too_long = "D:\\" + std::string(90, 'A');
    EXPECT_EQ(remove_tree(too_long.c_str(), 0), 1);
}

TEST_F(TreeTest, DotNamesTheDirectoryItselfNotItsParent) {
    put_file("X/IN.TXT", "i");
    put_file("SIBLING/KEEP.TXT", "k");
    EXPECT_EQ(remove_tree("D:\\X\\.", 0), 0);
    EXPECT_FALSE(there("X"));
    EXPECT_TRUE(there("SIBLING/KEEP.TXT"));
}

TEST_F(TreeTest, LinksAreRemovedNeverFollowed) {
    put_file("OUT/KEEP.TXT", "outside");
    put_file("OUT/SUB/DEEP.TXT", "outside");
    put_file("OUTF.TXT", "outside file");
    // Clearing a read-only attribute through the link LFILE.TXT would change this mode, which is
    // why it is compared with 0444 at the end.
    chmod(host("OUTF.TXT").c_str(), 0444);
    put_file("TOP/IN.TXT", "i");
    mkdirs("TOP/SUB");
    fs::create_directory_symlink(host("OUT"), host("TOP/LDIR"));
    fs::create_directory_symlink(host("OUT"), host("TOP/SUB/LDIR2"));
    fs::create_symlink(host("OUTF.TXT"), host("TOP/LFILE.TXT"));
    // A lookup that follows links finds nothing here, yet the link still keeps TOP from being
    // empty.
    fs::create_symlink(host("MISSING"), host("TOP/DANGLING"));

    EXPECT_EQ(remove_tree("D:\\TOP", 0), 0);
    EXPECT_FALSE(there("TOP"));
    EXPECT_TRUE(there("OUT/KEEP.TXT"));
    EXPECT_TRUE(there("OUT/SUB/DEEP.TXT"));
    EXPECT_TRUE(there("OUTF.TXT"));
    struct stat st {};
    ASSERT_EQ(stat(host("OUTF.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST_F(TreeTest, ATopThatIsALinkGoesAsALink) {
    put_file("OUT/KEEP.TXT", "outside");
    put_file("OUTF.TXT", "outside file");
    fs::create_directory_symlink(host("OUT"), host("LTOP"));
    fs::create_symlink(host("OUTF.TXT"), host("LFILE"));

    EXPECT_EQ(remove_tree("D:\\LTOP", 0), 0);
    EXPECT_FALSE(there("LTOP"));
    EXPECT_TRUE(there("OUT/KEEP.TXT"));
    // A link to a file is not a directory.
    EXPECT_EQ(remove_tree("D:\\LFILE", 0), 1);
    EXPECT_TRUE(there("LFILE"));
    EXPECT_TRUE(there("OUTF.TXT"));
}

TEST_F(TreeTest, AnEntryThatCannotBeDeletedEndsTheWalk) {
    put_file("TOP/A/STUCK.TXT", "s");
    put_file("TOP/A/Z/GONE.TXT", "g");
    put_file("TOP/OTHER.TXT", "o");
    if (!pin("TOP/A/STUCK.TXT")) GTEST_SKIP() << "no way to make a file undeletable here";

    // Z is emptied and removed before the failure at STUCK.TXT. The failure then passes up through
    // A, so neither A nor TOP is removed.
    EXPECT_EQ(remove_tree("D:\\TOP", 0), 1);
    EXPECT_TRUE(there("TOP/A/STUCK.TXT"));
    // Below the stuck directory the walk had already done its work; the
    // rest of the tree stays.
    EXPECT_FALSE(there("TOP/A/Z"));
    EXPECT_TRUE(there("TOP"));
}

TEST_F(TreeTest, TheShownFormListsWhatItRemoves) {
    put_file("TOP/SUB/F1.TXT", "1");
    EXPECT_EQ(remove_tree("D:\\TOP", 1), 0);
    EXPECT_FALSE(there("TOP"));
    // The window: rows 5-20 over the full width, frame and fill in 0x78.
    EXPECT_EQ(static_cast<uint8_t>(screen_text(5, 0, 1)[0]), 0xD5);
    EXPECT_EQ(static_cast<uint8_t>(screen_text(20, 79, 1)[0]), 0xBE);
    EXPECT_EQ(screen_attr(5, 0), 0x78);
    EXPECT_EQ(screen_attr(12, 40), 0x78);
    // Newest line at the bottom, the older ones scrolled up.
    EXPECT_EQ(screen_text(19, 1, 78), "REMOVING DIR: TOP" + std::string(61, ' '));
    // The rows read upwards show the order of work: the file first, then the directory that held
    // it, then the top.
    EXPECT_EQ(screen_text(18, 1, 17), "REMOVING DIR: SUB");
    EXPECT_EQ(screen_text(17, 1, 21), "DELETING FILE: F1.TXT");
    EXPECT_EQ(static_cast<uint8_t>(screen_text(19, 79, 1)[0]), 0xB3);
}

// Centres the text as the error box does; an odd blank goes to the right. "Could not be created."
// has 21 characters, so a width of 78 gives 28 blanks before it and 29 after. The text must not be
// longer than the width.
std::string centred(const std::string& text, int width) {
    int left = (width - static_cast<int>(text.size())) / 2;
    return std::string(left, ' ') + text + std::string(width - left - text.size(), ' ');
}

TEST_F(TreeTest, MakeDirCreatesEveryMissingLevel) {
    mkdirs("A");
    KeyScript keys;
    // This step runs before a key is typed, so it sees the freshly drawn prompt.
    keys.then([] {
            EXPECT_EQ(screen_text(5, 12, 55), "[Enter DIR NAME to create - MUST INCLUDE DRIVE LETTER!]");
            EXPECT_EQ(screen_text(7, 20, 39), "[PRESS ENTER TO CREATE - ESC TO CANCEL]");
            EXPECT_EQ(screen_text(6, 1, 5), "DIR->");
            EXPECT_EQ(screen_attr(6, 40), 0x70);
        })
        .text("d:\\a\\b\\c")
        .key(KEY_ENTER);
    EXPECT_EQ(make_dir(), 0);
    EXPECT_TRUE(keys.done());
    // The path was typed in lower case. The existing A must be used, and B and C made below it
    // under upper-case names.
    EXPECT_TRUE(fs::is_directory(host("A/B/C")));
}

TEST_F(TreeTest, MakeDirAcceptsATrailingSlashAndAMissingRootSlash) {
    struct Case {
        const char* typed;
        // A trailing backslash is ignored, a path without a backslash after the colon lands in the
        // root here, and a doubled backslash counts as one.
        const char* made;
    } cases[] = {{"D:\\NEW\\", "NEW"}, {"D:TWO\\LEVELS", "TWO/LEVELS"}, {"D:\\X\\\\Y", "X/Y"}};
    for (const auto& c : cases) {
        KeyScript keys;
        keys.text(c.typed).key(KEY_ENTER);
        EXPECT_EQ(make_dir(), 0) << c.typed;
        EXPECT_TRUE(fs::is_directory(host(c.made))) << c.typed;
    }
}

TEST_F(TreeTest, MakeDirRefusesNamesWithoutDriveAndAsksAgain) {
    // The first two have a drive but no directory name, the next two have no drive, and the last
    // has a semicolon in place of the colon.
    const char* bad[] = {"D:\\", "D:", "AB", "DIR\\SUB", "D;\\X"};
    for (const char* name : bad) {
        KeyScript keys;
        keys.text(name)
            .key(KEY_ENTER)
            .then([] {
                EXPECT_EQ(screen_text(0, 32, 15), "[ERROR MESSAGE]");
                EXPECT_EQ(screen_text(1, 1, 78), centred("DIR name must include DRIVE LETTER and colon", 78));
                EXPECT_EQ(screen_text(2, 1, 78), centred("and must include a directory name", 78));
            })
            .key(' ')   // dismisses the error box
            .then([] { EXPECT_EQ(screen_text(6, 1, 5), "DIR->"); })
            .key(KEY_ESC);
        // Esc ends the prompt with 0, so 0 does not prove that a directory was made.
        EXPECT_EQ(make_dir(), 0) << name;
        EXPECT_TRUE(keys.done()) << name;
    }
    EXPECT_TRUE(fs::is_empty(scratch));
    // After the box the prompt takes a good name.
    KeyScript keys;
    // The blank dismisses the error box. Home and Ctrl+End then empty the field, so that a refused
    // "X" still standing there cannot become part of the new path.
    keys.text("X").key(KEY_ENTER).key(' ').key(KEY_HOME).key(KEY_CTRL_END).text("D:\\GOOD").key(KEY_ENTER);
    EXPECT_EQ(make_dir(), 0);
    EXPECT_TRUE(keys.done());
    EXPECT_TRUE(fs::is_directory(host("GOOD")));
}

TEST_F(TreeTest, MakeDirEscCreatesNothing) {
    KeyScript keys;
    keys.text("D:\\NOTMADE").key(KEY_ESC);
    EXPECT_EQ(make_dir(), 0);
    EXPECT_FALSE(there("NOTMADE"));
}

TEST_F(TreeTest, MakeDirReportsWhatCouldNotBeMade) {
    put_file("FILE.TXT", "f");
    KeyScript keys;
    // FILE.TXT is a regular file, so no level can be made below it. The box names the full path,
    // and make_dir returns 1 once the box is dismissed.
    keys.text("D:\\FILE.TXT\\SUB")
        .key(KEY_ENTER)
        .then([] {
            EXPECT_EQ(screen_text(1, 1, 78), centred("D:\\FILE.TXT\\SUB", 78));
            EXPECT_EQ(screen_text(2, 1, 78), centred("Could not be created.", 78));
        })
        .key(' ');
    EXPECT_EQ(make_dir(), 1);
    EXPECT_TRUE(keys.done());
    EXPECT_TRUE(fs::is_regular_file(host("FILE.TXT")));
}

}  // namespace
