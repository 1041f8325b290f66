// Nested archives: levels are entered by hand here, the way the view
// operation enters them (a copy in the work directory, nest_enter, result
// 2), and left through Esc or a failed read.
#include "browser/nesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/browser_fixture.h"
#include "browser/key_table.h"

namespace fs = std::filesystem;

namespace {

// The same bytes serve as the member INNER.ZIP and as the copy made on entering, so an untouched
// copy equals what the parent holds.
std::string inner_zip() { return zip_archive({zip_entry("DEEP.TXT", "deep"), zip_entry("DEEPER.TXT", "deeper")}); }

// Reads in binary mode so that archives compare byte for byte. A file that cannot be opened gives
// an empty string.
std::string read_host(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// For the length of a test the fixture puts enter_copy in the key table's Enter row, so levels
// open without an extraction program. Esc keeps its normal handler, and that way out is what the
// tests examine.
class NestingTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        parent = zip_archive({zip_entry("A.TXT", "a"), zip_entry("B.TXT", "b"), zip_entry("INNER.ZIP", inner_zip()),
                              zip_entry("C.TXT", "c")});
        put_file(here("p.zip"), parent);
        // copy_bytes and refused are static and would carry over from the test before, so both are
        // set afresh.
        copy_bytes = inner_zip();
        refused = 0;
        // The key table outlives the test, so the old handler is kept for TearDown to put back.
        saved_enter = key_table_find(KEY_ENTER)->handler;
        key_table_set_handler(KEY_ENTER, enter_copy);
    }
    void TearDown() override {
        key_table_set_handler(KEY_ENTER, saved_enter);
        BrowserTest::TearDown();
    }

    // Enter: the highlighted member's bytes become a copy in the work
    // directory (one name per level), which is then entered.
    static int enter_copy() {
        // nest_level is -1 outside all levels, so the first copy is LEVEL1.ZIP (-1 + 2); an
        // attempt from the fourth level, where nest_level is 3, gives LEVEL5.ZIP.
        std::string name = "LEVEL" + std::to_string(nest_level + 2) + ".ZIP";
        std::string copy = std::string(work_dir) + "\\" + name;
        // The unnamed stream closes at the end of this statement, so the copy is complete on disk
        // before nest_enter gets its path.
        std::ofstream(pc::host_path_of(copy.c_str()), std::ios::binary) << copy_bytes;
        int r = nest_enter(copy.c_str(), current_member ? current_member->name : "", "");
        // When nest_enter returns 0 no level was opened and no Esc will remove this copy, so the
        // handler deletes it itself.
        if (r == 0) {
            ++refused;
            EXPECT_EQ(dos_delete(copy.c_str()), 0);
        }
        return r;
    }
    // Levels count from 1 here, as in the file names: copy_host(1) belongs to nest_level 0.
    static std::string copy_host(int level) {
        return pc::host_path_of((std::string(work_dir) + "\\LEVEL" + std::to_string(level) + ".ZIP").c_str());
    }

    std::string parent;
    // Static because the key table calls enter_copy as a plain function, without a fixture object.
    static inline std::string copy_bytes;
    static inline int refused = 0;
    KeyHandler saved_enter = nullptr;
};

TEST_F(NestingTest, UnchangedCopyIsDeletedAndTheParentShownWhereItWas) {
    KeyScript k;
    std::string inside_path, inside_frame, back_path;
    std::vector<std::string> inside_names;
    // The start values are all wrong answers, so a step that is skipped makes the checks fail.
    int back_current = -1, level_inside = -9, level_back = -9;
    bool copy_inside = false, copy_back = true;
    // Two Downs move the highlight from index 0 to INNER.ZIP at index 2, the index that must be
    // current again after Esc.
    k.key(KEY_DOWN).key(KEY_DOWN)
        .key(KEY_ENTER)
        .then([&] {
            inside_path = archive_path;
            inside_frame = row_text(1);
            inside_names = shown_names();
            level_inside = nest_level;
            copy_inside = fs::exists(copy_host(1));
        })
        .key(KEY_ESC)
        .then([&] {
            back_path = archive_path;
            back_current = member_list.current_index;
            level_back = nest_level;
            copy_back = fs::exists(copy_host(1));
        });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(inside_path, std::string(work_dir) + "\\LEVEL1.ZIP");
    EXPECT_EQ(inside_frame.substr(1, 4), "[[1]");
    EXPECT_EQ(inside_names, (std::vector<std::string>{"DEEP", "DEEPER"}));
    EXPECT_EQ(level_inside, 0);
    EXPECT_TRUE(copy_inside);
    EXPECT_EQ(back_path, "T:\\HERE\\P.ZIP");
    EXPECT_EQ(back_current, 2);
    EXPECT_EQ(level_back, -1);
    EXPECT_FALSE(copy_back);
    EXPECT_EQ(read_host(scratch + "/here/p.zip"), parent);
}

// The configuration's ZIP programs do not exist here: the put-back fails
// with the archiver's error, and the copy goes all the same.
TEST_F(NestingTest, ChangedCopyThatCannotBePutBackIsDeletedRegardless) {
    KeyScript k;
    std::string box, back_path;
    // Starts as true, so the check at the end also fails if the script stops before its last step.
    bool copy_back = true;
    k.key(KEY_DOWN).key(KEY_DOWN)
        .key(KEY_ENTER)
        .then([&] {
            // A member added to the nested archive.
            std::ofstream(copy_host(1), std::ios::binary)
                << zip_archive({zip_entry("DEEP.TXT", "deep"), zip_entry("DEEPER.TXT", "deeper"),
                                zip_entry("NEW.TXT", "new")});
        })
        .key(KEY_ESC)
        .then([&] { box = row_text(1) + row_text(2); })
        .key(KEY_ENTER)
        .then([&] {
            back_path = archive_path;
            copy_back = fs::exists(copy_host(1));
        });
    run({"p.zip"}, k);
    EXPECT_NE(box.find("ERROR CODE=-1"), std::string::npos) << box;
    EXPECT_EQ(back_path, "T:\\HERE\\P.ZIP");
    EXPECT_FALSE(copy_back);
    EXPECT_EQ(read_host(scratch + "/here/p.zip"), parent);
}

TEST_F(NestingTest, AtMostFourLevelsAndEscLeavesThemOneByOne) {
    KeyScript k;
    std::vector<int> levels;
    std::string frame4;
    auto level = [&] { levels.push_back(nest_level); };
    // No Down is needed between the Enters, since enter_copy writes copy_bytes whatever member is
    // highlighted.
    for (int i = 0; i < 4; ++i) k.key(KEY_ENTER).then(level);
    k.then([&] { frame4 = row_text(1); });
    k.key(KEY_ENTER).then(level);   // the fifth is refused
    for (int i = 0; i < 4; ++i) k.key(KEY_ESC).then(level);
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    // Four Enters give 0 to 3, the refused fifth leaves 3, and four Escs go 2, 1, 0 and back to
    // -1.
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0, -1}));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(frame4.substr(2, 3), "[4]");
    // The range includes 5, because LEVEL5.ZIP was written before nest_enter refused it.
    for (int l = 1; l <= 5; ++l) EXPECT_FALSE(fs::exists(copy_host(l))) << l;
}

TEST_F(NestingTest, FailedReadInsideGoesBackToTheParent) {
    // The text starts with the ZIP signature but holds no readable member after it, so the level
    // is entered and reading it then fails.
    copy_bytes = "PK\3\4 damaged";
    KeyScript k;
    std::string box, back_path;
    k.key(KEY_ENTER)
        .then([&] { box = row_text(0); })
        .key(KEY_ESC)
        .then([&] { back_path = archive_path; });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_NE(box.find("LEVEL1.ZIP"), std::string::npos) << "the viewer shows the copy: " << box;
    EXPECT_EQ(back_path, "T:\\HERE\\P.ZIP");
    EXPECT_EQ(nest_level, -1);
    EXPECT_FALSE(fs::exists(copy_host(1)));
}

TEST_F(NestingTest, LevelRecordKeepsItsLayout) {
    nest_reset();
    NestLevel& e = nest_entry(0);
    EXPECT_TRUE(in_pc_memory(&e));
    // The cast makes the difference count bytes; subtracting NestLevel pointers would give 1.
    // Records must lie 177 bytes apart.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&nest_entry(1)) - reinterpret_cast<uint8_t*>(&e), 177);
    // An index beyond the last record yields the last record instead of running past the table.
    EXPECT_EQ(&nest_entry(9), &nest_entry(kNestLevels - 1));
    // Fetching records, even with an index out of range, must not change the current level that
    // nest_reset set.
    EXPECT_EQ(nest_level, -1);
}

}  // namespace
