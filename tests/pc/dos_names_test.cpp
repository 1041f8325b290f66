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

TEST_F(DosNamesTest, AliasesAreStableAndAddingANameMovesOnlyItsOwnGroup) {
    const char* list[] = {"longfilename.txt", "longfilename2.txt", "another long one.doc", "zebra stripes"};
    // Two directories with the same names, made in opposite orders.
    for (const char* n : list) put_file(std::string("a/") + n, "");
    for (int i = 3; i >= 0; --i) put_file(std::string("b/") + list[i], "");
    for (const char* n : list)
        EXPECT_EQ(pc::dos_path_of_host(host(std::string("a/") + n)).substr(5),
                  pc::dos_path_of_host(host(std::string("b/") + n)).substr(5));

    std::map<std::string, std::string> before;
    for (const char* n : list) before[n] = pc::dos_path_of_host(host(std::string("a/") + n));
    put_file("a/another longer name.doc", "");   // sorts after "another long one.doc"
    put_file("a/longfilename0.txt", "");         // sorts between the two longfilenames
    put_file("a/unrelated long name", "");
    EXPECT_EQ(pc::dos_path_of_host(host("a/longfilename.txt")), before["longfilename.txt"]);
    EXPECT_EQ(pc::dos_path_of_host(host("a/another long one.doc")), before["another long one.doc"]);
    EXPECT_EQ(pc::dos_path_of_host(host("a/zebra stripes")), before["zebra stripes"]);
    EXPECT_EQ(pc::dos_path_of_host(host("a/longfilename0.txt")), "D:\\A\\LONGFI~2.TXT");
    EXPECT_EQ(pc::dos_path_of_host(host("a/longfilename2.txt")), "D:\\A\\LONGFI~3.TXT");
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
    dos_close(h);
    ASSERT_EQ(dos_mkdir("D:\\Sub Dir"), 0);
    ASSERT_EQ(dos_create("D:\\SUBDIR~1\\inner.c", 0, h), 0);
    dos_close(h);
    EXPECT_TRUE(host_exists("New File.Txt"));
    EXPECT_TRUE(host_exists("Sub Dir/inner.c"));
    EXPECT_EQ(names("D:\\*.*", ATTR_DIRECTORY), (std::vector<std::string>{"NEWFIL~1.TXT", "SUBDIR~1"}));
    // Names DOS keeps for wildcards, devices and redirection are refused.
    for (const char* bad : {"D:\\A*B", "D:\\A?", "D:\\A<B", "D:\\A|B", "D:\\A\"B"})
        EXPECT_EQ(dos_create(bad, 0, h), DOSERR_PATH_NOT_FOUND) << bad;
}

}  // namespace
