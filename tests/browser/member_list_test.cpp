/*
 * Exercises the member list without the browser around it: fill() loads a handful of members, the
 * list functions act on them, and the tests compare formatted lines, screen cells, tags, order and
 * position. The functions share the globals members, member_list and the configuration, so loops
 * over cases set what they depend on again for each case. A test that writes current_index or a
 * tag itself calls list_sync_row() or list_recompute_totals() where the row or the totals matter.
 * pattern() fills the screen with non-blank cells, so that both drawn and untouched cells can be
 * recognised.
 */
#include "browser/member_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_fixture.h"
#include "ui/screen.h"

namespace {

const uint16_t kDate = dos_date(1994, 3, 15);
// The list shows hours and minutes only. DOS stores seconds in steps of two, so 30 can be
// represented exactly.
const uint16_t kTime = dos_time(13, 45, 30);

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

TEST_F(ListTest, MemberLineShowsEveryColumn) {
    // The values are name, packed size, full length, date, time, method, flags, path and tag.
    // Those left out at the end take their defaults.
    fill({{"README.TXT", 1234, 56789, kDate, kTime, 8, 2, "DOCS\\SUB"}});
    std::string want = "  README   TXT     1234 03/15/94 13:45    56789  DEFL-x DOCS\\SUB" + blanks(42);
    EXPECT_EQ(line_of(0), want);
    // The path column starts at 56 and is 50 wide, which gives 106.
    EXPECT_EQ(want.size(), 106u);

    pattern();
    list_draw_line(5, 0);
    // Between the two frame columns there is room for 78 characters, so the rest of the 106 is cut
    // off until the list is scrolled sideways.
    EXPECT_EQ(text(5, 1, 78), want.substr(0, 78));
    EXPECT_EQ(attr(5, 1), cfg().list_colour & 0xFF);
    EXPECT_NE(ch(5, 0), ' ');    // columns 0 and 79 are the frame's
    EXPECT_NE(ch(5, 79), ' ');
}

TEST_F(ListTest, SizesShowUnsignedInTheirColumns) {
    fill({{"HUGE.IMG", 0xFFFFFFFFu, 0xFFFFFFFFu, kDate, kTime, 0, 0, nullptr, 1},
          {"BIG.ISO", 102084842, 99999999, kDate, kTime, 0, 0, nullptr, 1}});
    // A size column is eight characters wide. 99999999 still fits as it is; 102084842 has nine
    // digits and turns into kilobytes, rounded up: 102084842 / 1024 is 99692.2 and shows as
    // 99693K. The largest 32-bit value becomes 4194304K in the same way.
    EXPECT_EQ(line_of(0).substr(0, 55), "\xFB HUGE     IMG 4194304K 03/15/94 13:45 4194304K  STORED");
    EXPECT_EQ(line_of(1).substr(0, 55), "\xFB BIG      ISO   99693K 03/15/94 13:45 99999999  STORED");
    // The totals of 4 GB and more: the largest figure, in kilobytes.
    list_recompute_totals();
    // The sum of the two packed sizes does not fit into 32 bits. It stays at the largest value
    // instead of wrapping round to a small one.
    EXPECT_EQ(member_list.tagged_packed, 0xFFFFFFFFu);
    char buf[kMemberLineSize];
    member_list.kind = 'z';
    list_format_totals(buf, sizeof buf);
    // The ZIP-SIZE column is 11 wide, so ten digits fit there and need no kilobytes.
    EXPECT_STREQ(buf, "[#TAGGED=    2 COMP-SIZE= 4194304K UNCOMP-SIZE= 4194304K ZIP-SIZE= 4294967295]");
}

// The kind picks the table of method names: method 8 is DEFL for 'z' and CRUN for 'a'. For DEFL,
// flag bits 1 and 2 choose the last letter: 0 gives n, 2 gives x, 4 gives f and 6 gives s. Bit 0
// adds # in column 48, so 7 gives #DEFL-s. Bit 3 puts v right behind the extension, and a notice
// of 1 or 3 puts a in column 47.
TEST_F(ListTest, MarksWrittenOverTheLine) {
    // The field at is a column of the full line, not of the screen, where everything stands one
    // column further right.
    struct Case {
        char kind;
        uint16_t method, flags;
        int notice;
        uint8_t tag;
        int at;
        std::string want;
    } cases[] = {
        {'z', 8, 0, 0, 0, 49, "DEFL-n"},
        {'z', 8, 2, 0, 0, 49, "DEFL-x"},
        {'z', 8, 4, 0, 0, 49, "DEFL-f"},
        {'z', 8, 6, 0, 0, 49, "DEFL-s"},
        {'z', 8, 7, 0, 0, 48, "#DEFL-s"},
        {'a', 8, 0, 0, 0, 49, "CRUN-n"},
        {'a', 5, 0, 0, 0, 49, "CRUNCH"},
        {'z', 0, 1, 0, 0, 47, " #STORED"},
        {'z', 0, 0, 1, 0, 47, "a STORED"},
        {'z', 0, 1, 3, 0, 47, "a#STORED"},
        {'z', 0, 8, 0, 0, 13, "Tv"},
        {'z', 0, 0, 0, 1, 0, "\xFB N"},
        {'z', 0, 0, 0, 2, 0, "  N"},       // a saved tag alone is no mark
        {'z', 7, 0, 0, 0, 47, "        "},  // a blank method name
        {'l', 99, 0, 0, 0, 47, "        "}, // beyond the kind's table
    };
    for (const Case& c : cases) {
        fill({{"NAME.TXT", 10, 20, kDate, kTime, c.method, c.flags, nullptr, c.tag}});
        member_list.kind = c.kind;
        archive_notice = c.notice;
        EXPECT_EQ(line_of(0).substr(static_cast<size_t>(c.at), c.want.size()), c.want)
            << c.kind << " method " << c.method << " flags " << c.flags;
    }
}

// For kind 'u' the packed size field carries the version number. It is shown from the left edge of
// the size column, and version 0 leaves that column blank.
TEST_F(ListTest, Uc2LineShowsTheVersionLeftAligned) {
    member_list.kind = 'u';
    fill({{"PROG.EXE", 3, 4096, kDate, kTime, 1, 8}, {"PROG.EXE", 0, 4096, kDate, kTime, 0, 0}});
    // The method column is 6 wide.
    EXPECT_EQ(line_of(0).substr(0, 56), "  PROG     EXE 3        03/15/94 13:45     4096  OS/2-E ");
    EXPECT_EQ(line_of(1).substr(0, 56), "  PROG     EXE " + blanks(8) + " 03/15/94 13:45     4096" + blanks(9));

    char heading[kMemberLineSize];
    list_format_heading(heading, sizeof heading);
    EXPECT_EQ(std::string(heading).substr(15, 8), "VERSION ");
    // The heading follows the kind: the same column is headed SIZE again, right-aligned. The whole
    // heading is 7 + 11 + 42 + 18 = 78 characters, just the width inside the frame.
    member_list.kind = 'z';
    list_format_heading(heading, sizeof heading);
    EXPECT_EQ(std::string(heading),
              "\xFB NAME " + blanks(11) + " SIZE     DATE  TIME   LENGTH  METHOD PATH" + blanks(18));
}

TEST_F(ListTest, HorizontalOffsetStopsAt1And72) {
    // 50 characters fill the path column to its end, so the Z is the very last character of the
    // line.
    std::string path = "P123456789A123456789B123456789C123456789D12345678Z";
    ASSERT_EQ(path.size(), 50u);
    fill({{"A.TXT", 1, 1, kDate, kTime, 0, 0, path.c_str()}});
    std::string line = line_of(0);

    for (int i = 0; i < 5; ++i) list_scroll_left();
    EXPECT_EQ(member_list.h_offset, 1);
    list_draw_line(4, 0);
    EXPECT_EQ(text(4, 1, 78), line.substr(0, 78));   // the path is cut on the right

    int moved = 0;
    for (int i = 0; i < 100; ++i) moved += list_scroll_right();
    // list_scroll_right() returns 1 for a real move and 0 at the limit, so the sum over 100 calls
    // is the distance from 1 to 72.
    EXPECT_EQ(moved, 71);
    EXPECT_EQ(member_list.h_offset, 72);
    list_draw_line(4, 0);
    // From position 72 on the rest of the line, to the end of the PATH
    // column, is on the screen; then blanks.
    EXPECT_EQ(text(4, 1, 35), line.substr(71));
    // The offset counts from 1, so 72 starts at index 71 of the line. 106 - 71 = 35 characters are
    // left, which end in column 35, and 78 - 35 = 43 blanks follow.
    EXPECT_EQ(text(4, 35, 1), "Z");
    EXPECT_EQ(text(4, 36, 43), blanks(43));
}

// Members are drawn from row 4 on, beginning with top_index. The rows below the last member have
// to be blanked, or a shorter list would leave lines of a longer one on the screen.
TEST_F(ListTest, PageDrawsMembersThenBlanksAndHighlights) {
    fill({{"A.TXT"}, {"B.TXT"}, {"C.TXT"}});
    pattern();
    member_list.top_index = 1;
    list_draw_page();
    EXPECT_EQ(text(4, 1, 10), "  B       ");
    EXPECT_EQ(text(5, 1, 10), "  C       ");
    for (int row = 6; row <= 23; ++row) EXPECT_EQ(text(row, 1, 78), blanks(78)) << row;
    EXPECT_NE(ch(24, 1), ' ');   // the legend row is left alone

    // Highlighting changes the colour of columns 1 to 78 and stops short of column 79, where the
    // scroll bar is drawn.
    list_highlight(5);
    for (int col = 1; col <= 78; ++col) EXPECT_EQ(attr(5, col), cfg().selection_colour & 0xFF);
    EXPECT_NE(attr(5, 79), cfg().selection_colour & 0xFF);
    list_unhighlight(5);
    for (int col = 1; col <= 78; ++col) EXPECT_EQ(attr(5, col), cfg().list_colour & 0xFF);
}

// zip_size estimates a ZIP of the tagged members: 22 bytes for the end record, and per member its
// packed size, 76 bytes of headers (30 local and 46 central) and its name twice. Four members of
// 100 bytes with 5-letter names give 22 + 4 * (100 + 76 + 10) = 766.
TEST_F(ListTest, TotalsOfTaggedMembers) {
    fill({{"A.TXT", 100, 1000}, {"B.TXT", 100, 1000}, {"C.TXT", 100, 1000}, {"D.TXT", 100, 1000}});
    // Space tags the member and moves to the next one, so four presses tag all four; on the last
    // member the highlight stays.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list_tag_key(' '), 0);
    EXPECT_EQ(member_list.tagged_count, 4);
    EXPECT_EQ(member_list.tagged_packed, 400u);
    EXPECT_EQ(member_list.tagged_expanded, 4000u);
    EXPECT_EQ(member_list.zip_size, 766u);

    list_to_top();
    list_tag_key('-');
    EXPECT_EQ(member_list.tagged_count, 3);
    // Three members are left: their headers, the end record, 300 bytes of data and three 5-letter
    // names written twice.
    EXPECT_EQ(member_list.zip_size, 3u * 76 + 22 + 300 + 30);
    EXPECT_EQ(list_untag_all(), 1);
    EXPECT_EQ(member_list.tagged_count, 0);
    // With nothing tagged the end record alone remains.
    EXPECT_EQ(member_list.zip_size, 22u);
    EXPECT_EQ(list_tag_all(), 1);
    EXPECT_EQ(member_list.zip_size, 766u);
}

TEST_F(ListTest, TotalsLineTexts) {
    // C.TXT is not tagged and must not show up in any figure. The ZIP size is 22 + 2 * 76 + 350 +
    // 20 = 544.
    fill({{"A.TXT", 100, 1000, 0, 0, 0, 0, nullptr, 1}, {"B.TXT", 250, 1000, 0, 0, 0, 0, nullptr, 1},
          {"C.TXT", 999, 999}});
    list_recompute_totals();
    char buf[kMemberLineSize];
    member_list.kind = 'z';
    list_format_totals(buf, sizeof buf);
    EXPECT_STREQ(buf, "[#TAGGED=    2 COMP-SIZE=      350 UNCOMP-SIZE=     2000 ZIP-SIZE=        544]");
    member_list.kind = 'x';
    list_format_totals(buf, sizeof buf);
    // The ZIP-SIZE part starts at column 57 and is 20 characters long without the bracket. Kinds
    // 'z' and 'x' show it; the kinds in the loop below get 20 blanks, so the line keeps its
    // length.
    EXPECT_EQ(std::string(buf).substr(57), "ZIP-SIZE=        544]");
    for (char kind : {'a', 'r', 'u', 'q'}) {
        member_list.kind = kind;
        list_format_totals(buf, sizeof buf);
        EXPECT_EQ(std::string(buf),
                  "[#TAGGED=    2 COMP-SIZE=      350 UNCOMP-SIZE=     2000 " + blanks(20) + "]") << kind;
    }

    // As the bottom line it is drawn at once and follows every tag change.
    member_list.kind = 'z';
    pattern();
    list_toggle_bottom_line();
    EXPECT_EQ(text(24, 1, 15), "[#TAGGED=    2 ");
    EXPECT_EQ(attr(24, 1), cfg().title_colour & 0xFF);
    // Writing the index directly leaves current_row behind. list_sync_row() works it out again, so
    // that the tag key redraws the line of C.TXT and not another one.
    member_list.current_index = 2;
    list_sync_row();
    list_tag_key(0x1F9);
    EXPECT_EQ(text(24, 1, 15), "[#TAGGED=    3 ");
    list_toggle_bottom_line();
    EXPECT_FALSE(member_list.show_totals);
    list_tag_key(0x1F9);
    EXPECT_EQ(text(24, 1, 15), "[#TAGGED=    3 ");   // no longer redrawn
}

// Covers what a key does to the tag, where the highlight goes and what is returned: 0 for a key
// that acts on the current member, 1 for the two that act on the whole list, -1 for a key that is
// no tag key. Space, + and - move down after tagging, 0x1F9 and 0x182 stay, and 0x183 moves up.
TEST_F(ListTest, TaggingKeys) {
    // The member in the middle of three is used, so that a move either way is possible and shows
    // in index_after.
    struct Case {
        int key;
        uint8_t before;
        int result;
        uint8_t after;
        int index_after;
    } cases[] = {
        {' ', 0, 0, 1, 2},     {' ', 1, 0, 0, 2},     {0x1F9, 0, 0, 1, 1}, {'+', 0, 0, 1, 2},
        {'+', 1, 0, 1, 2},     {'-', 1, 0, 0, 2},     {'-', 0, 0, 0, 2},   {0x182, 1, 0, 0, 1},
        {0x183, 0, 0, 1, 0},   {'x', 0, -1, 0, 1},    {0x139, 0, 1, 1, 1}, {0x15, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        fill({{"A.TXT"}, {"B.TXT", 0, 0, 0, 0, 0, 0, nullptr, c.before}, {"C.TXT"}});
        list_recompute_totals();
        member_list.top_index = 0;
        member_list.current_index = 1;
        list_sync_row();
        EXPECT_EQ(list_tag_key(c.key), c.result) << c.key;
        EXPECT_EQ(members[1].tag, c.after) << c.key;
        EXPECT_EQ(member_list.current_index, c.index_after) << c.key;
        // The top stays at 0 and the list starts in row 4, so the row is 4 plus the index.
        EXPECT_EQ(member_list.current_row, 4 + c.index_after) << c.key;
        // 0x139 tags the two other members as well, which makes three.
        EXPECT_EQ(member_list.tagged_count, (c.after ? 1 : 0) + (c.key == 0x139 ? 2 : 0)) << c.key;
    }

    // Space on the last member tags it and stays; the line shows the mark.
    fill({{"A.TXT"}, {"B.TXT"}});
    member_list.current_index = 1;
    list_sync_row();
    list_tag_key(' ');
    EXPECT_EQ(members[1].tag, 1);
    EXPECT_EQ(member_list.current_index, 1);
    // Column 0 of the line, where the tag mark goes, is column 1 on the screen, and index 1 is in
    // row 5.
    EXPECT_EQ(ch(5, 1), 0xFB);

    // An empty list takes every key without effect.
    fill({});
    for (int key : {int(' '), 0x1F9, int('+'), int('-'), 0x182, 0x183, 0x139, 0x15}) list_tag_key(key);
    EXPECT_EQ(member_list.tagged_count, 0);
    EXPECT_EQ(member_list.current_index, 0);
}

// A tag has two bits: 1 is the tag itself and 2 a saved copy. Saving turns 1 into 3, and untagging
// clears bit 1 only and leaves 2. Restoring makes the saved bit the tag again and drops everything
// set since, so the 1 given to B.TXT in between is lost.
TEST_F(ListTest, SaveAndRestoreTags) {
    fill({{"A.TXT", 5}, {"B.TXT", 6}, {"C.TXT", 7}});
    members[0].tag = 1;
    members[2].tag = 1;
    list_save_tags();
    EXPECT_EQ(tags(), (std::vector<int>{3, 0, 3}));
    list_untag_all();
    members[1].tag = 1;
    // The saved bits of A.TXT and C.TXT have survived list_untag_all().
    EXPECT_EQ(tags(), (std::vector<int>{2, 1, 2}));
    list_restore_tags();
    EXPECT_EQ(tags(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(member_list.tagged_count, 2);
    // Restoring counts anew: 5 for A.TXT and 7 for C.TXT.
    EXPECT_EQ(member_list.tagged_packed, 12u);
}

// Distinct on every key; equal dates, paths and tags are ordered by the
// second key.
const std::vector<M> kSortSet = {
    {"B.ZIP", 300, 50, dos_date(1995, 1, 1), dos_time(1, 0, 0), 0, 0, "X", 0},
    {"A.TXT", 100, 400, dos_date(1994, 1, 1), dos_time(2, 0, 0), 0, 0, nullptr, 1},
    {"C.DOC", 200, 300, dos_date(1994, 1, 1), dos_time(1, 0, 0), 0, 0, "A", 1},
    {"AB.TXT", 400, 100, dos_date(1996, 1, 1), dos_time(1, 0, 0), 0, 0, "A", 0},
};

// S goes by packed size and L by full length, which rank this set differently: 100, 200, 300, 400
// against 50, 100, 300, 400. D uses the time where the dates are equal, so C.DOC at 1:00 comes
// before A.TXT at 2:00. T ascending puts untagged members first.
TEST_F(ListTest, SortOrders) {
    struct Case {
        char key;
        std::vector<std::string> ascending;
    } cases[] = {
        {'N', {"A.TXT", "AB.TXT", "B.ZIP", "C.DOC"}},
        {'E', {"C.DOC", "A.TXT", "AB.TXT", "B.ZIP"}},
        {'D', {"C.DOC", "A.TXT", "B.ZIP", "AB.TXT"}},
        {'S', {"A.TXT", "C.DOC", "B.ZIP", "AB.TXT"}},
        {'P', {"A.TXT", "AB.TXT", "C.DOC", "B.ZIP"}},
        {'T', {"B.ZIP", "AB.TXT", "C.DOC", "A.TXT"}},
        {'L', {"B.ZIP", "AB.TXT", "C.DOC", "A.TXT"}},
    };
    for (const Case& c : cases) {
        for (char direction : {'A', 'D'}) {
            // Filled anew so that every sort starts from the same order and not from the result of
            // the one before.
            fill(kSortSet);
            member_list.sort_key = c.key;
            member_list.sort_direction = direction;
            list_sort();
            std::vector<std::string> want = c.ascending;
            // Descending must be the exact mirror image, members with equal first keys included.
            if (direction == 'D') want.assign(c.ascending.rbegin(), c.ascending.rend());
            EXPECT_EQ(names(), want) << c.key << direction;
        }
    }
    // No key: the archive's order stays.
    fill(kSortSet);
    member_list.sort_key = 0;
    list_sort();
    EXPECT_EQ(names(), (std::vector<std::string>{"B.ZIP", "A.TXT", "C.DOC", "AB.TXT"}));
}

TEST_F(ListTest, Uc2SortsByVersionOnTiesAndByLengthForSize) {
    member_list.kind = 'u';
    // The second value is the version and the third the length. Sorting by name ascending gives
    // A.TXT with version 5 and then X.TXT in versions 1, 2, 3. Sorting by size goes by length: 10,
    // 20, 30, 40 belong to versions 3, 5, 2, 1.
    const std::vector<M> set = {{"X.TXT", 3, 10}, {"X.TXT", 1, 40}, {"A.TXT", 5, 20}, {"X.TXT", 2, 30}};
    struct Case {
        char key, direction;
        std::vector<int> versions;
    } cases[] = {
        {'N', 'A', {5, 1, 2, 3}}, {'N', 'D', {3, 2, 1, 5}}, {'E', 'A', {5, 1, 2, 3}},
        {'S', 'A', {3, 5, 2, 1}}, {'S', 'D', {1, 2, 5, 3}},
    };
    for (const Case& c : cases) {
        fill(set);
        member_list.sort_key = c.key;
        member_list.sort_direction = c.direction;
        list_sort();
        std::vector<int> got;
        for (int i = 0; i < members.count(); ++i) got.push_back(static_cast<int>(uint32_t(members[i].packed_size)));
        EXPECT_EQ(got, c.versions) << c.key << c.direction;
    }
}

TEST_F(ListTest, NewArchiveSortsWithTheConfiguredKeyAndStartsAtTheTop) {
    member_sort_key = 'N';
    cfg().initial_sort_direction = 'D';
    list_init();
    EXPECT_EQ(member_list.sort_key, 'N');
    EXPECT_EQ(member_list.sort_direction, 'D');
    // A sort by tag starts descending whatever the configuration says, as ascending would put the
    // tagged members at the end.
    member_sort_key = 'T';
    cfg().initial_sort_direction = 'A';
    list_init();
    EXPECT_EQ(member_list.sort_direction, 'D');

    member_list.sort_key = 'N';
    member_list.sort_direction = 'A';
    // Leftovers of an earlier archive, which list_new_archive() has to clear when it is told not
    // to keep the position.
    member_list.h_offset = 30;
    member_list.top_index = 2;
    member_list.current_index = 3;
    fill(kSortSet);
    // B.ZIP is tagged behind the list's back, so a count of 3 below shows that the totals are
    // worked out anew.
    members[0].tag = 1;
    list_new_archive('z', false);
    EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "AB.TXT", "B.ZIP", "C.DOC"}));
    EXPECT_EQ(member_list.h_offset, 1);
    EXPECT_EQ(member_list.current_index, 0);
    EXPECT_EQ(member_list.current_row, 4);
    EXPECT_EQ(member_list.tagged_count, 3);

    // Keeping the position on a shorter list pulls it back inside.
    member_list.h_offset = 30;
    member_list.top_index = 2;
    member_list.current_index = 3;
    fill({{"A.TXT"}, {"B.TXT"}});
    list_new_archive('z', true);
    EXPECT_EQ(member_list.h_offset, 30);
    EXPECT_EQ(member_list.current_index, 1);
    // Both the index, 3 before, and the top, 2 before, are limited to the last entry, 1. That
    // entry is then alone on the page, in row 4. The sideways offset does not depend on the number
    // of members and stays.
    EXPECT_EQ(member_list.top_index, 1);
    EXPECT_EQ(member_list.current_row, 4);
}

// The result is 5 after a sort, 1 after Esc and 2 for unsorted. A chosen key brings its own
// direction: N ends up ascending and T descending, although all cases begin with a descending sort
// by size. U removes the key and leaves the direction alone.
TEST_F(ListTest, SortDialog) {
    struct Case {
        std::string keys;
        int result;
        char sort_key, direction;
    } cases[] = {
        {"n", 5, 'N', 'A'},
        {"T", 5, 'T', 'D'},
        {"q\x1b", 1, 'S', 'D'},   // other keys are not answers; Esc cancels
        {"u", 2, 0, 'D'},
    };
    for (const Case& c : cases) {
        fill(kSortSet);
        member_list.sort_key = 'S';
        member_list.sort_direction = 'D';
        member_list.top_index = 1;
        member_list.current_index = 2;
        list_sync_row();
        std::string title;
        // The dialog is called directly and takes its keys from the script, which is not passed to
        // it. The title is read at the first wait, before any key can close the dialog.
        KeyScript script;
        script.then([&] { title = text(5, 1, 76); }).text(c.keys);
        EXPECT_EQ(list_sort_dialog(), c.result) << c.keys;
        EXPECT_NE(title.find("Sort by Name, Extension, Date, Size, Path, Tag or Unsorted?"), std::string::npos);
        EXPECT_EQ(member_list.sort_key, c.sort_key) << c.keys;
        EXPECT_EQ(member_list.sort_direction, c.direction) << c.keys;
        // The tags stay with their members.
        for (int i = 0; i < members.count(); ++i)
            EXPECT_EQ(members[i].tag, std::string(members[i].name) == "A.TXT" || std::string(members[i].name) == "C.DOC")
                << members[i].name;
        // A new order makes the old position meaningless, so the list goes back to the top. Esc
        // keeps the order and is left out here.
        if (c.result != 1) {
            EXPECT_EQ(member_list.current_index, 0);
            EXPECT_EQ(member_list.top_index, 0);
        }
    }
    fill(kSortSet);
    KeyScript script;
    script.text("n");
    list_sort_dialog();
    EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "AB.TXT", "B.ZIP", "C.DOC"}));
}

// Choosing a direction stores it in the configuration field of the current sort key and clears all
// tags; Esc changes neither. A sort by tag and no sort at all have no field of their own, and both
// show the NAME title.
TEST_F(ListTest, DirectionDialogClearsTagsAndStoresTheDirection) {
    struct Case {
        char key;
        std::string keys;
        int result;
        const char* title;
        char want;
    } cases[] = {
        {'N', "d", 5, "Sort order for NAME sort", 'D'},
        {'E', "D", 5, "Sort order for EXT  sort", 'D'},
        {'D', "d", 5, "Sort order for DATE sort", 'D'},
        {'S', "d", 5, "Sort order for SIZE sort", 'D'},
        {'P', "d", 5, "Sort order for PATH sort", 'D'},
        {'T', "\r", 5, "Sort order for NAME sort", 'A'},   // Enter takes the current direction
        {'N', "\x1b", 1, "Sort order for NAME sort", 'A'},
        {0, "d", 5, "Sort order for NAME sort", 'D'},
    };
    for (const Case& c : cases) {
        ConfigBlock& cb = cfg();
        // All five fields start as 'A', so a 'D' found afterwards was stored by this very case.
        cb.name_sort_direction = cb.ext_sort_direction = cb.date_sort_direction = 'A';
        cb.size_sort_direction = cb.path_sort_direction = 'A';
        fill(kSortSet);
        member_list.sort_key = c.key;
        member_list.sort_direction = 'A';
        // Brings the count to the 2 members tagged in kSortSet, so that both clearing and keeping
        // the tags can be seen.
        list_recompute_totals();
        std::string title;
        KeyScript script;
        script.then([&] { title = text(5, 1, 76); }).text(c.keys);
        EXPECT_EQ(list_direction_dialog(), c.result) << c.key;
        EXPECT_NE(title.find(c.title), std::string::npos) << title;
        EXPECT_EQ(member_list.sort_direction, c.want) << c.key;
        // Picks the field that belongs to the key; 0 means that there is none to compare.
        char stored = c.key == 'N' ? cb.name_sort_direction
                      : c.key == 'E' ? cb.ext_sort_direction
                      : c.key == 'D' ? cb.date_sort_direction
                      : c.key == 'S' ? cb.size_sort_direction
                      : c.key == 'P' ? cb.path_sort_direction
                                     : 0;
        if (stored) {
            EXPECT_EQ(stored, c.want) << c.key;
        }
        if (c.result == 5) {
            EXPECT_EQ(tags(), (std::vector<int>{0, 0, 0, 0})) << c.key;
            EXPECT_EQ(member_list.tagged_count, 0);
        } else {
            EXPECT_EQ(member_list.tagged_count, 2);
        }
    }
    // Sorted in the new direction when a key is set; left alone without one.
    fill(kSortSet);
    member_list.sort_key = 'N';
    KeyScript s1;
    s1.text("d");
    list_direction_dialog();
    EXPECT_EQ(names(), (std::vector<std::string>{"C.DOC", "B.ZIP", "AB.TXT", "A.TXT"}));
    fill(kSortSet);
    member_list.sort_key = 0;
    KeyScript s2;
    s2.text("a");
    list_direction_dialog();
    EXPECT_EQ(names(), (std::vector<std::string>{"B.ZIP", "A.TXT", "C.DOC", "AB.TXT"}));
}

// The thumb is in row 4 + 20 * (100 * number / (count - 1)) / 100 in whole numbers, where number
// counts from 1, and never below row 23. For index 8 of 10 that would be 4 + 20 = 24, so it is
// held at 23. The first member is set apart: the formula would give 20 * 11 / 100 = 2 and thus row
// 6, but it belongs in row 4. Lists of one member or none must not divide by zero.
TEST_F(ListTest, ScrollBarThumb) {
    struct Case {
        int count, current, thumb;
    } cases[] = {
        {10, 0, 4},       // first member: the first cell
        {10, 4, 15},      // 20 * (500 / 9) / 100 = 11
        {10, 8, 23},      // current number equal to the highest index
        {10, 9, 23},      // the last member
        {1000, 1, 4},     // 200 / 999 rounds to 0
        {1000, 500, 14},  // 20 * (50100 / 999) / 100 = 10
        {1, 0, 4},
        {0, 0, 4},
    };
    for (const Case& c : cases) {
        std::vector<M> list(static_cast<size_t>(c.count), M{"F.TXT"});
        fill(list);
        member_list.current_index = c.current;
        pattern();
        EXPECT_EQ(list_scroll_bar(), c.thumb) << c.count << "/" << c.current;
        // 0xDB is the solid block of the thumb and 0xB1 the shaded cell of the track.
        EXPECT_EQ(ch(c.thumb, 79), 0xDB);
        for (int row = 4; row <= 22; ++row)
            if (row != c.thumb) {
                EXPECT_EQ(ch(row, 79), 0xB1) << row;
            }
        EXPECT_NE(ch(3, 79), 0xB1);
    }

    // With a mouse the ends carry the arrows.
    input_context.mouse_present = 1;
    fill({{"A.TXT"}, {"B.TXT"}});
    list_scroll_bar();
    // The arrows take rows 3 and 23, just outside or at the end of the track; without a mouse row
    // 3 is left alone, as checked above.
    EXPECT_EQ(ch(3, 79), 0x1E);
    EXPECT_EQ(ch(23, 79), 0x1F);

    // Fewer than 7 rows: no bar.
    input_context.mouse_present = 0;
    // Counted from row 3 to the row above the legend, 9 leaves six rows and 10 leaves seven, the
    // smallest height that gets a bar.
    legend_row = 9;
    pattern();
    // A refused bar must not draw anything, so the whole screen is compared.
    std::string before = snapshot();
    EXPECT_EQ(list_scroll_bar(), -1);
    EXPECT_EQ(snapshot(), before);
    legend_row = 10;
    EXPECT_EQ(list_scroll_bar(), 4);
}

// The view functions know nothing of members or the screen: they change top and current by
// reference, given the number of entries and the page size, and return 0 when nothing can move.
// The page moves put current on the first row of the new page, except for page bottom.
TEST_F(ListTest, PositionArithmetic) {
    using Op = int (*)(int&, int&, int, int);
    // Worked by hand: with 12 entries and pages of 5, page down from top 5 gives a short page at
    // 10, but with 10 entries there would be no entry at 10 and nothing moves. Page bottom is the
    // smaller of top + 4 and the last index, so 8 entries with top 5 give 7. The last page of 20
    // starts at 20 - 5 = 15, and that of a shorter list at 0.
    struct Case {
        const char* what;
        Op op;
        int top, current, count, page;
        int result, top_after, current_after;
    } cases[] = {
        {"down", view_down, 0, 0, 10, 5, 1, 0, 1},
        {"down scrolls at the last row", view_down, 0, 4, 10, 5, 1, 1, 5},
        {"down stops at the last entry", view_down, 5, 9, 10, 5, 0, 5, 9},
        {"down on an empty list", view_down, 0, 0, 0, 5, 0, 0, 0},
        {"up", view_up, 2, 4, 10, 5, 1, 2, 3},
        {"up scrolls at the first row", view_up, 2, 2, 10, 5, 1, 1, 1},
        {"up stops at the first entry", view_up, 0, 0, 10, 5, 0, 0, 0},
        {"page down", view_page_down, 0, 3, 12, 5, 1, 5, 5},
        {"page down to a short last page", view_page_down, 5, 5, 12, 5, 1, 10, 10},
        {"page down without an entry at the new top", view_page_down, 5, 6, 10, 5, 0, 5, 6},
        {"page down on a list of one page", view_page_down, 0, 2, 5, 5, 0, 0, 2},
        {"page up", view_page_up, 10, 12, 20, 5, 1, 5, 5},
        {"page up stops at the first entry", view_page_up, 3, 4, 20, 5, 1, 0, 0},
        {"page up at the top", view_page_up, 0, 3, 20, 5, 0, 0, 3},
        {"page top", view_page_top, 5, 8, 20, 5, 1, 5, 5},
        {"page bottom", view_page_bottom, 5, 6, 20, 5, 1, 5, 9},
        {"page bottom on the last page", view_page_bottom, 5, 6, 8, 5, 1, 5, 7},
        {"last page", view_last_page, 0, 3, 20, 5, 1, 15, 15},
        {"last page of a short list", view_last_page, 0, 2, 3, 5, 1, 0, 0},
        {"first", view_first, 15, 17, 20, 5, 1, 0, 0},
    };
    for (const Case& c : cases) {
        int top = c.top, current = c.current;
        EXPECT_EQ(c.op(top, current, c.count, c.page), c.result) << c.what;
        EXPECT_EQ(top, c.top_after) << c.what;
        EXPECT_EQ(current, c.current_after) << c.what;
    }

    // The member list's own moves keep the row in step.
    list_last_row = 6;
    // Last row and height belong together: three rows from row 4 on are rows 4 to 6.
    list_height = 3;
    fill(std::vector<M>(5, M{"F.TXT"}));
    for (int i = 0; i < 10; ++i) list_move_down();
    EXPECT_EQ(member_list.current_index, 4);
    // Five members on three rows: the last page starts at 2, and index 4 is in row 4 + 4 - 2 = 6.
    EXPECT_EQ(member_list.top_index, 2);
    EXPECT_EQ(member_list.current_row, 6);
    list_save_position();
    list_move_up();
    list_move_up();
    list_move_up();
    // Three moves up lead from index 4 to 1. That is above the old top of 2, so the page scrolls
    // by one and the highlight stays in row 4.
    EXPECT_EQ(member_list.top_index, 1);
    EXPECT_EQ(member_list.current_row, 4);
    list_restore_position();
    EXPECT_EQ(member_list.current_index, 4);
    EXPECT_EQ(member_list.current_row, 6);
}

}  // namespace
