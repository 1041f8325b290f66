// Host names as DOS sees them: 8.3 names upper-cased, everything else
// under a stable NAME~N.EXT alias that resolves back.
#include <algorithm>
#include <map>

#include "dos_fixture.h"

namespace {

class DosNamesTest : public DosTest {};

const std::map<std::string, std::string> kNames = {
    {"readme.txt", "README.TXT"},
    {"MAKEFILE", "MAKEFILE"},
    {"12345678.123", "12345678.123"},
    {"w!-(1)@.$_", "W!-(1)@.$_"},
    {"123456789", "123456~1"},
    {"data.html", "DATA~1.HTM"},
    {"a.b.c", "AB~1.C"},
    {".bashrc", "BASHRC~1"},
    {"my file.doc", "MYFILE~1.DOC"},
    {"a+b.txt", "A_B~1.TXT"},
    {"x[1];=.c", "X_1___~1.C"},
    {"caf\xc3\xa9.txt", "CAF__~1.TXT"},
    {"trailing.", "TRAILI~1"},
    {"nul.txt", "NUL~1.TXT"},
    {"REPORT.TXT", "REPORT.TXT"},   // keeps its name: first of a case clash
    {"Report.TXT", "REPORT~1.TXT"},
    {"report.txt", "REPORT~2.TXT"},
    {"Notes.txt", "NOTES~1.TXT"},   // the lower-case spelling is next after the upper-case one
    {"notes.txt", "NOTES.TXT"},
    {"LONGFI~1.TXT", "LONGFI~1.TXT"},   // a real 8.3 name is never taken by an alias
    {"longfilename.txt", "LONGFI~2.TXT"},
    {"longfilename2.txt", "LONGFI~3.TXT"},
};

TEST_F(DosNamesTest, HostNamesAppearAsDosNamesOrAliases) {
    for (const auto& [h, d] : kNames) put_file("n/" + h, h);
    std::vector<std::string> seen = names("D:\\N\\*.*", ATTR_HIDDEN);
    std::vector<std::string> want;
    for (const auto& [h, d] : kNames) want.push_back(d);
    std::sort(seen.begin(), seen.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(seen, want);

    for (const auto& [h, d] : kNames) {
        SCOPED_TRACE(h);
        EXPECT_EQ(pc::dos_path_of_host(host("n/" + h)), "D:\\N\\" + d);
        EXPECT_EQ(pc::host_path_of(("D:\\N\\" + d).c_str()), host("n/" + h));
        EXPECT_EQ(read_all("D:\\N\\" + d), h);
    }
}

TEST_F(DosNamesTest, ADirectoryReadAfreshGivesTheSameAliasesWhateverOrderItWasFilledIn) {
    const char* list[] = {"longfilename.txt", "longfilename2.txt", "another long one.doc", "zebra stripes"};
    for (const char* n : list) put_file(std::string("a/") + n, "");
    for (int i = 3; i >= 0; --i) put_file(std::string("b/") + list[i], "");
    std::vector<std::string> first = names("D:\\A\\*.*");
    EXPECT_EQ(first, names("D:\\B\\*.*"));
    EXPECT_EQ(first, (std::vector<std::string>{"ANOTHE~1.DOC", "LONGFI~1.TXT", "LONGFI~2.TXT", "ZEBRAS~1"}));
    reboot();
    EXPECT_EQ(names("D:\\A\\*.*"), first);
    EXPECT_EQ(names("D:\\B\\*.*"), first);
}

// Another program adds and removes files between two looks at a directory:
// every alias seen keeps naming its own file while that file exists, a new
// file takes a number no alias of the run has had, and the alias of a file
// that went names nothing. A new run numbers the directory afresh.
TEST_F(DosNamesTest, AnAliasSeenNeverComesToNameAnotherFile) {
    auto listed = [&] {
        std::vector<std::string> v = names("D:\\D\\*.*");
        std::sort(v.begin(), v.end());
        return v;
    };
    put_file("d/archive-b.zip", "b");
    put_file("d/archive-d.zip", "d");
    EXPECT_EQ(listed(), (std::vector<std::string>{"ARCHIV~1.ZIP", "ARCHIV~2.ZIP"}));
    struct Step {
        const char* add;      // host file another program makes (its content is its name), or null
        const char* remove;   // host file another program removes, or null
        std::vector<std::string> listed;
        std::vector<std::pair<std::string, std::string>> reads;   // DOS name, content
    } steps[] = {
        // Sorts first: a fresh read would call it ARCHIV~1.
        {"archive-a.zip", nullptr, {"ARCHIV~1.ZIP", "ARCHIV~2.ZIP", "ARCHIV~3.ZIP"},
         {{"ARCHIV~1.ZIP", "b"}, {"ARCHIV~2.ZIP", "d"}, {"ARCHIV~3.ZIP", "archive-a.zip"}}},
        {nullptr, "archive-b.zip", {"ARCHIV~2.ZIP", "ARCHIV~3.ZIP"},
         {{"ARCHIV~1.ZIP", "<error 2>"}, {"ARCHIV~2.ZIP", "d"}}},
        {"archive-c.zip", nullptr, {"ARCHIV~2.ZIP", "ARCHIV~3.ZIP", "ARCHIV~4.ZIP"},
         {{"ARCHIV~1.ZIP", "<error 2>"}, {"ARCHIV~4.ZIP", "archive-c.zip"}}},
        // A host name spelt like an alias of the run does not take it over...
        {"ARCHIV~1.ZIP", nullptr, {"ARCHIV~2.ZIP", "ARCHIV~3.ZIP", "ARCHIV~4.ZIP", "ARCHIV~5.ZIP"},
         {{"ARCHIV~1.ZIP", "<error 2>"}, {"ARCHIV~5.ZIP", "ARCHIV~1.ZIP"}}},
        // ... and the file that had it comes back to it.
        {"archive-b.zip", nullptr, {"ARCHIV~1.ZIP", "ARCHIV~2.ZIP", "ARCHIV~3.ZIP", "ARCHIV~4.ZIP", "ARCHIV~5.ZIP"},
         {{"ARCHIV~1.ZIP", "archive-b.zip"}, {"ARCHIV~5.ZIP", "ARCHIV~1.ZIP"}}},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.add ? st.add : st.remove);
        if (st.add) put_file(std::string("d/") + st.add, st.add);
        if (st.remove) std::filesystem::remove(host(std::string("d/") + st.remove));
        EXPECT_EQ(listed(), st.listed);
        for (const auto& [name, content] : st.reads) EXPECT_EQ(read_all("D:\\D\\" + name), content) << name;
    }
    reboot();
    EXPECT_EQ(listed(), (std::vector<std::string>{"ARCHIV~1.ZIP", "ARCHIV~2.ZIP", "ARCHIV~3.ZIP", "ARCHIV~4.ZIP",
                                                  "ARCHIV~5.ZIP"}));
    EXPECT_EQ(read_all("D:\\D\\ARCHIV~1.ZIP"), "ARCHIV~1.ZIP");   // a real 8.3 name keeps its own
    EXPECT_EQ(read_all("D:\\D\\ARCHIV~2.ZIP"), "archive-a.zip");
}

TEST_F(DosNamesTest, LookupsIgnoreCaseAndAcceptUnambiguousHostNames) {
    put_file("Mixed Dir/Some Long Name.txt", "long");
    put_file("Mixed Dir/readme.TXT", "readme");
    put_file("Mixed Dir/two words", "lower");
    put_file("Mixed Dir/TWO WORDS", "upper");
    struct Case {
        const char* path;
        const char* content;
    } cases[] = {
        {"D:\\mixed dir\\readme.txt", "readme"},
        {"d:/MIXED DIR/README.TXT", "readme"},
        {"D:\\MIXEDD~1\\ReadMe.Txt", "readme"},
        {"D:\\Mixed Dir\\some long name.TXT", "long"},
        {"D:\\Mixed Dir\\Some Long Name.txt", "long"},
        {"D:\\Mixed Dir\\SOMELO~1.TXT", "long"},
        {"D:\\Mixed Dir\\README.TXT.", "readme"},   // a trailing dot is no part of a name
        // Two host names that differ in case: each is found by its exact
        // name, neither by a third spelling.
        {"D:\\Mixed Dir\\two words", "lower"},
        {"D:\\Mixed Dir\\TWO WORDS", "upper"},
        {"D:\\Mixed Dir\\Two Words", "<error 2>"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_all(c.path), c.content) << c.path;
}

// Other programs change directories too: what they add or remove is seen
// at once, even within the same timestamp tick as our last look.
TEST_F(DosNamesTest, ChangesMadeBehindOurBackAreSeen) {
    put_file("X/A.TXT", "a");
    EXPECT_EQ(names("D:\\X\\*.*"), std::vector<std::string>{"A.TXT"});
    put_file("X/B.TXT", "b");
    EXPECT_EQ(read_all("D:\\X\\B.TXT"), "b");
    std::filesystem::remove(host("X/A.TXT"));
    EXPECT_EQ(read_all("D:\\X\\A.TXT"), "<error 2>");
    put_file("X/C.TXT", "c");
    EXPECT_EQ(names("D:\\X\\*.*"), (std::vector<std::string>{"B.TXT", "C.TXT"}));
}

TEST_F(DosNamesTest, CreatingByADosNameMakesThatHostName) {
    uint16_t h = 0;
    ASSERT_EQ(dos_create("D:\\New File.Txt", 0, h), 0);
    EXPECT_EQ(dos_close(h), 0);
    ASSERT_EQ(dos_mkdir("D:\\Sub Dir"), 0);
    ASSERT_EQ(dos_create("D:\\SUBDIR~1\\inner.c", 0, h), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_TRUE(host_exists("New File.Txt"));
    EXPECT_TRUE(host_exists("Sub Dir/inner.c"));
    EXPECT_EQ(names("D:\\*.*", ATTR_DIRECTORY), (std::vector<std::string>{"NEWFIL~1.TXT", "SUBDIR~1"}));
    // Names DOS keeps for wildcards, devices and redirection are refused.
    for (const char* bad : {"D:\\A*B", "D:\\A?", "D:\\A<B", "D:\\A|B", "D:\\A\"B"})
        EXPECT_EQ(dos_create(bad, 0, h), DOSERR_PATH_NOT_FOUND) << bad;
}

}  // namespace

namespace {

// What looking names up costs: the spellings a DOS name most likely has on
// the host are tried first; a directory is read only when they miss, and
// once for the run while it is unchanged; a search does not look at its
// directory again for every entry.
class DosLookupCostTest : public DosNamesTest {
protected:
    void SetUp() override {
        DosNamesTest::SetUp();
        for (int i = 0; i < 200; ++i) put_file("big/file" + std::to_string(i) + ".dat", "");
        put_file("big/readme.txt", "readme");
        put_file("big/DATA.BIN", "data");
        put_file("big/Long Name.txt", "long");
        put_file("big/Mixed.Txt", "mixed");
        // A directory that changed a moment ago is read again before it is
        // trusted; these are old enough not to be.
        usleep(30'000);
        reboot();
        reads_at_start = pc::directory_work().reads;   // the boot's own, of the program's directory
    }
    unsigned reads() const { return pc::directory_work().reads - reads_at_start; }
    unsigned reads_at_start = 0;
};

TEST_F(DosLookupCostTest, LikelySpellingsAreFoundWithoutReadingTheDirectory) {
    for (const char* path : {"D:\\BIG\\README.TXT", "d:\\big\\data.bin", "D:\\big\\Long Name.txt", "D:\\BIG\\FILE7.DAT"})
        EXPECT_NE(read_all(path).substr(0, 1), "<") << path;
    EXPECT_EQ(reads(), 0u);
    // A miss reads the directory once; later misses and a name in another
    // case use what was read.
    EXPECT_EQ(read_all("D:\\BIG\\NOPE.TXT"), "<error 2>");
    EXPECT_EQ(read_all("D:\\BIG\\EXPAND.EXE"), "<error 2>");
    EXPECT_EQ(read_all("D:\\BIG\\MIXED.TXT"), "mixed");
    EXPECT_EQ(read_all("D:\\BIG\\LONGNA~1.TXT"), "long");
    EXPECT_EQ(names("D:\\BIG\\R*.*"), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(reads(), 1u);
}

TEST_F(DosLookupCostTest, ASearchLooksAtItsDirectoryOnce) {
    unsigned before = pc::directory_work().checks;
    EXPECT_EQ(names("D:\\BIG\\*.*").size(), 204u);
    EXPECT_LE(pc::directory_work().checks - before, 3u);
    EXPECT_EQ(reads(), 1u);
}

}  // namespace
