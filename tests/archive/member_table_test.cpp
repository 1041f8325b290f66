/*
 * Exercises the table that archive readers fill with member records: how many it takes, how a path
 * is split into directory and file name, how directory names are shared, and which method names
 * exist. Tests append through add(), which passes the fixture's `first` flag to member_append,
 * then look at the global members and dir_names. SetUp builds new tables for each test, and
 * use_table can be called again inside a test for another size. members_begin_read starts a read
 * and must come before the appends; it also empties the table and clears the full flag.
 */
#include "archive/member_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/dos/dos_memory.h"
#include "pc_fixture.h"

namespace {

class MemberTableTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        use_table(20, 10);
    }
    void TearDown() override {
        // The mask is global and one test here sets it; emptied, it cannot filter out members in a
        // later test.
        file_mask[0] = 0;
        PcTest::TearDown();
    }
    // A table of `capacity` (+ 2 records, as start-up makes it) and a
    // directory-name table of `slots`.
    void use_table(int capacity, int slots) {
        members = MemberTable{};
        // With capacity 10 the block holds 12 records, indices 0 to 11, so a test may look at
        // members[9], one past the last record stored, and stay inside the block.
        members.base = dos_farcalloc(static_cast<uint32_t>(capacity + 2) * sizeof(MemberRecord));
        members.capacity = static_cast<int16_t>(capacity);
        dir_names.base = dos_farcalloc(static_cast<uint32_t>(slots) * kDirNameSlotSize);
        dir_names.slots = slots;
        // ASSERT macros return from the function they stand in, which is why this helper returns
        // void.
        ASSERT_FALSE(members.base.is_null());
        ASSERT_FALSE(dir_names.base.is_null());
        members_begin_read();
        // add() hands this same variable to member_append on every call, so a new table has to
        // start with it true again.
        first = true;
    }
    int add(const std::string& path, PathStyle style = PATHS_DOS, uint32_t size = 0) {
        MemberRecord f{};
        f.expanded_size = size;
        return member_append(path.data(), static_cast<int>(path.size()), style, f, first);
    }
    static std::string dir_of(int i) {
        const MemberRecord& r = members[i];
        // A member without a directory has a null pointer; "-" lets tests tell that from a
        // directory whose text is empty.
        return r.dir_name.is_null() ? std::string("-") : std::string(r.dir_name.str());
    }
    bool first = true;
};

TEST_F(MemberTableTest, ReadingStopsAtCapacityMinusOneRecords) {
    // Capacity 10 keeps nine members, indices 0 to 8. Forty are offered, so 31 calls meet the full
    // table.
    use_table(10, 10);
    int results[40];
    for (int i = 0; i < 40; ++i) results[i] = add("F" + std::to_string(i) + ".TXT");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(results[i], 0) << i;
    // Full when the tenth would have been kept; a caller that goes on gets
    // "full" and the table is not written past.
    for (int i = 9; i < 40; ++i) EXPECT_EQ(results[i], 1) << i;
    EXPECT_EQ(members.count(), 9);
    EXPECT_EQ(members.table_full, 1);
    EXPECT_STREQ(members[8].name, "F8.TXT");
    EXPECT_EQ(members[9].name[0], 0) << "the member left out leaves no record";

    // Exactly capacity - 1 members: all read, nothing left out.
    members_begin_read();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(add("G" + std::to_string(i) + ".TXT"), 0) << i;
    EXPECT_EQ(members.count(), 9);
    // The flag reports a member left out, not a table without room: the same nine records leave it
    // 0 here, and it took a tenth member to set it above.
    EXPECT_EQ(members.table_full, 0);

    members_begin_read();
    // Index 0 is already a record, so an empty table needs -1.
    EXPECT_EQ(members.last_index, -1);
    EXPECT_EQ(members.table_full, 0);
}

TEST_F(MemberTableTest, MembersOutsideTheFileMaskLeaveNoRecordAndDoNotCount) {
    use_table(4, 10);
    std::strcpy(file_mask, "*.TXT");
    // Lower-case names match the upper-case mask. Four of the six match; capacity 4 keeps three,
    // so f.txt is the one left out, while a.doc and c.doc take up no room.
    const char* names[] = {"a.doc", "B.TXT", "c.doc", "d.txt", "sub\\e.txt", "f.txt"};
    int results[6];
    for (int i = 0; i < 6; ++i) results[i] = add(names[i]);
    EXPECT_EQ(results[4], 0);   // the third matching member fills the table
    EXPECT_EQ(results[5], 1);   // and a fourth is left out
    ASSERT_EQ(members.count(), 3);
    EXPECT_STREQ(members[0].name, "B.TXT");
    EXPECT_STREQ(members[1].name, "d.txt");
    EXPECT_STREQ(members[2].name, "e.txt");
    EXPECT_EQ(members.table_full, 1);
}

TEST_F(MemberTableTest, DirectoriesAreInternedOncePerDistinctPath) {
    add("DOCS\\A.TXT");
    add("DOCS\\B.TXT");
    add("SRC\\C.C");
    add("ROOT.TXT");
    add("docs\\D.TXT");   // comparison is exact
    ASSERT_EQ(members.count(), 5);
    // These compare the far pointers, not the text: A.TXT and B.TXT must point at one shared slot,
    // while "docs" gets a slot apart from "DOCS".
    EXPECT_EQ(members[0].dir_name, members[1].dir_name);
    EXPECT_NE(members[0].dir_name, members[2].dir_name);
    EXPECT_NE(members[0].dir_name, members[4].dir_name);
    EXPECT_EQ(dir_of(0), "DOCS");
    EXPECT_EQ(dir_of(2), "SRC");
    EXPECT_EQ(dir_of(3), "-");
    EXPECT_STREQ(members[3].name, "ROOT.TXT");

    // ZIP paths split at "/", at the last one.
    add("a/b/c.txt", PATHS_ZIP);
    EXPECT_EQ(dir_of(5), "a/b");
    EXPECT_STREQ(members[5].name, "c.txt");
}

TEST_F(MemberTableTest, LongDirectoriesKeepTheirLastCharacters) {
    struct Case {
        size_t length;
        bool cut;
    };
    // The lengths sit on both sides of the limit of 50 characters, with two far beyond it.
    for (Case k : {Case{49, false}, Case{50, false}, Case{51, true}, Case{60, true}, Case{200, true}}) {
        SCOPED_TRACE(k.length);
        use_table(20, 10);
        std::string dir;
        // Running through A to Z makes a cut at the wrong place show up as different text.
        for (size_t i = 0; i < k.length; ++i) dir += static_cast<char>('A' + i % 26);
        add(dir + "\\X.TXT");
        // The two dots count towards the limit: from 51 characters the first three go, and 2 + 48
        // gives 50 again.
        std::string want = k.cut ? ".." + dir.substr(dir.size() - 48) : dir;
        EXPECT_EQ(dir_of(0), want);
        EXPECT_LE(dir_of(0).size(), 50u);
    }
}

TEST_F(MemberTableTest, FullDirectoryTableEndsTheReadWithResultFour) {
    // Room for 39 members keeps the member table from filling before the ten directory slots do.
    use_table(40, 10);
    for (int d = 0; d < 10; ++d) EXPECT_EQ(add("D" + std::to_string(d) + "\\F.TXT"), 0);
    EXPECT_EQ(add("NEW\\F.TXT"), READ_DIR_FULL);
    EXPECT_EQ(add("D3\\G.TXT"), 0);   // a directory already stored still reads
    // Ten members from the loop plus G.TXT; the one in NEW was refused and left no record, so
    // G.TXT is at index 10.
    EXPECT_EQ(members.count(), 11);
    EXPECT_EQ(dir_of(10), "D3");
    // The next read starts with an empty directory table.
    members_begin_read();
    first = true;
    EXPECT_EQ(add("NEW\\F.TXT"), 0);
    EXPECT_EQ(dir_of(0), "NEW");
}

TEST_F(MemberTableTest, PathsSplitIntoDirectoryAndDosName) {
    // Among these rows a name of 12 characters is kept even when nine stand before the dot, as in
    // ABCDEFGHI.TX. A longer name, or an extension of four characters as in the short A.TXTX, is
    // stored as NOTDOS.$$$ instead.
    const struct {
        const char* path;
        PathStyle style;
        const char* dir;    // "-" for none
        const char* name;
        bool not_dos;
    } cases[] = {
        {"DOCS\\README.TXT", PATHS_DOS, "DOCS", "README.TXT", false},
        // "/" as other systems write it, shown with backslashes.
        {"subdir/subdir2/hello.txt", PATHS_DOS, "subdir\\subdir2", "hello.txt", false},
        {"mixed/dir\\x.c", PATHS_DOS, "mixed\\dir", "x.c", false},
        // Absolute paths keep their directories, without the root.
        {"/tmp/x.txt", PATHS_DOS, "tmp", "x.txt", false},
        {"\\ROOT\\X.TXT", PATHS_DOS, "ROOT", "X.TXT", false},
        {"//x.txt", PATHS_DOS, "-", "x.txt", false},
        {"/abs/x.txt", PATHS_ZIP, "abs", "x.txt", false},
        // ZIP paths split at "/" only; name fields not at all.
        {"a\\b.txt", PATHS_ZIP, "-", "a\\b.txt", false},
        {"A/B.TXT", PATHS_NONE, "-", "A/B.TXT", false},
        {"DIR\\", PATHS_DOS, "DIR", "", false},
        // Names no DOS archiver could store.
        {"ABCDEFGHIJKL", PATHS_DOS, "-", "ABCDEFGHIJKL", false},
        {"ABCDEFGHI.TX", PATHS_DOS, "-", "ABCDEFGHI.TX", false},
        {"A-VERY-LONG-MEMBER-NAME-INDEED.TEXT", PATHS_DOS, "-", "NOTDOS.$$$", true},
        {"docs/readme.first", PATHS_DOS, "docs", "NOTDOS.$$$", true},
        {"long filename.txt", PATHS_ZIP, "-", "NOTDOS.$$$", true},
        {"A.TXTX", PATHS_NONE, "-", "NOTDOS.$$$", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        use_table(20, 10);
        // This global keeps its value between reads, so it is cleared for each row; a 1 afterwards
        // must come from this row's name.
        not_dos_names = 0;
        EXPECT_EQ(add(c.path, c.style), 0);
        ASSERT_EQ(members.count(), 1);
        EXPECT_EQ(dir_of(0), c.dir);
        EXPECT_STREQ(members[0].name, c.name);
        EXPECT_EQ(not_dos_names, c.not_dos ? 1 : 0);
    }
    not_dos_names = 0;
}

TEST_F(MemberTableTest, MethodNamesOutsideTheTableAreBlank) {
    // A blank answers an index past the end, a negative index and an unknown kind, but also a gap
    // inside a list: 'z' has 11 entries, yet 7 is blank while 8 is DEFLAT.
    const struct {
        char kind;
        int index;
        const char* name;
    } cases[] = {
        {'a', 11, "DISTIL"}, {'k', 12, ""},      {'z', 8, "DEFLAT"}, {'z', 7, ""},  {'x', 6, "IMPLOD"},
        {'l', 5, "LH5"},     {'l', 6, ""},       {'q', 5, "BEST"},   {'u', 0, ""},  {'u', 1, "OS/2-EA"},
        {'w', 2, "WIN/WG"},  {'h', -1, ""},      {'r', 11, ""},      {'?', 0, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(method_name(c.kind, c.index), c.name) << c.kind << c.index;
    // Twelve entries make 11, DISTIL above, the last index for 'a'.
    EXPECT_EQ(method_count('a'), 12);
    EXPECT_EQ(method_count('z'), 11);
}

}  // namespace
