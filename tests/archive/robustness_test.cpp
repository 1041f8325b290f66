// Damaged archives: real archives of each kind cut at every byte offset and
// with bytes changed at random (fixed seed) are identified and read without
// a crash, an overread or an endless walk, with one of the documented
// results and never more members than the table may hold.
#include <cstring>
#include <random>
#include <set>

#include "fixtures.h"

namespace {

class RobustnessTest : public ArchiveTest {
protected:
    int member_capacity() const override { return 50; }

    // Writes `bytes`, identifies and reads them; checks what came back.
    void check(const std::string& bytes, const std::string& what) {
        put_file("t.bin", bytes);
        std::string path = dos("t.bin");
        int kind = identify_archive(path.c_str());
        static const std::set<int> kinds = {1, 2, 'a', 'h', 'k', 'l', 'o', 'q', 'r', 's', 'u', 'w', 'x', 'z'};
        ASSERT_TRUE(kinds.count(kind)) << what << ": kind " << kind;
        if (kind != 'z' && kind != 'x' && kind != 'r') return;
        int result = read_archive(path.c_str(), kind);
        // ZIP: 0, 2, 4 (1 only when the file does not open); backup sets
        // also 1 for a missing volume; ARJ: 0, 1, 4.
        static const std::set<int> zip = {0, 2, 4}, backup = {0, 1, 2, 4}, arj = {0, 1, 4};
        const std::set<int>& allowed = kind == 'z' ? zip : kind == 'x' ? backup : arj;
        ASSERT_TRUE(allowed.count(result)) << what << ": kind " << char(kind) << " result " << result;
        ASSERT_LE(members.count(), member_capacity() - 1) << what;
        ASSERT_LE(std::strlen(archive_comment), 256u) << what;
    }

    // Every truncation of `bytes`, then `rounds` random corruptions.
    void torture(const std::string& bytes, const std::string& name, int rounds) {
        SCOPED_TRACE(name);
        ASSERT_GT(bytes.size(), 100u);
        for (size_t n = 0; n < bytes.size(); ++n) {
            check(bytes.substr(0, n), name + " cut at " + std::to_string(n));
            if (HasFatalFailure()) return;
        }
        std::mt19937 rng(20240611);
        for (int i = 0; i < rounds; ++i) {
            std::string b = bytes;
            int changes = 1 + static_cast<int>(rng() % 8);
            for (int k = 0; k < changes; ++k) b[rng() % b.size()] = static_cast<char>(rng());
            check(b, name + " corruption " + std::to_string(i));
            if (HasFatalFailure()) return;
        }
    }
};

TEST_F(RobustnessTest, DamagedRealArchives) {
    make_tree("in", {{"readme.txt", text_lines(20)}, {"docs/guide.txt", text_lines(30)}, {"data.bin", noise(300)}});
    must("in", "zip -q -r ../plain.zip .");
    must("in", "zip -q -r -P pw - . | cat > ../crypt.zip");
    must("in", "zip -q -fz -r ../zip64.zip .");
    must("in", "arj a -r -y -m1 ../a.arj >/dev/null");
    must("in", "arj a -r -y -gpw -m4 ../g.arj >/dev/null");
    put_file("backup.bin", std::string("PK\7\x08", 4) +
                               zip_archive({zip_entry("A.TXT", noise(200)), zip_entry("D/B.TXT", "b")}));
    for (const char* f : {"plain.zip", "crypt.zip", "zip64.zip", "a.arj", "g.arj", "backup.bin"}) {
        torture(read_file(f), f, 400);
        if (HasFatalFailure()) return;
    }
}

TEST_F(RobustnessTest, HostileLengthsAndChains) {
    // Lengths at their limits and offsets pointing back at earlier headers.
    ZipEntry e = zip_entry("A.TXT", "x");
    std::string good = zip_archive({e, e});
    size_t central = good.find("PK\1\2");
    size_t end = good.find("PK\5\6");
    std::vector<std::pair<std::string, std::string>> cases = {
        {"directory points at the end record itself", good.substr(0, end + 16) + le32s(static_cast<uint32_t>(end)) +
                                                          good.substr(end + 20)},
        {"huge extra and comment lengths",
         good.substr(0, central + 30) + le16s(0xFFFF) + le16s(0xFFFF) + good.substr(central + 34)},
        {"huge comment length in the end record", good.substr(0, end + 20) + le16s(0xFFFF)},
    };
    for (auto& [name, bytes] : cases) {
        check(bytes, name);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
