// trux-zoo and trux-rar: extract, test and list through unar and lsar;
// everything that writes is refused.
#include "adapters/adapter_fixture.h"
#include "adapters/handmade.h"

namespace {

// Checks that the zoo and rar adapters extract, test and list, and that command lines which would
// write are refused without touching the archive. SetUp builds both archives byte by byte with
// stored members, so no zoo or rar program is needed and member text can be found and damaged in
// place. Successful extractions mostly go through extracts(), which starts from an empty out. Each
// test damages its archive last, because nothing after that could rely on it.
class ReadOnlyAdapterTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        put("t.zoo", zoo_stored({{"A.TXT", content("A.TXT")}, {"B.TXT", content("B.TXT")}, {"README", content("README")}}));
        put("t.rar", rar_stored({{"A.TXT", content("A.TXT")}, {"SUB\\C.TXT", content("SUB/C.TXT")},
                                 {"README", content("README")}}));
        // Gives the add commands a source file that exists, so a refusal cannot be put down to
        // missing input.
        put("src/A.TXT", "to add");
        std::filesystem::create_directories(p("out"));
    }
    // Runs one command inside a fresh out and compares both the tree and the bytes of each file.
    // want must be in the order tree() returns, with directories ending in a slash; those are
    // skipped when contents are read.
    void extracts(const char* adapter, const char* l, const std::vector<std::string>& want) {
        std::filesystem::remove_all(p("out"));
        std::filesystem::create_directories(p("out"));
        Ran r = line(adapter, l, "out");
        EXPECT_EQ(r.status, 0) << l << "\n" << r;
        EXPECT_EQ(tree("out"), want) << l;
        for (const auto& f : want) {
            if (f.back() == '/') continue;
            EXPECT_EQ(get("out/" + f), content(f == "C.TXT" ? "SUB/C.TXT" : f)) << f;
        }
    }
};

TEST_F(ReadOnlyAdapterTest, ZooExtractsTestsAndRefusesWriting) {
    extracts("trux-zoo", "xS {D}/t.zoo A.TXT", {"A.TXT"});
    extracts("trux-zoo", "xO {D}/t.zoo *", {"A.TXT", "B.TXT", "README"});
    // The file on disk is dated 2030, so a rule that keeps newer files would leave it; the line
    // with O and S has to replace it anyway.
    put("out/A.TXT", "on disk", "2030-01-01 00:00:00");
    EXPECT_EQ(line("trux-zoo", "xOS {D}/t.zoo A.TXT", "out").status, 0);
    EXPECT_EQ(get("out/A.TXT"), content("A.TXT"));
    EXPECT_NE(line("trux-zoo", "xS {D}/t.zoo NONE.TXT", "out").status, 0);

    EXPECT_EQ(line("trux-zoo", "xNd {D}/t.zoo ").status, 0);
    Ran r = line("trux-zoo", "V {D}/t.zoo ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_NE(r.output.find("README"), std::string::npos) << r;

    // A refusal needs a nonzero status, the message and an unchanged archive; the saved bytes
    // prove the last.
    std::string before = get("t.zoo");
    for (const char* l : {"ahP: {D}/t.zoo {D}/src/*.*", "-a {D}/t.zoo {D}/src/*.*", "-d {D}/t.zoo A.TXT",
                          "cA {D}/t.zoo "}) {
        r = line("trux-zoo", l);
        EXPECT_NE(r.status, 0) << l;
        EXPECT_NE(r.output.find("not supported on Linux"), std::string::npos) << r;
    }
    EXPECT_EQ(get("t.zoo"), before);

    damage("t.zoo", "this is README, line 3");
    EXPECT_NE(line("trux-zoo", "xNd {D}/t.zoo ").status, 0);
}

TEST_F(ReadOnlyAdapterTest, RarExtractsTestsAndRefusesWriting) {
    put("x.lst", "SUB\\C.TXT\r\nREADME\r\n");
    // With e the directory is dropped and with x it is kept, so the same member comes out as C.TXT
    // or as SUB/C.TXT.
    extracts("trux-rar", "e -std {D}/t.rar SUB\\C.TXT ", {"C.TXT"});
    extracts("trux-rar", "x -y -std {D}/t.rar SUB\\C.TXT ", {"SUB/", "SUB/C.TXT"});
    extracts("trux-rar", "e -std {D}/t.rar @{D}/x.lst ", {"C.TXT", "README"});
    // Here *.* has to match README, which has no dot, and members inside SUB as well.
    extracts("trux-rar", "x -u -std {D}/t.rar *.* ", {"A.TXT", "README", "SUB/", "SUB/C.TXT"});
    put("out/A.TXT", "on disk", "2030-01-01 00:00:00");
    EXPECT_EQ(line("trux-rar", "x -o+ -std {D}/t.rar A.TXT ", "out").status, 0);
    EXPECT_EQ(get("out/A.TXT"), content("A.TXT"));
    EXPECT_NE(line("trux-rar", "e -std {D}/t.rar NONE.TXT ", "out").status, 0);

    EXPECT_EQ(line("trux-rar", "t -std {D}/t.rar ").status, 0);
    Ran r = line("trux-rar", "v -std {D}/t.rar ");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_NE(r.output.find("README"), std::string::npos) << r;

    std::string before = get("t.rar");
    for (const char* l : {"a -std -ep {D}/t.rar {D}/src/*.* ", "d -std -ep {D}/t.rar A.TXT ", "c -std {D}/t.rar "}) {
        r = line("trux-rar", l);
        EXPECT_NE(r.status, 0) << l;
        EXPECT_NE(r.output.find("not supported on Linux"), std::string::npos) << r;
    }
    EXPECT_EQ(get("t.rar"), before);

    damage("t.rar", "this is README, line 3");
    EXPECT_NE(line("trux-rar", "t -std {D}/t.rar ").status, 0);
}

}  // namespace
