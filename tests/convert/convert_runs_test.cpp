// Converting archives with Debian's archivers through the adapters: the
// new archive holds what the old one held (its directories too), tests
// clean, is dated like the source and takes the source's place only then;
// nested archives become the target type as well; and a conversion whose
// archiver fails, or says it succeeded when it did not, keeps the source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert_fixture.h"

namespace {

using Names = std::vector<std::string>;

const std::vector<InputFile> kFiles = {
    {"A.TXT", "alpha\n", "2021-03-04 05:06:08"},
    {"B.TXT", text_lines(200), "2021-03-04 05:06:08"},
    {"SUB/C.TXT", "charlie\n", "2021-03-04 05:06:08"},
};
const Names kMembers = {"A.TXT", "B.TXT", "SUB/C.TXT"};
constexpr char kSourceDate[] = "2020-01-02 03:04:06";

// How each kind is made from the files, and read back by its own tool
// (into the directory x beside it).
struct Tool {
    const char* ext;
    const char* make;      // in the directory of the files; the archive is ../arc/SRC.<ext>
    const char* extract;   // in the archive's directory
};
const Tool kZip{"ZIP", "zip -q -r ../arc/SRC.ZIP A.TXT B.TXT SUB", "unzip -q -d x %s"};
const Tool kArj{"ARJ", "arj a -r -y ../arc/SRC.ARJ A.TXT B.TXT SUB >/dev/null", "arj x -y %s x/ >/dev/null"};
// lhasa writes the all-capital names of DOS archives in lower case: they
// are given their case back.
const Tool kLzh{"LZH", "jlha a ../arc/SRC.LZH A.TXT B.TXT SUB/C.TXT >/dev/null",
                "mkdir -p x && cd x && lhasa xq ../%s && find . -depth -name '*[a-z]*' -exec sh -c "
                "'mv \"$1\" \"$(dirname \"$1\")/$(basename \"$1\" | tr a-z A-Z)\"' _ {} \\;"};

const Tool& tool_for(const std::string& ext) {
    if (ext == "ARJ") return kArj;
    if (ext == "LZH") return kLzh;
    return kZip;
}

class ConvertRunTest : public ConvertTest {
protected:
    // SRC.<ext> in arc/, made by its tool and dated kSourceDate.
    std::string make_source(const std::string& ext, const std::vector<InputFile>& files = kFiles) {
        make_tree("mk", files);
        std::filesystem::create_directories(host("arc"));
        must("mk", tool_for(ext).make);
        touch(host("arc/SRC." + ext), kSourceDate);
        return "arc/SRC." + ext;
    }
    void convert(const std::string& rel, const char* target, int del = 'N', int nested = 'N',
                 int caller = CONVERT_TAGGED) {
        convert_archive(dos(rel).c_str(), target, del, caller, 'N', nested);
    }
    // What the archive's own tool extracts from it.
    Names extracted_by_tool(const std::string& rel) {
        std::string dir = std::filesystem::path(rel).parent_path().string();
        std::string name = std::filesystem::path(rel).filename().string();
        std::filesystem::remove_all(host(dir + "/x"));
        char cmd[256];
        std::snprintf(cmd, sizeof cmd, tool_for(std::filesystem::path(rel).extension().string().substr(1)).extract,
                      name.c_str());
        must(dir, cmd);
        return tree(dir + "/x");
    }
};

// ---- From one format to another ----

struct Pair {
    const char* from;
    const char* to;
};

class ConvertPairTest : public ConvertRunTest, public ::testing::WithParamInterface<Pair> {};

TEST_P(ConvertPairTest, NewArchiveHoldsTheFilesIsDatedLikeTheSourceAndReplacesIt) {
    std::string source = make_source(GetParam().from);
    std::string result = std::string("arc/SRC.") + GetParam().to;
    convert(source, GetParam().to, 'Y');
    ASSERT_TRUE(exists(result)) << all_screens();
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(members_in(result), kMembers);
    EXPECT_EQ(extracted_by_tool(result), kMembers);
    EXPECT_EQ(read_file("arc/x/B.TXT"), text_lines(200));
    EXPECT_EQ(read_file("arc/x/SUB/C.TXT"), "charlie\n");
    EXPECT_EQ(dos_stamp_of(host(result)), "2020-01-02 03:04");
    EXPECT_TRUE(boxes.empty()) << all_screens();
    EXPECT_TRUE(work_left().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConvertPairTest,
                         ::testing::Values(Pair{"ZIP", "ARJ"}, Pair{"ARJ", "ZIP"}, Pair{"LZH", "ZIP"},
                                           Pair{"ZIP", "LZH"}),
                         [](const auto& p) { return std::string(p.param.from) + "To" + p.param.to; });

TEST_F(ConvertRunTest, DeleteAnswerNoKeepsTheSourceAndTheDateSettingOffLeavesTheNewDate) {
    std::string source = make_source("ZIP");
    cfg().keep_archive_date = 'N';
    convert(source, "ARJ", 'N');
    EXPECT_TRUE(exists(source));
    ASSERT_TRUE(exists("arc/SRC.ARJ"));
    EXPECT_NE(dos_stamp_of(host("arc/SRC.ARJ")), "2020-01-02 03:04");
}

TEST_F(ConvertRunTest, IntoTheSameFormatThePackedCopyReplacesTheSourceWhichIsNeverDeleted) {
    std::string source = make_source("ZIP");
    convert(source, "ZIP", 'Y');
    ASSERT_TRUE(exists(source)) << all_screens();
    EXPECT_EQ(members_in(source), kMembers);
    EXPECT_EQ(extracted_by_tool(source), kMembers);
    EXPECT_EQ(dos_stamp_of(host(source)), "2020-01-02 03:04");
    // LZH to LZH packs with the add command (nothing moved away first).
    std::string lzh = make_source("LZH");
    convert(lzh, "LZH", 'Y');
    ASSERT_TRUE(exists(lzh));
    EXPECT_EQ(members_in(lzh), kMembers);
    EXPECT_TRUE(work_left().empty());
}

// The browsers' own calls show the change of size on the status line.
TEST_F(ConvertRunTest, SizeChangeOnTheStatusLine) {
    std::string source = make_source("ZIP");
    size_change_total = 0;
    int32_t old_size = static_cast<int32_t>(std::filesystem::file_size(host(source)));
    convert(source, "ARJ", 'N', 'N', CONVERT_HIGHLIGHTED);
    int32_t new_size = static_cast<int32_t>(std::filesystem::file_size(host("arc/SRC.ARJ")));
    EXPECT_EQ(size_change_total, new_size - old_size);
    char text[48];
    size_report_text(text, sizeof text);
    std::string expected = new_size > old_size ? "New file(s) are " + std::to_string(new_size - old_size) + " bytes larger"
                                               : "New file(s) are " + std::to_string(old_size - new_size) + " bytes smaller";
    EXPECT_EQ(std::string(text), expected);
    ASSERT_FALSE(screens.empty());
    EXPECT_NE(screens.back().find(expected), std::string::npos) << screens.back();
}

// ---- Nested archives ----

TEST_F(ConvertRunTest, ZipHoldingTwoLzhArchivesBecomesArjHoldingTwoArjArchivesDatedLikeThem) {
    make_tree("one", {{"ONE.TXT", "first inner\n"}, {"DEEP/X.TXT", "deep\n"}});
    make_tree("two", {{"TWO.TXT", "second inner\n"}});
    std::filesystem::create_directories(host("mk"));
    must("one", "jlha a ../mk/ONE.LZH ONE.TXT DEEP/X.TXT >/dev/null");
    must("two", "jlha a ../mk/TWO.LZH TWO.TXT >/dev/null");
    touch(host("mk/ONE.LZH"), "2019-05-06 07:08:10");
    touch(host("mk/TWO.LZH"), "2018-09-10 11:12:14");
    put_file("mk/README.TXT", "read me\n");
    std::filesystem::create_directories(host("arc"));
    must("mk", "zip -q ../arc/SRC.ZIP ONE.LZH TWO.LZH README.TXT");

    convert("arc/SRC.ZIP", "ARJ", 'Y', 'Y');
    ASSERT_TRUE(exists("arc/SRC.ARJ")) << all_screens();
    EXPECT_FALSE(exists("arc/SRC.ZIP"));
    EXPECT_EQ(members_in("arc/SRC.ARJ"), (Names{"ONE.ARJ", "README.TXT", "TWO.ARJ"}));
    must("arc", "mkdir x && cd x && arj x -y ../SRC.ARJ >/dev/null");
    EXPECT_EQ(identify("arc/x/ONE.ARJ"), KIND_ARJ);
    EXPECT_EQ(members_in("arc/x/ONE.ARJ"), (Names{"DEEP/X.TXT", "ONE.TXT"}));
    EXPECT_EQ(members_in("arc/x/TWO.ARJ"), (Names{"TWO.TXT"}));
    EXPECT_EQ(dos_stamp_of(host("arc/x/ONE.ARJ")), "2019-05-06 07:08");
    EXPECT_EQ(dos_stamp_of(host("arc/x/TWO.ARJ")), "2018-09-10 11:12");
    must("arc/x", "arj x -y ONE.ARJ >/dev/null");
    EXPECT_EQ(read_file("arc/x/DEEP/X.TXT"), "deep\n");
    EXPECT_TRUE(work_left().empty());

    // Without the nested step the inner archives stay as they were.
    std::filesystem::remove(host("arc/SRC.ARJ"));
    must("mk", "zip -q ../arc/SRC.ZIP ONE.LZH TWO.LZH README.TXT");
    convert("arc/SRC.ZIP", "ARJ", 'N', 'N');
    EXPECT_EQ(members_in("arc/SRC.ARJ"), (Names{"ONE.LZH", "README.TXT", "TWO.LZH"}));
}

// ---- Failures keep the source ----

// A stand-in for an archiver: the adapter runs, then `after` (a shell
// fragment with $archive the archive's host path) when the command is one
// that writes the archive.
struct Fault {
    const char* name;
    const char* from;
    const char* to;
    const char* adapter;
    const char* after;
    const char* message;
};

class ConvertFaultTest : public ConvertRunTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(ConvertFaultTest, SourceKeptNewArchiveGone) {
    const Fault& f = GetParam();
    std::string source = make_source(f.from);
    std::string before = read_file(source);
    std::string ext = f.to;
    script("bin/faulty", std::string("archive=\ncase \"$1\" in a|m|-m|-j|-r|-m*) write=1;; *) write=;; esac\n") +
                             "for w in \"$@\"; do case \"$w\" in *." + ext + ") archive=$w;; esac; done\n" + f.adapter +
                             " \"$@\" || exit $?\n"
                             "[ -n \"$write\" ] && [ -n \"$archive\" ] && { " + f.after + "; }\nexit 0");
    char* field = ext == "ARJ" ? cfg().arj_program : ext == "LZH" ? cfg().lha_program : cfg().pkzip_program;
    std::strcpy(field, "faulty");
    convert(source, f.to, 'Y');
    EXPECT_TRUE(exists(source)) << all_screens();
    EXPECT_EQ(read_file(source), before);
    EXPECT_FALSE(exists("arc/SRC." + ext));
    EXPECT_TRUE(saw(f.message)) << all_screens();
    EXPECT_TRUE(work_left().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Archivers, ConvertFaultTest,
    ::testing::Values(
        // The archiver fails and says so.
        Fault{"ArjFails", "ZIP", "ARJ", "exit 3;", "true", "Error in new file -- deleting new file"},
        // The archiver says it succeeded, but the archive is damaged: arj's
        // own test finds it.
        Fault{"ArjDamages", "ZIP", "ARJ", "trux-arj", "printf XXXXXXXXXXXX | dd of=\"$archive\" bs=1 seek=60 conv=notrunc 2>/dev/null",
              "Error in new file -- deleting new file"},
        // jlha reports every failure as success; the test goes through
        // lhasa, which finds the damage.
        Fault{"LzhDamages", "ZIP", "LZH", "trux-lha", "printf XXXXXXXXXXXX | dd of=\"$archive\" bs=1 seek=40 conv=notrunc 2>/dev/null",
              "Error in new file -- deleting new file"},
        // A ZIP cut short after the archiver said it was written.
        Fault{"ZipCutShort", "ARJ", "ZIP", "trux-zip", "truncate -s 30 \"$archive\"", "Error in new file -- deleting new file"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConvertRunTest, AnArchiveOfTheNewNameIsLeftAloneAndTheSourceKept) {
    std::string source = make_source("ZIP");
    put_file("arc/SRC.ARJ", "someone's file");
    convert(source, "ARJ", 'Y');
    EXPECT_TRUE(exists(source));
    EXPECT_EQ(read_file("arc/SRC.ARJ"), "someone's file");
    EXPECT_TRUE(saw("Already exists.")) << all_screens();
}

TEST_F(ConvertRunTest, ReadOnlyTypesAreNoTargetsAndNothingChanges) {
    std::string source = make_source("ZIP");
    EXPECT_FALSE(convert_target_writable("ZOO"));
    EXPECT_FALSE(convert_target_writable("RAR"));
    EXPECT_TRUE(convert_target_writable("ARJ"));
    convert(source, "ZOO", 'Y');
    EXPECT_TRUE(exists(source));
    EXPECT_FALSE(exists("arc/SRC.ZOO"));
    EXPECT_TRUE(saw("Archives of this type can not")) << all_screens();
    // A program that writes them, once configured, makes them targets.
    std::strcpy(cfg().zoo_program, "zoo");
    EXPECT_TRUE(convert_target_writable("ZOO"));
}

TEST_F(ConvertRunTest, AFileThatIsNoArchiveIsReported) {
    put_file("arc/NOTE.ZIP", "just text");
    convert("arc/NOTE.ZIP", "ARJ", 'Y');
    EXPECT_TRUE(exists("arc/NOTE.ZIP"));
    EXPECT_TRUE(saw("Unable to determine compressed file format for:")) << all_screens();
}

}  // namespace

namespace {

// The volume-label switches reach the archivers when asked for; ARJ's
// adapter refuses to store a label the host's drives do not have, and the
// source stays.
TEST_F(ConvertRunTest, RetainedVolumeLabelsAreRefusedByTheArchiverAndTheSourceStays) {
    std::string source = make_source("ZIP");
    convert_archive(dos(source).c_str(), "ARJ", 'Y', CONVERT_TAGGED, 'Y', 'N');
    EXPECT_TRUE(exists(source));
    EXPECT_FALSE(exists("arc/SRC.ARJ"));
    EXPECT_TRUE(saw("Error in new file -- deleting new file")) << all_screens();
    EXPECT_EQ(pending_volume_switch[0], 0);
}

}  // namespace

#include "adapters/handmade.h"

namespace {

// RAR and ZOO archives (which no tool here writes: made byte by byte) are
// unpacked by unar through their adapters and convert like the others; a
// member whose data no longer matches its CRC makes unar fail, and the
// source stays as it was. lsar, which the adapters test with, would find
// the same damage.
TEST_F(ConvertRunTest, ReadOnlyKindsConvertThroughUnarAndADamagedOneStays) {
    const NamedData files = {{"A.TXT", "alpha\n"}, {"B.TXT", "bravo bravo bravo\n"}};
    struct Case {
        const char* ext;
        std::string bytes;
    };
    const Case cases[] = {{"RAR", rar_stored(files)}, {"ZOO", zoo_stored(files)}};
    std::filesystem::create_directories(host("arc"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ext);
        std::string source = std::string("arc/SRC.") + k.ext;
        put_file(source, k.bytes);
        convert(source, "ZIP", 'Y');
        ASSERT_TRUE(exists("arc/SRC.ZIP")) << all_screens();
        EXPECT_FALSE(exists(source));
        EXPECT_EQ(members_in("arc/SRC.ZIP"), (Names{"A.TXT", "B.TXT"}));
        must("arc", "rm -rf y && unzip -q -d y SRC.ZIP");
        EXPECT_EQ(read_file("arc/y/B.TXT"), "bravo bravo bravo\n");
        std::filesystem::remove(host("arc/SRC.ZIP"));

        std::string damaged = k.bytes;
        size_t at = damaged.find("bravo bravo");
        ASSERT_NE(at, std::string::npos);
        damaged[at] = 'X';
        put_file(source, damaged);
        screens.clear();
        convert(source, "ZIP", 'Y');
        EXPECT_EQ(read_file(source), damaged);
        EXPECT_FALSE(exists("arc/SRC.ZIP"));
        EXPECT_TRUE(saw("Error unpacking file, deleting file")) << all_screens();
        EXPECT_TRUE(work_left().empty());
        std::filesystem::remove(host(source));
    }
}

}  // namespace
