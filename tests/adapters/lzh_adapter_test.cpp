// trux-lha with the lines of the LZH definition (LHA version below 205)
// and the list-file lines of its alternative.
#include "adapters/adapter_fixture.h"

namespace {

// Runs trux-lha command lines against real archives and judges them by exit status, the files left
// on disk and the member names read back. SetUp writes four source files, packs them from inside
// src into t.lzh and makes an empty out, so {D} in a command line stands for the directory that
// holds all three. Extraction runs with out as its current directory, since that is where members
// land. Tests change t.lzh and src as they go, so the order of steps within a test matters.
class LzhAdapterTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        for (const char* f : {"A.TXT", "B.TXT", "README", "SUB/C.TXT"}) put(std::string("src/") + f, content(f));
        // "z": stored, so that a test can damage a member's data.
        must({"jlha", "az", "../t.lzh", "A.TXT", "B.TXT", "README", "SUB/C.TXT"}, "src");
        std::filesystem::create_directories(p("out"));
    }
};

TEST_F(LzhAdapterTest, ExtractsWithAndWithoutDirectories) {
    // The list has CRLF line ends and a backslash in the path. A carriage return left on a name
    // would make it match no member.
    put("x.lst", "SUB\\C.TXT\r\nA.TXT\r\n");
    struct Case {
        const char* line;
        std::vector<std::string> tree;
    } cases[] = {
        {"x /c {D}/t.lzh SUB\\C.TXT", {"C.TXT"}},
        {"x /c /x {D}/t.lzh SUB\\C.TXT", {"SUB/", "SUB/C.TXT"}},
        {"x /c {D}/t.lzh sub\\c.txt", {"C.TXT"}},
        {"x /m {D}/t.lzh *.*", {"A.TXT", "B.TXT", "C.TXT", "README"}},
        {"e /c {D}/t.lzh @{D}/x.lst", {"A.TXT", "C.TXT"}},
    };
    for (const auto& c : cases) {
        // The whole directory is compared below, so files from the case before must go first; flat
        // and /x results would otherwise mix.
        std::filesystem::remove_all(p("out"));
        std::filesystem::create_directories(p("out"));
        Ran r = line("trux-lha", c.line, "out");
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r;
        EXPECT_EQ(tree("out"), c.tree) << c.line;
        for (const auto& f : c.tree) {
            if (f.back() == '/') continue;
            // content is keyed by the source path, so a C.TXT extracted flat has to hold the text
            // written for SUB/C.TXT.
            EXPECT_EQ(get("out/" + f), content(f == "C.TXT" ? "SUB/C.TXT" : f)) << f;
        }
    }
    // lhasa reports a name that matched nothing as success.
    EXPECT_NE(line("trux-lha", "x /c {D}/t.lzh NONE.TXT", "out").status, 0);
}

TEST_F(LzhAdapterTest, ExistingFilesFollowTheSwitches) {
    struct Case {
        const char* line;
        const char* disk_date;
        bool replaced;
    } cases[] = {
        {"x /c /m {D}/t.lzh A.TXT", "2030-01-01 00:00:00", true},
        {"x /m {D}/t.lzh *.*", "2030-01-01 00:00:00", false},
        {"x /m {D}/t.lzh *.*", "2000-01-01 00:00:00", true},
    };
    // The stored date of A.TXT has to lie between the two disk dates: under /m alone the 2030 file
    // stays and the 2000 file is replaced. With /c /m even the 2030 file is replaced.
    for (const auto& c : cases) {
        put("out/A.TXT", "on disk", c.disk_date);
        Ran r = line("trux-lha", c.line, "out");
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r;
        EXPECT_EQ(get("out/A.TXT"), c.replaced ? content("A.TXT") : "on disk") << c.line << " " << c.disk_date;
    }
    // By date this old file would be replaced, so its survival shows that the answer n on standard
    // input was obeyed. Declining still counts as success.
    put("out/A.TXT", "on disk", "2000-01-01 00:00:00");
    Ran r = line("trux-lha", "x /c {D}/t.lzh A.TXT", "out", std::string("n\n"));
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(get("out/A.TXT"), "on disk");
}

TEST_F(LzhAdapterTest, AddsWithEachPathOption) {
    // Stored paths start at the root without the leading slash: a test directory /tmp/x gives the
    // prefix tmp/x/src/.
    std::string root = d().substr(1) + "/src/";
    struct Case {
        const char* archive;
        const char* line;
        std::vector<std::string> names;
    } cases[] = {
        {"n0.lzh", "a {D}/n0.lzh {D}/src/*.*", {"A.TXT", "B.TXT", "README"}},
        {"n1.lzh", "a /x {D}/n1.lzh {D}/src/*.*", {root + "A.TXT", root + "B.TXT", root + "README"}},
        {"n2.lzh", "a /x /r {D}/n2.lzh {D}/src/*.*",
         {root + "A.TXT", root + "B.TXT", root + "README", root + "SUB/C.TXT"}},
        {"n3.lzh", "a {D}/n3.lzh @{D}/add.lst", {"A.TXT", "C.TXT"}},
    };
    put("add.lst", p("src/A.TXT") + "\r\n" + p("src/SUB/C.TXT") + "\r\n");
    for (const auto& c : cases) {
        Ran r = line("trux-lha", c.line);
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r;
        EXPECT_EQ(names(c.archive), c.names) << c.line;
    }
    EXPECT_EQ(trux_members("n0.lzh"), (std::vector<std::string>{"A.TXT", "B.TXT", "README"}));
    EXPECT_EQ(member("n0.lzh", "README"), content("README"));
    // jlha leaves no backup beside the archive.
    EXPECT_FALSE(exists("n0.bak"));
}

TEST_F(LzhAdapterTest, MovesFreshensAndUpdates) {
    put("mv/X.TXT", content("X.TXT"));
    Ran r = line("trux-lha", "m {D}/m.lzh {D}/mv/*.*");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(names("m.lzh"), std::vector<std::string>{"X.TXT"});
    EXPECT_EQ(tree("mv"), std::vector<std::string>{});

    // f.lzh starts with A.TXT and B.TXT. Freshening replaces A.TXT, which is newer on disk, and
    // must leave out NEW.TXT because it is no member yet. Updating then adds NEW.TXT and README,
    // but not SUB/C.TXT, as no /r is given.
    must({"jlha", "a", "../f.lzh", "A.TXT", "B.TXT"}, "src");
    put("src/A.TXT", "new A", "2030-01-01 00:00:00");
    put("src/NEW.TXT", "new file", "2030-01-01 00:00:00");
    // The freshen line has the directory and the pattern as two words.
    r = line("trux-lha", "f {D}/f.lzh {D}/src/ *.*");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(names("f.lzh"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(member("f.lzh", "A.TXT"), "new A");
    r = line("trux-lha", "u {D}/f.lzh {D}/src/*.*");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(names("f.lzh"), (std::vector<std::string>{"A.TXT", "B.TXT", "NEW.TXT", "README"}));
}

TEST_F(LzhAdapterTest, DeletesOneOrAList) {
    Ran r = line("trux-lha", "d {D}/t.lzh SUB\\C.TXT");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(names("t.lzh"), (std::vector<std::string>{"A.TXT", "B.TXT", "README"}));
    put("del.lst", "A.TXT\r\nB.TXT\r\n");
    r = line("trux-lha", "d {D}/t.lzh @{D}/del.lst");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("t.lzh"), std::vector<std::string>{"README"});
    EXPECT_NE(line("trux-lha", "d {D}/t.lzh NONE.TXT").status, 0);
    EXPECT_EQ(names("t.lzh"), std::vector<std::string>{"README"});
}

// jlha says 0 whatever happens; the archive read back tells.
TEST_F(LzhAdapterTest, JlhaFailuresAreCaughtAndAUsersBackupIsKept) {
    Ran r = line("trux-lha", "a {D}/nodir/x.lzh {D}/src/A.TXT");
    EXPECT_NE(r.status, 0) << r;
    EXPECT_FALSE(exists("nodir"));

    put("t.bak", "the user's own file");
    put("src/NEW.TXT", "new");
    r = line("trux-lha", "a {D}/t.lzh {D}/src/NEW.TXT");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(get("t.bak"), "the user's own file");
    // The four members from SetUp plus NEW.TXT.
    EXPECT_EQ(names("t.lzh").size(), 5u);
}

TEST_F(LzhAdapterTest, ADamagedArchiveFailsItsTest) {
    EXPECT_EQ(line("trux-lha", "t {D}/t.lzh ").status, 0);
    std::string good = get("t.lzh");
    damage("t.lzh", "this is README, line 3");
    EXPECT_NE(line("trux-lha", "t {D}/t.lzh ").status, 0);
    // A damaged header makes lhasa stop early, reporting success.
    std::string bad = good;
    // The first README in the bytes is the name in that member's header, ahead of its data.
    // Changing the byte four places before it therefore damages the header, and starting from the
    // bytes saved before damage() leaves the data intact.
    size_t at = bad.find("README");
    ASSERT_NE(at, std::string::npos);
    bad[at - 4] ^= 0x55;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the next command reads them.
    std::ofstream(p("t.lzh"), std::ios::binary) << bad;
    Ran r = line("trux-lha", "t {D}/t.lzh ");
    EXPECT_NE(r.status, 0) << r;
}

}  // namespace
