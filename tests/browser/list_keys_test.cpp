// The member list as the keys of the browser move, tag and sort it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/browser_fixture.h"
#include "browser/member_list.h"

namespace {

constexpr int KEY_CTRL_U = 0x15;
constexpr int KEY_ALT_MINUS = 0x182;
constexpr int KEY_ALT_EQUALS = 0x183;
constexpr int KEY_ALT_F9 = 0x170;

struct Position {
    int top, current, offset;
    bool operator==(const Position&) const = default;
};
// Lets a failed EXPECT_EQ print the three numbers by name; the defaulted comparison above checks
// all three fields.
std::ostream& operator<<(std::ostream& os, const Position& p) {
    return os << "{top " << p.top << ", current " << p.current << ", offset " << p.offset << "}";
}

// 50 members on a page of 20 rows (rows 4-23 of 25, no mouse).
TEST_F(BrowserTest, MovementKeysOnAListLongerThanAPage) {
    put_file(here("a.zip"), numbered_zip(50));
    struct Case {
        const char* what;
        std::vector<int> keys;
        Position want;
    } cases[] = {
        {"down to the last row", std::vector<int>(19, KEY_DOWN), {0, 19, 1}},
        {"down past the last row scrolls", std::vector<int>(21, KEY_DOWN), {2, 21, 1}},
        {"up at the first row scrolls back", {KEY_PGDN, KEY_UP}, {19, 19, 1}},
        {"up at the first member stays", {KEY_UP, KEY_SHIFT_TAB, KEY_BACKSPACE}, {0, 0, 1}},
        {"backspace and shift-tab move up", {KEY_DOWN, KEY_DOWN, KEY_BACKSPACE, KEY_SHIFT_TAB}, {0, 0, 1}},
        {"pgdn to the last page and no further", {KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN}, {40, 40, 1}},
        {"pgup stops at the first member", {KEY_PGDN, KEY_DOWN, KEY_PGUP, KEY_PGUP}, {0, 0, 1}},
        {"end: last row of the page", {KEY_END}, {0, 19, 1}},
        {"end twice: the last member", {KEY_END, KEY_END}, {30, 49, 1}},
        {"end, down, end: the page's last row", {KEY_END, KEY_DOWN, KEY_END}, {1, 20, 1}},
        {"end thrice stays at the last member", {KEY_END, KEY_END, KEY_END}, {30, 49, 1}},
        {"ctrl-end: the last member", {KEY_CTRL_END}, {30, 49, 1}},
        {"ctrl-end then end stays", {KEY_CTRL_END, KEY_END}, {30, 49, 1}},
        {"home: first row of the page", {KEY_PGDN, KEY_DOWN, KEY_DOWN, KEY_HOME}, {20, 20, 1}},
        {"home twice: the first member", {KEY_PGDN, KEY_DOWN, KEY_HOME, KEY_HOME}, {0, 0, 1}},
        {"left stops at offset 1", {KEY_LEFT, KEY_LEFT}, {0, 0, 1}},
        {"right", {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_LEFT}, {0, 0, 3}},
        {"right stops at offset 72", std::vector<int>(80, KEY_RIGHT), {0, 0, 72}},
        {"ctrl-home resets the offset", {KEY_PGDN, KEY_RIGHT, KEY_CTRL_HOME}, {0, 0, 1}},
    };
    // Each case is a browser run of its own, so no position carries over. The archive is written
    // once before the loop and read again by each run. With 50 members and 20 rows the last full
    // page starts at 50 - 20 = 30, where End twice lands, while PgDn steps by whole pages and so
    // reaches top 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyScript k;
        for (int key : c.keys) k.key(key);
        // No real position is -1, so a script step that never runs fails the comparison below
        // instead of passing on a default.
        Position got{-1, -1, -1};
        int highlighted_row = -1, bar_attr = -1;
        // The state is read inside the script, after the last key and while the browser is still
        // running. The bar's attribute comes from the screen itself, so a right index with a badly
        // drawn highlight also fails.
        k.then([&] {
            got = {member_list.top_index, member_list.current_index, member_list.h_offset};
            highlighted_row = member_list.current_row;
            bar_attr = screen_attr(member_list.current_row, 40);
        });
        run({"a.zip"}, k);
        EXPECT_EQ(got, c.want);
        // The highlight's row follows from the scroll position. After 21 times Down, top is 2 and
        // current is 21, so the row is 4 + 21 - 2 = 23, the last row of the list.
        EXPECT_EQ(highlighted_row, list_first_row + c.want.current - c.want.top);
        EXPECT_EQ(bar_attr, cfg().selection_colour & 0xFF);
        // Starts the next case on a freshly booted machine with default settings.
        boot(pc::Settings{});
    }
}

TEST_F(BrowserTest, ShortListMovesInsideItself) {
    // Five members leave most of the 20 rows empty, so top must stay 0 in each case and the
    // highlight must stop at index 4, even after nine times Down.
    put_file(here("a.zip"), numbered_zip(5));
    struct Case {
        std::vector<int> keys;
        Position want;
    } cases[] = {
        {{KEY_PGDN}, {0, 0, 1}},
        {{KEY_END}, {0, 4, 1}},
        {{KEY_CTRL_END}, {0, 4, 1}},
        {std::vector<int>(9, KEY_DOWN), {0, 4, 1}},
        {{KEY_END, KEY_PGUP, KEY_HOME}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        KeyScript k;
        for (int key : c.keys) k.key(key);
        Position got{-1, -1, -1};
        std::string blank_row;
        k.then([&] {
            got = {member_list.top_index, member_list.current_index, member_list.h_offset};
            // The members fill list_first_row to list_first_row + 4; this is the first row after
            // them, which must stay blank whatever the keys did.
            blank_row = row_text(list_first_row + 5);
        });
        run({"a.zip"}, k);
        EXPECT_EQ(got, c.want);
        // Takes columns 1 to 78, leaving out the edge columns of the 80-column row.
        EXPECT_EQ(blank_row.substr(1, 78), std::string(78, ' '));
        boot(pc::Settings{});
    }
}

TEST_F(BrowserTest, TaggingKeysKeepTheTotals) {
    // Four members of 100 bytes: a ZIP of all four would take
    // 4 * 76 + 22 + 400 + 4 * 10 bytes.
    std::vector<ZipEntry> e;
    // All names have five characters, and a ZIP holds each name twice. One tagged member therefore
    // adds 76 + 100 + 10 = 186 to the 22 bytes of an empty ZIP, giving 208, 394, 580 and 766 for
    // one to four tags.
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) e.push_back(zip_entry(n, std::string(100, 'z')));
    put_file(here("a.zip"), zip_archive(e));
    struct Step {
        int key;
        std::string tags;   // the four tag marks after the key
        int current;
        const char* zip_size;
    } steps[] = {
        {KEY_ALT_T, "....", 0, "         22"},
        {' ', "T...", 1, "        208"},
        {'+', "TT..", 2, "        394"},
        {'+', "TTT.", 3, "        580"},
        {'-', "TTT.", 3, "        580"},       // already untagged; the last member stays
        {KEY_ALT_MINUS, "TTTT", 3, "        766"},
        {KEY_ALT_EQUALS, "TTT.", 2, "        580"},
        {'-', "TT..", 3, "        394"},
        {KEY_CTRL_U, "....", 3, "         22"},
        {KEY_CTRL_SPACE, "TTTT", 3, "        766"},
        {KEY_HOME, "TTTT", 0, "        766"},
        {' ', ".TTT", 1, "        580"},
    };
    // All steps go into one script and one run, so each expected state builds on the one before.
    // Inserting or reordering a step changes what the later ones must expect.
    KeyScript k;
    std::vector<std::string> tags, totals;
    std::vector<int> currents;
    for (const Step& s : steps) {
        // The lambda runs later, inside run(), and holds references to the three vectors, which
        // must outlive that call. It does not use s, whose loop will have ended by then.
        k.key(s.key).then([&] {
            std::string t;
            // The marks are read from the screen: byte 0xFB in column 1 is a tag, and anything
            // else counts as untagged.
            for (int r = 0; r < 4; ++r) t += screen_text(list_first_row + r, 1, 1) == "\xFB" ? 'T' : '.';
            tags.push_back(t);
            totals.push_back(row_text(24));
            currents.push_back(member_list.current_index);
        });
    }
    run({"a.zip"}, k);
    // The loop below indexes the recorded vectors by step, so a script that stopped early has to
    // end the test here.
    ASSERT_EQ(tags.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tags[i], steps[i].tags);
        EXPECT_EQ(currents[i], steps[i].current);
        // The expected totals are derived from the marks: "TT.." gives a count of 2 and 200 bytes
        // for both sizes, beside the step's own ZIP size.
        int count = static_cast<int>(std::count(steps[i].tags.begin(), steps[i].tags.end(), 'T'));
        char want[100];
        // The zip_size strings are already padded to 11 characters, which brings the text to
        // exactly 80, so the comparison covers the whole bottom row.
        std::snprintf(want, sizeof want, " [#TAGGED=%5d COMP-SIZE=%9d UNCOMP-SIZE=%9d ZIP-SIZE=%s] ", count, count * 100,
                      count * 100, steps[i].zip_size);
        EXPECT_EQ(totals[i], want);
    }
}

TEST_F(BrowserTest, SortKeysOrderTheListBothWaysAndUnsortedRestoresIt) {
    // Sizes with a tie, dates with a tie, names out of order.
    struct In {
        const char* name;
        size_t size;
        uint16_t date;
    } in[] = {
        {"DELTA.C", 30, dos_date(1994, 1, 5)},  {"ALPHA.TXT", 10, dos_date(1993, 1, 1)},
        {"CHARLIE.H", 30, dos_date(1995, 6, 1)}, {"BRAVO.C", 20, dos_date(1993, 1, 1)},
        {"ECHO.ASM", 5, dos_date(1992, 2, 2)},
    };
    // The entries keep the order of the table above, which is the order that the unsorted list
    // must return to.
    std::vector<ZipEntry> e;
    for (const In& m : in) {
        ZipEntry z = zip_entry(m.name, std::string(m.size, 'q'));
        z.date = m.date;
        e.push_back(z);
    }
    put_file(here("a.zip"), zip_archive(e));
    KeyScript k;
    std::vector<std::vector<std::string>> names;
    std::vector<std::vector<uint32_t>> sizes;
    std::vector<int> tagged;
    // Takes names, packed sizes and the tag count at the same moment, so one index means the same
    // step in all three vectors. It captures by reference, so the script may hold copies of it.
    auto record = [&] {
        names.push_back(table_names());
        std::vector<uint32_t> s;
        for (int i = 0; i < members.count(); ++i) s.push_back(members[i].packed_size);
        sizes.push_back(s);
        tagged.push_back(member_list.tagged_count);
    };
    // Tagging all five members first lets the first sort show that tags are kept and the second
    // that they are cleared.
    k.key(KEY_CTRL_SPACE)
        .key(KEY_F9).text("n").then(record)      // 0 names ascending; tags kept
        .key(KEY_ALT_F9).text("d").then(record)  // 1 names descending; tags cleared
        .key(KEY_F9).text("S").then(record)      // 2 sizes (the configured direction: ascending)
        .key(KEY_F9).text("E").then(record)      // 3 extensions, then names
        .key(KEY_F9).text("u").then(record)      // 4 the archive's own order
        .key(KEY_F9).key(KEY_ESC).then(record);  // 5 cancelled: unchanged
    run({"a.zip"}, k);
    // Guards the fixed indexes below: six sorts or cancels, six records.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], (std::vector<std::string>{"ALPHA.TXT", "BRAVO.C", "CHARLIE.H", "DELTA.C", "ECHO.ASM"}));
    EXPECT_EQ(tagged[0], 5);
    EXPECT_EQ(names[1], (std::vector<std::string>{"ECHO.ASM", "DELTA.C", "CHARLIE.H", "BRAVO.C", "ALPHA.TXT"}));
    EXPECT_EQ(tagged[1], 0);
    // Equal sizes may come in either order; the order of the sizes is fixed.
    EXPECT_EQ(sizes[2], (std::vector<uint32_t>{5, 10, 20, 30, 30}));
    // ASM, C, H, TXT; the two .C members tie and are ordered by name, BRAVO before DELTA.
    EXPECT_EQ(names[3], (std::vector<std::string>{"ECHO.ASM", "BRAVO.C", "DELTA.C", "CHARLIE.H", "ALPHA.TXT"}));
    EXPECT_EQ(names[4], (std::vector<std::string>{"DELTA.C", "ALPHA.TXT", "CHARLIE.H", "BRAVO.C", "ECHO.ASM"}));
    // Esc has to leave the order of the step before, not merely some valid order.
    EXPECT_EQ(names[5], names[4]);
}

}  // namespace
