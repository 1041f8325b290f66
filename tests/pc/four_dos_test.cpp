// The command processor answering as 4DOS: MOVE and DESCRIBE, and COPY,
// MOVE, DEL and REN keeping descript.ion in step with the files.
#include <filesystem>

#include "pc/multiplex.h"
#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;

// Gives the machine a second drive, E:, on a host directory of its own, so that moves between
// drives can be tested beside moves within D:.
class FourDos : public ShellTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.four_dos = true;
        return s;
    }
    // The base class sets up its machine before E: is mapped. mkdtemp writes the unique name into
    // the template, which is why that is a local array and not a string constant.
    void SetUp() override {
        ShellTest::SetUp();
        char tmpl[] = "/tmp/trux-test-e-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        other = tmpl;
        pc::map_drive('E', other);
    }
    void TearDown() override {
        fs::remove_all(other);
        ShellTest::TearDown();
    }
    std::string descriptions(const std::string& dir = "") {
        std::string rel = dir.empty() ? "descript.ion" : dir + "/descript.ion";
        return exists(rel) ? slurp(rel) : "<none>";
    }
    std::string other;
};

TEST_F(FourDos, AnswersAsFourDos) {
    Regs r;
    // The installation check on INT 2Fh: 4DOS makes itself known by answering 0x44DD in AX.
    r.ax = 0xD44D;
    r.bx = 0;
    int2f(r);
    EXPECT_EQ(r.ax, 0x44DD);
    EXPECT_EQ(run("VER"), "\r\n4DOS 4.02   DOS 6.22\r\n\r\n");
}

TEST_F(FourDos, DescribeSetsChangesAndRemovesDescriptions) {
    put_file("A.TXT", "a");
    put_file("B.TXT", "b");
    put_file("C.TXT", "c");
    put_file("IN.TXT", "from a file | not a pipe\r\nsecond line\r\n");
    // Inside quotes | and > are plain text; were > taken as redirection, a file named x would
    // appear, which is checked below.
    EXPECT_EQ(run("DESCRIBE A.TXT \"first | file > x\""), "");
    EXPECT_EQ(run("DESCRIBE B.TXT /D\"second file\""), "");
    EXPECT_EQ(descriptions(), "a.txt first | file > x\r\nb.txt second file\r\n");
    EXPECT_FALSE(exists("x"));
    // From a redirected input: its first line.
    EXPECT_EQ(run("DESCRIBE C.TXT < IN.TXT"), "Describe \"C.TXT\" : ");
    EXPECT_EQ(descriptions(), "a.txt first | file > x\r\nb.txt second file\r\nc.txt from a file | not a pipe\r\n");
    // Typed: the old description stands ready to be edited.
    type("\b\b\b\bFILE\r");
    // Four backspaces erase "file", each echoed as backspace, space, backspace, and then FILE is
    // typed in its place.
    EXPECT_EQ(run("DESCRIBE B.TXT"), "Describe \"B.TXT\" : second file\b \b\b \b\b \b\b \bFILE\r\n");
    EXPECT_EQ(descriptions(), "a.txt first | file > x\r\nb.txt second FILE\r\nc.txt from a file | not a pipe\r\n");
    // An empty one removes it; the file goes with its last line.
    EXPECT_EQ(run("DESCRIBE *.TXT \"\""), "");
    // The wildcard also matches IN.TXT, which has no description; that is no error and prints
    // nothing.
    EXPECT_EQ(descriptions(), "<none>");
    EXPECT_EQ(run("DESCRIBE NOSUCH.TXT \"x\""), "File not found - NOSUCH.TXT\r\n");
}

TEST_F(FourDos, OtherLinesAndWhatFollowsAControlDStayAsTheyWere) {
    put_file("A.TXT", "a");
    put_file("Z.TXT", "z");
    // The literal is split after \x04 because the e of "extra" is a hex digit and would be read as
    // part of the escape. The first line ends in a bare LF, which must survive the rewrite.
    put_file("descript.ion", "other.dat kept as it is\nA.TXT old\x04" "extra data\r\nz.txt zed\r\n");
    EXPECT_EQ(run("DESCRIBE a.txt \"new\""), "");
    // Only the edited line changes: its name is now in lower case, and the text from the control-D
    // on is kept.
    EXPECT_EQ(descriptions(), "other.dat kept as it is\na.txt new\x04" "extra data\r\nz.txt zed\r\n");
}

TEST_F(FourDos, CopyMoveDelAndRenCarryTheDescriptions) {
    put_file("SRC/A.TXT", "a");
    put_file("SRC/B.TXT", "b");
    put_file("SRC/C.TXT", "c");
    put_file("SRC/descript.ion", "a.txt about a\r\nb.txt about b\r\nc.txt about c\r\n");
    make_dir("DST");
    // Copied: the copy is described as the original.
    EXPECT_EQ(run("COPY SRC\\*.TXT DST"), "SRC\\A.TXT\r\nSRC\\B.TXT\r\nSRC\\C.TXT\r\n        3 file(s) copied\r\n");
    EXPECT_EQ(descriptions("DST"), "a.txt about a\r\nb.txt about b\r\nc.txt about c\r\n");
    EXPECT_EQ(run("COPY SRC\\A.TXT DST\\NEW.TXT"), "        1 file(s) copied\r\n");
    // A file new to the directory gets its line at the end, under the copy's name and with the
    // original's text.
    EXPECT_EQ(descriptions("DST"), "a.txt about a\r\nb.txt about b\r\nc.txt about c\r\nnew.txt about a\r\n");
    // Renamed: the description follows the name.
    EXPECT_EQ(run("REN DST\\NEW.TXT RENAMED.TXT"), "");
    EXPECT_EQ(descriptions("DST"), "a.txt about a\r\nb.txt about b\r\nc.txt about c\r\nrenamed.txt about a\r\n");
    // Deleted: gone with it.
    EXPECT_EQ(run("DEL DST\\B.TXT DST\\C.TXT"), "");
    EXPECT_EQ(descriptions("DST"), "a.txt about a\r\nrenamed.txt about a\r\n");
    // Moved, on the drive and to another: from one file to the other.
    EXPECT_EQ(run("MOVE SRC\\A.TXT DST\\RENAMED.TXT"), "D:\\SRC\\A.TXT -> D:\\DST\\RENAMED.TXT\r\n     1 file moved\r\n");
    EXPECT_EQ(descriptions("SRC"), "b.txt about b\r\nc.txt about c\r\n");
    EXPECT_EQ(slurp("DST/RENAMED.TXT"), "a");
    EXPECT_EQ(run("MOVE SRC\\*.TXT E:\\"),
              "D:\\SRC\\B.TXT -> E:\\B.TXT\r\nD:\\SRC\\C.TXT -> E:\\C.TXT\r\n     2 files moved\r\n");
    // The last two described files have left SRC, so its descriptions file is gone as well.
    EXPECT_EQ(descriptions("SRC"), "<none>");
    EXPECT_FALSE(exists("SRC/B.TXT"));
    // Read straight from the host, since slurp looks only under D:'s directory.
    std::ifstream e(other + "/descript.ion", std::ios::binary);
    std::string moved((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    EXPECT_EQ(moved, "b.txt about b\r\nc.txt about c\r\n");
    EXPECT_EQ(run("MOVE NOSUCH.TXT DST"), "File not found - NOSUCH.TXT\r\n     0 files moved\r\n");
    // Two sources need a directory as their target; the refusal comes without the usual count of
    // files moved.
    EXPECT_EQ(run("MOVE DST\\A.TXT DST\\RENAMED.TXT E:\\X.TXT"), "Not a directory - E:\\X.TXT\r\n");
}

TEST_F(FourDos, TheFileBrowsersBatchFileRunsWithItsDescriptions) {
    // The lines the file browser writes for a tagged copy, move and delete.
    put_file("SRC/A.TXT", "a");
    put_file("SRC/B.TXT", "b");
    put_file("SRC/C.TXT", "c");
    put_file("SRC/descript.ion", "a.txt about a\r\nb.txt about b\r\nc.txt about c\r\n");
    put_file("SRC/RO.TXT", "ro");
    make_dir("DST");
    // Lines end in a bare LF, targets end in a backslash to name a directory, and the del line has
    // a trailing space; the command processor has to accept all three.
    put_file("Z/DOS4COPY.BAT", "copy D:\\SRC\\A.TXT D:\\DST\\\nmove D:\\SRC\\B.TXT D:\\DST\\\ndel D:\\SRC\\C.TXT \n");
    run("D:\\Z\\DOS4COPY.BAT");
    EXPECT_EQ(slurp("DST/A.TXT"), "a");
    EXPECT_EQ(slurp("DST/B.TXT"), "b");
    EXPECT_TRUE(exists("SRC/A.TXT"));
    EXPECT_FALSE(exists("SRC/B.TXT"));
    EXPECT_FALSE(exists("SRC/C.TXT"));
    EXPECT_EQ(descriptions("SRC"), "a.txt about a\r\n");
    EXPECT_EQ(descriptions("DST"), "a.txt about a\r\nb.txt about b\r\n");
}

TEST_F(FourDos, WildcardsPassTheDescriptionsFileBy) {
    put_file("IN/A.TXT", "a");
    put_file("IN/descript.ion", "a.txt about a\r\n");
    make_dir("OUT");
    // The count is 1 although *.* could match descript.ion too; A.TXT's description still arrives,
    // as an entry written for the copy.
    EXPECT_EQ(run("COPY IN\\*.* OUT"), "IN\\A.TXT\r\n        1 file(s) copied\r\n");
    EXPECT_EQ(descriptions("OUT"), "a.txt about a\r\n");
    // The answer to DEL's question about *.* is queued beforehand, because run returns only when
    // the command is done.
    type("y");
    run("DEL IN\\*.*");
    EXPECT_FALSE(exists("IN/A.TXT"));
    EXPECT_EQ(descriptions("IN"), "<none>");
}

class PlainDos : public ShellTest {};

// Without the four_dos setting, COPY also leaves an existing descript.ion alone and the target
// directory gets none.
TEST_F(PlainDos, MoveAndDescribeAreFourDosOnly) {
    put_file("A.TXT", "a");
    EXPECT_EQ(run("MOVE A.TXT B.TXT"), "Bad command or file name\r\n");
    EXPECT_EQ(run("DESCRIBE A.TXT \"x\""), "Bad command or file name\r\n");
    make_dir("OUT");
    put_file("descript.ion", "a.txt about a\r\n");
    EXPECT_EQ(run("COPY A.TXT OUT"), "        1 file(s) copied\r\n");
    EXPECT_FALSE(exists("OUT/descript.ion"));
    EXPECT_EQ(run("VER"), "\r\nDOS Version 6.22\r\n\r\n");
}

}  // namespace
