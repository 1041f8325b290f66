// Find first / find next: FCB-style wildcards, the attribute rules, the
// record at the DTA and the error codes.
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <set>

#include "dos_fixture.h"
#include "pc/dos/dos_clock.h"

namespace {

// The cast to unsigned char is needed, as toupper() is undefined for negative values and char may
// be signed.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class DosFindTest : public DosTest {
protected:
    void SetUp() override {
        // The base class comes first, because it maps D: to the scratch directory that the files
        // below go into.
        DosTest::SetUp();
        for (const char* n : {"F/A.TXT", "F/B.TXT", "F/README", "F/READ.ME", "F/AB.C", "F/RO.TXT", "F/.hidden"})
            put_file(n, "x");
        make_dir("F/SUB");
        // Without write permission the host file shows the read-only attribute, hence 21h for
        // RO.TXT further down.
        chmod(host("F/RO.TXT").c_str(), 0444);
    }
};

TEST_F(DosFindTest, WildcardsMatchTheWayFcbNamesDo) {
    struct Case {
        const char* pattern;
        std::vector<std::string> want;
    } cases[] = {
        {"*.*", {"A.TXT", "AB.C", "B.TXT", "READ.ME", "README", "RO.TXT"}},
        {"*", {"README"}},   // no extension
        {"*.", {"README"}},
        {"*.TXT", {"A.TXT", "B.TXT", "RO.TXT"}},
        {"?.TXT", {"A.TXT", "B.TXT"}},
        {"??.*", {"A.TXT", "AB.C", "B.TXT", "RO.TXT"}},   // "?" also matches no character at the end
        {"READ*.*", {"READ.ME", "README"}},
        {"READ??", {"README"}},
        {"R*", {"README"}},   // "*" fills the rest of its field
        {"a.txt", {"A.TXT"}},
        {"*.M?", {"READ.ME"}},
        {"READ?", {}},
        {"*.XYZ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(std::string("D:\\F\\") + c.pattern), c.want) << c.pattern;
}

TEST_F(DosFindTest, AttributeMaskAddsHiddenAndDirectoriesOnly) {
    // The attribute values add up from 20h archive, 10h directory, 02h hidden and 01h read-only,
    // so RO.TXT has 20h + 01h = 21h. Read-only and archive bits in the mask change nothing,
    // because such files are found anyway. The host's .hidden counts as hidden and appears under a
    // short name.
    struct Case {
        uint8_t mask;
        std::vector<Hit> want;
    } cases[] = {
        {0x00, {{"A.TXT", 0x20}, {"AB.C", 0x20}, {"B.TXT", 0x20}, {"READ.ME", 0x20}, {"README", 0x20}, {"RO.TXT", 0x21}}},
        {ATTR_DIRECTORY, {{".", 0x10}, {"..", 0x10}, {"A.TXT", 0x20}, {"AB.C", 0x20}, {"B.TXT", 0x20},
                          {"READ.ME", 0x20}, {"README", 0x20}, {"RO.TXT", 0x21}, {"SUB", 0x10}}},
        {ATTR_HIDDEN, {{"HIDDEN~1", 0x22}, {"A.TXT", 0x20}, {"AB.C", 0x20}, {"B.TXT", 0x20}, {"READ.ME", 0x20},
                       {"README", 0x20}, {"RO.TXT", 0x21}}},
        {ATTR_READONLY | ATTR_ARCHIVE, {{"A.TXT", 0x20}, {"AB.C", 0x20}, {"B.TXT", 0x20}, {"READ.ME", 0x20},
                                        {"README", 0x20}, {"RO.TXT", 0x21}}},
    };
    for (const auto& c : cases) EXPECT_EQ(find_all("D:\\F\\*.*", c.mask), c.want) << int(c.mask);
    // The root has no "." and "..".
    EXPECT_EQ(find_all("D:\\*.*", ATTR_DIRECTORY), (std::vector<Hit>{{"F", 0x10}}));
}

TEST_F(DosFindTest, ErrorCodes) {
    struct Case {
        const char* spec;
        uint8_t mask;
        uint16_t error;
    } cases[] = {
        {"D:\\F\\*.XYZ", 0, DOSERR_FILE_NOT_FOUND},
        {"D:\\F\\SUB", 0, DOSERR_FILE_NOT_FOUND},   // a directory, not asked for
        {"D:\\NOPE\\*.*", 0x16, DOSERR_PATH_NOT_FOUND},
        {"D:\\F\\A.TXT\\*.*", 0x16, DOSERR_PATH_NOT_FOUND},
        {"D:\\F\\*.*", ATTR_VOLUME, DOSERR_FILE_NOT_FOUND},   // the host has no volume labels
        {"D:\\F\\", 0x16, DOSERR_NO_MORE_FILES},
        {"D:\\F\\*.*", 0x16, DOSERR_NO_MORE_FILES},   // a good search ends with 18
    };
    for (const auto& c : cases) {
        uint16_t e = 0;
        // The hits do not matter here, only the code that ended the search; the extended error
        // must agree with it.
        find_all(c.spec, c.mask, &e);
        EXPECT_EQ(e, c.error) << c.spec;
        EXPECT_EQ(dos_extended_error(), c.error) << c.spec;
    }
    // Goes on with the search that the last case left used up in the DTA, so that case has to stay
    // last.
    EXPECT_EQ(dos_find_next(), DOSERR_NO_MORE_FILES);   // and stays ended
}

TEST_F(DosFindTest, DirectoriesAndLongNamesAreFoundByName) {
    put_file("F/a long name.txt", "");
    EXPECT_EQ(find_all("D:\\F\\SUB", 0x16), (std::vector<Hit>{{"SUB", 0x10}}));
    // The name may be asked for in its long form, but the record gives the short one: blanks are
    // dropped, six letters stay and "~1" follows. Mask 27h leaves out directories and volume
    // labels.
    EXPECT_EQ(find_all("D:\\F\\a long name.txt", 0x27), (std::vector<Hit>{{"ALONGN~1.TXT", 0x20}}));
    EXPECT_EQ(find_all("D:\\F\\SUB\\..", 0x16), (std::vector<Hit>{{"..", 0x10}}));
}

TEST_F(DosFindTest, TheRecordHoldsDateTimeAndSize) {
    put_file("F/BIG.DAT", std::string(1000, 'z'));
    struct tm tm = {};
    tm.tm_year = 1995 - 1900;
    tm.tm_mon = 6;
    tm.tm_mday = 14;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 31;
    // -1 lets mktime() find out whether summer time applies, so the file gets 13:45:31 local time
    // in any zone.
    tm.tm_isdst = -1;
    struct timeval tv[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    utimes(host("F/BIG.DAT").c_str(), tv);
    ASSERT_EQ(dos_find_first("D:\\F\\BIG.DAT", 0), 0);
    auto* r = dos_ref<DosFindData>(dta);
    // The date packs years since 1980, month and day: 7680 + 224 + 14 = 7918. tm_mon counts from
    // 0, so 6 there is month 7 here.
    EXPECT_EQ(uint16_t(r->date), ((1995 - 1980) << 9) | (7 << 5) | 14);
    // Seconds are kept in units of two, so 31 becomes 15 and the odd second is lost.
    EXPECT_EQ(uint16_t(r->time), (13 << 11) | (45 << 5) | 15);
    EXPECT_EQ(uint32_t(r->size), 1000u);
    EXPECT_STREQ(r->name, "BIG.DAT");

    // A file of more than 4 GB shows the largest size DOS can hold.
    ASSERT_EQ(truncate(host("F/BIG.DAT").c_str(), 5ll << 30), 0);
    ASSERT_EQ(dos_find_first("D:\\F\\BIG.DAT", 0), 0);
    EXPECT_EQ(uint32_t(r->size), 0xFFFFFFFFu);
}

TEST_F(DosFindTest, SearchesWithDifferentDtasRunSideBySide) {
    // The state of a search lives in its DTA, so a second DTA is what lets the inner search run
    // without disturbing the outer one.
    FarPtr other = dos_farcalloc(sizeof(DosFindData));
    auto* a = dos_ref<DosFindData>(dta);
    auto* b = dos_ref<DosFindData>(other);
    std::vector<std::string> outer, inner;
    ASSERT_EQ(dos_find_first("D:\\F\\*.TXT", 0), 0);
    do {
        outer.push_back(a->name);
        dos_set_dta(other);
        inner.clear();
        for (uint16_t e = dos_find_first("D:\\F\\*.*", ATTR_DIRECTORY); e == 0; e = dos_find_next())
            inner.push_back(b->name);
        // The outer DTA must be current again before the loop condition runs, or dos_find_next()
        // would go on with the finished inner search.
        dos_set_dta(dta);
    } while (dos_find_next() == 0);
    EXPECT_EQ(outer, (std::vector<std::string>{"A.TXT", "B.TXT", "RO.TXT"}));
    // Nine are ".", "..", the six visible files and SUB. The list is cleared in each round, so
    // this is the count of the last one.
    EXPECT_EQ(inner.size(), 9u);
}

TEST_F(DosFindTest, DeletingWhatWasFoundSkipsNothing) {
    for (int i = 0; i < 40; ++i) put_file("G/F" + std::to_string(i) + ".TMP", "");
    put_file("G/long name number one.tmp", "");
    int deleted = 0;
    auto* r = dos_ref<DosFindData>(dta);
    for (uint16_t e = dos_find_first("D:\\G\\*.*", 0); e == 0; e = dos_find_next()) {
        // Each file goes before the next is asked for. A name returned twice would fail here, and
        // a skipped one would show in the count of 40 + 1 below.
        ASSERT_EQ(dos_delete((std::string("D:\\G\\") + r->name).c_str()), 0) << r->name;
        ++deleted;
    }
    EXPECT_EQ(deleted, 41);
    EXPECT_TRUE(std::filesystem::is_empty(host("G")));
}

// A small directory and one big enough for a search to look at its entries
// ahead: every match once, in order, also while the search deletes what it
// found and what lies ahead of it, and makes new files.
TEST_F(DosFindTest, SearchesOfSmallAndBigDirectoriesSeeOurOwnChanges) {
    for (int n : {40, 1500}) {
        SCOPED_TRACE(n);
        std::string dir = "H" + std::to_string(n);
        std::vector<std::string> want;
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%04d.%s", i, i % 2 ? "txt" : "dat");
            put_file(dir + "/" + name, "");
            // Even numbers get the .dat extension, so 40 files give 20 matches and 1500 give 750,
            // in the upper case that the record uses.
            if (i % 2 == 0) want.push_back(upper(name));
        }
        std::string spec = "D:\\" + dir + "\\*.DAT";
        EXPECT_EQ(names(spec), want);

        // Deletes each file found and the second match after it; makes a
        // file that sorts later (and is found) and one that sorts earlier.
        std::vector<std::string> seen, kept;
        auto* r = dos_ref<DosFindData>(dta);
        int made = 0;
        for (uint16_t e = dos_find_first(spec.c_str(), 0); e == 0; e = dos_find_next()) {
            std::string found = r->name;
            seen.push_back(found);
            ASSERT_EQ(dos_delete(("D:\\" + dir + "\\" + found).c_str()), 0) << found;
            // For one of the new Z files find() returns the end, so at equals want.size() and
            // nothing ahead is deleted.
            size_t at = std::find(want.begin(), want.end(), found) - want.begin();
            if (at + 2 < want.size()) {
                ASSERT_EQ(dos_delete(("D:\\" + dir + "\\" + want[at + 2]).c_str()), 0);
            }
            // Three pairs are enough. The z names sort behind every f name and must still turn up;
            // the a names sort before the place already reached and must not.
            if (made < 3) {
                uint16_t h = 0;
                std::string late = "D:\\" + dir + "\\z" + std::to_string(made) + ".dat";
                std::string early = "D:\\" + dir + "\\a" + std::to_string(made) + ".dat";
                ASSERT_EQ(dos_create(late.c_str(), 0, h), 0);
                ASSERT_EQ(dos_close(h), 0);
                ASSERT_EQ(dos_create(early.c_str(), 0, h), 0);
                ASSERT_EQ(dos_close(h), 0);
                ++made;
            }
        }
        std::vector<std::string> expect;
        std::set<std::string> gone;
        for (size_t i = 0; i < want.size(); ++i) {
            // A file deleted ahead is never found and so deletes nothing itself. With 20 names, 0
            // and 1 remove 2 and 3, then 4 and 5 remove 6 and 7, and so on, which leaves 10 finds
            // and the three Z files.
            if (gone.count(want[i])) continue;
            expect.push_back(want[i]);
            if (i + 2 < want.size()) gone.insert(want[i + 2]);
        }
        for (int i = 0; i < 3; ++i) expect.push_back("Z" + std::to_string(i) + ".DAT");
        EXPECT_EQ(seen, expect);
    }
}

TEST_F(DosFindTest, ADtaAtTheTopOfMemoryIsRefused) {
    // Offset FFF0h leaves 16 bytes before the segment ends, too few for DOS's 43-byte find record,
    // so both calls must refuse before writing there.
    dos_set_dta(FarPtr(0xFFFF, 0xFFF0));
    EXPECT_EQ(dos_find_first("D:\\F\\*.*", 0), DOSERR_INVALID_DATA);
    EXPECT_EQ(dos_find_next(), DOSERR_INVALID_DATA);
}

}  // namespace
