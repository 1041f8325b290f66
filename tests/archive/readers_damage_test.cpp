// Damaged archives of every kind these readers handle: cut at every byte
// offset, and with bytes changed at random (fixed seed). Each read must end
// with one of its reader's documented results and leave a sound table.
#include <random>
#include <set>

#include "archive/reader_kinds.h"

namespace {

// Two tests gather intact archives, one by running command-line tools and one from byte-building
// helpers, and pass each to damage(), which derives broken copies and gives every copy to check().
// That writes the copy over one scratch file, reads it as the sample's stated kind instead of
// identifying it, and inspects the shared members table and archive_length, which describe the
// latest read.
struct Sample {
    std::string what;
    // Picks both the reader and the accepted results; 'l' and 'q' have no case in documented() and
    // take its default.
    char kind;
    std::string bytes;
};

class ReadersDamageTest : public ReaderTest {
protected:
    static std::set<int> documented(char kind) {
        switch (kind) {
            case 'a': case 'k': case 'o': case 'h': return {READ_OK, READ_STRUCTURE, READ_SEEK};
            case 'w': return {READ_OK, READ_STRUCTURE};
            case 's': return {READ_OK, READ_OPEN, READ_DIR_FULL};
            default: return {READ_OK, READ_STRUCTURE, READ_SEEK, READ_DIR_FULL};
        }
    }
    // A failed assertion leaves only this call, so damage() goes on and reports later failing
    // copies too.
    void check(const Sample& s, const std::string& bytes, const std::string& how) {
        put_file("damaged", bytes);
        int rc = read_as(dos("damaged"), s.kind);
        ASSERT_TRUE(documented(s.kind).count(rc)) << s.what << " " << how << ": result " << rc;
        // One slot stays unused: a capacity of 500 would allow 499 members.
        ASSERT_LE(members.count(), members.capacity - 1) << s.what << " " << how;
        for (int i = 0; i < members.count(); ++i) {
            const MemberRecord& r = members[i];
            // A DOS 8.3 name needs at most 8 + 1 + 3 = 12 characters.
            ASSERT_LE(std::strlen(r.name), 12u) << s.what << " " << how;
            if (!r.dir_name.is_null()) {
                ASSERT_LE(std::strlen(r.dir_name.str()), 50u) << s.what << " " << how;
            }
        }
        // Holds for failed reads too, including the empty file from the cut at 0.
        ASSERT_EQ(archive_length, bytes.size());
    }
    void damage(const Sample& s) {
        // An empty sample would skip every cut and make the modulo below divide by zero.
        ASSERT_FALSE(s.bytes.empty()) << s.what;
        for (size_t n = 0; n < s.bytes.size(); ++n) check(s, s.bytes.substr(0, n), "cut at " + std::to_string(n));
        // Seeded anew for each sample, so a failing round repeats whatever samples run before it.
        std::mt19937 rng(1234);
        for (int round = 0; round < 400; ++round) {
            std::string b = s.bytes;
            int changes = 1 + static_cast<int>(rng() % 4);
            // Positions can repeat and a new byte can equal the old one, so a round may change
            // nothing and READ_OK must stay acceptable.
            for (int k = 0; k < changes; ++k) b[rng() % b.size()] = static_cast<char>(rng());
            check(s, b, "round " + std::to_string(round));
        }
    }
    // Small archives made by the tools.
    std::vector<Sample> tool_samples() {
        make_tree("in", {{"a.txt", "hello world\n"}, {"text.txt", text_lines(12)}, {"sub/b.txt", "bee\n"}});
        must("in", "arc a t.arc a.txt text.txt");
        must("in", "mscompress text.txt");
        std::vector<Sample> v = {{"arc", 'a', read_file("in/t.arc")}, {"mscompress", 'w', read_file("in/text.txt_")}};
        for (std::string level : {"0", "1", "2"}) {
            must("in", "jlha c" + level + " l" + level + ".lzh a.txt text.txt sub");
            v.push_back({"jlha level " + level, 'l', read_file("in/l" + level + ".lzh")});
        }
        return v;
    }
};

TEST_F(ReadersDamageTest, ArchivesMadeByTools) {
    for (const auto& s : tool_samples()) damage(s);
}

TEST_F(ReadersDamageTest, HandMadeArchives) {
    // Strings holding zero bytes are given a length, since a bare literal would end at the first
    // zero.
    const std::vector<Sample> samples = {
        {"pak", 'k', arc_member(10, "A.TXT", "aa") + arc_member(1, "B.TXT", "b") + kArcEnd + std::string("\xfe\0", 2)},
        {"zoo", 'o', zoo_file(34, {{34, {"A.TXT", 136, 1000}}, {136, {"B.TXT", 85, 1000, 1, 1}}, {85, {"", 0, 0}}})},
        {"hap", 'h', hap_header("note") + hap_member("A.TXT", 21, "aa", 2) + hap_member("B.TXT", 22, "b", 9)},
        {"kwaj", 'w', kwaj(0x0001, le32s(99))},
        {"lzh", 'l',
         lzh1("-lh5-", "A.TXT", "aa", {{0x02, ff_path("d/")}, {0x54, le32s(0)}}) +
             lzh2("-lh0-", {{0x00, le16s(0)}, {0x01, "B.TXT"}, {0x02, ff_path("e/f/")}, {0x41, std::string(24, '\0')}}, "b", 1) +
             kLzhEnd},
        {"rar", 'q',
         rar_archive({rar_block(0x7a, 0x8000, le32s(2) + le32s(2) + std::string(17, '\0') + "CMT", "cc"),
                      rar_file({"D\\A.TXT", "aa", 0x0004}), rar_file({"B.TXT", "b", 0x0100, '0', 3, 0, std::string(8, '\0')}),
                      kEndBlock}, 0x0020)},
        {"sqz", 's', kSqzHeader + sqz_comment("note") + sqz_file("D\\A.TXT", 2, "aa") + sqz_block(5, 9, std::string(9, '\0'), "") +
                         sqz_file("B.TXT", 1, "b") + kSqzEnd},
    };
    for (const auto& s : samples) damage(s);
}

}  // namespace
