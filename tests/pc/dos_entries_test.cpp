// Directory entries: mkdir, rmdir, delete, rename, attributes, and
// symbolic links, which are removed themselves and never followed.
#include <sys/stat.h>
#include <unistd.h>

#include "dos_fixture.h"

namespace {

class DosEntriesTest : public DosTest {
protected:
    // Gives the permission bits alone, without the file type. stat follows links, so a link
    // reports its target's mode. A path that cannot be read gives 0, the same as a file with no
    // permissions.
    mode_t mode_of(const std::string& rel) {
        struct stat st;
        return stat(host(rel).c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
};

TEST_F(DosEntriesTest, MakeAndRemoveDirectories) {
    put_file("FULL/X.TXT", "");
    put_file("A.TXT", "");
    make_dir("EMPTY");
    make_dir("CUR");
    // CUR is empty, so being the current directory of D: is the only ground for refusing to remove
    // it below.
    ASSERT_EQ(dos_chdir("D:\\CUR"), 0);
    // The rows run in order and depend on each other: NEW is created, refused a second time
    // because it exists, and removed by the last row. A trailing backslash is accepted for both
    // making and removing.
    struct Case {
        uint16_t (*op)(const char*);
        const char* path;
        uint16_t error;
    } cases[] = {
        {dos_mkdir, "D:\\NEW", 0},
        {dos_mkdir, "D:\\NEW", DOSERR_ACCESS_DENIED},        // exists
        {dos_mkdir, "D:\\A.TXT", DOSERR_ACCESS_DENIED},      // a file has the name
        {dos_mkdir, "D:\\NO\\NEW", DOSERR_PATH_NOT_FOUND},
        {dos_mkdir, "D:\\TRAIL\\", 0},
        {dos_mkdir, "D:\\", DOSERR_ACCESS_DENIED},
        {dos_rmdir, "D:\\FULL", DOSERR_ACCESS_DENIED},       // not empty
        {dos_rmdir, "D:\\CUR", DOSERR_ACCESS_DENIED},        // D:'s current directory
        {dos_rmdir, "D:\\A.TXT", DOSERR_PATH_NOT_FOUND},
        {dos_rmdir, "D:\\MISSING", DOSERR_PATH_NOT_FOUND},
        {dos_rmdir, "D:\\EMPTY\\", 0},
        {dos_rmdir, "D:\\NEW", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.op(c.path), c.error) << c.path;
    // The host is checked as well as the return codes, to show that refusals left the contents
    // alone and successes reached the disk.
    EXPECT_TRUE(host_exists("TRAIL"));
    EXPECT_FALSE(host_exists("EMPTY"));
    EXPECT_FALSE(host_exists("NEW"));
    EXPECT_TRUE(host_exists("FULL/X.TXT"));
}

TEST_F(DosEntriesTest, DeleteRefusesReadOnlyFilesAndDirectories) {
    put_file("RO.TXT", "");
    // The host would allow this removal, since POSIX looks at the directory's permissions and not
    // the file's. The refusal therefore has to come from the DOS layer.
    chmod(host("RO.TXT").c_str(), 0444);
    put_file(".hidden", "");
    put_file("OK.TXT", "");
    make_dir("DIR");
    // Delete takes one name and expands no wildcard, so *.TXT is simply a file that is not found.
    // A missing file and a missing directory on the way to it give different errors. The dot file
    // is reached by its alias, HIDDEN~1.
    struct Case {
        const char* path;
        uint16_t error;
    } cases[] = {
        {"D:\\RO.TXT", DOSERR_ACCESS_DENIED}, {"D:\\DIR", DOSERR_ACCESS_DENIED},
        {"D:\\NONE.TXT", DOSERR_FILE_NOT_FOUND}, {"D:\\NODIR\\A", DOSERR_PATH_NOT_FOUND},
        {"D:\\*.TXT", DOSERR_FILE_NOT_FOUND},   {"D:\\HIDDEN~1", 0},
        {"D:\\ok.txt", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_delete(c.path), c.error) << c.path;
    EXPECT_TRUE(host_exists("RO.TXT"));
    EXPECT_FALSE(host_exists(".hidden"));
    EXPECT_FALSE(host_exists("OK.TXT"));
}

TEST_F(DosEntriesTest, RenameMovesWithinADriveOnly) {
    put_file("A.TXT", "a");
    put_file("B.TXT", "b");
    put_file("lower.txt", "l");
    make_dir("SUB");
    make_dir("TREE/INNER");
    // Order matters: the refused rows leave A.TXT in place for the move that succeeds, and TREE
    // must already be under SUB before the attempt to move it inside itself. LOWER.TXT and
    // Lower.Txt name the same entry, so finding the target present must not count as an overwrite.
    // The last row has no drive letter and works on the current drive.
    struct Case {
        const char* from;
        const char* to;
        uint16_t error;
    } cases[] = {
        {"D:\\A.TXT", "D:\\B.TXT", DOSERR_ACCESS_DENIED},      // never overwrites
        {"D:\\A.TXT", "C:\\A.TXT", DOSERR_NOT_SAME_DEVICE},
        {"D:\\NONE", "D:\\X", DOSERR_FILE_NOT_FOUND},
        {"D:\\A.TXT", "D:\\NODIR\\A.TXT", DOSERR_PATH_NOT_FOUND},
        {"D:\\A.TXT", "D:\\SUB\\MOVED.TXT", 0},
        {"D:\\TREE", "D:\\SUB\\TREE", 0},                       // directories move too
        {"D:\\SUB\\TREE", "D:\\SUB\\TREE\\INNER\\X", DOSERR_ACCESS_DENIED},
        {"D:\\LOWER.TXT", "D:\\Lower.Txt", 0},                  // a change of case only
        {"B.TXT", "C.TXT", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_rename(c.from, c.to), c.error) << c.from << " -> " << c.to;
    EXPECT_EQ(read_all("D:\\SUB\\MOVED.TXT"), "a");
    EXPECT_TRUE(host_exists("SUB/TREE/INNER"));
    EXPECT_TRUE(host_exists("Lower.Txt"));
    // This holds only on a host file system that tells upper from lower case.
    EXPECT_FALSE(host_exists("lower.txt"));
    EXPECT_EQ(read_all("D:\\C.TXT"), "b");
}

TEST_F(DosEntriesTest, RenamingTheCurrentDirectoryOrItsParentIsRefused) {
    make_dir("TOP/CUR");
    ASSERT_EQ(dos_chdir("D:\\TOP\\CUR"), 0);
    // Moving TOP would take the current directory TOP\CUR along with it, so the parent is as
    // protected as the directory itself. Once D: is back at its root the same rename goes through.
    EXPECT_EQ(dos_rename("D:\\TOP", "D:\\OTHER"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_rename("D:\\TOP\\CUR", "D:\\TOP\\X"), DOSERR_ACCESS_DENIED);
    ASSERT_EQ(dos_chdir("D:\\"), 0);
    EXPECT_EQ(dos_rename("D:\\TOP", "D:\\OTHER"), 0);
}

TEST_F(DosEntriesTest, ReadOnlyIsTheWritePermission) {
    put_file("F.TXT", "");
    make_dir("DIR");
    uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("D:\\F.TXT", attr), 0);
    EXPECT_EQ(attr, ATTR_ARCHIVE);
    // Three attributes are requested, but only read-only has somewhere to be stored, as the host's
    // write permission. Hidden is accepted without an error and is missing when the attributes are
    // read back.
    ASSERT_EQ(dos_set_attr("D:\\F.TXT", ATTR_READONLY | ATTR_HIDDEN | ATTR_ARCHIVE), 0);
    // Read-only takes the write bit from owner, group and others alike; clearing it again need
    // only give the owner's back.
    EXPECT_EQ(mode_of("F.TXT") & 0222, 0u);
    EXPECT_EQ(dos_get_attr("D:\\F.TXT", attr), 0);
    EXPECT_EQ(attr, ATTR_READONLY | ATTR_ARCHIVE);   // hidden comes from the name only
    uint16_t h = 0;
    EXPECT_EQ(dos_open("D:\\F.TXT", OPEN_WRITE, h), DOSERR_ACCESS_DENIED);
    ASSERT_EQ(dos_set_attr("D:\\F.TXT", ATTR_ARCHIVE), 0);
    EXPECT_NE(mode_of("F.TXT") & 0200, 0u);
    // Works only because read-only was cleared just before.
    EXPECT_EQ(dos_delete("D:\\F.TXT"), 0);

    // The directory bit may be passed for something that is a directory already, but it cannot
    // turn a file into one.
    EXPECT_EQ(dos_set_attr("D:\\DIR", ATTR_DIRECTORY), 0);
    EXPECT_EQ(dos_get_attr("D:\\DIR", attr), 0);
    EXPECT_EQ(attr, ATTR_DIRECTORY);
    put_file("G.TXT", "");
    EXPECT_EQ(dos_set_attr("D:\\G.TXT", ATTR_DIRECTORY), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_set_attr("D:\\G.TXT", ATTR_VOLUME), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_get_attr("D:\\NONE", attr), DOSERR_FILE_NOT_FOUND);
    // The root has no entry in a parent directory, yet asking for it succeeds and reports a
    // directory.
    ASSERT_EQ(dos_get_attr("D:\\", attr), 0);
    EXPECT_EQ(attr, ATTR_DIRECTORY);
}

// A link inside the drive to a directory outside it: the directory can be
// browsed through the link, and removing the link leaves it alone.
TEST_F(DosEntriesTest, LinksAreRemovedThemselvesAndNeverFollowed) {
    put_file("outside/KEEP.TXT", "keep");
    // A read-only target makes a followed link visible: clearing attributes through it would add
    // write permission to this file.
    chmod(host("outside/KEEP.TXT").c_str(), 0444);
    make_dir("tree");
    // D: is narrowed to the tree, which puts the targets of the links outside the drive.
    pc::map_drive('D', host("tree"));
    ASSERT_EQ(symlink(host("outside").c_str(), host("tree/DLINK").c_str()), 0);
    ASSERT_EQ(symlink(host("outside/KEEP.TXT").c_str(), host("tree/FLINK").c_str()), 0);
    ASSERT_EQ(symlink(host("outside").c_str(), host("tree/DLINK2").c_str()), 0);
    ASSERT_EQ(symlink(host("nowhere").c_str(), host("tree/DANGLE").c_str()), 0);

    // A link takes the kind of its target, with the link bit added. DANGLE has no target and is
    // listed as a file. The mask 0x37 asks for directories, hidden and system entries as well as
    // plain files.
    EXPECT_EQ(find_all("D:\\*.*", 0x37), (std::vector<Hit>{{"DANGLE", ATTR_ARCHIVE | ATTR_LINK},
                                                         {"DLINK", ATTR_DIRECTORY | ATTR_LINK},
                                                         {"DLINK2", ATTR_DIRECTORY | ATTR_LINK},
                                                         {"FLINK", ATTR_ARCHIVE | ATTR_LINK}}));
    ASSERT_EQ(dos_chdir("D:\\DLINK"), 0);
    EXPECT_EQ(names("*.*"), std::vector<std::string>{"KEEP.TXT"});
    // Leaves the linked directory, so that D:'s current directory does not depend on a link that
    // is about to go.
    ASSERT_EQ(dos_chdir(".."), 0);

    // Clearing attributes through a link does not reach its target.
    EXPECT_EQ(dos_set_attr("D:\\FLINK", ATTR_ARCHIVE), 0);
    EXPECT_EQ(mode_of("outside/KEEP.TXT"), 0444u);

    // A link to a directory can be removed by delete as well as by rmdir, although delete refuses
    // a real directory. A link to a file goes only through delete, and a dangling one needs no
    // target to be removed.
    EXPECT_EQ(dos_delete("D:\\DLINK"), 0);
    EXPECT_EQ(dos_rmdir("D:\\DLINK2"), 0);
    EXPECT_EQ(dos_rmdir("D:\\FLINK"), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_delete("D:\\FLINK"), 0);
    EXPECT_EQ(dos_delete("D:\\DANGLE"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(host("tree")));
    // D: no longer reaches this file, so its DOS path has to come from another drive whose root
    // contains it.
    EXPECT_EQ(read_all(pc::dos_path_of_host(host("outside/KEEP.TXT"))), "keep");
}

}  // namespace

namespace {

// Malformed and hostile paths through every service: nothing crashes, and
// nothing outside the drive's directory is touched.
TEST_F(DosEntriesTest, HostilePathsStayInsideTheDrive) {
    put_file("outside/KEEP.TXT", "keep");
    make_dir("tree/SUB");
    put_file("tree/X", "");
    pc::map_drive('D', host("tree"));
    // Without C: and T: a path such as C:\tmp\x has no host directory behind it, which leaves the
    // tree under D: as the place to watch.
    pc::map_drive('C', "");
    pc::map_drive('T', "");
    const std::string tree = host("tree");
    // The list mixes empty and separator-only paths, climbs above the root, device names used as
    // directories, wildcards, control bytes, drives that are not mapped, and names around and
    // beyond the 255 bytes a host file name can usually have.
    const std::vector<std::string> paths = {
        "", "\\", "\\\\\\", ":", "D:", "D:..", "D:\\..\\..\\outside", "..\\outside\\KEEP.TXT",
        "D:\\.\\.\\..", "D:/../outside/KEEP.TXT", "\\..", "D:\\SUB\\..\\..\\KEEP.TXT",
        "D:\\a\\..\\..\\..\\x", "D:\\CON\\x", "D:\\NUL\\..\\x", "D:\\...", "D:\\*\\*", "D:\\?",
        "D:\\\x01\x7f\xff", "D:\\a.b.c.d.e", "Z:\\x", "0:\\x", "C:\\tmp\\x",
        std::string(259, 'a'), std::string(400, '\\'), "D:\\" + std::string(255, 'x'),
        "D:\\" + std::string(300, 'y'), "D:\\SUB\\" + std::string(250, 'z') + "\\w",
    };
    char out[128];
    uint16_t h = 0;
    uint8_t attr = 0;
    // The paths share one tree and one set of drives, so what an earlier path created, renamed or
    // deleted is still in effect for later ones. This is another reason the individual results are
    // not compared.
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        const char* c = p.c_str();
        // Whatever opens is closed at once, so that the long list cannot use up the file handles.
        if (dos_open(c, OPEN_READWRITE, h) == 0) {
            EXPECT_EQ(dos_close(h), 0);
        }
        if (dos_create(c, 0, h) == 0) {
            EXPECT_EQ(dos_close(h), 0);
        }
        if (dos_create_new(c, 0, h) == 0) {
            EXPECT_EQ(dos_close(h), 0);
        }
        // What each call answers does not matter: only that none reaches
        // outside the tree.
        (void)dos_mkdir(c);
        (void)dos_get_attr(c, attr);
        (void)dos_set_attr(c, ATTR_ARCHIVE);
        (void)dos_rename(c, "D:\\MOVED");
        (void)dos_rename("D:\\X", c);
        (void)dos_rename(c, "D:\\X");
        for (uint16_t e = dos_find_first(c, 0x37); e == 0; e = dos_find_next()) {
        }
        (void)dos_truename(c, out);
        std::string hp = pc::host_path_of(c);
        // An accepted path translates to nothing, to the null device, or to a host path that
        // begins with the tree's own.
        EXPECT_TRUE(hp.empty() || hp == "/dev/null" || hp.compare(0, tree.size(), tree) == 0) << hp;
        // Going back to the root gives the next relative path the same starting point, and keeps
        // the current directory from blocking the rmdir that follows.
        if (dos_chdir(c) == 0) {
            EXPECT_EQ(dos_chdir("D:\\"), 0);
        }
        (void)dos_delete(c);
        (void)dos_rmdir(c);
    }
    EXPECT_EQ(pc::dos_path_of_host(host("outside/KEEP.TXT")), "");   // no drive holds it now
    // The parent directory is mapped only after the loop, to look at the result from outside
    // without giving the paths above a way there.
    pc::map_drive('E', scratch);
    EXPECT_EQ(read_all("E:\\OUTSIDE\\KEEP.TXT"), "keep");
    // Exactly the two directories made at the start may be here; a third name would be something
    // written beside the tree. The listing of OUTSIDE also shows "." and "..", which a drive's
    // root does not have.
    EXPECT_EQ(names("E:\\*.*", 0x37), (std::vector<std::string>{"OUTSIDE", "TREE"}));
    EXPECT_EQ(names("E:\\OUTSIDE\\*.*", 0x37), (std::vector<std::string>{".", "..", "KEEP.TXT"}));
}

}  // namespace
