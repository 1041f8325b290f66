// The UC2 reader with a stand-in for the UC program that does what TRUX
// relies on: "~D ARCHIVE" writes the archive's directory dump on standard
// output and leaves U$~RESLT.OK in the current directory. The stand-in's
// "archives" hold the dump it is to write after their signature, so each
// case says what the program writes. The dump runs through the exec front
// end's runner, the one start-up installs.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "archive/reader_kinds.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "exec/run_program.h"
#include "pc/clib/runtime.h"
#include "ui/paths.h"

namespace {

const std::string kSignature("UC2\x1a", 4);

class Uc2Test : public ReaderTest {
protected:
    // C: is the scratch directory too: the swapping executor runs the
    // command processor that TRUX's own environment names, C:\COMMAND.COM.
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.drives['C' - 'A'] = scratch;
        return s;
    }
    void SetUp() override {
        ReaderTest::SetUp();
        std::strcpy(cfg().swap_dirs, "T:\\");
        std::strcpy(cfg().uc_program, "UC");
        put_file("COMMAND.COM", "the command processor\r\n");
        rt_putenv("COMSPEC=T:\\COMMAND.COM");
        rt_putenv("PATH=T:\\BIN");
        // The stand-in: it writes the dump; FAIL makes it fail after that
        // (no marker), NOLIST take its output file away. (Its PATH is the
        // DOS one: host tools are named with their directories.)
        script("bin/uc", "[ \"$1\" = '~D' ] && [ -f \"$2\" ] || exit 2\n"
                         "/usr/bin/tail -c +5 \"$2\"\n"
                         "case \"$(/usr/bin/head -c 10 \"$2\")\" in\n"
                         "  *FAIL*) exit 3;;\n"
                         "  *NOLIST*) /bin/rm -f 'U$~LISTR.TMP';;\n"
                         "esac\n"
                         ": > 'U$~RESLT.OK'");
        std::filesystem::create_directories(host("arc"));
        ASSERT_EQ(change_dir(dos("arc").c_str()), 0);
        set_reader_program_runner(run_listing_program);
    }
    void TearDown() override {
        set_reader_program_runner(nullptr);
        ReaderTest::TearDown();
    }
    void script(const std::string& rel, const std::string& body) {
        std::string p = put_file(rel, "#!/bin/sh\n" + body + "\n");
        chmod(p.c_str(), 0755);
    }
    // Writes a UC2 archive whose dump is `lines` and reads it.
    int read_dump(const std::vector<std::string>& lines, const std::string& name = "T.UC2") {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        put_file("arc/" + name, kSignature + text);
        int rc = read_as(dos("arc/" + name), 'u');
        // Neither file stays behind.
        EXPECT_FALSE(std::filesystem::exists(host("arc/U$~LISTR.TMP")));
        EXPECT_FALSE(std::filesystem::exists(host("arc/U$~RESLT.OK")));
        return rc;
    }
    static std::vector<std::string> file(const std::string& name, int version, int size, bool os2 = false) {
        std::vector<std::string> v = {"   FILE", "      NAME=[" + name + "]", "      VERSION=" + std::to_string(version),
                                      "      SIZE=" + std::to_string(size), "      DATE(MDY)=03-04-1994",
                                      "      TIME(HMS)=10:20:31", "      ATTRIB=A"};
        if (os2) v.push_back("      TAG=[OS/2 EA]");
        return v;
    }
    static std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> v;
        for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
        return v;
    }
    std::string dir_of(int i) { return members[i].dir_name.is_null() ? "-" : members[i].dir_name.str(); }
};

const std::vector<std::string> kDirEntry = {"   DIR", "      NAME=[DOCS]", "      ATTRIB=D"};

TEST_F(Uc2Test, DumpOfSeveralDirectories) {
    ASSERT_EQ(read_dump(join({{"LIST [\\]"}, file("README.TXT", 1, 1234), kDirEntry,
                              {"LIST [\\DOCS]"}, file("GUIDE.DOC", 3, 500), file("GUIDE.DOC", 2, 480, true),
                              {"LIST [\\SRC\\LIB]"}, file("MAIN.C", 1, 99), {"LIST [\\EMPTY]", "END"}})),
              READ_OK);
    auto t = table('u');
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], row("README.TXT", 1, 1234, "1994-03-04", "10:20:30", ""));
    // Two versions of one member, the version in the SIZE column.
    EXPECT_EQ(t[1], row("DOCS/GUIDE.DOC", 3, 500, "1994-03-04", "10:20:30", ""));
    EXPECT_EQ(t[2], row("DOCS/GUIDE.DOC", 2, 480, "1994-03-04", "10:20:30", "OS/2-EA"));
    EXPECT_EQ(t[3].path, "SRC/LIB/MAIN.C");
    EXPECT_EQ(dir_of(0), "-");
    EXPECT_EQ(members[1].dir_name, members[2].dir_name);
    EXPECT_EQ(dir_of(3), "SRC\\LIB");
    EXPECT_EQ(archive_length, read_file("arc/T.UC2").size());
    EXPECT_EQ(identify("arc/T.UC2"), 'u');
    // The second read starts afresh: one slot per directory that has files.
    ASSERT_EQ(read_dump(join({{"LIST [\\A]"}, file("X.TXT", 1, 1), {"LIST [\\B]"}, file("Y.TXT", 1, 1), {"END"}})),
              READ_OK);
    EXPECT_STREQ(dir_names.slot(0), "A");
    EXPECT_STREQ(dir_names.slot(1), "B");
    EXPECT_STREQ(dir_names.slot(2), "");
}

TEST_F(Uc2Test, DumpsOfEveryShape) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int result;
        std::vector<std::string> paths;
    } cases[] = {
        {"lines of no known form are passed over",
         join({{"UC2 archiver dump", "", "LIST [\\]", "some note"}, file("A.TXT", 1, 1), {"      STRAY=1", "LIST [\\D]"},
               file("B.TXT", 1, 1), {"END"}}),
         READ_OK, {"A.TXT", "D/B.TXT"}},
        {"a dump that ends before END", join({{"LIST [\\]"}, file("A.TXT", 1, 1), {"LIST [\\D]"}, file("B.TXT", 1, 1)}),
         READ_STRUCTURE, {"A.TXT", "D/B.TXT"}},
        {"a dump that ends inside an entry", {"LIST [\\]", "   FILE", "      NAME=[A.TXT]"}, READ_STRUCTURE, {"A.TXT"}},
        {"nothing but END", {"END"}, READ_OK, {}},
        {"an empty dump", {}, READ_STRUCTURE, {}},
        {"names that are no DOS names",
         join({{"LIST [\\]"}, file("A VERY LONG NAME.TXT", 1, 1), file("README.FIRST", 1, 1), {"END"}}), READ_OK,
         {"NOTDOS.$$$", "NOTDOS.$$$"}},
        {"a line longer than the reader takes",
         join({{"LIST [\\]", "   FILE", "      NAME=[" + std::string(300, 'N') + "]"}, {"END"}}), READ_OK,
         {"NOTDOS.$$$"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_dump(c.lines), c.result);
        std::vector<std::string> paths;
        for (const auto& m : table('u')) paths.push_back(m.path);
        EXPECT_EQ(paths, c.paths);
    }
}

TEST_F(Uc2Test, TheUcProgramFailsOrCannotRun) {
    // It fails: no marker, result 1, whatever it wrote.
    const std::vector<std::string> dump = join({{"LIST [\\]"}, file("A.TXT", 1, 1), {"END"}});
    std::vector<std::string> failing = dump;
    failing.insert(failing.begin(), "FAIL");
    EXPECT_EQ(read_dump(failing), READ_STRUCTURE);
    EXPECT_EQ(members.count(), 0);
    // A marker left in the directory from before does not count.
    put_file("arc/U$~RESLT.OK", "");
    EXPECT_EQ(read_dump(failing), READ_STRUCTURE);
    EXPECT_EQ(members.count(), 0);
    // The marker, but no listing.
    EXPECT_EQ(read_dump({"NOLIST", "LIST [\\]", "END"}), READ_STRUCTURE);
    // Not on the PATH.
    rt_putenv("PATH=T:\\NOWHERE");
    EXPECT_EQ(read_dump({"LIST [\\]", "END"}), READ_STRUCTURE);
    // Not configured, or nothing to run it with.
    rt_putenv("PATH=T:\\BIN");
    EXPECT_EQ(read_dump({"LIST [\\]", "END"}), READ_OK);
    cfg().uc_program[0] = 0;
    EXPECT_EQ(read_dump({"LIST [\\]", "END"}), READ_STRUCTURE);
    std::strcpy(cfg().uc_program, "UC");
    set_reader_program_runner(nullptr);
    EXPECT_EQ(read_dump({"LIST [\\]", "END"}), READ_STRUCTURE);
}

TEST_F(Uc2Test, AProgramOfThatNameBesideTheArchiveIsNotRun) {
    script("arc/uc", ": > PLANTED.RAN\nexit 0");
    script("arc/UC.BAT", "");
    EXPECT_EQ(read_dump(join({{"LIST [\\]"}, file("A.TXT", 1, 1), {"END"}})), READ_OK);
    EXPECT_EQ(members.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(host("arc/PLANTED.RAN")));
    // A configured path is used as it is.
    std::strcpy(cfg().uc_program, "T:\\BIN\\UC");
    rt_putenv("PATH=T:\\NOWHERE");
    EXPECT_EQ(read_dump(join({{"LIST [\\]"}, file("A.TXT", 1, 1), {"END"}})), READ_OK);
    EXPECT_EQ(members.count(), 1);
}

TEST_F(Uc2Test, MaskAndTableLimit) {
    std::vector<std::string> lines = {"LIST [\\]"};
    for (int i = 0; i < 600; ++i) {
        auto f = file("F" + std::to_string(i) + (i % 2 ? ".TXT" : ".BIN"), 1, i);
        lines.insert(lines.end(), f.begin(), f.end());
    }
    lines.push_back("END");
    EXPECT_EQ(read_dump(lines), READ_OK);
    EXPECT_EQ(members.count(), 499);
    EXPECT_EQ(members.table_full, 1);
    std::strcpy(file_mask, "*.TXT");
    EXPECT_EQ(read_dump(lines), READ_OK);
    EXPECT_EQ(members.count(), 300);
    file_mask[0] = 0;
}

class Uc2FewSlotsTest : public Uc2Test {
protected:
    int dir_slots() const override { return 10; }
};

TEST_F(Uc2FewSlotsTest, MembersBeyondTheDirectorySlotsAreListedWithoutTheirDirectory) {
    std::vector<std::string> lines;
    for (int d = 0; d < 12; ++d) {
        lines.push_back("LIST [\\D" + std::to_string(d) + "]");
        auto f = file("F.TXT", 1, d);
        lines.insert(lines.end(), f.begin(), f.end());
    }
    lines.push_back("END");
    EXPECT_EQ(read_dump(lines), READ_DIR_FULL);
    // The member whose directory found no slot is still counted; the read
    // ends after its block.
    ASSERT_EQ(members.count(), 11);
    EXPECT_EQ(dir_of(9), "D9");
    EXPECT_EQ(dir_of(10), "-");
}

}  // namespace
