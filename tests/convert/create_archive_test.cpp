// F7: a new archive made with Debian's archivers from the files tagged in
// a directory list or named by a specification, through the chain of
// prompts; Esc goes back a prompt. The archives are checked with unzip and
// arj afterwards.
#include "convert/create_archive.h"

#include <gtest/gtest.h>

#include "browser/command_builder.h"
#include "browser/ops_fixture.h"

namespace fs = std::filesystem;

namespace {

class CreateTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        creation_path[0] = 0;
        for (const char* f : {"a.txt", "b.txt", "c.txt"}) put_file(std::string("src/") + f, std::string("file ") + f);
        put_file("src/deep/d.txt", "deeper");
    }
    // The directory browser on T:\HERE.
    RunEnd browse(KeyScript& k) {
        std::strcpy(config.startup_spec, "*.*");
        return run({"/E" + dos("out")}, k);
    }
    // Answers the prompts up to the file specification: the directory, the
    // name, add or move, an empty password (ARJ and ARC ask for one; LZH
    // and the alternative ZIP programs of the shipped configuration take
    // none), then `spec` for the files.
    KeyScript& up_to_files(KeyScript& k, const std::string& name, const char* add_or_move, const std::string& spec) {
        k.key(KEY_F7).text(dos("here")).key(KEY_ENTER);
        k.text(name).key(KEY_ENTER).text(add_or_move);
        if (name.find(".ARJ") != std::string::npos || name.find(".ARC") != std::string::npos) k.key(KEY_ENTER);
        return k.text(spec).key(KEY_ENTER);
    }
    // In the tagging list on T:\SRC (A.TXT, B.TXT, C.TXT): A.TXT and C.TXT
    // tagged, then Enter.
    static KeyScript& tag_a_and_c(KeyScript& k) { return k.key(' ').key(KEY_DOWN).key(' ').key(KEY_ENTER); }
    // The files of the scratch tree a listing names (any case), sorted.
    std::vector<std::string> listed(const std::string& command) {
        std::istringstream s(shell(scratch + "/here", command));
        std::vector<std::string> v;
        for (std::string w; s >> w;) {
            for (char& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (w == "a.txt" || w == "b.txt" || w == "c.txt") v.push_back(w);
        }
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST(CreateTypes, TheExtensionChoosesTheArchiver) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"NEW.ZIP", "ZIP"}, {"NEW.ARJ", "ARJ"}, {"X.LZH", "LZH"}, {"X.ARC", "ARC"}, {"X.ZOO", "ZOO"},
        {"X.PAK", "PAK"},   {"X.SQZ", "SQZ"},   {"X.UC2", "UC2"}, {"X.HAP", "HAP"}, {"X.RAR", "RAR"},
        {"X.ARC.ZIP", "ARC"},   // the table's order decides
        {"NEW.TXT", nullptr},   {"ZIP", nullptr},
    };
    for (const Case& c : cases) {
        const char* t = create_type_of(c.name);
        EXPECT_STREQ(t ? t : "", c.type ? c.type : "") << c.name;
    }
}

// ZIP, ARJ, ARC and LZH from tagged files: the archive holds what was
// tagged, as the kind's own tool lists it. ARC has no directory
// information, so no directory question is asked for it.
TEST_F(CreateTest, TaggedFilesGoIntoNewArchivesOfEachKind) {
    struct Case {
        const char* name;
        const char* after_tag_or_process;   // the questions that follow T for this kind
        const char* lister;
    } cases[] = {
        {"NEW.ZIP", "n", "unzip -Z1 NEW.ZIP"},    // directory information
        {"NEW.ARJ", "nnn", "arj l NEW.ARJ"},      // directory information, volume label, multi-volume
        {"NEW.ARC", "", "arc l NEW.ARC"},
        {"NEW.LZH", "n", "lhasa l NEW.LZH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyScript k;
        up_to_files(k, c.name, "a", dos("src") + "\\*.*").text("t").text(c.after_tag_or_process);
        tag_a_and_c(k);
        browse(k);
        ASSERT_TRUE(fs::exists(scratch + "/here/" + c.name)) << screen();
        EXPECT_EQ(listed(c.lister), (std::vector<std::string>{"a.txt", "c.txt"})) << shell(scratch + "/here", c.lister);
        // The sources stay: they were added, not moved.
        EXPECT_TRUE(fs::exists(scratch + "/src/a.txt"));
    }
    EXPECT_EQ(shell(scratch + "/here", "unzip -p NEW.ZIP c.txt"), "file c.txt");
}

// With PKZIP itself (not the alternative programs) the volume label and
// the spanning choice go onto the command line: "-$" with the drive, and
// the chosen option's switch.
TEST_F(CreateTest, VolumeLabelAndSpanningSwitchesForPkzip) {
    config.use_alt_zip = 'N';
    config.pkzip_version = 250;
    std::string pick;
    KeyScript k;
    k.key(KEY_F7).text(dos("here")).key(KEY_ENTER).text("SPAN.ZIP").key(KEY_ENTER).text("a").key(KEY_ENTER);
    // Process as is, no directory information, no recursion, the label of
    // C:, spanning.
    k.text(dos("src") + "\\*.*").key(KEY_ENTER).text("p").text("n").text("n");
    k.text("y").text("c").text("y").then([&] { pick = screen(); });
    k.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER);   // "-&fl Span/fmt low if needed"
    browse(k);
    EXPECT_NE(pick.find("Highlight the spanning option required"), std::string::npos) << pick;
    std::string line = command_line_text();
    EXPECT_NE(line.find("-$C"), std::string::npos) << line;
    EXPECT_NE(line.find("-&fl"), std::string::npos) << line;
}

// P runs the archiver once on the specification; with directory
// information and recursion the subdirectory's files go in with their
// directory. M moves them.
TEST_F(CreateTest, ProcessedAsIsWithRecursionAndMoved) {
    KeyScript k;
    up_to_files(k, "ALL.ZIP", "m", dos("src") + "\\*.*").text("p").text("y").text("y");
    browse(k);
    ASSERT_TRUE(fs::exists(scratch + "/here/ALL.ZIP")) << screen();
    std::vector<std::string> names = zip_names("ALL.ZIP");
    EXPECT_NE(std::find(names.begin(), names.end(), "a.txt"), names.end()) << ::testing::PrintToString(names);
    EXPECT_NE(std::find(names.begin(), names.end(), "deep/d.txt"), names.end()) << ::testing::PrintToString(names);
    EXPECT_FALSE(fs::exists(scratch + "/src/a.txt"));
}

// Esc in each prompt goes back to the one before it, and Esc in the first
// cancels: nothing is made. The next F7 starts with the last directory and
// name.
TEST_F(CreateTest, EscGoesBackAPromptAndTheNextCallRemembers) {
    std::string dir_again, name_again, second_dir, second_name;
    KeyScript k;
    up_to_files(k, "BACK.ZIP", "a", dos("src") + "\\*.*").text("t");
    // Directory information, then back to T or P, the files, add or move,
    // the name, the directory.
    k.key(KEY_ESC).key(KEY_ESC).key(KEY_ESC).key(KEY_ESC);
    k.then([&] { name_again = screen_text(6, 7, 8); }).key(KEY_ESC);
    k.then([&] { dir_again = screen_text(4, 5, 10); }).key(KEY_ESC);
    k.key(KEY_F7).then([&] { second_dir = screen_text(4, 5, 10); }).key(KEY_ENTER);
    k.then([&] { second_name = screen_text(6, 7, 8); }).key(KEY_ESC).key(KEY_ESC);
    browse(k);
    EXPECT_EQ(name_again, "BACK.ZIP");
    EXPECT_EQ(dir_again, dos("here").substr(0, 7) + "\\  ");
    EXPECT_EQ(second_dir, dir_again);
    EXPECT_EQ(second_name, "BACK.ZIP");
    EXPECT_FALSE(fs::exists(scratch + "/here/BACK.ZIP"));
}

// A name without a known extension is refused and asked again.
TEST_F(CreateTest, ANameWithoutAnArchiveExtensionIsAskedAgain) {
    std::string error, field;
    KeyScript k;
    k.key(KEY_F7).text(dos("here")).key(KEY_ENTER).text("NEW.TXT").key(KEY_ENTER);
    k.then([&] { error = screen(); }).key(KEY_ESC);
    k.then([&] { field = screen_text(6, 7, 8); }).key(KEY_ESC).key(KEY_ESC);
    browse(k);
    EXPECT_NE(error.find("YOU MUST SUPPLY A FILE EXT"), std::string::npos) << error;
    EXPECT_EQ(field, "NEW.TXT ");
}

}  // namespace
