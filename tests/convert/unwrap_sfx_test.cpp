// Self-extracting programs turned back into archives: Debian's unzipsfx
// stub in front of a ZIP (its offsets adjusted with zip -A, or not), with
// and without ZIP64 records; the archive cut out is whole to unzip and to
// TRUX's reader, and nothing is left behind when it cannot be.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/unwrap_sfx.h"
#include "convert/zip_offsets.h"
#include "convert_fixture.h"

namespace {

class UnwrapTest : public ConvertTest {
protected:
    void SetUp() override {
        ConvertTest::SetUp();
        if (HasFatalFailure()) return;
        stub = must(".", "command -v unzipsfx");
        while (!stub.empty() && stub.back() == '\n') stub.pop_back();
        ASSERT_FALSE(stub.empty()) << "unzipsfx is not installed (scripts/setup.sh installs unzip)";
        make_tree("in", {{"A.TXT", "alpha\n"}, {"DIR/B.TXT", text_lines(300)}, {"RUN.EXE", noise(3000)}});
        std::filesystem::create_directories(host("arc"));
    }
    // arc/SELF.EXE: the stub, then the ZIP zip makes from in/ with `options`;
    // `adjust` runs zip -A on it.
    void make_sfx(const std::string& options, bool adjust) {
        must("in", "zip -q " + options + " -r ../arc/IN.ZIP .");
        must("arc", "cat " + shell_quote(stub) + " IN.ZIP > SELF.EXE" + (adjust ? " && zip -q -A SELF.EXE" : ""));
        std::filesystem::remove(host("arc/IN.ZIP"));
    }
    int unwrap() { return unwrap_sfx_file(dos("arc/SELF.EXE").c_str()); }
    // unzip finds the archive whole and extracts what went in.
    void expect_whole(const std::string& rel) {
        std::string test;
        EXPECT_EQ(sh("arc", "unzip -tq " + shell_quote(host(rel)), &test), 0) << test;
        EXPECT_EQ(test.find("extra bytes"), std::string::npos) << test;
        std::filesystem::remove_all(host("arc/x"));
        must("arc", "unzip -q -d x " + shell_quote(host(rel)));
        EXPECT_EQ(tree("arc/x"), (std::vector<std::string>{"A.TXT", "DIR/B.TXT", "RUN.EXE"}));
        EXPECT_EQ(read_file("arc/x/DIR/B.TXT"), text_lines(300));
        int kind = 0;
        EXPECT_EQ(read(rel, &kind), 0);
        EXPECT_EQ(kind, 'z');
        EXPECT_EQ(data_offset, 0u);
        EXPECT_EQ(members_in(rel), (std::vector<std::string>{"A.TXT", "DIR/B.TXT", "RUN.EXE"}));
    }
    std::string stub;
};

struct Form {
    const char* name;
    const char* options;
    bool adjust;
};

class UnwrapFormTest : public UnwrapTest, public ::testing::WithParamInterface<Form> {};

TEST_P(UnwrapFormTest, TheArchiveCutOutListsAndExtractsWithUnzip) {
    make_sfx(GetParam().options, GetParam().adjust);
    std::string program = read_file("arc/SELF.EXE");
    unwrap();
    ASSERT_TRUE(exists("arc/SELF.ZIP")) << all_screens();
    EXPECT_TRUE(saw("CONVERSION COMPLETE")) << all_screens();
    EXPECT_TRUE(saw("TO:"));
    expect_whole("arc/SELF.ZIP");
    EXPECT_EQ(read_file("arc/SELF.EXE"), program);
}

INSTANTIATE_TEST_SUITE_P(Stubs, UnwrapFormTest,
                         // zip -A refuses ZIP64 archives: the adjusted ZIP64
                         // form is made by hand below.
                         ::testing::Values(Form{"Adjusted", "", true}, Form{"NotAdjusted", "", false},
                                           Form{"Zip64NotAdjusted", "-fz", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UnwrapTest, AnExistingArchiveOfTheNameIsLeftAlone) {
    make_sfx("", true);
    put_file("arc/SELF.ZIP", "mine");
    unwrap();
    EXPECT_EQ(read_file("arc/SELF.ZIP"), "mine");
    EXPECT_TRUE(saw("Already exists.")) << all_screens();
}

TEST_F(UnwrapTest, APlainArchiveIsNoSelfExtractor) {
    must("in", "zip -q -r ../arc/PLAIN.EXE .");
    unwrap_sfx_file(dos("arc/PLAIN.EXE").c_str());
    EXPECT_TRUE(saw("This file is not a")) << all_screens();
    EXPECT_TRUE(saw("Self extracting file"));
    EXPECT_FALSE(exists("arc/PLAIN.ZIP"));
}

TEST_F(UnwrapTest, ADamagedDirectoryLeavesNothingBehind) {
    make_sfx("", true);
    // The second central header's signature overwritten.
    std::string p = read_file("arc/SELF.EXE");
    size_t first = p.find("PK\1\2");
    size_t second = p.find("PK\1\2", first + 4);
    ASSERT_NE(second, std::string::npos);
    p.replace(second, 4, "XXXX");
    put_file("arc/SELF.EXE", p);
    unwrap();
    EXPECT_TRUE(saw("An error was encountered")) << all_screens();
    EXPECT_FALSE(exists("arc/SELF.ZIP"));
}

// A ZIP64 archive whose local header offsets are kept in the ZIP64 extra
// blocks (as for archives over 4 GB), behind a stub, every offset counting
// the stub: all of them lose it.
TEST_F(UnwrapTest, Zip64OffsetsInExtraBlocksAreCorrected) {
    const uint32_t stub_length = 1000;
    std::vector<ZipEntry> entries = {zip_entry("ONE.TXT", "first\n"), zip_entry("TWO.TXT", "second\n")};
    std::string locals, central;
    std::vector<uint32_t> offsets;
    for (const auto& e : entries) {
        offsets.push_back(stub_length + static_cast<uint32_t>(locals.size()));
        locals += zip_local(e);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        ZipEntry e = entries[i];
        e.extra = le16s(1) + le16s(8) + le32s(offsets[i]) + le32s(0);
        std::string c = zip_central(e, 0);
        c.replace(42, 4, std::string(4, '\xff'));   // the offset is in the extra block
        central += c;
    }
    uint32_t dir_at = stub_length + static_cast<uint32_t>(locals.size());
    uint32_t end64_at = dir_at + static_cast<uint32_t>(central.size());
    std::string end64 = std::string("PK\6\6") + le32s(44) + le32s(0) + le16s(45) + le16s(45) + le32s(0) + le32s(0) +
                        le32s(2) + le32s(0) + le32s(2) + le32s(0) + le32s(static_cast<uint32_t>(central.size())) +
                        le32s(0) + le32s(dir_at) + le32s(0);
    std::string locator = std::string("PK\6\7") + le32s(0) + le32s(end64_at) + le32s(0) + le32s(1);
    std::string end = std::string("PK\5\6") + le16s(0) + le16s(0) + le16s(2) + le16s(2) +
                      le32s(static_cast<uint32_t>(central.size())) + le32s(0xFFFFFFFF) + le16s(0);
    put_file("arc/W64.ZIP", locals + central + end64 + locator + end);
    EXPECT_EQ(fix_zip_offsets(dos("arc/W64.ZIP").c_str(), stub_length), FIX_ZIP_DONE);
    std::string test;
    EXPECT_EQ(sh("arc", "unzip -tq W64.ZIP", &test), 0) << test;
    EXPECT_EQ(members_in("arc/W64.ZIP"), (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
    // A second run finds every offset right already and changes nothing.
    std::string fixed = read_file("arc/W64.ZIP");
    EXPECT_EQ(fix_zip_offsets(dos("arc/W64.ZIP").c_str(), stub_length), FIX_ZIP_DONE);
    EXPECT_EQ(read_file("arc/W64.ZIP"), fixed);
    // An offset that names no local header either way is a structure error,
    // and nothing is written.
    std::string bad = fixed;
    bad.replace(bad.find("PK\3\4", 4), 4, "XXXX");
    put_file("arc/BAD.ZIP", bad);
    EXPECT_EQ(fix_zip_offsets(dos("arc/BAD.ZIP").c_str(), stub_length), FIX_ZIP_STRUCTURE);
    EXPECT_EQ(read_file("arc/BAD.ZIP"), bad);
    EXPECT_EQ(fix_zip_offsets(dos("arc/NONE.ZIP").c_str(), stub_length), FIX_ZIP_NO_OPEN);
}

}  // namespace
