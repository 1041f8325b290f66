/*
 * Tests the reader for ARC and PAK archives in two ways: archives made by the arc program are
 * compared with arc's own listing, and byte strings built by hand cover cut, damaged and unusual
 * input. A test puts a file in place, reads it with read, which also reports the kind it
 * recognised, or with read_as, which is told the kind, and then compares the member table as
 * Listed rows. Members read before some damage stay in the table, so failing cases have rows to
 * check too.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <set>

#include "archive/reader_kinds.h"

namespace {

class ArcPakTest : public ReaderTest {
protected:
    // arc's own verbose listing. Its times have no seconds; its stowage
    // words map to the method names.
    std::vector<Listed> arc_list(const std::string& rel) {
        std::string text = must(".", "arc v " + shell_quote(host(rel)));
        // Groups: 1 name, 2 expanded size, 3 stowage word, 4 packed size, 5 day, 6 month, 7 year,
        // 8 hour, 9 minute, 10 "a" or "p". The column after the stowage word and the four hex
        // digits at the end must be there but are not captured.
        std::regex line(R"(^(\S+)\s+(\d+)\s+(\S+)\s+\S+\s+(\d+)\s+(\d+) (\w{3}) (\d\d)\s+(\d+):(\d\d)([ap])\s+[0-9a-f]{4}$)");
        return listing_rows(text, line, [](const std::smatch& m, Listed& e) {
            e.path = m[1];
            e.expanded = static_cast<uint32_t>(std::stoul(m[2]));
            e.packed = static_cast<uint32_t>(std::stoul(m[4]));
            std::string how = m[3];
            // An unknown word is kept behind a "?", so it matches no method name and shows up in
            // the failure message.
            e.method = how == "--" ? "STORED" : how == "Packed" ? "PACKED" : how == "Squeezed" ? "SQUEEZ"
                     : how == "Crunched" ? "CRUNCH" : how == "Squashed" ? "SQUASH" : "?" + how;
            int yy = std::stoi(m[7]);
            char buf[32];
            // Two-digit years turn at 80, as DOS dates begin in 1980: 95 becomes 1995 and 19
            // becomes 2019.
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", yy < 80 ? 2000 + yy : 1900 + yy, month_number(m[6]),
                          std::stoi(m[5]));
            e.date = buf;
            // The remainder turns hour 12 into 0 before the afternoon's 12 is added: 12:05a gives
            // 00:05, 12:05p gives 12:05 and 5:45p gives 17:45.
            int h = std::stoi(m[8]) % 12 + (std::string(m[10]) == "p" ? 12 : 0);
            std::snprintf(buf, sizeof buf, "%02d:%s", h, std::string(m[9]).c_str());
            e.time = buf;
            return true;
        });
    }
};

TEST_F(ArcPakTest, ArchivesMadeByArcListAsArcListsThem) {
    // The contents differ in kind so that arc, choosing for itself, uses several methods; the
    // check at the end of the test needs four of them.
    make_tree("in", {{"text.txt", text_lines(300)},
                     {"nums.txt", [] { std::string s; for (int i = 1; i <= 3000; ++i) s += std::to_string(i) + "\n"; return s; }()},
                     {"hello.txt", "hello world\n", "1995-12-31 23:59:58"},
                     {"noise.bin", noise(2000), "2019-07-08 17:45:30"},
                     {"empty.dat", ""}});
    must("in", "arc a plain.arc text.txt nums.txt hello.txt noise.bin empty.dat");
    // The q option makes arc squash where it would otherwise crunch, which brings SQUASH into the
    // set of methods.
    must("in", "arc aq squash.arc text.txt hello.txt");
    // Files made without a time of their own carry 05:06:08. The seconds are even because DOS
    // times count them in steps of two.
    std::map<std::string, std::string> stamps = {{"text.txt", "05:06:08"}, {"nums.txt", "05:06:08"},
                                                  {"hello.txt", "23:59:58"}, {"noise.bin", "17:45:30"},
                                                  {"empty.dat", "05:06:08"}};
    std::set<std::string> methods;
    for (std::string arc : {"in/plain.arc", "in/squash.arc"}) {
        int kind = 0;
        ASSERT_EQ(read(arc, &kind), READ_OK) << arc;
        EXPECT_EQ(kind, 'a');
        std::vector<Listed> got = table('a');
        std::vector<Listed> listed = arc_list(arc);
        ASSERT_FALSE(listed.empty());
        for (auto& m : got) {
            // The seconds are checked here against the known stamps and then cut off, 23:59:58 to
            // 23:59, because the rows from arc_list end at the minutes.
            EXPECT_EQ(m.time, stamps[m.path]) << m;
            m.time = m.time.substr(0, 5);
            methods.insert(m.method);
        }
        // arc lists by name; the archive keeps the order of adding.
        std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.path < b.path; });
        EXPECT_EQ(got, listed) << arc;
        EXPECT_EQ(archive_length, read_file(arc).size());
    }
    // Collected over both archives, so this fails if arc stops choosing one of the methods, which
    // would leave that method name untested.
    EXPECT_EQ(methods, (std::set<std::string>{"STORED", "SQUEEZ", "CRUNCH", "SQUASH"}));
}

TEST_F(ArcPakTest, HandMadeArchives) {
    // The lengths 11 and 2 are given because the literals contain zero bytes, at which a plain
    // conversion would stop. The trailer follows the first end marker, so neither it nor AFTER.TXT
    // behind it may add a row.
    const std::string pak_trailer = std::string("\xfe\x01\x05\0\0\0extra", 11) + std::string("\xfe\0", 2);
    // A header is 29 bytes: mark, method, 13 bytes of name, packed size at offset 15, date, time,
    // two more bytes and the expanded size. So substr(0, 31) leaves two of four data bytes, and
    // replace(15, 4, ...) changes the packed size. Method 1 lacks the last field, and its row
    // shows the packed size twice.
    const ReadCase cases[] = {
        {"PAK methods, end marker, trailer",
         arc_member(10, "CRUSHED.EXE", "cccc", dos_date(1990, 1, 2), dos_time(3, 4, 6), 100) +
             arc_member(11, "DISTIL.DOC", "dd", dos_date(1990, 1, 2), dos_time(3, 4, 6), 50) + kArcEnd +
             pak_trailer + arc_member(2, "AFTER.TXT", "x") + kArcEnd,
         READ_OK,
         {row("CRUSHED.EXE", 4, 100, "1990-01-02", "03:04:06", "CRUSH"),
          row("DISTIL.DOC", 2, 50, "1990-01-02", "03:04:06", "DISTIL")}},
        {"method 1 has no expanded size",
         arc_member(1, "OLD.TXT", "abc") + arc_member(2, "NEW.TXT", "abcd", dos_date(1991, 5, 6), dos_time(14, 15, 16), 9) + kArcEnd,
         READ_OK,
         {row("OLD.TXT", 3, 3, "1991-05-06", "14:15:16", "STORED"),
          row("NEW.TXT", 4, 9, "1991-05-06", "14:15:16", "STORED")}},
        {"a full 12-character name without terminator",
         "\x1a\x08" + std::string("ABCDEFGH.TXTX") + le32s(0) + le16s(dos_date(1991, 5, 6)) + le16s(0) + le16s(0) + le32s(0) + kArcEnd,
         READ_OK,
         {row("ABCDEFGH.TXT", 0, 0, "1991-05-06", "00:00:00", "CRUNCH")}},
        {"an extension of four characters is no DOS name",
         arc_member(2, "NAME.TEXT", "n") + kArcEnd, READ_OK,
         {row("NOTDOS.$$$", 1, 1, "1991-05-06", "14:15:16", "STORED")}},
        {"no end marker",
         arc_member(3, "ONE.TXT", "1") + arc_member(4, "TWO.TXT", "22"),
         READ_STRUCTURE,
         {row("ONE.TXT", 1, 1, "1991-05-06", "14:15:16", "PACKED"),
          row("TWO.TXT", 2, 2, "1991-05-06", "14:15:16", "SQUEEZ")}},
        {"method 12", arc_member(9, "ONE.TXT", "1") + arc_member(12, "TWO.TXT", "22") + kArcEnd, READ_STRUCTURE,
         {row("ONE.TXT", 1, 1, "1991-05-06", "14:15:16", "SQUASH")}},
        {"no mark before the header", arc_member(5, "ONE.TXT", "1") + "x" + arc_member(6, "TWO.TXT", "2"), READ_STRUCTURE,
         {row("ONE.TXT", 1, 1, "1991-05-06", "14:15:16", "CRUNCH")}},
        {"header cut short", arc_member(7, "ONE.TXT", "1") + arc_member(8, "TWO.TXT", "2").substr(0, 20), READ_SEEK,
         {row("ONE.TXT", 1, 1, "1991-05-06", "14:15:16", "CRUNCH")}},
        {"member data cut short", arc_member(2, "ONE.TXT", "1234").substr(0, 31), READ_STRUCTURE,
         {row("ONE.TXT", 4, 4, "1991-05-06", "14:15:16", "STORED")}},
        {"size beyond any file offset", arc_member(2, "ONE.TXT", "") .replace(15, 4, le32s(0x90000000)) + kArcEnd, READ_SEEK, {}},
        {"empty archive", kArcEnd, READ_OK, {}},
        {"empty file", "", READ_STRUCTURE, {}},
    };
    for (const auto& c : cases) {
        put_file("t.arc", c.bytes);
        EXPECT_EQ(read_as(dos("t.arc"), 'a'), c.result) << c.what;
        // Rows are compared after errors too. ONE.TXT stays listed with size 4 though two of its
        // bytes are missing, while a size of 0x90000000, above the signed 32-bit range, leaves no
        // row.
        EXPECT_EQ(table('k'), c.rows) << c.what;
        // The length is that of the whole file, whether the read failed or ended at a marker with
        // more bytes behind it.
        EXPECT_EQ(archive_length, c.bytes.size()) << c.what;
    }
}

TEST_F(ArcPakTest, ArchiveBehindAProgramIsReadFromItsOffset) {
    std::string stub = "MZ" + noise(7714);
    put_file("sfx.exe", stub + arc_member(8, "INSIDE.TXT", "zz") + kArcEnd);
    // The first member header begins right after the stub, so the stub's size is the offset to
    // start from.
    EXPECT_EQ(read_as(dos("sfx.exe"), 'a', static_cast<uint32_t>(stub.size())), READ_OK);
    EXPECT_EQ(table('a'), std::vector<Listed>{row("INSIDE.TXT", 2, 2, "1991-05-06", "14:15:16", "CRUNCH")});
}

TEST_F(ArcPakTest, MaskedOutMembersLeaveNoRecord) {
    put_file("t.arc", arc_member(2, "A.TXT", "a") + arc_member(2, "B.DOC", "b") + arc_member(2, "C.TXT", "c") + kArcEnd);
    // Has to be set before the read, because members are filtered as they are appended.
    std::strcpy(file_mask, "*.TXT");
    EXPECT_EQ(read_as(dos("t.arc"), 'a'), READ_OK);
    std::vector<std::string> names;
    for (auto& m : table('a')) names.push_back(m.path);
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "C.TXT"}));
}

class ArcSmallTableTest : public ArcPakTest {
protected:
    // Capacity 4 keeps three members, so of the five in the test D.TXT and E.TXT are left out.
    int member_capacity() const override { return 4; }
};

// At the limit the walk goes on without storing, to the end marker or to the
// damage that ends it.
TEST_F(ArcSmallTableTest, FullTableStillWalksToTheEnd) {
    std::string five;
    for (char c = 'A'; c <= 'E'; ++c) five += arc_member(2, std::string(1, c) + ".TXT", "data");
    // Both tails lie behind the members that no longer fit. A walk that stopped at the full table
    // could not tell the end marker from the junk.
    for (auto [tail, result] : {std::pair{kArcEnd, READ_OK}, std::pair{std::string("junk"), READ_STRUCTURE}}) {
        put_file("t.arc", five + tail);
        EXPECT_EQ(read_as(dos("t.arc"), 'a'), result);
        EXPECT_EQ(members.count(), 3);
        EXPECT_EQ(members.table_full, 1);
    }
}

}  // namespace
