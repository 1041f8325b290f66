/*
 * Tests the reader for archives of kind 'h' on byte strings joined from hap_header and hap_member.
 * The table of cases checks the result code, the rows and the global archive_comment after each
 * read; the last test lets read recognise the kind from the file itself.
 */
#include "archive/reader_kinds.h"

namespace {

class HapTest : public ReaderTest {};

TEST_F(HapTest, Archives) {
    // Method 21 is listed as STORED and 22 as LEARN; 7 is neither, and its member still gets a
    // row, marked UNKNOWN.
    const std::string members3 = hap_member("PLAIN.TXT", 21, "abc", 3) + hap_member("LEARNT.DOC", 22, "d", 40) +
                                 hap_member("ODD.BIN", 7, "", 0);
    const std::vector<Listed> rows3 = {row("PLAIN.TXT", 3, 3, "1995-11-12", "20:30:40", "STORED"),
                                       row("LEARNT.DOC", 1, 40, "1995-11-12", "20:30:40", "LEARN"),
                                       row("ODD.BIN", 0, 0, "1995-11-12", "20:30:40", "UNKNOWN")};
    // Line ends and runs of blanks in a comment become one space, with none left at the end. A
    // length of 255 is still shown whole, 300 gives an empty comment, and 0x80000000, beyond a
    // signed 32-bit offset, fails in the seek.
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        const char* comment;
        std::vector<Listed> rows;
    } cases[] = {
        {"comment on one line", hap_header("Hello\r\n  big   world\r\n") + members3, READ_OK, "Hello big world", rows3},
        {"255-byte comment", hap_header(std::string(255, 'c')) + members3, READ_OK, nullptr, rows3},
        {"300-byte comment is not shown", hap_header(std::string(300, 'c')) + members3, READ_OK, "", rows3},
        {"no members", hap_header(""), READ_OK, "", {}},
        {"member header cut short", hap_header("") + members3.substr(0, 60), READ_STRUCTURE, "",
         {row("PLAIN.TXT", 3, 3, "1995-11-12", "20:30:40", "STORED")}},
        {"archive header cut short", std::string("\x91\x33HF\0\0", 6), READ_STRUCTURE, "", {}},
        {"comment longer than the file", std::string("\x91\x33HF", 4) + le32s(0x80000000) + std::string(7, '\0'),
         READ_SEEK, "", {}},
    };
    for (const auto& c : cases) {
        put_file("t.hap", c.bytes);
        EXPECT_EQ(read_as(dos("t.hap"), 'h'), c.result) << c.what;
        EXPECT_EQ(table('h'), c.rows) << c.what;
        // A null comment in the table stands for the 255 letters, which are built here.
        EXPECT_EQ(std::string(archive_comment), c.comment ? c.comment : std::string(255, 'c')) << c.what;
    }
}

TEST_F(HapTest, IdentifiedAndRead) {
    put_file("t.hap", hap_header("") + hap_member("PLAIN.TXT", 21, "abc", 3) + hap_member("B.TXT", 21, "b", 1));
    int kind = 0;
    EXPECT_EQ(read("t.hap", &kind), READ_OK);
    EXPECT_EQ(kind, 'h');
    EXPECT_EQ(members.count(), 2);
}

}  // namespace
