/*
 * Tests the reader for single files compressed in the SZDD and KWAJ forms. Such a file gives one
 * row, with the name and date of the file on disk and the expanded length from its header. One
 * test uses real mscompress output; the others use headers built by hand and a missing file.
 */
#include "archive/reader_kinds.h"

namespace {

class MsCompressedTest : public ReaderTest {};

TEST_F(MsCompressedTest, FileCompressedByMscompress) {
    std::string text = text_lines(120);
    make_tree("in", {{"setup.tx", text}});
    must("in", "mscompress setup.tx");
    // The row takes its date from the file, so the file needs a known one before the read.
    touch(host("in/setup.tx_"), "1994-06-07 08:09:10");
    std::string packed = read_file("in/setup.tx_");
    ASSERT_EQ(packed.substr(0, 4), "SZDD");

    int kind = 0;
    ASSERT_EQ(read("in/setup.tx_", &kind), READ_OK);
    EXPECT_EQ(kind, 'w');
    // SIZE shows the expanded length, LENGTH the file's own.
    EXPECT_EQ(table('w'), std::vector<Listed>{row("SETUP.TX_", static_cast<uint32_t>(text.size()),
                                                   static_cast<uint32_t>(packed.size()), "1994-06-07",
                                                   "08:09:10", "WIN3.1")});
    EXPECT_EQ(archive_length, packed.size());
}

TEST_F(MsCompressedTest, HeaderForms) {
    // In the KWAJ flags, 0x0001 announces the expanded length and 0x0008 a name, with the length
    // first when both are set. Without the length the row shows 0. An SZDD header is ten bytes and
    // a four-byte length; the cut one has two of those four.
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        uint32_t expanded;
        const char* method;
    } cases[] = {
        {"KWAJ with its length", kwaj(0x0001, le32s(123456)), READ_OK, 123456, "WIN/WG"},
        {"KWAJ with length and file name", kwaj(0x0009, le32s(777) + std::string("NAME\0", 5)), READ_OK, 777, "WIN/WG"},
        {"KWAJ without the length", kwaj(0x0008, std::string("NAME.EXT\0", 9)), READ_OK, 0, "WIN/WG"},
        {"KWAJ with no optional field", kwaj(0x0000, ""), READ_OK, 0, "WIN/WG"},
        {"KWAJ whose length is cut off", kwaj(0x0001, "").substr(0, 16), READ_STRUCTURE, 0, ""},
        {"SZDD of an empty file", std::string("SZDD\x88\xf0\x27\x33\x41\0", 10) + le32s(0), READ_OK, 0, "WIN3.1"},
        {"header cut short", std::string("SZDD\x88\xf0\x27\x33\x41\0", 10) + le16s(5), READ_STRUCTURE, 0, ""},
    };
    for (const auto& c : cases) {
        put_file("setup.ex_", c.bytes);
        touch(host("setup.ex_"), "2001-02-03 04:05:06");
        EXPECT_EQ(read_as(dos("setup.ex_"), 'w'), c.result) << c.what;
        // A header that cannot be read in full must leave no record, so there is no row to
        // compare.
        if (c.result != READ_OK) {
            EXPECT_EQ(members.count(), 0) << c.what;
            continue;
        }
        // The expanded length goes where rows of the other readers have the packed size, and the
        // file's size takes the expanded place.
        EXPECT_EQ(table('w'), std::vector<Listed>{row("SETUP.EX_", c.expanded, static_cast<uint32_t>(c.bytes.size()),
                                                       "2001-02-03", "04:05:06", c.method)})
            << c.what;
    }
}

TEST_F(MsCompressedTest, MissingFile) {
    EXPECT_EQ(read_as(dos("absent.ex_"), 'w'), READ_OPEN);
    EXPECT_EQ(members.count(), 0);
}

}  // namespace
