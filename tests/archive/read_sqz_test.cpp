/*
 * Feeds the SQZ reader archives made of a signature, a run of blocks and an end byte, and compares
 * the result code and rows. The faults in the table give READ_OPEN, and rows read before the fault
 * stay. Further tests read from an offset behind a stub and fill a directory table cut down to ten
 * slots.
 */
#include "archive/reader_kinds.h"

namespace {

class SqzTest : public ReaderTest {};

const std::string kDate = "1993-02-01", kTime = "16:17:18";

TEST_F(SqzTest, Archives) {
    // The length does not count the same bytes in each kind. A comment's leaves out the five bytes
    // before its text, kind 2's 4 covers 1 + 3, and kind 4's 5 is two short of the seven that
    // follow. A wrong step would lose the members behind these blocks.
    const std::string others = sqz_comment("a comment") + sqz_block(2, 4, "\x01", "pwd") +
                               sqz_block(3, 2, "", "xx") + sqz_block(4, 5, std::string(4, '\0'), "abc") +
                               sqz_block(5, 9, std::string(9, '\0'), "") + sqz_block(6, 8, std::string(6, '\0'), "ab") +
                               sqz_block(7, 7, std::string(7, '\0'), "") + sqz_block(12, 3, "", "zzz");
    const std::vector<Listed> two = {row("TOP.TXT", 3, 30, kDate, kTime, "METH2"),
                                     row("SUB/DEEP/IN.C", 1, 1, kDate, kTime, "")};
    const std::string members2 = sqz_file("TOP.TXT", 2, "abc", 30) + sqz_file("SUB\\DEEP\\IN.C", 7, "i");
    // A file block has 20 bytes before its path, so the cut at 25 leaves 5 path characters. The
    // 237-byte path is the longest possible: the size byte holds 18 + 237 = 255. Its directory is
    // expected shortened to ".." and the last 48 characters.
    const std::vector<ReadCase> cases = {
        {"blocks of every kind between the members", kSqzHeader + others + members2 + others + kSqzEnd, READ_OK, two},
        {"anything after the end byte is ignored", kSqzHeader + members2 + kSqzEnd + sqz_file("NOT.TXT", 0, ""),
         READ_OK, two},
        {"cut off before the end byte", kSqzHeader + members2, READ_OPEN, two},
        {"cut off inside a block", kSqzHeader + members2 + sqz_comment("long comment").substr(0, 8), READ_OPEN, two},
        {"path cut short", kSqzHeader + sqz_file("LONGNAME.TXT", 0, "").substr(0, 25), READ_OPEN, {}},
        {"not an SQZ archive", "HLSQX" + members2 + kSqzEnd, READ_OPEN, {}},
        {"member data beyond any file offset",
         kSqzHeader + sqz_file("A.TXT", 0, "").replace(3, 4, le32s(0x90000000)) + kSqzEnd, READ_OPEN,
         {row("A.TXT", 0x90000000, 0, kDate, kTime, "METH0")}},
        {"a 237-byte path", kSqzHeader + sqz_file(std::string(224, 'p') + "\\LASTNAME.TXT", 4, "") + kSqzEnd,
         READ_OK, {row(".." + std::string(48, 'p') + "/LASTNAME.TXT", 0, 0, kDate, kTime, "METH4")}},
        {"long names, \"/\" separators",
         kSqzHeader + sqz_file("DIR\\LONGFILENAME.TXT", 1, "") + sqz_file("UNIX/STYLE.C", 1, "") + kSqzEnd, READ_OK,
         {row("DIR/NOTDOS.$$$", 0, 0, kDate, kTime, "METH1"), row("UNIX/STYLE.C", 0, 0, kDate, kTime, "METH1")}},
        {"no members", kSqzHeader + kSqzEnd, READ_OK, {}},
    };
    expect_reads("t.sqz", 's', cases);
}

TEST_F(SqzTest, IdentifiedAndReadFromAnOffset) {
    put_file("t.sqz", kSqzHeader + sqz_file("TOP.TXT", 1, "abc") + kSqzEnd + std::string(40, '\0'));
    int kind = 0;
    EXPECT_EQ(read("t.sqz", &kind), READ_OK);
    EXPECT_EQ(kind, 's');
    EXPECT_EQ(members.count(), 1);

    std::string stub = "MZ" + noise(13472);
    put_file("sfx.exe", stub + kSqzHeader + sqz_file("IN.TXT", 1, "i") + kSqzEnd);
    // read_as does no search, so the test has to pass the stub's length as the start of the data.
    EXPECT_EQ(read_as(dos("sfx.exe"), 's', static_cast<uint32_t>(stub.size())), READ_OK);
    EXPECT_EQ(table('s'), std::vector<Listed>{row("IN.TXT", 1, 1, kDate, kTime, "METH1")});
    EXPECT_EQ(read_as(dos("sfx.exe"), 's', 0x80000000), READ_OPEN);
}

class SqzFewSlotsTest : public SqzTest {
protected:
    int dir_slots() const override { return 10; }
};

// A member whose directory finds no slot is left out; the walk goes on and
// the read reports it at the end.
TEST_F(SqzFewSlotsTest, FullDirectoryTableIsReportedAtTheEnd) {
    std::string bytes = kSqzHeader;
    for (int i = 0; i < 11; ++i) bytes += sqz_file("D" + std::to_string(i) + "\\F.TXT", 0, "f");
    // D0 to D9 take the ten slots and D10 finds none. G.TXT shares D0's slot and ROOT.TXT needs
    // none, so 12 of the 13 members are listed.
    bytes += sqz_file("D0\\G.TXT", 0, "g") + sqz_file("ROOT.TXT", 0, "r") + kSqzEnd;
    put_file("t.sqz", bytes);
    EXPECT_EQ(read_as(dos("t.sqz"), 's'), READ_DIR_FULL);
    std::vector<std::string> names;
    for (auto& m : table('s')) names.push_back(m.path);
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[9], "D9/F.TXT");
    EXPECT_EQ(names[10], "D0/G.TXT");
    EXPECT_EQ(names[11], "ROOT.TXT");
}

}  // namespace
