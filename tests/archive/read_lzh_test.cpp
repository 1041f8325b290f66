/*
 * Tests the reader for LZH archives with header levels 0, 1 and 2. Archives made by jlha are
 * compared with the listing of lhasa, a separate program, while times, which that listing lacks,
 * are checked against the stamps given to the input files. Hand-made byte strings then cover
 * extension headers, separators, damage and cut files. make_dated_inputs has to run before jlha in
 * the tests that use it, and the read must come before table, which shows what the last read left
 * behind.
 */
#include <algorithm>
#include <map>
#include <regex>

#include "archive/reader_kinds.h"

namespace {

class LzhTest : public ReaderTest {
protected:
    // lhasa's own verbose listing, directory entries left out. It shows the
    // year, not the time, for members older than half a year.
    std::vector<Listed> lhasa_list(const std::string& rel) {
        std::string text = must(".", "lhasa v " + shell_quote(host(rel)));
        // Groups: 1 packed size, 2 expanded size, 3 method, 4 month, 5 day, 6 year, 7 path. The
        // second column is optional, and the path takes the rest of the line, so names with blanks
        // stay whole.
        std::regex line(R"(^\S+\s+(?:\S+\s+)?(\d+)\s+(\d+)\s+\S+\s+(-\w\w.-)\s+[0-9a-f]{4}\s+(\w{3})\s+(\d+)\s+(\d{4})\s(.*)$)");
        return listing_rows(text, line, [](const std::smatch& m, Listed& e) {
            e.path = m[7];
            // The closing "/" marks a directory entry; returning false leaves it out, as the
            // reader stores no record for one either.
            if (e.path.back() == '/') return false;
            e.packed = static_cast<uint32_t>(std::stoul(m[1]));
            e.expanded = static_cast<uint32_t>(std::stoul(m[2]));
            std::string how = m[3];
            // The method list for 'l' ends at LH5, so the reader shows lh6 and lh7 as blank, and
            // the same is expected here. Other methods get a "?" and cannot match.
            e.method = how == "-lh0-" ? "STORED" : how == "-lh5-" ? "LH5" : how == "-lh6-" || how == "-lh7-" ? "" : "?" + how;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s-%02d-%02d", std::string(m[6]).c_str(), month_number(m[4]),
                          std::stoi(m[5]));
            e.date = buf;
            return true;
        });
    }
    // Inputs with dates of their own, in a directory two deep.
    void make_dated_inputs() {
        make_tree("in", {{"a.txt", "hello world\n"},
                         {"text.txt", text_lines(200)},
                         {"dir1/in.txt", "inner\n", "2020-02-29 23:58:30"},
                         {"dir1/two.txt", "two\n", "2020-02-29 23:58:30"},
                         {"dir1/deep/d.txt", text_lines(40), "2019-07-08 17:45:30"}});
    }
    // jlha exits 0 whatever happens; the archive must exist.
    void jlha(const std::string& command, const std::string& archive, const std::string& files) {
        must("in", "jlha " + command + " " + archive + " " + files);
        ASSERT_TRUE(std::filesystem::exists(host("in/" + archive))) << archive;
    }
    std::vector<Listed> table_without_times() {
        std::vector<Listed> v = table('l');
        // Rows from lhasa_list have an empty time, so the times must go before the two can be
        // equal.
        for (auto& m : v) m.time.clear();
        return v;
    }
    std::map<std::string, std::string> times() {
        std::map<std::string, std::string> t;
        for (auto& m : table('l')) t[m.path] = m.time;
        return t;
    }
};

TEST_F(LzhTest, ArchivesMadeByJlhaListAsLhasaListsThem) {
    make_dated_inputs();
    const std::map<std::string, std::string> stamps = {
        {"a.txt", "05:06:08"}, {"text.txt", "05:06:08"}, {"dir1/in.txt", "23:58:30"}, {"dir1/two.txt", "23:58:30"},
        {"dir1/deep/d.txt", "17:45:30"}};
    // The digit after "c" in the jlha command selects the header level, and all three must give
    // the same rows and times.
    for (std::string level : {"0", "1", "2"}) {
        std::string name = "level" + level + ".lzh";
        jlha("c" + level, name, "a.txt text.txt dir1");
        int kind = 0;
        ASSERT_EQ(read("in/" + name, &kind), READ_OK) << name;
        EXPECT_EQ(kind, 'l');
        EXPECT_EQ(table_without_times(), lhasa_list("in/" + name)) << name;
        EXPECT_EQ(times(), stamps) << name;
        EXPECT_EQ(archive_length, read_file("in/" + name).size());
        // Two members of one directory share its slot.
        std::map<std::string, FarPtr> slots;
        // Keyed by bare file name, which works because no two input files share one.
        for (int i = 0; i < members.count(); ++i) slots[members[i].name] = members[i].dir_name;
        EXPECT_EQ(slots["in.txt"], slots["two.txt"]) << name;
        // The slot holds the path with a backslash, while the rows from table show the same
        // directory with "/".
        EXPECT_EQ(std::string(slots["d.txt"].str()), "dir1\\deep") << name;
    }
}

TEST_F(LzhTest, EachMethodJlhaWrites) {
    make_dated_inputs();
    // z stores without compressing; the others choose the compression method. Members in lh6 or
    // lh7 have a blank method on both sides, so for them the sizes, date and name are what is
    // compared.
    for (std::string opt : {"z", "o5", "o6", "o7"}) {
        std::string name = "m" + opt + ".lzh";
        jlha("c2" + opt, name, "text.txt");
        ASSERT_EQ(read("in/" + name), READ_OK) << name;
        EXPECT_EQ(table_without_times(), lhasa_list("in/" + name)) << name;
    }
}

TEST_F(LzhTest, LevelTwoTimesAreShownInLocalTime) {
    make_dated_inputs();
    // Both archives are made once, before the zone changes, so differences below come from reading
    // alone.
    for (std::string level : {"1", "2"}) jlha("c" + level, "l" + level + ".lzh", "a.txt");
    // Level 1 holds a DOS date and time, the same digits in any zone. Level 2 holds seconds since
    // 1970 in UTC: JST-9 lies nine hours ahead, so 05:06:08 becomes 14:06:08, and EST5 five
    // behind, giving 00:06:08.
    struct {
        const char* tz;
        const char* level1;
        const char* level2;
    } cases[] = {{"UTC", "05:06:08", "05:06:08"}, {"JST-9", "05:06:08", "14:06:08"}, {"EST5", "05:06:08", "00:06:08"}};
    for (auto& c : cases) {
        setenv("TZ", c.tz, 1);
        // Makes the C library take up the new TZ value; conversions such as localtime_r need not
        // look at it themselves.
        tzset();
        ASSERT_EQ(read("in/l1.lzh"), READ_OK);
        EXPECT_EQ(table('l').at(0).time, c.level1) << c.tz;
        ASSERT_EQ(read("in/l2.lzh"), READ_OK);
        EXPECT_EQ(table('l').at(0).time, c.level2) << c.tz;
    }
}

TEST_F(LzhTest, LongNamesFromJlhaBecomeNotdos) {
    make_tree("in", {{"long filename.txt", "l"}, {"docs/readme.first", "r"}, {"docs/manual.txt", "m"}});
    for (std::string level : {"0", "1", "2"}) {
        SCOPED_TRACE(level);
        jlha("c" + level, "n" + level + ".lzh", "'long filename.txt' docs");
        not_dos_names = 0;
        ASSERT_EQ(read("in/n" + level + ".lzh"), READ_OK);
        std::vector<std::string> paths;
        for (const auto& m : table('l')) paths.push_back(m.path);
        // Sorting makes the order in which jlha walks docs irrelevant. Capitals sort before small
        // letters, so NOTDOS.$$$ comes first in each group.
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, (std::vector<std::string>{"NOTDOS.$$$", "docs/NOTDOS.$$$", "docs/manual.txt"}));
        // Two names were replaced and the value is still 1, so it tells that a name was replaced,
        // not how many.
        EXPECT_EQ(not_dos_names, 1);
    }
}

TEST_F(LzhTest, HandMadeArchives) {
    // The stamp of the level 0 and 1 members; level 2 rows show the one from kUnixTime, 2021-03-04
    // 05:06:08.
    const std::string date = "1992-08-09", time = "10:11:12";
    // These must be stepped over without changing a row. In the level 1 case header 0x54 carries
    // kUnixTime, yet the row keeps the 1992 stamp of the base header.
    const std::vector<LzhExt> unix_exts = {{0x50, le16s(0644)}, {0x51, le16s(1000) + le16s(1000)},
                                        {0x52, "users"}, {0x53, "someone"}, {0x54, le32s(kUnixTime)}};
    // 0x01 carries the file name and 0x02 the directory. They may come in either order, and other
    // headers may stand between them, as the 7000-byte one in the cases does.
    std::vector<LzhExt> level2_unix = {{0x00, le16s(0)}, {0x01, "UNIX.TXT"}, {0x02, ff_path("src/lib/")}};
    level2_unix.insert(level2_unix.end(), unix_exts.begin(), unix_exts.end());
    const std::vector<LzhExt> level2_windows = {{0x00, le16s(0)}, {0x40, le16s(0x20)},
                                             {0x41, std::string(24, '\x01')}, {0x01, "WIN.TXT"},
                                             {0x42, std::string(16, '\0')}};
    // Offsets used to damage headers: 7 is the packed size and 20 the level. In level 2 the first
    // extension size is at 24, the type at 26, "A.TXT" at 27 to 31 and the next size at 32, so 50
    // there promises bytes the file lacks. Size 2 is too small for a type byte and a next size. In
    // level 1 the packed size includes the extensions, so 2 cannot cover the five bytes of the
    // 0x50 header.
    const std::vector<ReadCase> cases = {
        {"level 0 with extra bytes after the CRC, method lz5, no end byte",
         lzh0("-lh1-", "OLD\\ONE.TXT", "abc", "EXTRA") + lzh0("-lz5-", "TWO.TXT", "de", "", 99),
         READ_OK,
         {row("OLD/ONE.TXT", 3, 3, date, time, "LH1"), row("TWO.TXT", 2, 99, date, time, "LH5")}},
        {"level 1 with UNIX extension headers and a directory",
         lzh1("-lh5-", "ONE.TXT", "12345", {{0x02, ff_path("a/b/")}, {0x50, le16s(0644)}, {0x54, le32s(kUnixTime)}}) + kLzhEnd,
         READ_OK,
         {row("a/b/ONE.TXT", 5, 5, date, time, "LH5")}},
        {"level 2 from UNIX tools, then one from Windows tools",
         lzh2("-lh5-", level2_unix, "xyz") + lzh2("-lh7-", level2_windows, "w") + kLzhEnd,
         READ_OK,
         {row("src/lib/UNIX.TXT", 3, 3, "2021-03-04", "05:06:08", "LH5"),
          row("WIN.TXT", 1, 1, "2021-03-04", "05:06:08", "")}},
        {"level 2 with a pad byte after the extension headers",
         lzh2("-lh0-", {{0x00, le16s(0)}, {0x01, "PADDED.TXT"}}, "pp", 1) +
             lzh2("-lh0-", {{0x01, "NEXT.TXT"}}, "n") + kLzhEnd,
         READ_OK,
         {row("PADDED.TXT", 2, 2, "2021-03-04", "05:06:08", "STORED"),
          row("NEXT.TXT", 1, 1, "2021-03-04", "05:06:08", "STORED")}},
        {"directory text without a closing separator",
         lzh2("-lh0-", {{0x01, "F.TXT"}, {0x02, ff_path("top/sub")}}, "") + kLzhEnd,
         READ_OK,
         {row("top/sub/F.TXT", 0, 0, "2021-03-04", "05:06:08", "STORED")}},
        {"directory entries are not members",
         lzh2("-lhd-", {{0x02, ff_path("emptydir/")}}, "") + lzh0("-lhd-", "OLDDIR\\", "") +
             lzh2("-lh0-", {{0x01, "F.TXT"}}, "f") + kLzhEnd,
         READ_OK,
         {row("F.TXT", 1, 1, "2021-03-04", "05:06:08", "STORED")}},
        {"an extension header larger than the work buffer",
         lzh2("-lh0-", {{0x01, "BIG.TXT"}, {0x3f, std::string(7000, 'c')}, {0x02, ff_path("d/")}}, "b") + kLzhEnd,
         READ_OK,
         {row("d/BIG.TXT", 1, 1, "2021-03-04", "05:06:08", "STORED")}},
        // Names as LHA on other systems writes them, "/" between directories.
        {"level 0 and 1 names with \"/\" separators",
         lzh0("-lh5-", "subdir/subdir2/hello.txt", "h") +
             lzh1("-lh5-", "subdir/subdir2/hello.txt", "hh", {{0x50, le16s(0644)}}) + kLzhEnd,
         READ_OK,
         {row("subdir/subdir2/hello.txt", 1, 1, date, time, "LH5"),
          row("subdir/subdir2/hello.txt", 2, 2, date, time, "LH5")}},
        {"absolute names keep their directories without the root",
         lzh0("-lh0-", "/tmp/x.txt", "x") + lzh1("-lh0-", "\\ROOT\\Y.TXT", "y", {}) +
             lzh2("-lh0-", {{0x01, "Z.TXT"}, {0x02, ff_path("/abs/dir/")}}, "z") + kLzhEnd,
         READ_OK,
         {row("tmp/x.txt", 1, 1, date, time, "STORED"), row("ROOT/Y.TXT", 1, 1, date, time, "STORED"),
          row("abs/dir/Z.TXT", 1, 1, "2021-03-04", "05:06:08", "STORED")}},
        {"a 230-character name", lzh0("-lh0-", std::string(226, 'n') + ".TXT", "") + kLzhEnd, READ_OK,
         {row("NOTDOS.$$$", 0, 0, date, time, "STORED")}},
        {"a time before 1980", lzh2("-lh0-", {{0x01, "OLD.TXT"}}, "", 0, 86400) + kLzhEnd, READ_OK,
         {row("OLD.TXT", 0, 0, "1980-01-01", "00:00:00", "STORED")}},
        {"level 3", lzh0("-lh0-", "A.TXT", "a").replace(20, 1, "\x03"), READ_STRUCTURE, {}},
        {"method without dashes", lzh0("-lh0-", "A.TXT", "a") + lzh0("xlh0x", "B.TXT", "b"), READ_STRUCTURE,
         {row("A.TXT", 1, 1, date, time, "STORED")}},
        {"base header cut short", lzh0("-lh0-", "A.TXT", "a") + lzh0("-lh0-", "B.TXT", "b").substr(0, 12),
         READ_STRUCTURE, {row("A.TXT", 1, 1, date, time, "STORED")}},
        {"name cut short", lzh0("-lh0-", "LONGNAME.TXT", "").substr(0, 28), READ_STRUCTURE, {}},
        {"extension header of size 2", lzh2("-lh0-", {{0x01, "A.TXT"}}, "").replace(24, 2, le16s(2)), READ_STRUCTURE, {}},
        {"level 1 extensions larger than the compressed size",
         lzh1("-lh0-", "A.TXT", "", {{0x50, le16s(0644)}}).replace(7, 4, le32s(2)), READ_STRUCTURE, {}},
        {"extension chain running off the end", lzh2("-lh0-", {{0x01, "A.TXT"}}, "").replace(32, 2, le16s(50)),
         READ_STRUCTURE, {}},
        {"member data beyond any file offset", lzh0("-lh0-", "A.TXT", "").replace(7, 4, le32s(0xFFFFFFF0)),
         READ_SEEK, {}},
        {"empty archive", kLzhEnd, READ_OK, {}},
    };
    // A missing end byte is accepted when the file ends after a whole member, but a header that is
    // cut short gives READ_STRUCTURE and keeps the rows before it. A time of 86400, in January
    // 1970, is shown as 1980-01-01 00:00:00, the earliest DOS date.
    expect_reads("t.lzh", 'l', cases);
}

TEST_F(LzhTest, ArchiveBehindAProgramIsReadFromItsOffset) {
    std::string stub = "MZ" + noise(1634);
    put_file("sfx.exe", stub + lzh0("-lh5-", "IN.TXT", "i") + kLzhEnd);
    // The reader has to start at the first LZH header, which lies directly behind the stub.
    EXPECT_EQ(read_as(dos("sfx.exe"), 'l', static_cast<uint32_t>(stub.size())), READ_OK);
    EXPECT_EQ(table('l'), std::vector<Listed>{row("IN.TXT", 1, 1, "1992-08-09", "10:11:12", "LH5")});
}

class LzhFewSlotsTest : public LzhTest {
protected:
    // Ten slots are fewer than the eleven directories the test writes.
    int dir_slots() const override { return 10; }
};

TEST_F(LzhFewSlotsTest, FullDirectoryTableEndsTheRead) {
    std::string bytes;
    // D0 to D9 take the ten slots and D10 finds none.
    for (int i = 0; i < 11; ++i) bytes += lzh0("-lh0-", "D" + std::to_string(i) + "\\F.TXT", "");
    bytes += lzh0("-lh0-", "D0\\G.TXT", "") + kLzhEnd;
    put_file("t.lzh", bytes);
    EXPECT_EQ(read_as(dos("t.lzh"), 'l'), READ_DIR_FULL);
    // G.TXT could use the slot of D0, but it comes after the failure and is not read:
    // member_append would still accept it, while the reader stops at the first READ_DIR_FULL.
    EXPECT_EQ(members.count(), 10);
}

}  // namespace
