/*
 * Checks the file table from reading a directory to drawing its lines, with small files made on a
 * scratch directory mapped as D:. The reading tests fill a table through file_read_dir, which also
 * sorts it by the configured key; the sorting, line and totals tests fill records by hand, so that
 * sizes, dates and states are exact. A record with an empty name ends a table, and counting and
 * totals stop there, so tables filled by hand need no count. Expected lines are compared whole,
 * trailing blanks included. Configuration, the description lookup and the start-up table areas are
 * globals, so a test sets what it depends on before the call.
 */
#include "dirbrowse/file_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/list_fixture.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "ui/format.h"

namespace {

namespace fs = std::filesystem;

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Drive D: is the scratch directory.
class FileListTest : public ListTest {
protected:
    // The drive must be mapped before the change of directory can succeed. Making D: current as
    // well (drives count from 0 for A:, so 3) lets a test give a specification without a drive
    // letter.
    void SetUp() override {
        ListTest::SetUp();
        pc::map_drive('D', scratch);
        ASSERT_EQ(dos_chdir("D:\\"), 0);
        dos_set_drive(3);
        file_description = saved_lookup;
    }
    // A test may have put its own function in file_description. The pointer is global and would
    // stay in force for the next test, so it goes back before the base fixture closes down.
    void TearDown() override {
        file_description = saved_lookup;
        ListTest::TearDown();
    }
    // The memory comes zeroed, so each name is empty and a new table already reads as an empty
    // list. EXPECT is used because googletest's ASSERT macros return without a value, which a
    // function with a result can't do.
    FileTable table(int capacity) {
        FileTable t;
        t.base = dos_farcalloc(static_cast<uint32_t>(capacity) * sizeof(FileRecord));
        t.capacity = capacity;
        EXPECT_FALSE(t.base.is_null());
        return t;
    }
    void mkdir(const std::string& rel) { fs::create_directories(fs::path(scratch) / rel); }
    // Goes by file_count and not by the count field: the sorting tests store records straight into
    // the table and never set count.
    static std::vector<std::string> listed(const FileTable& t) {
        std::vector<std::string> v;
        for (int i = 0; i < file_count(t); ++i) v.push_back(t[i].name);
        return v;
    }
    // Copies at most 12 characters, the length of a full 8.3 name such as LONGNAME.EXT; the
    // terminating zero comes from the record being cleared first.
    static FileRecord entry(const char* name, uint8_t attr, uint32_t size = 0, uint16_t date = 0, uint16_t time = 0,
                            uint8_t state = 0) {
        FileRecord e{};
        std::memcpy(e.name, name, std::min<size_t>(std::strlen(name), 12));
        e.attributes = attr;
        e.size = size;
        e.date = date;
        e.time = time;
        e.state = state;
        return e;
    }
    static std::string line(const FileRecord& e) {
        char buf[kLineBufSize];
        file_format_line(e, buf, sizeof buf);
        return buf;
    }
    // Set when the fixture object is built, before SetUp runs, so it holds the lookup that was in
    // force before the test could replace it.
    const char* (*saved_lookup)(const char*, int) = file_description;
};

// The last slot is kept for the empty name that ends the list. With 250 files and a capacity of
// 200, the table takes "..", then 198 files, and entry 199 stays empty.
TEST_F(FileListTest, CapacityHoldsOneEntryLess) {
    for (int i = 0; i < 250; ++i) put_file("MANY/F" + std::to_string(1000 + i) + ".TXT", "x");
    FileTable t = table(200);
    ASSERT_EQ(file_read_dir(t, "D:\\MANY\\*.*", 0), 0);
    EXPECT_EQ(t.count, 199);
    EXPECT_EQ(file_count(t), 199);
    EXPECT_EQ(t[199].name[0], 0);
    EXPECT_EQ(t[0].name, std::string(".."));
}

// The browser asks whether its specification names a file before it lists
// the directory: the directory is read once for both.
TEST_F(FileListTest, ADirectoryLookedIntoAndListedIsReadOnce) {
    for (int i = 0; i < 50; ++i) put_file("ONCE/A" + std::to_string(i) + ".ZIP", "x");
    usleep(30'000);   // a directory changed a moment ago is read again before it is trusted
    // The counter is taken before the attribute query, so the difference covers both the query and
    // the listing. The 51 entries are the 50 files and "..".
    unsigned reads = pc::directory_work().reads;
    uint8_t attr = 0;
    EXPECT_EQ(dos_get_attr("D:\\ONCE\\$.$", attr), DOSERR_FILE_NOT_FOUND);
    FileTable t = table(200);
    ASSERT_EQ(file_read_dir(t, "D:\\ONCE\\$.$", 0), 0);
    EXPECT_EQ(t.count, 51);
    EXPECT_EQ(pc::directory_work().reads - reads, 1u);
}

// A "$" extension keeps only files with an archive extension, while the part before the dot still
// selects by name. Mode 2 leaves directories out; in mode 0 they are listed even if the mask
// doesn't match them, as SUB1 does under *.Z*. A specification ending in a backslash lists the
// same as *.*. By extension, F with none comes before ARJ, TXT, ZI and ZIP.
TEST_F(FileListTest, ArchivesOnlyMaskAndModes) {
    for (const char* f : {"A.ZIP", "B.TXT", "C.ARJ", "D.ZI", "F"}) put_file(std::string("ARCS/") + f, "data");
    mkdir("ARCS/SUB2");
    mkdir("ARCS/SUB1");
    cfg().dir_sort_key = 'E';
    struct Case {
        const char* spec;
        int mode;
        std::vector<std::string> want;
    } cases[] = {
        {"D:\\ARCS\\$.$", 0, {"..", "SUB1", "SUB2", "C.ARJ", "A.ZIP"}},
        {"D:\\ARCS\\$.$", 2, {"C.ARJ", "A.ZIP"}},
        {"D:\\ARCS\\A*.$", 2, {"A.ZIP"}},
        {"D:\\ARCS\\*.*", 2, {"F", "C.ARJ", "B.TXT", "D.ZI", "A.ZIP"}},
        {"D:\\ARCS\\*.Z*", 0, {"..", "SUB1", "SUB2", "D.ZI", "A.ZIP"}},
        {"D:\\ARCS\\", 2, {"F", "C.ARJ", "B.TXT", "D.ZI", "A.ZIP"}},
        {"D:\\$.$", 0, {"ARCS"}},   // the root has no "." and ".."
    };
    // A new table for each case, so no entry of an earlier, longer listing can pass for a result
    // of this one.
    for (const Case& c : cases) {
        FileTable t = table(50);
        ASSERT_EQ(file_read_dir(t, c.spec, c.mode), 0) << c.spec;
        EXPECT_EQ(listed(t), c.want) << c.spec << " mode " << c.mode;
        EXPECT_EQ(t.count, static_cast<int>(c.want.size()));
    }

    // Files get their details; directories their name and attributes.
    FileTable t = table(50);
    // The order is "..", SUB1, SUB2, C.ARJ, A.ZIP, so entry 1 is a directory and entry 4 is A.ZIP,
    // whose content "data" gives the size 4.
    file_read_dir(t, "D:\\ARCS\\$.$", 0);
    EXPECT_EQ(t[1].attributes & ATTR_DIRECTORY, ATTR_DIRECTORY);
    EXPECT_EQ(uint32_t(t[4].size), 4u);
    EXPECT_NE(uint16_t(t[4].date), 0);
    EXPECT_EQ(t[4].attributes & ATTR_DIRECTORY, 0);
    EXPECT_EQ(t[4].state, 0);
}

TEST_F(FileListTest, ExtensionListEntriesAreWhole) {
    for (const char* f : {"A.ZIP", "B.ARC", "C.LZH", "D.ZI"}) put_file(std::string("L/") + f, "x");
    std::strcpy(cfg().archive_extensions, ".zi,.LZH");
    FileTable t = table(20);
    file_read_dir(t, "D:\\L\\$.$", 2);
    EXPECT_EQ(listed(t), (std::vector<std::string>{"C.LZH", "D.ZI"}));
}

TEST_F(FileListTest, MissingDirectoryAndBadSpecs) {
    put_file("SOME/A.ZIP", "x");
    FileTable t = table(20);
    // The table is filled first, so that the failed read below can be seen to empty it. A caller
    // must not expect the old listing to survive an error.
    file_read_dir(t, "D:\\SOME\\*.*", 0);
    ASSERT_GT(t.count, 0);
    EXPECT_EQ(file_read_dir(t, "D:\\NOWHERE\\*.*", 0), 1);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t[0].name[0], 0);   // emptied
    EXPECT_EQ(file_read_dir(t, "D:\\SOME\\A.ZIP\\*.*", 0), 1);   // a file is no directory
    EXPECT_EQ(file_read_dir(t, (std::string("D:\\") + std::string(200, 'X') + "\\*.*").c_str(), 0), 1);
    EXPECT_EQ(file_read_dir(t, nullptr, 0), 1);
    // A table without memory is not an error: the read returns 0, as for success, and the count
    // stays 0.
    FileTable none;
    EXPECT_EQ(file_read_dir(none, "D:\\SOME\\*.*", 0), 0);
    EXPECT_EQ(none.count, 0);
    // A relative directory and the current one.
    ASSERT_EQ(file_read_dir(t, "SOME\\*.ZIP", 2), 0);
    EXPECT_EQ(listed(t), (std::vector<std::string>{"A.ZIP"}));
    ASSERT_EQ(dos_chdir("D:\\SOME"), 0);
    ASSERT_EQ(file_read_dir(t, "*.ZIP", 2), 0);
    EXPECT_EQ(listed(t), (std::vector<std::string>{"A.ZIP"}));
}

// Mixed case shows that names compare without case: in plain character order "a.doc" would follow
// "B.TXT". C.ARJ and a.doc share a date, so their times, 1:00 and 2:00, decide. Directories come
// first in name order; only the name key in descending direction turns them round as well.
TEST_F(FileListTest, SortKeysPutDirectoriesFirst) {
    const std::vector<FileRecord> set = {
        entry("B.TXT", ATTR_ARCHIVE, 300, dos_date(1995, 1, 1), dos_time(1, 0, 0), 1),
        entry("ZED", ATTR_DIRECTORY),
        entry("a.doc", ATTR_ARCHIVE, 100, dos_date(1994, 1, 1), dos_time(2, 0, 0)),
        entry("..", ATTR_DIRECTORY),
        entry("C.ARJ", ATTR_ARCHIVE, 200, dos_date(1994, 1, 1), dos_time(1, 0, 0), 1),
        entry("abc", ATTR_DIRECTORY, 0, 0, 0, 1),
    };
    struct Case {
        char key, direction;
        std::vector<std::string> want;
    } cases[] = {
        {'N', 'A', {"..", "abc", "ZED", "a.doc", "B.TXT", "C.ARJ"}},
        {'N', 'D', {"ZED", "abc", "..", "C.ARJ", "B.TXT", "a.doc"}},
        {'E', 'A', {"..", "abc", "ZED", "C.ARJ", "a.doc", "B.TXT"}},
        {'E', 'D', {"..", "abc", "ZED", "B.TXT", "a.doc", "C.ARJ"}},
        {'D', 'A', {"..", "abc", "ZED", "C.ARJ", "a.doc", "B.TXT"}},
        {'D', 'D', {"..", "abc", "ZED", "B.TXT", "a.doc", "C.ARJ"}},
        {'S', 'A', {"..", "abc", "ZED", "a.doc", "C.ARJ", "B.TXT"}},
        {'S', 'D', {"..", "abc", "ZED", "B.TXT", "C.ARJ", "a.doc"}},
        // Tagged first, larger first; directories take no precedence.
        {'T', 'D', {"B.TXT", "C.ARJ", "abc", "a.doc", "ZED", ".."}},
    };
    for (const Case& c : cases) {
        // All four directions are set alike, so the outcome depends only on the key passed, and
        // the tag order finds the same direction whichever setting it uses.
        ConfigBlock& cb = cfg();
        cb.name_sort_direction = cb.ext_sort_direction = cb.date_sort_direction = cb.size_sort_direction =
            c.direction;
        FileTable t = table(10);
        for (size_t i = 0; i < set.size(); ++i) t[static_cast<int>(i)] = set[i];
        EXPECT_EQ(cfg_sort_direction(c.key), c.direction);
        file_sort(t, static_cast<int>(set.size()), c.key);
        std::vector<std::string> got = listed(t);
        // Tagged entries by size are B.TXT with 300, C.ARJ with 200 and the directory abc with 0;
        // then a.doc with 100 leads the untagged ones.
        if (c.key == 'T') {
            // "ZED" and ".." are equal in the tag order.
            EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
                      std::vector<std::string>(c.want.begin(), c.want.begin() + 4));
        } else {
            EXPECT_EQ(got, c.want) << c.key << c.direction;
        }
    }
    // Another key leaves the order alone.
    FileTable t = table(10);
    for (size_t i = 0; i < set.size(); ++i) t[static_cast<int>(i)] = set[i];
    file_sort(t, 6, 'U');
    EXPECT_EQ(listed(t)[0], "B.TXT");
}

TEST_F(FileListTest, ReadingSortsByTheConfiguredKey) {
    // Sizes 300, 20 and 1 in descending order give BIG, MID, SMALL, which is also their order by
    // name. By extension ARC precedes TXT and ZIP, so MID moves to the front of the files.
    put_file("S/BIG.TXT", std::string(300, 'x'));
    put_file("S/SMALL.ZIP", "x");
    put_file("S/MID.ARC", std::string(20, 'x'));
    mkdir("S/DIR");
    cfg().size_sort_direction = 'D';
    cfg().dir_sort_key = 'S';
    FileTable t = table(20);
    file_read_dir(t, "D:\\S\\*.*", 0);
    EXPECT_EQ(listed(t), (std::vector<std::string>{"..", "DIR", "BIG.TXT", "MID.ARC", "SMALL.ZIP"}));
    cfg().dir_sort_key = 'N';
    file_read_dir(t, "D:\\S\\*.*", 0);
    EXPECT_EQ(listed(t), (std::vector<std::string>{"..", "DIR", "BIG.TXT", "MID.ARC", "SMALL.ZIP"}));
    cfg().dir_sort_key = 'E';
    file_read_dir(t, "D:\\S\\*.*", 0);
    EXPECT_EQ(listed(t), (std::vector<std::string>{"..", "DIR", "MID.ARC", "BIG.TXT", "SMALL.ZIP"}));
}

// A full line is 42 characters: marker, name in 8, extension in 3, date, time, size in 8 and four
// attribute letters. A directory shows its name in brackets without padding, followed by a blank
// and a field of 22. Kilobytes are rounded up: 102084842 / 1024 is 99692.2 and shows as 99693K,
// while 99999999 still fits its 8 columns in bytes.
TEST_F(FileListTest, FileLines) {
    const uint16_t d = dos_date(1994, 3, 15), tm = dos_time(13, 45, 30);
    struct Case {
        FileRecord e;
        std::string want;
    } cases[] = {
        {entry("SUB1", ATTR_DIRECTORY), " <SUB1>" + blanks(1 + 22)},
        {entry("..", ATTR_DIRECTORY), " <..>" + blanks(23)},
        {entry("LONGNAME.EXT", ATTR_DIRECTORY), " <LONGNAME.EXT>" + blanks(23)},
        {entry("OLD", ATTR_DIRECTORY, 0, 0, 0, FILE_DELETED), "#<OLD> <--DELETED-->" + blanks(9)},
        {entry("GONE.TXT", ATTR_ARCHIVE, 5, d, tm, FILE_MOVED), "#GONE     TXT <--MOVED-->" + blanks(12)},
        {entry("GONE.TXT", ATTR_ARCHIVE, 5, d, tm, FILE_DELETED), "#GONE     TXT <--DELETED-->" + blanks(10)},
        {entry("README.TXT", ATTR_ARCHIVE, 1234, d, tm), " README   TXT 03/15/94 13:45     1234 ___A"},
        {entry("SYS.COM", 0x07, 7, d, tm, FILE_TAGGED), "\xFBSYS      COM 03/15/94 13:45        7 RHS_"},
        {entry("NOEXT", 0, 99999999, d, tm), " NOEXT        03/15/94 13:45 99999999 ____"},
        // Larger figures keep the column, in kilobytes: the half-width list
        // ends with it. 4 GB and more is the largest DOS size, not -1.
        {entry("BIG.ISO", 0, 102084842, d, tm), " BIG      ISO 03/15/94 13:45   99693K ____"},
        {entry("HUGE.IMG", 0, 0xFFFFFFFFu, d, tm), " HUGE     IMG 03/15/94 13:45 4194304K ____"},
    };
    for (const Case& c : cases) EXPECT_EQ(line(c.e), c.want) << c.e.name;

    // Drawn from the horizontal offset, for the given width.
    pattern();
    // The offset counts from 1: with 3, drawing starts at the third character, index 2 of the
    // text. Twenty cells from column 2 end at column 21, so column 22 must still show the
    // background pattern.
    file_draw_line(cases[6].e, 7, 2, 0x1E, 20, 3);
    EXPECT_EQ(text(7, 2, 20), cases[6].want.substr(2, 20));
    EXPECT_EQ(attr(7, 2), 0x1E);
    EXPECT_NE(text(7, 22, 1), " ");
    // Without an offset the line is drawn from its start. It is 42 characters long, so a width of
    // 50 adds 8 blanks that wipe what was there.
    file_draw_line(cases[6].e, 8, 0, 0x1E, 50);
    EXPECT_EQ(text(8, 0, 50), cases[6].want + blanks(8));
}

// Stands in for the description lookup and also checks that the formatter asks for at most 200
// characters. A null answer means that the file has no description.
const char* describe(const char* name, int max_length) {
    EXPECT_EQ(max_length, 200);
    return std::string(name) == "README.TXT" ? "The first file to read" : nullptr;
}

TEST_F(FileListTest, FileLinesWithDescriptions) {
    const uint16_t d = dos_date(1994, 3, 15), tm = dos_time(13, 45, 30);
    FileRecord e = entry("README.TXT", ATTR_ARCHIVE, 1234, d, tm);
    // Until descriptions exist the lookup answers none.
    EXPECT_EQ(file_description("README.TXT", 200), nullptr);
    file_description = describe;
    // In layout 2 the description takes the place of date, size and attributes unless details are
    // asked for; layout 1 keeps them even with 'N'. The description field is 80 wide: 22
    // characters of text and 58 blanks.
    struct Case {
        char with_details, layout;
        std::string want;
    } cases[] = {
        {'N', '2', " README   TXT The first file to read" + blanks(58)},
        {'Y', '2', " README   TXT 03/15/94 13:45     1234 ___A The first file to read" + blanks(58)},
        {'N', '1', " README   TXT 03/15/94 13:45     1234 ___A The first file to read" + blanks(58)},
    };
    for (const Case& c : cases) {
        cfg().descriptions_with_details = c.with_details;
        cfg().description_layout = c.layout;
        EXPECT_EQ(line(e), c.want) << c.with_details << c.layout;
    }
    // No description, or a state text, or a directory: the usual lines.
    EXPECT_EQ(line(entry("OTHER.TXT", ATTR_ARCHIVE, 1, d, tm)), " OTHER    TXT 03/15/94 13:45        1 ___A");
    EXPECT_EQ(line(entry("README.TXT", ATTR_ARCHIVE, 1, d, tm, FILE_MOVED)), "#README   TXT <--MOVED-->" + blanks(12));
    EXPECT_EQ(line(entry("README.TXT", ATTR_DIRECTORY)), " <README.TXT>" + blanks(23));
}

// Only tagged files count: A.ZIP with 100 and C.ZIP with 200 make 2 files and 300 bytes. The
// tagged directory, the untagged and the deleted file are passed over, and the empty entry 5 ends
// the list before E.ZIP.
TEST_F(FileListTest, TotalsLine) {
    FileTable t = table(10);
    t[0] = entry("A.ZIP", ATTR_ARCHIVE, 100, 0, 0, FILE_TAGGED);
    t[1] = entry("DIR", ATTR_DIRECTORY, 999, 0, 0, FILE_TAGGED);
    t[2] = entry("B.ZIP", ATTR_ARCHIVE, 50, 0, 0, FILE_UNTAGGED);
    t[3] = entry("C.ZIP", ATTR_ARCHIVE, 200, 0, 0, FILE_TAGGED);
    t[4] = entry("D.ZIP", ATTR_ARCHIVE, 400, 0, 0, FILE_DELETED);
    t[6] = entry("E.ZIP", ATTR_ARCHIVE, 800, 0, 0, FILE_TAGGED);   // after the end of the list
    pattern();
    // Given row 10, the line appears on row 11. With 0 as the second argument it shows and returns
    // zeros, although the tags in the table remain, as the separate total below confirms.
    EXPECT_EQ(file_totals_line(t, 1, 0x1F, 10, 3), 2);
    EXPECT_EQ(text(11, 3, 39), "[FILES TAGGED=    2 TOT-SIZE=      300]");
    EXPECT_EQ(attr(11, 3), 0x1F);
    EXPECT_EQ(file_totals_line(t, 0, 0x1F, 10, 3), 0);
    EXPECT_EQ(text(11, 3, 39), "[FILES TAGGED=    0 TOT-SIZE=        0]");
    uint32_t size = 0;
    EXPECT_EQ(file_tagged_totals(t, size), 2);
    EXPECT_EQ(size, 300u);
    // Unsigned, in its columns, and held to the largest figure.
    t[0].size = 0xFFFFFFF0u;
    // In 32 bits 0xFFFFFFF0 + 200 would wrap round to 184. The sum stops at 0xFFFFFFFF instead,
    // which shows as 4194304K when rounded up to kilobytes.
    EXPECT_EQ(file_totals_line(t, 1, 0x1F, 10, 3), 2);
    EXPECT_EQ(text(11, 3, 39), "[FILES TAGGED=    2 TOT-SIZE= 4194304K]");
    EXPECT_EQ(file_tagged_totals(t, size), 2);
    EXPECT_EQ(size, 0xFFFFFFFFu);
}

TEST_F(FileListTest, StartUpTables) {
    // The areas and the capacity must be in place before file_table is called, since the tables
    // take their base and capacity from these globals.
    file_table_area[0] = dos_farcalloc(30 * sizeof(FileRecord));
    file_table_area[1] = dos_farcalloc(30 * sizeof(FileRecord));
    files_per_directory = 30;
    FileTable& main_table = file_table(0);
    FileTable& second = file_table(1);
    EXPECT_TRUE(main_table.base == file_table_area[0]);
    EXPECT_TRUE(second.base == file_table_area[1]);
    EXPECT_EQ(main_table.capacity, 30);
    put_file("T/A.ZIP", "x");
    file_read_dir(second, "D:\\T\\*.*", 2);
    // Asking again returns the same table with its count kept, and reading into one leaves the
    // other untouched. An index outside the two, such as 7, gives table 0.
    EXPECT_EQ(file_table(1).count, 1);
    EXPECT_EQ(file_table(0).count, 0);
    EXPECT_EQ(&file_table(7), &file_table(0));
    // These globals outlive the test, so the areas are cleared and the capacity is set to 200 for
    // whatever runs next.
    file_table_area[0] = file_table_area[1] = FarPtr();
    files_per_directory = 200;
}

}  // namespace
