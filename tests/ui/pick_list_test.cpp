/*
 * Drives pick_list with scripted keys and simulated mouse clicks, and checks its return value, the
 * cells it draws and the tags it leaves in the items. A test builds a list in far memory with
 * make, queues the input, and then calls pick_list, through run or directly. The input has to be
 * queued first, because pick_list handles it inside the call; looks at the open list are queued
 * between the keys as callbacks. The list belongs to the fixture and can serve several calls in a
 * row, so its tags carry over from one call to the next.
 */
#include "ui/pick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_mouse.h"
#include "key_script.h"
#include "pc/dos/dos_memory.h"
#include "ui/cursor.h"
#include "ui/video_state.h"

namespace {

// Two different attributes, so that the attribute of a cell tells whether the bar is on it.
constexpr int kNormal = 0x30, kHigh = 0x4E;

class PickListTest : public KeyboardTest {
protected:
    // The letters make any stray write show up in a screen comparison. The visible cursor at row
    // 20, column 10 is the state that the box test expects to find again after the list closes.
    void SetUp() override {
        KeyboardTest::SetUp();
        fill_screen_letters();
        cur_set(20, 10);
        cur_show(CURSOR_UNDERLINE);
    }
    // The null check lets a test end without a list. A test that frees the list itself has to null
    // the pointer or build a new list, or it would be freed twice here.
    void TearDown() override {
        if (!items.is_null()) dos_farfree(items);
        KeyboardTest::TearDown();
    }
    // Copies characters and attributes alike, 160 bytes for a row of 80 cells, so 25 rows give
    // 4000 bytes and a change of colour alone is noticed too.
    static std::string screen() {
        return std::string(reinterpret_cast<char*>(pc::at(0xB800, 0)), static_cast<size_t>(video_state.rows) * 160);
    }
    // Overwrites the pointer without freeing what it held, so a test that builds a second list has
    // to free the first one before.
    void make(const std::vector<const char*>& texts) {
        items = pick_items_make(texts.data(), static_cast<int>(texts.size()));
        ASSERT_FALSE(items.is_null());
    }
    int tagged(int i) const { return dos_ref<PickItem>(items)[i].tagged; }
    // Queues all keys before the list opens. The check of done() afterwards catches a list that
    // closed before it had read them all, which the result alone might not show.
    int run(const std::vector<int>& keys, int left = 0, int mode = PICK_NO_TAGS, const char* l1 = nullptr,
            const char* l2 = nullptr) {
        KeyScript typing;
        for (int k : keys) typing.key(k);
        int r = pick_list(kNormal, kHigh, items, l1, l2, left, mode);
        EXPECT_TRUE(typing.done());
        return r;
    }

    // The fixture owns this list; null means there is none to free.
    FarPtr items;
};

// The right border lies at left + text width + 3: 70 + 7 + 3 = 80 is one column too far, and so is
// 0 + 77 + 3. The bottom border lies at top + count + 1: under a header the top is 4, so 20 items
// need row 25, where the last row is 24.
TEST_F(PickListTest, AListThatDoesNotFitIsRefusedWithoutDrawing) {
    const std::string wide(77, 'x');
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        int left;
        const char* line1;
    } cases[] = {
        {"reaches column 80", {"1234567"}, 70, nullptr},
        {"reaches the last row", std::vector<std::string>(20, "item"), 0, "header"},
        {"text wider than the screen", {wide}, 0, nullptr},
        {"empty", {}, 0, nullptr},
    };
    for (const auto& c : cases) {
        // The pointers borrow the strings held in the case, which outlive the call to make.
        std::vector<const char*> texts;
        for (const auto& t : c.texts) texts.push_back(t.c_str());
        make(texts);
        std::string before = screen();
        // A list that opened by mistake would take this Enter and return 0. The key still waiting
        // afterwards shows that the refusal came before any reading.
        pc::key_stuff(char_word('\r'));
        EXPECT_EQ(pick_list(kNormal, kHigh, items, c.line1, nullptr, c.left, PICK_NO_TAGS), -1) << c.what;
        EXPECT_EQ(screen(), before) << c.what;
        EXPECT_EQ(pc::keys_waiting(), 1) << c.what << ": no key read";
        // Removes the unread Enter, so that the count of waiting keys is right in the next case.
        kbd_flush();
        dos_farfree(items);
        // Keeps TearDown from freeing the list again should the test end here.
        items = FarPtr();
    }
    // The largest that fit: 19 items under a header end on the last row; at
    // left 69, 7 characters end at column 79.
    make(std::vector<const char*>(19, "item"));
    // End reaches index 18, the last of 19 items counted from 0.
    EXPECT_EQ(run({KEY_END, KEY_ENTER}, 0, PICK_NO_TAGS, "header"), 18);
    dos_farfree(items);
    make({"1234567"});
    EXPECT_EQ(run({KEY_ENTER}, 69), 0);
}

// The bar does not wrap: four Downs in a list of four go 1, 2, 3 and stay at 3. PgDn and letters
// are ignored, and Esc gives -1 wherever the bar is.
TEST_F(PickListTest, MovesStopAtTheEnds) {
    struct Case {
        std::vector<int> keys;
        int result;
    } cases[] = {
        {{KEY_ENTER}, 0},
        {{KEY_UP, KEY_ENTER}, 0},
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, 3},
        {{KEY_END, KEY_ENTER}, 3},
        {{KEY_END, KEY_UP, KEY_ENTER}, 2},
        {{KEY_DOWN, KEY_DOWN, KEY_HOME, KEY_ENTER}, 0},
        {{KEY_DOWN, KEY_PGDN, 'x', KEY_ENTER}, 1},
        {{KEY_DOWN, KEY_ESC}, -1},
    };
    make({"one", "two", "three", "four"});
    for (const auto& c : cases) EXPECT_EQ(run(c.keys, 10), c.result);
}

TEST_F(PickListTest, DrawsTheBoxAndHeaderAndPutsTheScreenBack) {
    make({"FAST", "MEDIUM", "SLOW"});
    std::string before = screen();
    KeyScript typing;
    // The callback runs after the Down and before the Enter, while the list is still open, so it
    // sees the bar on the second item. With the top at row 4, item i is drawn in row 5 + i.
    typing.key(KEY_DOWN).then([] {
        // Header at rows 0-3, list from row 4 at column 5.
        EXPECT_EQ(screen_text(0, 2, 37), "SELECT ITEM USING UP/DOWN CURSOR KEYS");
        EXPECT_NE(screen_text(3, 0, 41).find("ESC=CANCEL  SPACE=TAG  ENTER=OK"), std::string::npos);
        EXPECT_EQ(screen_text(1, 1, 36), "Tag the macro playback speed to use.");
        EXPECT_EQ(screen_text(2, 1, 26), "Ony one item may be tagged");
        EXPECT_EQ(screen_text(4, 6, 8), "[CHOOSE]");
        EXPECT_EQ(screen_text(5, 7, 4), "FAST");
        EXPECT_EQ(screen_text(6, 7, 6), "MEDIUM");
        EXPECT_EQ(screen_text(8, 5, 1), "\xD4");   // bottom = top + count + 1
        EXPECT_EQ(screen_attr(6, 6), kHigh);       // the whole inside row of the current item
        EXPECT_EQ(screen_attr(6, 13), kHigh);
        EXPECT_EQ(screen_attr(5, 7), kNormal);
    });
    typing.key(KEY_ENTER);
    // Enter returns the row of the bar, here 1, although nothing was tagged.
    EXPECT_EQ(pick_list(kNormal, kHigh, items, "Tag the macro playback speed to use.", "Ony one item may be tagged",
                        5, PICK_TAG_ONE),
              1);
    EXPECT_TRUE(typing.done());
    EXPECT_EQ(screen(), before);
    int row = 0, col = 0;
    // A result of 0 means the cursor is visible; hiding it would give 1.
    EXPECT_EQ(cur_get(row, col), 0);
    EXPECT_EQ(row, 20);
    EXPECT_EQ(col, 10);
}

// The box starts at row 2 when it stands clear of the left edge and has no text lines. Column 0 or
// a text line moves it down to row 4.
TEST_F(PickListTest, TopRowDependsOnLeftColumnAndTextLines) {
    make({"LPT1", "LPT2", "LPT3"});
    struct Case {
        int left;
        const char* line;
        int top;
    } cases[] = {{10, nullptr, 2}, {0, nullptr, 4}, {10, "text", 4}};
    for (const auto& c : cases) {
        int seen = -1;
        KeyScript typing;
        // Finds the top by its title while the list is open. A title that is not found leaves -1,
        // which matches no case.
        typing.then([&] {
            for (int r = 0; r < 10 && seen < 0; ++r)
                if (screen_text(r, c.left + 1, 8) == "[CHOOSE]") seen = r;
        });
        typing.key(KEY_ESC);
        EXPECT_EQ(pick_list(kNormal, kHigh, items, c.line, nullptr, c.left, PICK_NO_TAGS), -1);
        EXPECT_EQ(seen, c.top) << "left " << c.left;
    }
}

// The calls share one list, so their order matters: the tags one call leaves are the input of the
// next.
TEST_F(PickListTest, TagModes) {
    make({"Scan ALL files", "Scan EXECUTABLE FILES ONLY", "third"});
    // One tag at most: tagging the second untags the first.
    EXPECT_EQ(run({KEY_SPACE, KEY_DOWN, KEY_SPACE, KEY_ENTER}, 0, PICK_TAG_ONE), 1);
    EXPECT_EQ(tagged(0), 0);
    EXPECT_EQ(tagged(1), 1);
    EXPECT_EQ(tagged(2), 0);
    EXPECT_EQ(pick_first_tagged(items), 1);
    // The list starts with the caller's tags shown; many may be tagged.
    KeyScript typing;
    // Marks stand in column 1, left of the texts. The second item still carries its tag from the
    // call before.
    typing.then([] {
        EXPECT_EQ(screen_text(5, 1, 1), " ");
        EXPECT_EQ(screen_text(6, 1, 1), "\xFB");
    });
    typing.key(KEY_SPACE).key(KEY_END).key(KEY_SPACE).then([] {
        EXPECT_EQ(screen_text(5, 1, 1), "\xFB");
        EXPECT_EQ(screen_text(7, 1, 1), "\xFB");
    });
    typing.key(KEY_ENTER);
    EXPECT_EQ(pick_list(kNormal, kHigh, items, "x", nullptr, 0, PICK_TAG_MANY), 2);
    EXPECT_TRUE(typing.done());
    EXPECT_EQ(tagged(0) + tagged(1) + tagged(2), 3);
    // Space untags in mode 1, and is no tag key without a tag mode.
    EXPECT_EQ(run({KEY_SPACE, KEY_ENTER}, 0, PICK_TAG_MANY), 0);
    EXPECT_EQ(tagged(0), 0);
    EXPECT_EQ(run({KEY_SPACE, KEY_ENTER}, 0, PICK_NO_TAGS), 0);
    EXPECT_EQ(tagged(0), 0);
    // Esc keeps the tags as they were left.
    EXPECT_EQ(run({KEY_DOWN, KEY_SPACE, KEY_ESC}, 0, PICK_TAG_ONE), -1);
    EXPECT_EQ(tagged(1), 1);
    EXPECT_EQ(tagged(2), 0);
}

// The column of a click decides its effect: on a text it moves the bar, or acts as Enter if the
// bar is already there; on the mark column it tags. Item i is in row 5 + i, so row 7 is index 2.
TEST_F(PickListTest, ClicksMoveChooseAndTag) {
    make({"one", "two", "three", "four"});
    FakeMouse::install();
    // List at rows 5..8 (top 4), column 0: texts from column 2, marks in column 1.
    KeyScript typing;
    typing.then([] { FakeMouse::click(7, 3); }).pause();          // moves to "three"
    typing.then([] { FakeMouse::click(7, 4); }).pause();          // the current row: Enter
    EXPECT_EQ(pick_list(kNormal, kHigh, items, nullptr, nullptr, 0, PICK_TAG_MANY), 2);
    EXPECT_TRUE(typing.done());

    KeyScript tagging;
    tagging.then([] { FakeMouse::click(8, 1); }).pause();         // the mark of "four"
    tagging.key(KEY_ENTER);
    // The result 3 shows that the click on the mark also moved the bar, as no arrow key was sent.
    EXPECT_EQ(pick_list(kNormal, kHigh, items, nullptr, nullptr, 0, PICK_TAG_MANY), 3);
    EXPECT_TRUE(tagging.done());
    EXPECT_EQ(tagged(3), 1);
    EXPECT_EQ(tagged(0), 0);
}

}  // namespace
