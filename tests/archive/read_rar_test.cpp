/*
 * Builds RAR archives byte by byte, has them read as kind 'q' and compares the result code and the
 * member rows. One table covers header variants and damaged input, where members listed before the
 * damage must stay in the table. Smaller tests cover the long-name warning, an overlong path, the
 * authenticity notice and self-extractors, where identification has to find the kind and the start
 * offset. The last test also has lsar list the same bytes, as a check from outside.
 */
#include "archive/reader_kinds.h"

namespace {

class RarTest : public ReaderTest {};

// The stamp that rar_file writes into each file header; the two must change together. DOS times
// count seconds in steps of two, so an odd second could not come back.
const std::string kDate = "1997-10-11", kTime = "09:08:06";

// An old-style comment block (the comment inside its header), and a
// comment kept in a subblock whose data size is an added size.
const std::string old_comment = rar_block(0x75, 0, le16s(5) + bytes8(15) + bytes8(0x30) + le16s(0) + "hello");
// Flag 0x8000 announces an added size in the four bytes after the common header, here 7 for the
// text "comment". The header takes 7 + 28 = 35 bytes, so the next block starts 42 bytes on;
// without the added size the walk would land on the text.
const std::string new_comment = rar_block(0x7a, 0x8000, le32s(7) + le32s(7) + bytes8(0) + le32s(0) + le32s(0) +
                                                            bytes8(29) + bytes8(0x30) + le16s(3) + le32s(0) + "CMT",
                                          "comment");

// Damage is made by cutting or patching well-formed blocks. A file header has 32 fixed bytes
// before the name: a cut at 20 falls inside them, one at 36 leaves 4 of 12 name characters. The
// patch at 7 replaces the packed size but not the header CRC, and the row is still expected, so
// that CRC must not decide whether a member is listed.
TEST_F(RarTest, Archives) {
    // HUGE.ISO has an expanded size of 4 GB plus 5 bytes and is expected as 0xFFFFFFFF, the most a
    // 32-bit field holds. The block with size adjustment -5 claims 7 - 5 = 2 bytes, yet A.TXT must
    // be found after its 7 real ones.
    const std::vector<ReadCase> cases = {
        {"members with and without directories, encrypted, end block",
         rar_archive({rar_file({"README.TXT", "read me", 0, '0'}),
                      rar_file({"SRC\\LIB\\MAIN.C", "int main;", 0, '5', 0, 400}),
                      rar_file({"SECRET.DOC", "xx", 0x0004, '1'}), kEndBlock}),
         READ_OK,
         {row("README.TXT", 7, 7, kDate, kTime, "STORED"), row("SRC/LIB/MAIN.C", 9, 400, kDate, kTime, "BEST"),
          row("SECRET.DOC", 2, 2, kDate, kTime, "FASTEST", "#")}},
        {"comment blocks are stepped over",
         rar_archive({old_comment, new_comment, rar_file({"A.TXT", "a"}), rar_file({"B.TXT", "bb", 0, '2'})}),
         READ_OK,
         {row("A.TXT", 1, 1, kDate, kTime, "NORMAL"), row("B.TXT", 2, 2, kDate, kTime, "FAST")}},
        {"comment inside the archive header",
         kRarMarker + rar_archive_header(0x0002, old_comment) + rar_file({"A.TXT", "a", 0, '4'}),
         READ_OK, {row("A.TXT", 1, 1, kDate, kTime, "GOOD")}},
        {"solid member, and one larger than 4 GB",
         rar_archive({rar_file({"SOLID.TXT", "s", 0x0010}),
              rar_file({"HUGE.ISO", "h", 0x0100, '0', 0, 5, le32s(0) + le32s(1)}), rar_file({"AFTER.TXT", "z"})}),
         READ_OK,
         {row("SOLID.TXT", 1, 1, kDate, kTime, "NORMAL"), row("HUGE.ISO", 1, 0xFFFFFFFF, kDate, kTime, "STORED"),
          row("AFTER.TXT", 1, 1, kDate, kTime, "NORMAL")}},
        {"directory entries are not members",
         rar_archive({rar_file({"SRC", "", 0x00E0, '0'}), rar_file({"SRC\\A.C", "c"})}),
         READ_OK, {row("SRC/A.C", 1, 1, kDate, kTime, "NORMAL")}},
        {"paths from a UNIX host",
         rar_archive({rar_file({"src/lib/x.c", "x", 0, '3', 3})}),
         READ_OK, {row("src/lib/x.c", 1, 1, kDate, kTime, "NORMAL")}},
        {"\"/\" separators from a DOS host, an absolute path",
         rar_archive({rar_file({"a/b/c.txt", "c"}), rar_file({"\\ROOT\\R.TXT", "r"})}),
         READ_OK, {row("a/b/c.txt", 1, 1, kDate, kTime, "NORMAL"), row("ROOT/R.TXT", 1, 1, kDate, kTime, "NORMAL")}},
        {"long names", rar_archive({rar_file({"long filename.txt", "l"}), rar_file({"DIR\\readme.first", "r"})}),
         READ_OK,
         {row("NOTDOS.$$$", 1, 1, kDate, kTime, "NORMAL"), row("DIR/NOTDOS.$$$", 1, 1, kDate, kTime, "NORMAL")}},
        {"name with its Unicode form",
         rar_archive({rar_file({std::string("ascii.txt\0\x01\x02\x03", 13), "u", 0x0200})}),
         READ_OK, {row("ascii.txt", 1, 1, kDate, kTime, "NORMAL")}},
        {"method outside the table", rar_archive({rar_file({"ODD.BIN", "o", 0, '9'})}), READ_OK,
         {row("ODD.BIN", 1, 1, kDate, kTime, "")}},
        {"block size smaller than its header",
         rar_archive({rar_block(0x79, 0, "", "", -5), rar_file({"A.TXT", "a"})}),
         READ_OK, {row("A.TXT", 1, 1, kDate, kTime, "NORMAL")}},
        {"no end block, no members", rar_archive({}), READ_OK, {}},
        {"file header cut short", rar_archive({rar_file({"A.TXT", "a"}), rar_file({"B.TXT", "b"}).substr(0, 20)}),
         READ_STRUCTURE, {row("A.TXT", 1, 1, kDate, kTime, "NORMAL")}},
        {"name cut short", rar_archive({rar_file({"LONGNAME.TXT", ""}).substr(0, 36)}), READ_STRUCTURE, {}},
        {"added size cut short", rar_archive({rar_block(0x77, 0x8000, "").substr(0, 9)}), READ_STRUCTURE, {}},
        {"member data beyond any file offset",
         rar_archive({rar_file({"A.TXT", ""}).replace(7, 4, le32s(0x90000000))}), READ_SEEK,
         {row("A.TXT", 0x90000000, 0, kDate, kTime, "NORMAL")}},
        {"marker cut short", kRarMarker.substr(0, 5), READ_STRUCTURE, {}},
        {"marker of the later format",
         std::string("Rar!\x1a\x07\x01\x00", 8) + std::string(40, '\x05'), READ_STRUCTURE, {}},
    };
    expect_reads("t.rar", 'q', cases);
}

TEST_F(RarTest, LongNamesRaiseTheNotDosWarning) {
    put_file("t.rar", rar_archive({rar_file({"OK.TXT", "o"}), rar_file({"long filename.txt", "l"})}));
    EXPECT_EQ(read_as(dos("t.rar"), 'q'), READ_OK);
    EXPECT_EQ(not_dos_names, 1);
    not_dos_names = 0;
    put_file("t.rar", rar_archive({rar_file({"OK.TXT", "o"})}));
    EXPECT_EQ(read_as(dos("t.rar"), 'q'), READ_OK);
    EXPECT_EQ(not_dos_names, 0);
}

TEST_F(RarTest, LongNameIsKeptWithinTheBuffer) {
    // The path has 3009 characters. NEXT.TXT is found if the walk moves on by the full header
    // size, 32 + 3009 = 3041, however much of the name is kept.
    std::string name = std::string(3000, 'd') + "\\LAST.TXT";
    put_file("t.rar", rar_archive({rar_file({name, "n"}), rar_file({"NEXT.TXT", "t"})}));
    EXPECT_EQ(read_as(dos("t.rar"), 'q'), READ_OK);
    ASSERT_EQ(members.count(), 2);
    EXPECT_EQ(std::string(members[1].name), "NEXT.TXT");
}

TEST_F(RarTest, AuthenticityNoticeComesFromTheArchiveHeader) {
    struct {
        uint16_t archive_flags, file_flags;
        int notice;
    } cases[] = {{0x0020, 0, 1}, {0, 0x0020, 0}, {0, 0, 0}};
    for (auto& c : cases) {
        // No case expects 2, so a reader that left the notice untouched would fail even the cases
        // that expect 0.
        archive_notice = 2;
        put_file("t.rar", rar_archive({rar_file({"A.TXT", "a", c.file_flags})}, c.archive_flags));
        EXPECT_EQ(read_as(dos("t.rar"), 'q'), READ_OK);
        EXPECT_EQ(archive_notice, c.notice) << c.archive_flags << " " << c.file_flags;
    }
}

TEST_F(RarTest, SelfExtractorIsFoundAndReadFromTheMarker) {
    std::string stub = "MZ" + noise(3000);
    std::string archive =
        rar_archive({new_comment, rar_file({"IN.TXT", "i"}), rar_file({"DIR\\TWO.TXT", "tt"}), kEndBlock});
    put_file("sfx.exe", stub + archive);
    int kind = 0;
    EXPECT_EQ(read("sfx.exe", &kind), READ_OK);
    EXPECT_EQ(kind, 'q');
    EXPECT_EQ(data_offset, stub.size());
    EXPECT_EQ(table('q'), (std::vector<Listed>{row("IN.TXT", 1, 1, kDate, kTime, "NORMAL"),
                                               row("DIR/TWO.TXT", 2, 2, kDate, kTime, "NORMAL")}));

    // A stub as large as today's: the marker past the first search, found
    // because a valid archive header follows it. Marker-like bytes before
    // it, without such a header, are passed over.
    std::string big = "MZ" + noise(40000) + kRarMarker + noise(30) + kRarMarker + rar_block(0x73, 0, "123456").substr(0, 12) +
                      "x" + noise(60000);
    // Both decoy markers lack a valid header: noise follows the first, and the second has a CRC
    // made for "123456" over bytes ending in "12345x". The fixed length puts the real marker at
    // offset 99500, whatever the pieces add up to.
    big.resize(99500, '\x90');
    put_file("big.exe", big + archive);
    EXPECT_EQ(read("big.exe", &kind), READ_OK);
    EXPECT_EQ(kind, 'q');
    EXPECT_EQ(data_offset, big.size());
    EXPECT_EQ(sfx_row, kSfxRowRar);
    EXPECT_STREQ(sfx_name, "[RAR      ]");
    EXPECT_EQ(members.count(), 2);
    // A header with a wrong CRC is no archive header.
    std::string bad = archive;
    // The marker fills bytes 0 to 6, so this changes the low byte of the archive header's CRC and
    // nothing else.
    bad[7] ^= 0x55;
    put_file("bad.exe", big + bad);
    EXPECT_EQ(identify("bad.exe"), KIND_UNKNOWN);
    put_file("marker.exe", big);
    EXPECT_EQ(identify("marker.exe"), KIND_UNKNOWN);

    // lsar, which knows the format, sees the same members in the plain file,
    // having stepped over the comment the same way.
    put_file("plain.rar", archive);
    std::string listed = must(".", "lsar " + shell_quote(host("plain.rar")));
    EXPECT_NE(listed.find("IN.TXT"), std::string::npos) << listed;
    EXPECT_NE(listed.find("TWO.TXT"), std::string::npos) << listed;
}

}  // namespace
