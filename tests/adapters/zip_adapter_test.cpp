// trux-zip and trux-unzip with the lines of the alternative ZIP definition.
#include "adapters/adapter_fixture.h"

namespace {

// Drives trux-zip and trux-unzip with command lines and checks the result through several readers:
// trux_members, the unzip listing behind zip_names, and the extracted files themselves. SetUp
// packs the sources into t.zip without compression, so that a test can find and damage a member's
// text, and makes an empty out as the current directory for extraction. Most tests build further
// archives beside t.zip, while the delete, comment and damage tests change t.zip itself.
class ZipAdapterTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        for (const char* f : {"A.TXT", "B.TXT", "README", "SUB/C.TXT"}) put(std::string("src/") + f, content(f));
        must({"zip", "-q", "-0", "-r", "../t.zip", "A.TXT", "B.TXT", "README", "SUB"}, "src");
        std::filesystem::create_directories(p("out"));
    }
    // Asks unzip for one name per line and sorts the result, so the order inside the archive does
    // not matter. Unlike trux_members, it also returns directory entries such as SUB/.
    std::vector<std::string> zip_names(const std::string& rel) {
        std::string text = must({"unzip", "-Z1", p(rel)});
        std::vector<std::string> names;
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l)) names.push_back(l);
        return sorted(names);
    }
};

TEST_F(ZipAdapterTest, ExtractsOneMemberWithAndWithoutItsDirectory) {
    struct Case {
        const char* line;
        std::vector<std::string> tree;
    } cases[] = {
        {"-C -j {D}/t.zip SUB/C.TXT ", {"C.TXT"}},
        {"-C {D}/t.zip SUB/C.TXT ", {"SUB/", "SUB/C.TXT"}},
        {"-C -j {D}/t.zip sub\\c.txt ", {"C.TXT"}},
        {"-u -C -j {D}/t.zip *.* ", {"A.TXT", "B.TXT", "C.TXT", "README"}},
    };
    // Rows one and two differ only in -j, which drops the directory. Row three shows that a
    // lower-case name with a backslash still finds SUB/C.TXT.
    for (const auto& c : cases) {
        std::filesystem::remove_all(p("out"));
        std::filesystem::create_directories(p("out"));
        Ran r = line("trux-unzip", c.line, "out");
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r;
        EXPECT_EQ(tree("out"), c.tree) << c.line;
        for (const auto& f : c.tree) {
            if (f.back() == '/') continue;
            EXPECT_EQ(get("out/" + f), content(f == "C.TXT" ? "SUB/C.TXT" : f)) << f;
        }
    }
}

TEST_F(ZipAdapterTest, ExistingFilesAreAskedAboutReplacedOrKept) {
    // Without -o or -u an existing file is asked about: n keeps it with status 0, y replaces it,
    // and no input at all keeps it with status 1. With -o a 2030 file is replaced unasked. With -u
    // the date decides, so the 2030 file stays and the 2000 file goes.
    struct Case {
        const char* line;
        const char* input;        // null: none
        const char* disk_date;
        bool replaced;
        int status;
    } cases[] = {
        {"-C -j {D}/t.zip A.TXT ", "n\n", "2000-01-01 00:00:00", false, 0},
        {"-C -j {D}/t.zip A.TXT ", "y\n", "2000-01-01 00:00:00", true, 0},
        {"-C -j {D}/t.zip A.TXT ", nullptr, "2000-01-01 00:00:00", false, 1},
        {"-o -C -j {D}/t.zip A.TXT ", nullptr, "2030-01-01 00:00:00", true, 0},
        {"-u -C -j {D}/t.zip *.* ", nullptr, "2030-01-01 00:00:00", false, 0},
        {"-u -C -j {D}/t.zip *.* ", nullptr, "2000-01-01 00:00:00", true, 0},
    };
    for (const auto& c : cases) {
        put("out/A.TXT", "on disk", c.disk_date);
        // Building a std::string from a null pointer is undefined, so a case without input takes
        // the call that passes none.
        Ran r = c.input ? line("trux-unzip", c.line, "out", std::string(c.input)) : line("trux-unzip", c.line, "out");
        EXPECT_EQ(r.status, c.status) << c.line << "\n" << r;
        EXPECT_EQ(get("out/A.TXT"), c.replaced ? content("A.TXT") : "on disk") << c.line << " " << c.disk_date;
        // No work file may stay behind, whether the member was replaced, declined or left without
        // an answer.
        for (const auto& f : tree("out")) EXPECT_EQ(f.find(".trux-"), std::string::npos) << f;
    }
}

TEST_F(ZipAdapterTest, AddsWithEachPathOptionAndFromAList) {
    // The pattern *.* has to take README, which has no dot, but without -r it must not reach into
    // SUB.
    Ran r = line("trux-zip", " -j {D}/n0.zip {D}/src/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("n0.zip"), (std::vector<std::string>{"A.TXT", "B.TXT", "README"}));
    EXPECT_EQ(member("n0.zip", "README"), content("README"));

    std::string root = d().substr(1) + "/src/";   // zip stores the path from the root
    r = line("trux-zip", " {D}/n1.zip {D}/src/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(zip_names("n1.zip"), (std::vector<std::string>{root + "A.TXT", root + "B.TXT", root + "README"}));
    r = line("trux-zip", " -r {D}/n2.zip {D}/src/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(zip_names("n2.zip"),
              (std::vector<std::string>{root + "A.TXT", root + "B.TXT", root + "README", root + "SUB/C.TXT"}));

    // A relative specification keeps its directories from where it starts.
    r = line("trux-zip", " -r {D}/n5.zip SUB\\*.* A.TXT ", "src");
    EXPECT_EQ(r.status, 0) << r;
    // Run inside src, the names stay relative: SUB\*.* is stored as SUB/C.TXT, without the path
    // from the root that the absolute patterns above get.
    EXPECT_EQ(zip_names("n5.zip"), (std::vector<std::string>{"A.TXT", "SUB/C.TXT"}));

    // The add-from-directory line reads the list on its standard input.
    r = line("trux-zip", " -j {D}/n3.zip -@ ", "", p("src/A.TXT") + "\r\n" + p("src/SUB/C.TXT") + "\r\n");
    EXPECT_EQ(r.status, 0) << r;
    // The CRLF ends of the list must not become part of the names, and -j applies to listed files
    // too.
    EXPECT_EQ(trux_members("n3.zip"), (std::vector<std::string>{"A.TXT", "C.TXT"}));

    r = line("trux-zip", " -j {D}/n4.zip {D}/src/*.NONE ");
    EXPECT_NE(r.status, 0) << r;
    // A pattern that matches nothing has to fail without leaving an empty archive.
    EXPECT_FALSE(exists("n4.zip"));
}

TEST_F(ZipAdapterTest, MovesFreshensAndUpdates) {
    put("mv/X.TXT", content("X.TXT"));
    put("mv/Y.TXT", content("Y.TXT"));
    Ran r = line("trux-zip", "-m -j {D}/m.zip {D}/mv/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("m.zip"), (std::vector<std::string>{"X.TXT", "Y.TXT"}));
    EXPECT_EQ(tree("mv"), std::vector<std::string>{});

    must({"zip", "-q", "../f.zip", "A.TXT", "B.TXT"}, "src");
    // Nothing newer: zip's "nothing to do" is success.
    r = line("trux-zip", "-f -j {D}/f.zip {D}/src/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    // The 2022 date has to be later than the one A.TXT was packed with, or freshening would skip
    // it. NEW.TXT is newer too, but freshening passes over it because it is no member; the -u line
    // below then adds it together with README.
    put("src/A.TXT", "new A", "2022-01-01 00:00:00");
    put("src/NEW.TXT", "new file", "2022-01-01 00:00:00");
    r = line("trux-zip", "-f -j {D}/f.zip {D}/src/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("f.zip"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(member("f.zip", "A.TXT"), "new A");
    r = line("trux-zip", "-u -j {D}/f.zip {D}/src/*.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("f.zip"), (std::vector<std::string>{"A.TXT", "B.TXT", "NEW.TXT", "README"}));
}

TEST_F(ZipAdapterTest, DeletesAMemberInsideADirectory) {
    Ran r = line("trux-zip", "-d -j {D}/t.zip SUB/C.TXT ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(trux_members("t.zip"), (std::vector<std::string>{"A.TXT", "B.TXT", "README"}));
    r = line("trux-zip", "-d -j {D}/t.zip SUB\\NONE.TXT ");
    EXPECT_NE(r.status, 0) << r;
    // Still three: the failed delete took nothing, and the SUB/ directory entry is not counted
    // here.
    EXPECT_EQ(trux_members("t.zip").size(), 3u);
}

TEST_F(ZipAdapterTest, TestsAndListsAndADamagedArchiveFails) {
    Ran r = line("trux-unzip", "-t -j {D}/t.zip ");
    EXPECT_EQ(r.status, 0) << r;
    r = line("trux-unzip", "-v -j {D}/t.zip *.* ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_NE(r.output.find("SUB/C.TXT"), std::string::npos) << r;
    damage("t.zip", "this is README, line 3");
    r = line("trux-unzip", "-t -j {D}/t.zip ");
    EXPECT_NE(r.status, 0) << r;
}

TEST_F(ZipAdapterTest, CommentsTheArchiveAndAMember) {
    Ran r = line("trux-zip", "-z -j {D}/t.zip ", "", std::string("The archive's comment\n"));
    EXPECT_EQ(r.status, 0) << r;
    // The comment comes back without the newline that ended the input. The unzip call after <<
    // runs only if the comparison fails.
    EXPECT_EQ(trux_comment("t.zip"), "The archive's comment") << must({"unzip", "-z", p("t.zip")});

    // A file of the member's name in the current directory is not taken
    // in place of the member.
    put("A.TXT", "not the member");
    r = line("trux-zip", "-l -j {D}/t.zip A.TXT ", "", std::string("about A\n"));
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_NE(must({"unzip", "-l", p("t.zip")}).find("about A"), std::string::npos);
    // Commenting a member must not replace its data with the file of the same name written above.
    EXPECT_EQ(member("t.zip", "A.TXT"), content("A.TXT"));
}

TEST_F(ZipAdapterTest, RefusesTheMainDefinitionsSwitches) {
    for (const char* l : {" -a {D}/t.zip {D}/src/*.*", " -e -d {D}/t.zip SUB/C.TXT"}) {
        // Each line starts with a space and a dash, so index 2 is the switch letter: a picks
        // trux-zip, e picks trux-unzip.
        Ran r = line(l[2] == 'a' ? "trux-zip" : "trux-unzip", l, "out");
        EXPECT_NE(r.status, 0) << l;
        EXPECT_NE(r.output.find("unsupported switch"), std::string::npos) << r;
    }
    EXPECT_EQ(tree("out"), std::vector<std::string>{});
}

TEST_F(ZipAdapterTest, AnArchiveWithoutExtensionKeepsItsName) {
    std::filesystem::copy_file(p("t.zip"), p("noext"));
    Ran r = line("trux-zip", " -j {D}/noext {D}/src/SUB/C.TXT ");
    EXPECT_EQ(r.status, 0) << r;
    // zip adds .zip to an archive name that has no extension, so without care the new member would
    // land in noext.zip and noext would stay as it was.
    EXPECT_FALSE(exists("noext.zip"));
    // The four members and the SUB/ entry copied from t.zip, plus C.TXT, which -j stores beside
    // SUB/C.TXT rather than over it.
    EXPECT_EQ(zip_names("noext"), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "README", "SUB/", "SUB/C.TXT"}));
}

}  // namespace
