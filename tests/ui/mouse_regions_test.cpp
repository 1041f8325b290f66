/*
 * Feeds mouse clicks to mouse_regions and checks the keys it queues, its return value and whether
 * it waits for the button to be released. Each case builds a region table in DOS memory, holds a
 * fake button down at one cell, makes the call and then drains the key queue.
 */
#include "ui/mouse_regions.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_mouse.h"
#include "key_script.h"
#include "pc/dos/dos_memory.h"

namespace {

struct R {
    int top, left, bottom, right, type, key;
};

// The extra entry stays as dos_farcalloc delivers it and ends the table. The caller frees the
// table with dos_farfree.
FarPtr make_regions(const std::vector<R>& list) {
    FarPtr p = dos_farcalloc(static_cast<uint32_t>((list.size() + 1) * sizeof(MouseRegion)));
    MouseRegion* t = dos_ref<MouseRegion>(p);
    for (size_t i = 0; i < list.size(); ++i)
        mouse_region_set(t[i], list[i].top, list[i].left, list[i].bottom, list[i].right, list[i].type, list[i].key);
    return p;
}

// Empties the queue; key_pop gives 0 when nothing is left, which ends the loop.
std::vector<int> delivered() {
    std::vector<int> keys;
    while (int k = key_pop()) keys.push_back(k);
    return keys;
}

using MouseRegionsTest = KeyboardTest;

// List regions count from kCurrent: a click on row 13 gives 13 - 10 = 3 times KEY_DOWN. Scroll
// bars compare with kReference, so row 8 pages up and row 15 pages down.
constexpr int kCurrent = 10, kReference = 12;

TEST_F(MouseRegionsTest, EachTypeTurnsAClickIntoItsKeys) {
    const R list{5, 10, 15, 40, MR_LIST, 0};
    const R cell{5, 79, 5, 79, MR_CELL, KEY_UP};
    const R bar{6, 79, 18, 79, MR_SCROLL_BAR, 0};
    const R button{0, 0, 0, 79, MR_BUTTON, '/'};
    const R title{0, 10, 0, 13, MR_TITLE, 0};
    const R tags{5, 2, 15, 3, MR_LIST_ACTION, 0x1F9};
    // Covers the whole screen, so placed last it shows whether an earlier region took the click:
    // 'X' arrives if that region refused it.
    const R catch_all{0, 0, 49, 79, MR_BUTTON, 'X'};
    struct Case {
        const char* what;
        std::vector<R> regions;
        int row, col;
        std::vector<int> keys;   // in the order the next readers get them
        int result;
        bool waits;
    } cases[] = {
        {"list: the current row is Enter", {list}, 10, 20, {KEY_ENTER}, -1, true},
        {"list: below moves down", {list}, 13, 40, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, -1, true},
        {"list: above moves up", {list}, 5, 10, {KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP}, -1, true},
        {"list: outside is nothing", {list}, 16, 20, {}, -1, false},
        {"cell: its key at once", {cell}, 5, 79, {KEY_UP}, -1, false},
        {"cell: the next cell is not it", {cell}, 5, 78, {}, -1, false},
        {"scroll bar above the reference", {bar}, 8, 79, {KEY_PGUP}, -1, true},
        {"scroll bar below the reference", {bar}, 15, 79, {KEY_PGDN}, -1, true},
        {"scroll bar on the reference takes the click", {bar, catch_all}, kReference, 79, {}, -1, true},
        {"button", {button}, 0, 5, {'/'}, -1, true},
        {"title gives its left column", {title}, 0, 13, {}, 10, true},
        {"title: another row is not it", {title}, 1, 12, {}, -1, false},
        {"list with action: moves, then the key", {tags}, 13, 2, {KEY_DOWN, KEY_DOWN, KEY_DOWN, 0x1F9}, -1, true},
        {"list with action: above", {tags}, 9, 3, {KEY_UP, 0x1F9}, -1, true},
        {"list with action on the current row: only the key", {tags}, 10, 3, {0x1F9}, -1, true},
        {"the first region that accepts wins", {button, catch_all}, 0, 0, {'/'}, -1, true},
        {"a later region gets what the first refuses", {title, catch_all}, 3, 3, {'X'}, -1, true},
    };
    for (const auto& c : cases) {
        // Keys left by the previous case would otherwise show up in delivered().
        kbd_reset();
        FakeMouse::install();
        FakeMouse::pressed_at(c.row, c.col);
        FarPtr regions = make_regions(c.regions);
        EXPECT_EQ(mouse_regions(regions, kCurrent, kReference, KEY_MOUSE_CLICK), c.result) << c.what;
        EXPECT_EQ(delivered(), c.keys) << c.what;
        // Where no wait is expected, the mouse must not have been read at all.
        EXPECT_EQ(FakeMouse::reads > 0, c.waits) << c.what;
        if (c.waits) {
            EXPECT_EQ(FakeMouse::held_reads, 0) << c.what << ": returned before the release";
        }
        dos_farfree(regions);
    }
}

TEST_F(MouseRegionsTest, NothingWithoutAMouseOrForOtherKeys) {
    FarPtr regions = make_regions({{0, 0, 49, 79, MR_BUTTON, 'X'}});
    FakeMouse::install();
    // The click lies inside the region, so the -1 results below come from the key code or the
    // absent mouse, not from the position.
    FakeMouse::pressed_at(3, 3);
    EXPECT_EQ(mouse_regions(regions, 0, 0, KEY_ENTER), -1);
    EXPECT_EQ(mouse_regions(regions, 0, 0, KEY_MOUSE_MENU), -1);
    input_context.mouse_present = 0;
    EXPECT_EQ(mouse_regions(regions, 0, 0, KEY_MOUSE_CLICK), -1);
    mouse_regions_wait_release();
    EXPECT_EQ(FakeMouse::reads, 0);
    EXPECT_EQ(key_pending(), 0);
    EXPECT_EQ(mouse_regions(FarPtr(), 0, 0, KEY_MOUSE_CLICK), -1);
}

}  // namespace
