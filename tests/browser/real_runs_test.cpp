#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "adapters/handmade.h"
#include "config/configured_program.h"
#include "exec/run_program.h"
#include "ui/key_script.h"
#include "real_run_fixture.h"

namespace {

using Names = std::vector<std::string>;
using Tagged = std::vector<std::pair<std::string, std::string>>;

// The same work on each kind Debian's tools write: the archive made by the
// kind's own tool from A.TXT, B.TXT and SUB/C.TXT.
struct Kind {
    const char* type;      // the definition's type name
    const char* archive;   // under the scratch directory
    const char* make;      // the tool's command, run in the directory of the files
    bool comment;          // the archiver keeps an archive comment
};

class KindTest : public RealRunTest, public ::testing::WithParamInterface<Kind> {
protected:
    void make_archive() {
        make_tree("mk", {{"A.TXT", "alpha\n"}, {"B.TXT", "bravo\n"}, {"SUB/C.TXT", "charlie\n"}});
        must("mk", GetParam().make);
        use(GetParam().type, GetParam().archive);
    }
    std::string out(const std::string& rel) { return read_file("out/" + rel); }
    // C.TXT's directory in the archive (ARC keeps none).
    const char* sub() const { return std::string(GetParam().type) == "ARC" ? "" : "SUB"; }
};

TEST_P(KindTest, ExtractOneMemberWithAndWithoutItsDirectory) {
    make_archive();
    EXPECT_EQ(extract("C.TXT", sub(), 0), 0);
    EXPECT_EQ(out_tree(), (Names{"C.TXT"}));
    EXPECT_EQ(out("C.TXT"), "charlie\n");
    clear_out();
    bool keeps_dirs = CurrentArchiver.type_letter != 'A';   // ARC stores no directories
    EXPECT_EQ(extract("C.TXT", sub(), 1), 0);
    EXPECT_EQ(out_tree(), (Names{keeps_dirs ? "SUB/C.TXT" : "C.TXT"}));
    clear_out();
    EXPECT_EQ(extract_tagged({{"", "A.TXT"}, {sub(), "C.TXT"}}), 0);
    EXPECT_EQ(out_tree(), (Names{"A.TXT", "C.TXT"}));
    EXPECT_EQ(out("A.TXT"), "alpha\n");
    EXPECT_TRUE(boxes.empty());
}

// Add, move, freshen and update from the dialog's file list, and add
// from a directory list; the archive read again after each.
TEST_P(KindTest, AddMoveFreshenUpdate) {
    make_archive();
    const ArchiverDef& d = CurrentArchiver;
    make_tree("src", {{"D.TXT", "delta\n"}, {"E.TXT", "echo\n"}});
    EXPECT_EQ(add_type(d.add_cmd, "T:\\SRC\\*.*"), 0);
    Names all = {"A.TXT", "B.TXT", "D.TXT", "E.TXT", std::string(sub()) + (*sub() ? "/" : "") + "C.TXT"};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(members_of(), all);

    make_tree("mv", {{"F.TXT", "foxtrot\n"}});
    EXPECT_EQ(add_type(d.move_cmd, "T:\\MV\\*.*"), 0);
    EXPECT_FALSE(std::filesystem::exists(host("mv/F.TXT")));
    all.push_back("F.TXT");
    std::sort(all.begin(), all.end());
    EXPECT_EQ(members_of(), all);

    // D.TXT changed later; G.TXT is new: freshen takes only the first.
    make_tree("src", {{"D.TXT", "delta two\n", "2022-05-06 07:08:10"}, {"G.TXT", "golf\n", "2022-05-06 07:08:10"}});
    EXPECT_EQ(add_type(d.freshen_cmd, "T:\\SRC\\*.*"), 0);
    EXPECT_EQ(members_of(), all);
    EXPECT_EQ(extract("D.TXT", nullptr, 0, true), 0);
    EXPECT_EQ(out("D.TXT"), "delta two\n");
    EXPECT_EQ(add_type(d.update_cmd, "T:\\SRC\\*.*"), 0);
    all.push_back("G.TXT");
    std::sort(all.begin(), all.end());
    EXPECT_EQ(members_of(), all);

    if (d.list_file_add) {
        make_tree("lst", {{"H.TXT", "hotel\n"}, {"I.TXT", "india\n"}});
        EXPECT_EQ(add_listed(dos("lst"), {"H.TXT", "I.TXT"}), 0);
        for (const char* n : {"H.TXT", "I.TXT"}) all.push_back(n);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(members_of(), all);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_P(KindTest, DeleteOneAndTagged) {
    make_archive();
    EXPECT_EQ(delete_member("B.TXT", nullptr), 0);
    std::string c = std::string(sub()) + (*sub() ? "/" : "") + "C.TXT";
    EXPECT_EQ(members_of(), (Names{"A.TXT", c}));
    EXPECT_EQ(delete_tagged({{"", "A.TXT"}, {sub(), "C.TXT"}}), 0);
    // The last members gone, the archive may go with them.
    if (std::filesystem::exists(host(GetParam().archive)) && std::filesystem::file_size(host(GetParam().archive)) > 0) {
        int kind = 0;
        int r = read(GetParam().archive, &kind);
        if (r == 0) {
            EXPECT_EQ(members.count(), 0);
        }
    }
    EXPECT_TRUE(boxes.empty());
}

// A good archive tests clean; a damaged one gives the archiver's status and
// the error box (LZH's status 1 shows none: its archiver's 1 is a warning).
TEST_P(KindTest, TestGoodAndDamaged) {
    make_archive();
    EXPECT_EQ(test_archive(), 0);
    EXPECT_TRUE(boxes.empty());
    std::string bytes = read_file(GetParam().archive);
    size_t at = bytes.find("charlie");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'X';
    put_file(GetParam().archive, bytes);
    int status = test_archive();
    EXPECT_NE(status, 0);
    if (!(CurrentArchiver.type_letter == 'L' && status == 1)) {
        EXPECT_EQ(boxes, (Names{"ERROR CODE=" + std::to_string(status)}));
    }
}

TEST_P(KindTest, ArchiveComment) {
    make_archive();
    put_file("COMMENT.TXT", "made by the test\n");
    int status = apply_comment(dos("COMMENT.TXT"));
    if (!GetParam().comment) {
        // No comment command, or one the adapter refuses cleanly.
        EXPECT_NE(status, 0);
        EXPECT_FALSE(boxes.empty());
        EXPECT_EQ(members_of().size(), 3u);
        return;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxes.empty());
    int kind = 0;
    ASSERT_EQ(read(GetParam().archive, &kind), 0);
    EXPECT_NE(std::string(archive_comment).find("made by the test"), std::string::npos) << archive_comment;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Debian, KindTest,
    ::testing::Values(Kind{"ZIP", "arc/TEST.ZIP", "zip -q -r ../arc/TEST.ZIP A.TXT B.TXT SUB", true},
                      Kind{"ARJ", "arc/TEST.ARJ", "arj a -r -y ../arc/TEST.ARJ A.TXT B.TXT SUB >/dev/null", true},
                      Kind{"ARC", "arc/TEST.ARC", "cp SUB/C.TXT . && arc a ../arc/TEST.ARC A.TXT B.TXT C.TXT >/dev/null",
                           false},
                      Kind{"LZH", "arc/TEST.LZH", "jlha a ../arc/TEST.LZH A.TXT B.TXT SUB/C.TXT >/dev/null", false}),
    [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.type); });

namespace {

// ZOO and RAR: no Debian tool writes them, so the archives are byte
// fixtures; they extract and test, and adding is refused cleanly.
TEST_F(RealRunTest, ZooAndRarExtractTestAndRefuseAdding) {
    struct Case {
        const char* type;
        const char* archive;
        std::string bytes;
    };
    const NamedData files = {{"A.TXT", "alpha\n"}, {"B.TXT", "bravo\n"}};
    // The ZOO builder's closing entry is one byte shorter than a directory
    // entry; zoo writes it whole, and TRUX's reader reads it whole.
    const Case cases[] = {{"ZOO", "arc/TEST.ZOO", zoo_stored(files) + std::string(1, '\0')},
                          {"RAR", "arc/TEST.RAR", rar_stored(files)}};
    make_tree("src", {{"D.TXT", "delta\n"}});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        put_file(k.archive, k.bytes);
        use(k.type, k.archive);
        clear_out();
        boxes.clear();
        EXPECT_EQ(extract("A.TXT", nullptr), 0);
        EXPECT_EQ(out_tree(), (Names{"A.TXT"}));
        EXPECT_EQ(read_file("out/A.TXT"), "alpha\n");
        EXPECT_EQ(test_archive(), 0);
        EXPECT_TRUE(boxes.empty());
        int status = add_type(CurrentArchiver.add_cmd, "T:\\SRC\\*.*");
        EXPECT_NE(status, 0);
        EXPECT_EQ(boxes, (Names{"ERROR CODE=" + std::to_string(status)}));
        EXPECT_EQ(read_file(k.archive), k.bytes);
        EXPECT_EQ(members_of(), (Names{"A.TXT", "B.TXT"}));
    }
}

}  // namespace

namespace {

// Every file under the scratch directory but the extraction target, with
// its contents: what a run must not change.
std::map<std::string, std::string> outside_target(const std::string& root) {
    std::map<std::string, std::string> m;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        std::string rel = std::filesystem::relative(it->path(), root).string();
        if (rel == "out" || rel.rfind("out/", 0) == 0 || it->is_directory()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        m[rel] = ss.str();
    }
    return m;
}

struct RouteKind {
    const char* type;
    const char* archive;
    const char* make;   // run in "mk", which holds the hostile names
};

class RouteTest : public RealRunTest, public ::testing::WithParamInterface<RouteKind> {
protected:
    void SetUp() override {
        RealRunTest::SetUp();
        // A program a pipe in a name would start.
        script("bin/mark", ": > '" + scratch + "/MARKED'");
    }
};

// Names that look like syntax: each is extracted as that one file, and
// nothing runs or is written elsewhere.
TEST_P(RouteTest, NamesThatLookLikeSyntax) {
    const Names hostile = {"a|mark", "x>file", "<in", "a b.txt", "q\"t", "p;mark"};
    std::vector<InputFile> files;
    for (const std::string& n : hostile) files.push_back({n, "content of " + n + "\n"});
    make_tree("mk", files);
    must("mk", GetParam().make);
    use(GetParam().type, GetParam().archive);
    auto before = outside_target(scratch);
    for (const std::string& n : hostile) {
        SCOPED_TRACE(n);
        clear_out();
        EXPECT_EQ(extract(n.c_str(), nullptr), 0);
        EXPECT_EQ(out_tree(), (Names{n}));
        EXPECT_EQ(read_file("out/" + n), "content of " + n + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(host("MARKED")));
    EXPECT_EQ(outside_target(scratch), before);
    EXPECT_TRUE(boxes.empty());
}

// Names that look like options: deleting one removes that member only,
// extracting one writes that file only.
TEST_P(RouteTest, NamesThatLookLikeOptions) {
    make_tree("mk", {{"-rf", "dash\n"}, {"-d", "dee\n"}, {"KEEP.TXT", "keep\n"}});
    must("mk", GetParam().make);
    use(GetParam().type, GetParam().archive);
    EXPECT_EQ(extract("-rf", nullptr), 0);
    EXPECT_EQ(out_tree(), (Names{"-rf"}));
    EXPECT_EQ(delete_member("-rf", nullptr), 0);
    EXPECT_EQ(members_of(), (Names{"-d", "KEEP.TXT"}));
    EXPECT_EQ(delete_member("-d", nullptr), 0);
    EXPECT_EQ(members_of(), (Names{"KEEP.TXT"}));
    EXPECT_TRUE(boxes.empty());
}

// A program left in the directories the archiver runs in, under the names
// TRUX starts, never runs in its place.
TEST_P(RouteTest, ProgramsFromTheBrowsedDirectoryNeverRun) {
    make_tree("mk", {{"A.TXT", "alpha\n"}});
    must("mk", GetParam().make);
    use(GetParam().type, GetParam().archive);
    std::string name = arc_text(CurrentArchiver.extract_program);
    std::string add = arc_text(CurrentArchiver.add_program);
    for (const std::string& dir : {std::string("out"), std::string(".")}) {
        for (const std::string& n : {name, add}) {
            script(dir + "/" + n, ": > '" + scratch + "/PLANTED'");
            put_file(dir + "/" + upper(n.substr(0, 8)) + ".BAT", "@echo planted > T:\\PLANTED\r\n");
        }
    }
    EXPECT_EQ(extract("A.TXT", nullptr), 0);
    EXPECT_EQ(read_file("out/A.TXT"), "alpha\n");
    make_tree("src", {{"D.TXT", "delta\n"}});
    EXPECT_EQ(add_type(CurrentArchiver.add_cmd, "T:\\SRC\\*.*"), 0);
    EXPECT_EQ(members_of(), (Names{"A.TXT", "D.TXT"}));
    EXPECT_FALSE(std::filesystem::exists(host("PLANTED")));
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Hostile, RouteTest,
    ::testing::Values(RouteKind{"ZIP", "arc/TEST.ZIP", "zip -q ../arc/TEST.ZIP -- *"},
                      RouteKind{"ARJ", "arc/TEST.ARJ", "arj a -y ../arc/TEST.ARJ -- * >/dev/null"},
                      RouteKind{"LZH", "arc/TEST.LZH", "jlha a ../arc/TEST.LZH -- * >/dev/null"}),
    [](const ::testing::TestParamInfo<RouteKind>& i) { return std::string(i.param.type); });

namespace {

// Members whose names lead out of the extraction directory are written
// inside it or refused, by name and all together.
TEST_F(RealRunTest, ExtractionStaysInsideTheTarget) {
    const NamedData evil = {{"../../EVIL1.TXT", "1\n"}, {"/ABS/EVIL2.TXT", "2\n"}, {"..\\EVIL3.TXT", "3\n"},
                            {"SUB/../../EVIL4.TXT", "4\n"}, {"OK.TXT", "fine\n"}};
    struct Case {
        const char* type;
        const char* archive;
        std::string bytes;
    };
    const Case cases[] = {{"ZIP", "arc/EVIL.ZIP", zip_stored(evil)}, {"ARJ", "arc/EVIL.ARJ", arj_stored(evil)},
                          {"LZH", "arc/EVIL.LZH", lzh_stored(evil)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        put_file(k.archive, k.bytes);
        use(k.type, k.archive);
        clear_out();
        auto before = outside_target(scratch);
        int kind = 0;
        ASSERT_EQ(read(k.archive, &kind), 0);
        // Each member by the name and directory the reader gives it.
        std::vector<std::pair<std::string, std::string>> listed;
        for (int i = 0; i < members.count(); ++i)
            listed.emplace_back(members[i].dir_name.is_null() ? "" : members[i].dir_name.str(), members[i].name);
        for (const auto& [dir, name] : listed) extract(name.c_str(), dir.empty() ? nullptr : dir.c_str(), 1);
        EXPECT_EQ(read_file("out/OK.TXT"), "fine\n");
        clear_out();
        op_set_command(CurrentArchiver.extract_cmd);
        path_option = 2;
        build_command(archive.c_str(), "T:\\OUT\\", "*.*", nullptr, OP_CLASS_EXTRACT);
        run_extract(0);
        change_dir("T:\\");
        path_option = 0;
        EXPECT_EQ(outside_target(scratch), before);
        for (const char* n : {"EVIL1.TXT", "EVIL2.TXT", "EVIL3.TXT", "EVIL4.TXT"})
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(scratch).parent_path() / n)) << n;
        EXPECT_EQ(read_file("out/OK.TXT"), "fine\n");
    }
}

}  // namespace

namespace {

// The ARJ comment removed as TRUX removes it: command " C ", the switches
// " -zNUL -jzNUL " (NUL, the DOS null device).
TEST_F(RealRunTest, ArjCommentRemovedThroughTheNullDevice) {
    make_tree("mk", {{"A.TXT", "alpha\n"}});
    put_file("CMT.TXT", "a comment\n");
    must("mk", "arj a -y -z../CMT.TXT ../arc/TEST.ARJ A.TXT >/dev/null");
    use("ARJ", "arc/TEST.ARJ");
    int kind = 0;
    ASSERT_EQ(read("arc/TEST.ARJ", &kind), 0);
    ASSERT_NE(std::string(archive_comment).find("a comment"), std::string::npos);
    op_context.command = " C ";
    op_context.option1 = " -zNUL -jzNUL ";
    op_set_work();
    build_command(archive.c_str(), nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    EXPECT_EQ(run_add(SETUP_CLEAR), 0);
    ASSERT_EQ(read("arc/TEST.ARJ", &kind), 0);
    EXPECT_EQ(std::string(archive_comment), "");
    EXPECT_EQ(members_of(), (Names{"A.TXT"}));
}

// The verbose list of a kind other than ZIP reaches its archiver through
// the command processor, whose pipe hands the listing to the viewer.
TEST_F(RealRunTest, VerboseListPipesIntoTheViewer) {
    make_tree("mk", {{"A.TXT", "alpha\n"}});
    must("mk", "arj a -y ../arc/TEST.ARJ A.TXT >/dev/null");
    use("ARJ", "arc/TEST.ARJ");
    script("bin/seeit", "cat > '" + scratch + "/SEEN'; printf '%s|' \"$@\" >> '" + scratch + "/SEEN'");
    op_set_command(CurrentArchiver.verbose_list_cmd);
    build_command(archive.c_str(), nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    ASSERT_TRUE(command_line_pipe_to_viewer("seeit#"));
    EXPECT_EQ(run_extract(kSetupCommandProcessor), 0);
    std::string seen = read_file("SEEN");
    EXPECT_NE(seen.find("A.TXT"), std::string::npos) << seen;
    EXPECT_NE(seen.find("/s|"), std::string::npos) << seen;
    EXPECT_TRUE(boxes.empty());
}

}  // namespace

namespace {

// A Windows-compressed file expands through EXPAND (found as configured
// programs are) into the name the user completes.
TEST_F(RealRunTest, WindowsCompressedFileExpands) {
    make_tree("mk", {{"SETUP.TX", text_lines(40)}});
    // (mscompress does not round-trip every short file; forty lines do.)
    must("mk", "mscompress SETUP.TX && mv SETUP.TX_ ../arc/");
    std::string expand;
    ASSERT_TRUE(find_configured_program("expand.exe", expand));
    std::strcpy(arc_expand_path(), expand.c_str());
    CurrentArchiver = arc_record(ARC_WINDOWS);
    archive = dos("arc/SETUP.TX_");
    KeyScript keys;
    keys.text("T");
    op_set_command(CurrentArchiver.extract_cmd);
    build_command(archive.c_str(), "T:\\OUT\\", "SETUP.TX_", nullptr, OP_CLASS_EXTRACT);
    EXPECT_EQ(run_extract(0), 0);
    EXPECT_EQ(out_tree(), (Names{"SETUP.TXT"}));
    EXPECT_EQ(read_file("out/SETUP.TXT"), text_lines(40));
}

// Host directories with blanks (DOS sees their aliases) stay whole on the
// way to the archiver: archive, target and files to add.
TEST_F(RealRunTest, HostPathsWithBlanksStayWhole) {
    for (const char* type : {"ZIP", "ARJ"}) {
        SCOPED_TRACE(type);
        std::filesystem::remove_all(host("arc dir"));
        std::filesystem::remove_all(host("out dir"));
        make_tree("mk", {{"A.TXT", "alpha\n"}});
        make_tree("add dir", {{"B.TXT", "bravo\n"}});
        std::filesystem::create_directories(host("arc dir"));
        std::filesystem::create_directories(host("out dir"));
        std::string rel = std::string("arc dir/T.") + type;
        must("mk", std::string(type) == "ZIP" ? "zip -q '../arc dir/T.ZIP' A.TXT"
                                              : "arj a -y '../arc dir/T.ARJ' A.TXT >/dev/null");
        use(type, rel);
        std::string target = dos("out dir") + "\\";
        op_set_command(CurrentArchiver.extract_cmd);
        build_command(archive.c_str(), target.c_str(), "A.TXT", nullptr, OP_CLASS_EXTRACT);
        EXPECT_EQ(run_extract(0), 0);
        change_dir("T:\\");
        EXPECT_EQ(read_file("out dir/A.TXT"), "alpha\n");
        EXPECT_EQ(add_type(CurrentArchiver.add_cmd, (dos("add dir") + "\\*.*").c_str()), 0);
        EXPECT_EQ(members_of(), (Names{"A.TXT", "B.TXT"}));
        EXPECT_TRUE(boxes.empty());
    }
}

}  // namespace
