// trux-arj with the lines of the ARJ definition.
#include "adapters/adapter_fixture.h"

namespace {

// Every test starts with a t.arj of four members, one of them in a directory. SUB/C.TXT is what
// tells extraction with paths from extraction without, and a root name from a nested one. The
// sources stay in src for the tests that add or update.
class ArjAdapterTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        for (const char* f : {"A.TXT", "B.TXT", "README", "SUB/C.TXT"}) put(std::string("src/") + f, content(f));
        // "-m0" stores the data as it is, so the damage test can find README's text in the
        // archive; "-y" keeps arj from stopping at a question.
        must({"arj", "a", "-m0", "-e-", "-y", "../t.arj", "A.TXT", "B.TXT", "README", "SUB/C.TXT"}, "src");
        std::filesystem::create_directories(p("out"));
    }
};

TEST_F(ArjAdapterTest, ExtractsByNameListOrPattern) {
    put("x.lst", "SUB\\C.TXT\r\nA.TXT\r\n");
    // The status is part of each case because the last one must fail and leave out empty.
    struct Case {
        const char* line;
        std::vector<std::string> tree;
        int status;
    } cases[] = {
        {"e {D}/t.arj SUB\\C.TXT ", {"C.TXT"}, 0},
        {"x -jyco {D}/t.arj SUB\\C.TXT ", {"SUB/", "SUB/C.TXT"}, 0},
        {"e {D}/t.arj !{D}/x.lst ", {"A.TXT", "C.TXT"}, 0},
        {"e -u {D}/t.arj *.* ", {"A.TXT", "B.TXT", "C.TXT", "README"}, 0},
        // A plain name is the member at the root only.
        {"e {D}/t.arj C.TXT ", {}, 1},
    };
    for (const auto& c : cases) {
        // Each case needs an empty out, as the tree is compared whole and several cases extract
        // the same names.
        std::filesystem::remove_all(p("out"));
        std::filesystem::create_directories(p("out"));
        Ran r = line("trux-arj", c.line, "out");
        EXPECT_EQ(r.status, c.status) << c.line << "\n" << r;
        EXPECT_EQ(tree("out"), c.tree) << c.line;
        for (const auto& f : c.tree) {
            // The tree marks directories with a trailing slash, and these have no content to
            // compare.
            if (f.back() == '/') continue;
            // Content is made from the name given in SetUp. A file extracted without its path as
            // C.TXT therefore has to match the content of "SUB/C.TXT".
            EXPECT_EQ(get("out/" + f), content(f == "C.TXT" ? "SUB/C.TXT" : f)) << f;
        }
    }
    // The copy on disk is dated 2030 to show that "-y" overwrites whatever the age of the file.
    put("out/A.TXT", "on disk", "2030-01-01 00:00:00");
    Ran r = line("trux-arj", "e -y {D}/t.arj A.TXT ", "out");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(get("out/A.TXT"), content("A.TXT"));
}

TEST_F(ArjAdapterTest, AddsWithEachPathOptionAndFromAList) {
    // The leading slash is dropped: "/tmp/x" gives "tmp/x/src/".
    std::string root = d().substr(1) + "/src/";   // arj stores the path from the root
    // With "-e" alone the names lose their path; adding "-e-" keeps it from the root, and "-r"
    // also brings in SUB/C.TXT. Each case has its own archive, so no members carry over.
    struct Case {
        const char* archive;
        const char* line;
        std::vector<std::string> names;
    } cases[] = {
        {"n0.arj", "a -e {D}/n0.arj {D}/src/*.* ", {"A.TXT", "B.TXT", "README"}},
        {"n1.arj", "a -e -e- {D}/n1.arj {D}/src/*.* ", {root + "A.TXT", root + "B.TXT", root + "README"}},
        {"n2.arj", "a -e -e- -r {D}/n2.arj {D}/src/*.* ",
         {root + "A.TXT", root + "B.TXT", root + "README", root + "SUB/C.TXT"}},
        {"n3.arj", "a -e {D}/n3.arj !{D}/add.lst ", {"A.TXT", "C.TXT"}},
    };
    // The list gives full paths, yet the n3 case expects bare names, so "-e" has to work on listed
    // files too.
    put("add.lst", p("src/A.TXT") + "\r\n" + p("src/SUB/C.TXT") + "\r\n");
    for (const auto& c : cases) {
        Ran r = line("trux-arj", c.line);
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r;
        EXPECT_EQ(names(c.archive), c.names) << c.line;
    }
    EXPECT_EQ(trux_members("n0.arj"), (std::vector<std::string>{"A.TXT", "B.TXT", "README"}));
    EXPECT_EQ(member("n0.arj", "README"), content("README"));
}

TEST_F(ArjAdapterTest, MovesFreshensAndUpdates) {
    put("mv/X.TXT", content("X.TXT"));
    Ran r = line("trux-arj", "m -e {D}/m.arj {D}/mv/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(names("m.arj"), std::vector<std::string>{"X.TXT"});
    EXPECT_EQ(tree("mv"), std::vector<std::string>{});

    // This archive leaves out README on purpose. Freshening must then ignore both README and
    // NEW.TXT, though "*.*" matches them, and the update must add both.
    must({"arj", "a", "-y", "../f.arj", "A.TXT", "B.TXT"}, "src");
    put("src/A.TXT", "new A", "2022-01-01 00:00:00");
    put("src/NEW.TXT", "new file", "2022-01-01 00:00:00");
    r = line("trux-arj", "f -e {D}/f.arj {D}/src/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(names("f.arj"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(member("f.arj", "A.TXT"), "new A");
    r = line("trux-arj", "u -e {D}/f.arj {D}/src/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(names("f.arj"), (std::vector<std::string>{"A.TXT", "B.TXT", "NEW.TXT", "README"}));
}

TEST_F(ArjAdapterTest, DeletesOneOrAListAndFailsWhenNothingMatches) {
    // The member is named with a backslash, as DOS writes it, and has to match the one listed as
    // SUB/C.TXT.
    Ran r = line("trux-arj", "d {D}/t.arj SUB\\C.TXT ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(names("t.arj"), (std::vector<std::string>{"A.TXT", "B.TXT", "README"}));
    put("del.lst", "A.TXT\r\nB.TXT\r\n");
    r = line("trux-arj", "d {D}/t.arj !{D}/del.lst ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("t.arj"), std::vector<std::string>{"README"});
    // arj itself reports this as success.
    r = line("trux-arj", "d {D}/t.arj NONE.TXT ");
    // The adapter has to notice for itself that nothing matched, and the last member must survive
    // the attempt.
    EXPECT_NE(r.status, 0) << r;
    EXPECT_EQ(names("t.arj"), std::vector<std::string>{"README"});
}

TEST_F(ArjAdapterTest, TestsListsAndADamagedArchiveFails) {
    EXPECT_EQ(line("trux-arj", "t {D}/t.arj ").status, 0);
    Ran r = line("trux-arj", "v {D}/t.arj ");
    EXPECT_EQ(r.status, 0) << r;
    // The listing shows the path with a forward slash, although command lines name the member with
    // a backslash.
    EXPECT_NE(r.output.find("SUB/C.TXT"), std::string::npos) << r;
    damage("t.arj", "this is README, line 3");
    r = line("trux-arj", "t {D}/t.arj ");
    EXPECT_NE(r.status, 0) << r;
}

TEST_F(ArjAdapterTest, CommentsTheArchiveAndRemovesTheComment) {
    // Typed (an empty line ends it), then from a file.
    Ran r = line("trux-arj", "c {D}/t.arj ... ", "", std::string("typed comment\n\n"));
    EXPECT_EQ(r.status, 0) << r;
    // Only the 13 characters of the text are compared, so a line end kept after it does not
    // matter.
    EXPECT_EQ(trux_comment("t.arj").substr(0, 13), "typed comment");
    put("cmt.txt", "An ARJ comment\n");
    r = line("trux-arj", "c {D}/t.arj  -z{D}/cmt.txt");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_comment("t.arj").substr(0, 14), "An ARJ comment");
    // The removal line names the DOS null device.
    r = line("trux-arj", " C -zNUL -jzNUL {D}/t.arj ");
    EXPECT_EQ(r.status, 0) << r;
    // Taken literally, NUL would be an ordinary file name on Linux; here it has to mean an empty
    // comment.
    EXPECT_EQ(trux_comment("t.arj"), "");
    // Three comment changes must leave all four members in place.
    EXPECT_EQ(trux_members("t.arj").size(), 4u);
}

TEST_F(ArjAdapterTest, RefusesWhatLinuxCannotDo) {
    for (const char* l : {"a -e {D}/t.arj {D}/src/*.* -$", "f -je {D}/t.arj A.TXT"}) {
        // The bytes are read before each line, so a refusal that came only after the archive had
        // been touched would show.
        std::string before = get("t.arj");
        Ran r = line("trux-arj", l);
        EXPECT_NE(r.status, 0) << l << "\n" << r;
        EXPECT_EQ(get("t.arj"), before) << l;
    }
}

TEST_F(ArjAdapterTest, AnArchiveWithoutExtensionKeepsItsName) {
    // arj adds ".arj" to a name without an extension, so the adapter has to keep the name as
    // given.
    std::filesystem::copy_file(p("t.arj"), p("noext"));
    put("src/NEW.TXT", "new");
    Ran r = line("trux-arj", "a -e {D}/noext {D}/src/NEW.TXT ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_FALSE(exists("noext.arj"));
    // Four copied members and the new one make five, which proves that the existing archive was
    // extended and not a new one started.
    EXPECT_EQ(trux_members("noext").size(), 5u);
    EXPECT_EQ(line("trux-arj", "e {D}/noext NEW.TXT ", "out").status, 0);
    EXPECT_EQ(get("out/NEW.TXT"), "new");
}

}  // namespace
