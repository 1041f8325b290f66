// trux-pkpak and trux-pkunpak with the lines of the ARC definition.
#include <sys/stat.h>

#include "adapters/adapter_fixture.h"

namespace {

// Every test gets its own t.arc with three members, their sources left in src, and an empty out to
// extract into. Tests that add, freshen or delete state their results against these three names.
// README has no extension, which shows whether "*.*" is taken in its DOS sense of every file.
class ArcAdapterTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        for (const char* f : {"A.TXT", "B.TXT", "README"}) put(std::string("src/") + f, content(f));
        // "s": stored, so that a test can damage a member's data.
        must({"arc", "as", "../t.arc", "A.TXT", "B.TXT", "README"}, "src");
        std::filesystem::create_directories(p("out"));
    }
};

TEST_F(ArcAdapterTest, ExtractsByNameListOrPattern) {
    // The list has DOS line ends. A reader that kept the "\r" would look for a member "A.TXT\r"
    // and find nothing.
    put("$z.$", "A.TXT\r\nREADME\r\n");
    // The tree is all that out may hold afterwards, so an extra file fails a case just as a
    // missing one does: the list case must not bring out B.TXT.
    struct Case {
        const char* line;
        std::vector<std::string> tree;
    } cases[] = {
        {" -x {D}/t.arc A.TXT", {"A.TXT"}},
        {" -x {D}/t.arc @{D}/$z.$", {"A.TXT", "README"}},
        {" -n {D}/t.arc *.*", {"A.TXT", "B.TXT", "README"}},
    };
    for (const auto& c : cases) {
        // Without a clean out, A.TXT left by the first case would hide a failure to extract it in
        // the second.
        std::filesystem::remove_all(p("out"));
        std::filesystem::create_directories(p("out"));
        Ran r = line("trux-pkunpak", c.line, "out");
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r;
        EXPECT_EQ(tree("out"), c.tree) << c.line;
        for (const auto& f : c.tree) EXPECT_EQ(get("out/" + f), content(f)) << f;
    }
    // A name that matches no member has to show in the exit status. Files of the last case are
    // still in out, so its tree is not checked here.
    Ran r = line("trux-pkunpak", " -x {D}/t.arc NONE.TXT", "out");
    EXPECT_NE(r.status, 0) << r;
}

// arc's own "r" would run the member.
TEST_F(ArcAdapterTest, ExtractOverwriteNeverRunsAMember) {
    // The member is a shell command that would create "ran" in the scratch directory, so the
    // absence of that file proves the member was not executed.
    put("run/EVIL", "touch " + p("ran") + "\n");
    must({"arc", "a", "../evil.arc", "EVIL"}, "run");
    put("out/EVIL", "old", "2000-01-01 00:00:00");
    Ran r = line("trux-pkunpak", " -r {D}/evil.arc EVIL", "out");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(get("out/EVIL"), "touch " + p("ran") + "\n");
    EXPECT_FALSE(exists("ran"));
    // Extract-newer keeps a newer file on disk.
    put("out/EVIL", "newer", "2030-01-01 00:00:00");
    // Skipping the only matching member still counts as success.
    EXPECT_EQ(line("trux-pkunpak", " -n {D}/evil.arc *.*", "out").status, 0);
    EXPECT_EQ(get("out/EVIL"), "newer");
}

TEST_F(ArcAdapterTest, AddsFromSpecificationsAndAList) {
    // The mode is set outright so that the check below does not depend on the umask. An add that
    // put a newly created file in the archive's place could lose it.
    chmod(p("t.arc").c_str(), 0644);
    put("src/NEW.TXT", content("NEW.TXT"));
    Ran r = line("trux-pkpak", " -a {D}/t.arc {D}/src/NEW.TXT");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("t.arc"), (std::vector<std::string>{"A.TXT", "B.TXT", "NEW.TXT", "README"}));
    struct stat st;
    ASSERT_EQ(stat(p("t.arc").c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // "*.*" takes names without an extension too; a name an ARC archive
    // cannot hold is left out, and said so.
    put("src/LONGFILENAME.TXT", "long");
    r = line("trux-pkpak", " -a {D}/n.arc {D}/src/*.*");
    // The add is partial: the status reports the 16-character name, which is over ARC's limit of
    // 12, yet the other four files must be in the archive.
    EXPECT_NE(r.status, 0) << r;
    EXPECT_NE(r.output.find("LONGFILENAME.TXT"), std::string::npos) << r;
    EXPECT_EQ(trux_members("n.arc"), (std::vector<std::string>{"A.TXT", "B.TXT", "NEW.TXT", "README"}));
    EXPECT_EQ(member("n.arc", "README"), content("README"));

    // The list of a directory: "@" and the directory, then the names;
    // the directory may come as the DOS path it was written as.
    std::string dos = "C:" + d() + "\\SRC";
    // A scratch directory "/tmp/x" becomes "C:\TMP\X\SRC". The case is lost, so the adapter has to
    // find the real directory whatever the case of its letters.
    for (auto& c : dos) {
        if (c == '/') c = '\\';
        else c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const std::string& dir : {p("src"), dos}) {
        // Each form of the directory starts without an archive, otherwise members added by the
        // first would satisfy the check for the second.
        std::filesystem::remove(p("l.arc"));
        put("add.lst", "@" + dir + "\r\nA.TXT\r\nB.TXT\r\n");
        r = line("trux-pkpak", " -a {D}/l.arc @{D}/add.lst");
        EXPECT_EQ(r.status, 0) << dir << "\n" << r;
        EXPECT_EQ(trux_members("l.arc"), (std::vector<std::string>{"A.TXT", "B.TXT"})) << dir;
    }
}

TEST_F(ArcAdapterTest, MovesFreshensUpdatesAndDeletes) {
    put("mv/X.TXT", content("X.TXT"));
    Ran r = line("trux-pkpak", " -m {D}/m.arc {D}/mv/*.*");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("m.arc"), std::vector<std::string>{"X.TXT"});
    // A move deletes the source once it is in the archive, so mv ends up empty.
    EXPECT_EQ(tree("mv"), std::vector<std::string>{});

    put("src/A.TXT", "new A", "2030-01-01 00:00:00");
    put("src/NEW.TXT", "new file", "2030-01-01 00:00:00");
    // Freshening replaces A.TXT but must leave out NEW.TXT, which matches the pattern and is not
    // yet a member. The update below takes the same files and does add it.
    r = line("trux-pkpak", " -f {D}/t.arc {D}/src/*.*");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("t.arc"), (std::vector<std::string>{"A.TXT", "B.TXT", "README"}));
    EXPECT_EQ(member("t.arc", "A.TXT"), "new A");
    r = line("trux-pkpak", " -u {D}/t.arc {D}/src/*.*");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("t.arc"), (std::vector<std::string>{"A.TXT", "B.TXT", "NEW.TXT", "README"}));

    r = line("trux-pkpak", " -d {D}/t.arc NEW.TXT");
    EXPECT_EQ(r.status, 0) << r;
    put("del.lst", "A.TXT\r\nB.TXT\r\n");
    r = line("trux-pkpak", " -d {D}/t.arc @{D}/del.lst");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("t.arc"), std::vector<std::string>{"README"});
}

TEST_F(ArcAdapterTest, TestsListsAndADamagedArchiveFails) {
    EXPECT_EQ(line("trux-pkunpak", " -t {D}/t.arc ").status, 0);
    for (const char* adapter : {"trux-pkunpak", "trux-pkpak"}) {
        Ran r = line(adapter, " -vc {D}/t.arc ");
        EXPECT_EQ(r.status, 0) << adapter << "\n" << r;
        EXPECT_NE(r.output.find("README"), std::string::npos) << r;
    }
    // The phrase can be found in the archive because README is stored uncompressed. Once it is
    // altered, the data no longer fits the member's CRC.
    damage("t.arc", "this is README, line 3");
    EXPECT_NE(line("trux-pkunpak", " -t {D}/t.arc ").status, 0);
}

TEST_F(ArcAdapterTest, KeepsThePassword) {
    // The password follows the "g" without a space, both here and in the extraction line.
    Ran r = line("trux-pkpak", " -agSECRET {D}/p.arc {D}/src/A.TXT");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(line("trux-pkunpak", " -xgSECRET {D}/p.arc A.TXT", "out").status, 0);
    EXPECT_EQ(get("out/A.TXT"), content("A.TXT"));
}

// The definition sends "-c" and "-x" for comments: arc would re-pack the
// member and extract everything.
TEST_F(ArcAdapterTest, RefusesComments) {
    // The whole file is compared, since a re-packed member could leave the list of names
    // unchanged.
    std::string before = get("t.arc");
    for (const char* l : {" -c {D}/t.arc A.TXT", " -x {D}/t.arc "}) {
        Ran r = line("trux-pkpak", l, "out");
        EXPECT_NE(r.status, 0) << l;
        EXPECT_NE(r.output.find("comment"), std::string::npos) << r;
    }
    EXPECT_EQ(get("t.arc"), before);
    EXPECT_EQ(tree("out"), std::vector<std::string>{});
    // The split holds the other way too: the extracting adapter does not accept the adding
    // command.
    EXPECT_NE(line("trux-pkunpak", " -a {D}/t.arc {D}/src/A.TXT").status, 0);
}

}  // namespace
