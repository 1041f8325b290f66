// The self-extractor makers (trux-zip2exe over unzipsfx and zip -A, the
// ARJ definition's "f -je" through trux-arj) and the ZIP repairer
// (pkzipfix.exe over zip -FF): what they make runs or reads back with the
// real tools and TRUX's own reader, and a failure leaves the user's files
// as they were.
#include <sys/stat.h>

#include "adapters/adapter_fixture.h"

namespace {

class SfxRepairTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        for (const char* f : {"A.TXT", "B.TXT", "SUB/C.TXT"}) put(std::string("src/") + f, content(f));
        must({"zip", "-q", "-r", "../t.zip", "A.TXT", "B.TXT", "SUB"}, "src");
        std::filesystem::create_directories(p("out"));
    }
    // No file an adapter works on under a name of its own is left behind.
    void no_work_files() {
        for (const auto& f : tree("")) EXPECT_EQ(f.find(".trux-"), std::string::npos) << f;
    }
    void check_extracted(const std::string& where) {
        EXPECT_EQ(tree(where), (std::vector<std::string>{"A.TXT", "B.TXT", "SUB/", "SUB/C.TXT"}));
        for (const char* f : {"A.TXT", "B.TXT", "SUB/C.TXT"}) EXPECT_EQ(get(where + "/" + f), content(f)) << f;
    }
};

const std::vector<std::string> kMembers = {"A.TXT", "B.TXT", "SUB/C.TXT"};

TEST_F(SfxRepairTest, ZipSelfExtractorRunsListsAndLeavesTheArchive) {
    std::string zip = get("t.zip");
    // The line of the alternative ZIP definition, its path option first.
    Ran r = line("trux-zip2exe", " -j {D}/t.zip ");
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(get("t.zip"), zip);
    struct stat st;
    ASSERT_EQ(stat(p("t.exe").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    // It runs here and extracts itself ...
    must({p("t.exe")}, "out");
    check_extracted("out");
    // ... and every ZIP reader takes it: the offsets were moved on.
    EXPECT_NE(must({"unzip", "-t", p("t.exe")}).find("No errors detected"), std::string::npos);
    EXPECT_EQ(must({"zip", "-T", p("t.exe")}).find("zip warning"), std::string::npos);
    std::string result;
    EXPECT_EQ(trux_members("t.exe", &result), kMembers);
    EXPECT_EQ(result, "0");
    no_work_files();
}

TEST_F(SfxRepairTest, AnExistingProgramIsReplacedOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* input;   // null: none
        int status;
        bool replaced;
    } cases[] = {{nullptr, 1, false}, {"n\n", 1, false}, {"y\n", 0, true}};
    for (const auto& c : cases) {
        put("t.exe", "the user's own program");
        std::string in = c.input ? c.input : "";
        Ran r = c.input ? line("trux-zip2exe", "{D}/t.zip", "", in) : line("trux-zip2exe", "{D}/t.zip");
        EXPECT_EQ(r.status, c.status) << r;
        EXPECT_EQ(get("t.exe") != "the user's own program", c.replaced) << (c.input ? c.input : "no input");
    }
    // The DOS side sees one name for T.EXE and t.exe: the existing one is
    // the one asked about, and no second spelling appears.
    std::filesystem::rename(p("t.zip"), p("T.ZIP"));
    put("t.exe", "the user's own program");
    EXPECT_EQ(line("trux-zip2exe", "{D}/T.ZIP").status, 1);
    EXPECT_FALSE(exists("T.EXE"));
    EXPECT_EQ(get("t.exe"), "the user's own program");
    no_work_files();
}

TEST_F(SfxRepairTest, WhatIsNoZipGivesNoProgram) {
    put("NOTZIP.ZIP", std::string(3000, 'x'));
    Ran r = line("trux-zip2exe", "{D}/NOTZIP.ZIP");
    EXPECT_NE(r.status, 0) << r;
    EXPECT_FALSE(exists("NOTZIP.EXE"));
    EXPECT_NE(line("trux-zip2exe", "{D}/NONE.ZIP").status, 0);
    EXPECT_NE(line("trux-zip2exe", "-j").status, 0) << "a switch is no archive";
    EXPECT_NE(line("trux-zip2exe", "{D}/t.zip {D}/NOTZIP.ZIP").status, 0);
    no_work_files();
}

TEST_F(SfxRepairTest, ArjSelfExtractorFromTheDefinitionsLine) {
    must({"arj", "a", "-r", "../t.arj", "A.TXT", "B.TXT", "SUB"}, "src");
    std::string arj = get("t.arj");
    Ran r = line("trux-arj", "f -je {D}/t.arj");
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(get("t.arj"), arj);
    Ran ran = run({p("t.exe"), "-y"}, "out");
    EXPECT_EQ(ran.status, 0) << ran;
    check_extracted("out");
    no_work_files();
}

// The central directory overwritten: the local headers still hold every
// member.
TEST_F(SfxRepairTest, RepairsAZipBesideTheDamagedOne) {
    std::string bytes = get("t.zip");
    size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    for (size_t i = central; i < bytes.size(); ++i) bytes[i] = 'A';
    put("BAD.ZIP", bytes);
    EXPECT_EQ(trux_members("BAD.ZIP"), std::vector<std::string>{});
    Ran r = line("pkzipfix.exe", "{D}/BAD.ZIP");
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(get("BAD.ZIP"), bytes);
    EXPECT_NE(must({"unzip", "-t", p("PKFIXED.ZIP")}).find("No errors detected"), std::string::npos);
    EXPECT_EQ(trux_members("PKFIXED.ZIP"), kMembers);
    // It is never run over its own output.
    EXPECT_NE(line("pkzipfix.exe", "{D}/PKFIXED.ZIP").status, 0);
    no_work_files();
}

TEST_F(SfxRepairTest, NothingRecoveredIsAFailureAndWritesNothing) {
    std::string bytes = get("t.zip");
    // Only the start of the first member's data is left.
    put("CUT.ZIP", bytes.substr(0, 40));
    put("NOISE.ZIP", std::string(500, '\x5a'));
    for (const char* name : {"CUT.ZIP", "NOISE.ZIP"}) {
        Ran r = line("pkzipfix.exe", std::string("{D}/") + name);
        EXPECT_NE(r.status, 0) << name << "\n" << r;
        EXPECT_FALSE(exists("PKFIXED.ZIP")) << name;
    }
    // An existing PKFIXED.ZIP is kept unless the user says so.
    put("PKFIXED.ZIP", "older");
    put("BAD.ZIP", bytes.substr(0, bytes.find("PK\x01\x02")));
    EXPECT_EQ(line("pkzipfix.exe", "{D}/BAD.ZIP").status, 1);
    EXPECT_EQ(get("PKFIXED.ZIP"), "older");
    EXPECT_EQ(line("pkzipfix.exe", "{D}/BAD.ZIP", "", std::string("y\n")).status, 0);
    EXPECT_EQ(trux_members("PKFIXED.ZIP"), kMembers);
    no_work_files();
}

}  // namespace
