/*
 * Checks that the ZOO reader follows the chain of next positions and not the order of entries in
 * the file, leaves out deleted entries and stops at the entry with data position 0. Broken and
 * looping chains must end with an error code. The last test compares the order with lsar's.
 */
#include "archive/reader_kinds.h"

namespace {

class ZooTest : public ReaderTest {};

// The chain runs backwards through the file, past a deleted entry, to the
// entry with data position 0.
const std::string kChained = zoo_file(300, {{300, {"FIRST.TXT", 100, 1000, 0}},
                                            {100, {"GONE.TXT", 200, 1000, 1, 1}},
                                            {200, {"THIRD.DOC", 400, 1000, 1}},
                                            {400, {"", 0, 0}}});

TEST_F(ZooTest, Archives) {
    const std::vector<Listed> chained = {row("FIRST.TXT", 10, 20, "1996-04-05", "06:07:08", "STORED"),
                                         row("THIRD.DOC", 10, 20, "1996-04-05", "06:07:08", "COMPRE")};
    // The header takes 34 bytes and an entry 51, hence the positions 34 and 85. A.TXT is listed
    // when the entry after it lacks its tag, but not when its own next position is beyond any file
    // offset.
    const std::vector<ReadCase> cases = {
        {"chain out of file order, deleted entry", kChained, READ_OK, chained},
        {"method outside the table", zoo_file(34, {{34, {"ODD.BIN", 85, 1000, 2}}, {85, {"", 0, 0}}}), READ_OK,
         {row("ODD.BIN", 10, 20, "1996-04-05", "06:07:08", "")}},
        {"chain ends without the last entry", kChained.substr(0, 400), READ_STRUCTURE, chained},
        {"entry without its tag", zoo_file(34, {{34, {"A.TXT", 85, 1000}}}) + std::string(51, 'x'), READ_STRUCTURE,
         {row("A.TXT", 10, 20, "1996-04-05", "06:07:08", "")}},
        {"wrong archive tag", kChained.substr(0, 20) + le32s(0x12345678) + kChained.substr(24), READ_STRUCTURE, {}},
        {"archive header cut short", kChained.substr(0, 30), READ_STRUCTURE, {}},
        {"first entry beyond any file offset", zoo_file(0x80000000, {}), READ_SEEK, {}},
        {"next entry beyond any file offset", zoo_file(34, {{34, {"A.TXT", 0x80000001, 1000}}}), READ_SEEK, {}},
    };
    expect_reads("t.zoo", 'o', cases);
}

// A chain that comes back to an entry already read is cut off: the walk
// ends however the positions are set.
TEST_F(ZooTest, LoopingChains) {
    for (auto file : {zoo_file(34, {{34, {"SELF.TXT", 34, 1000}}}),
                      zoo_file(34, {{34, {"A.TXT", 85, 1000}}, {85, {"B.TXT", 34, 1000}}}),
                      zoo_file(34, {{34, {"GONE.TXT", 34, 1000, 0, 1}}})}) {
        put_file("t.zoo", file);
        EXPECT_EQ(read_as(dos("t.zoo"), 'o'), READ_SEEK);
        // The bound is the number of entries the file has room for, plus one: 85 / 51 + 1 = 2 for
        // a single entry. The deleted entry that points to itself adds no member, so a limit on
        // listed members alone would never end that walk.
        EXPECT_LE(members.count(), static_cast<int>(file.size() / 51) + 1);
    }
}

TEST_F(ZooTest, IdentifiedAndListedAsLsarListsIt) {
    put_file("t.zoo", kChained);
    int kind = 0;
    EXPECT_EQ(read("t.zoo", &kind), READ_OK);
    EXPECT_EQ(kind, 'o');
    std::string names;
    for (auto& m : table('o')) names += m.path + "\n";
    EXPECT_EQ(names, "FIRST.TXT\nTHIRD.DOC\n");
    std::string listed = must(".", "lsar " + shell_quote(host("t.zoo")));
    // lsar also shows the deleted entry; it follows the same chain.
    size_t first = listed.find("FIRST.TXT"), gone = listed.find("GONE.TXT"), third = listed.find("THIRD.DOC");
    // find gives npos, the largest size_t, for a missing name. The two comparisons therefore fail
    // if FIRST.TXT or GONE.TXT is missing, but THIRD.DOC needs its own check.
    EXPECT_TRUE(first < gone && gone < third && third != std::string::npos) << listed;
}

}  // namespace
