/*
 * Plays scripted keys into the two text editors, edit_field and edit_line, and checks the key they
 * return, the buffer, the screen and the cursor. edit_field works on a fixed row of cells padded
 * with blanks and trims them at the end, while edit_line works on a string that grows and shrinks.
 * Two tables cover the editing rules, and separate tests cover display, scrolling and cursor
 * state. An editor does not return until a key ends it, so the script is set up before the call,
 * and looks at the screen are steps within the script.
 */
#include "ui/edit_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "key_script.h"
#include "ui/cursor.h"
#include "ui/kbd.h"
#include "ui/screen.h"
#include "ui/video_state.h"

namespace {

using EditFieldTest = KeyboardTest;

// length is the number of characters the field holds, so the buffer needs length + 1 bytes; width
// is the number of columns shown. ended_by is the key that edit_field must return.
struct FieldCase {
    const char* what;
    const char* initial;
    int length;
    int width;
    std::vector<int> keys;
    const char* result;
    int ended_by;
};

TEST_F(EditFieldTest, EditsTheFixedField) {
    // A character as the very first key clears the default, while an editing key first keeps it:
    // 'x' on "hello" gives "x", but End then 'x' gives "hellox". Insert starts off and is toggled,
    // so three presses leave it on, and 'X' before "abc" in three cells pushes out the 'c'. With
    // typing at the last cell the cursor stays there, so 'd' after "abc" replaces the 'c'.
    const FieldCase cases[] = {
        {"first key replaces the default", "hello", 10, 10, {'x', KEY_ENTER}, "x", KEY_ENTER},
        {"End keeps the default", "hello", 10, 10, {KEY_END, 'x', KEY_ENTER}, "hellox", KEY_ENTER},
        {"editing key then typing overwrites", "abc", 10, 10, {KEY_RIGHT, 'x', KEY_ENTER}, "axc", KEY_ENTER},
        {"trailing blanks go", "hello   ", 10, 10, {KEY_ENTER}, "hello", KEY_ENTER},
        {"blank field gives empty text", "   ", 10, 10, {KEY_ENTER}, "", KEY_ENTER},
        {"TAB becomes a blank", "a\tb", 10, 10, {KEY_ENTER}, "a b", KEY_ENTER},
        {"control and FFh bytes become blanks", "a\x01\xff" "b", 10, 10, {KEY_ENTER}, "a  b", KEY_ENTER},
        {"insert shifts right", "abc", 10, 10, {KEY_RIGHT, KEY_INS, 'X', KEY_ENTER}, "aXbc", KEY_ENTER},
        {"insert drops the last", "abc", 3, 3, {KEY_INS, KEY_INS, KEY_INS, 'X', KEY_ENTER}, "Xab", KEY_ENTER},
        {"typing stops at the last position", "", 3, 3, {'a', 'b', 'c', 'd', KEY_ENTER}, "abd", KEY_ENTER},
        {"backspace blanks to the left", "abc", 10, 10, {KEY_END, KEY_BACKSPACE, KEY_ENTER}, "ab", KEY_ENTER},
        {"backspace at the very end blanks in place", "abc", 3, 3,
         {KEY_END, KEY_BACKSPACE, KEY_BACKSPACE, KEY_ENTER}, "ab", KEY_ENTER},
        {"backspace at the start", "abc", 10, 10, {KEY_BACKSPACE, KEY_ENTER}, " bc", KEY_ENTER},
        {"Del pulls the rest left", "abcd", 10, 10, {KEY_RIGHT, KEY_DEL, KEY_ENTER}, "acd", KEY_ENTER},
        {"Ctrl-End blanks to the end", "abcdef", 10, 10, {KEY_RIGHT, KEY_RIGHT, KEY_CTRL_END, KEY_ENTER}, "ab",
         KEY_ENTER},
        {"Left stops at 0", "abc", 10, 10, {KEY_RIGHT, KEY_LEFT, KEY_LEFT, 'x', KEY_ENTER}, "xbc", KEY_ENTER},
        {"other keys end editing", "abc", 10, 10, {KEY_TAB}, "abc", KEY_TAB},
        {"Esc ends editing", "abc", 10, 10, {KEY_RIGHT, 'z', KEY_ESC}, "azc", KEY_ESC},
        {"Up ends editing", "abc", 10, 10, {KEY_UP}, "abc", KEY_UP},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // The filler shows stray writes. It goes in before the text, whose terminator is copied
        // along with it.
        std::memset(buffer, 'Q', sizeof buffer);
        std::memcpy(buffer, c.initial, std::strlen(c.initial) + 1);
        KeyScript typing;
        for (int k : c.keys) typing.key(k);
        EXPECT_EQ(edit_field(3, 5, buffer, c.length, 0x1E, c.width), c.ended_by) << c.what;
        EXPECT_STREQ(buffer, c.result) << c.what;
        // Index length may hold the terminator, so the first byte that must stay untouched is
        // length + 1: for 10 cells, index 11.
        EXPECT_EQ(buffer[c.length + 1], 'Q') << c.what;   // nothing written past the field
        // Keys left over would mean that editing ended before the last key of the case.
        EXPECT_TRUE(typing.done()) << c.what;
    }
}

TEST_F(EditFieldTest, FieldShowsItsTextAndPlacesTheCursor) {
    // Ten characters and a terminator, matching the length of 10 passed below.
    char buffer[11] = "a\tb";
    std::vector<std::string> shown;
    std::vector<std::pair<int, int>> cursor;
    auto look = [&] {
        shown.push_back(screen_text(3, 5, 6));
        int r, c;
        cur_get(r, c);
        cursor.push_back({r, c});
    };
    KeyScript typing;
    // The first look runs before any key is taken, so it sees the field as first drawn, with the
    // TAB already shown as a blank.
    typing.then(look).key(KEY_END).then(look).key(KEY_ENTER);
    edit_field(3, 5, buffer, 10, 0x1E, 6);
    EXPECT_EQ(shown, (std::vector<std::string>{"a b   ", "a b   "}));
    // The cursor starts on the first cell, column 5. End puts it after the three characters, at 5
    // + 3 = 8.
    EXPECT_EQ(cursor, (std::vector<std::pair<int, int>>{{3, 5}, {3, 8}}));
    EXPECT_EQ(screen_attr(3, 5), 0x1E);
    // Six columns from 5 end at column 10, so the colour reaches the blank cells too.
    EXPECT_EQ(screen_attr(3, 10), 0x1E);
}

TEST_F(EditFieldTest, NarrowFieldScrollsAndHomeShowsTheStart) {
    char buffer[21] = "abcdefghij";
    std::vector<std::string> shown;
    std::vector<int> columns;
    auto look = [&] {
        shown.push_back(screen_text(2, 10, 5));
        int r, c;
        cur_get(r, c);
        columns.push_back(c);
    };
    KeyScript typing;
    typing.key(KEY_END).then(look);
    typing.key(KEY_HOME).then(look);
    // Five steps are one more than the five columns can take: four bring the cursor to the last
    // column and the fifth scrolls the text by one.
    for (int i = 0; i < 5; ++i) typing.key(KEY_RIGHT);
    typing.then(look);
    typing.key(KEY_LEFT).key(KEY_LEFT).key(KEY_LEFT).key(KEY_LEFT).key(KEY_LEFT).then(look);
    typing.key(KEY_ENTER);
    EXPECT_EQ(edit_field(2, 10, buffer, 20, 0x70, 5), KEY_ENTER);
    // End stands after the tenth character, so the view starts at the seventh and its last cell is
    // blank. After Home and five Rights it starts at 'b'. Of the five Lefts, four cross the field
    // and the last scrolls back to 'a'.
    EXPECT_EQ(shown, (std::vector<std::string>{"ghij ", "abcde", "bcdef", "abcde"}));
    EXPECT_EQ(columns, (std::vector<int>{14, 10, 14, 10}));
    EXPECT_STREQ(buffer, "abcdefghij");
}

TEST_F(EditFieldTest, FieldScrollStopsAtTheBufferEnd) {
    char buffer[9] = "abcdefgh";   // full: End lands on the last cell
    std::string shown;
    int column = 0;
    KeyScript typing;
    typing.key(KEY_END).then([&] {
        shown = screen_text(0, 0, 5);
        int r;
        cur_get(r, column);
    });
    typing.key(KEY_ENTER);
    edit_field(0, 0, buffer, 8, 0x70, 5);
    // Eight characters leave no free cell after the text, so the cursor is on 'h' in the last
    // column and the view starts at index 3. One step further would show a cell outside the field.
    EXPECT_EQ(shown, "defgh");
    EXPECT_EQ(column, 4);
}

TEST_F(EditFieldTest, FieldKeepsTheCursorHiddenWhenItWas) {
    char buffer[5] = "";
    cur_hide();
    KeyScript typing;
    typing.key(KEY_ENTER);
    edit_field(1, 1, buffer, 4, 0x07, 4);
    int r, c;
    // cur_get reports the hidden state in its return value, apart from the position. The editor
    // needs a visible cursor while it runs and must put the earlier state back.
    EXPECT_EQ(cur_get(r, c), 1);
}

// Here maxlen is the size of the buffer with its terminator, so a text has at most maxlen - 1
// characters. A maxlen of 1 is the exception: one character and no terminator.
struct LineCase {
    const char* what;
    const char* initial;
    int maxlen;
    std::vector<int> keys;
    const char* result;
    int ended_by;
};

TEST_F(EditFieldTest, EditsThePromptedLine) {
    // Unlike the fixed field, a first character does not clear the text: 'x' on "abc" gives "xbc".
    // With a maxlen of 4, "abc" is full and refuses an insert, and "ab" takes 'c' but not 'd'.
    // With a maxlen of 1 a typed character ends editing by itself, and KEY_ENTER is returned
    // though Enter was not pressed.
    const LineCase cases[] = {
        {"typing appends in overwrite mode", "", 10, {'a', 'b', KEY_ENTER}, "ab", KEY_ENTER},
        {"overwrite", "abc", 10, {'x', KEY_ENTER}, "xbc", KEY_ENTER},
        {"insert with room", "abc", 5, {KEY_INS, 'x', KEY_ENTER}, "xabc", KEY_ENTER},
        {"insert refused when full", "abc", 4, {KEY_INS, 'x', KEY_END, 'y', KEY_ENTER}, "abc", KEY_ENTER},
        {"overwrite refused at the last position", "ab", 4, {KEY_END, 'c', 'd', KEY_ENTER}, "abc", KEY_ENTER},
        {"backspace deletes before", "abc", 10, {KEY_END, KEY_BACKSPACE, KEY_HOME, KEY_BACKSPACE, KEY_ENTER}, "ab",
         KEY_ENTER},
        {"Del deletes at the cursor", "abc", 10, {KEY_RIGHT, KEY_DEL, KEY_ENTER}, "ac", KEY_ENTER},
        {"Del at the end does nothing", "abc", 10, {KEY_END, KEY_DEL, KEY_ENTER}, "abc", KEY_ENTER},
        {"Right stops at the end", "ab", 10, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, 'c', KEY_ENTER}, "abc", KEY_ENTER},
        {"Ctrl-End cuts the rest", "abcdef", 10, {KEY_RIGHT, KEY_RIGHT, KEY_CTRL_END, KEY_ENTER}, "ab", KEY_ENTER},
        {"Esc", "abc", 10, {'z', KEY_ESC}, "zbc", KEY_ESC},
        {"other keys end editing", "abc", 10, {KEY_F9}, "abc", KEY_F9},
        {"Tab ends editing", "abc", 10, {KEY_TAB}, "abc", KEY_TAB},
        {"one character ends at once", "", 1, {'y'}, "y", KEY_ENTER},
        {"one character replaced", "n", 1, {KEY_INS, 'y'}, "y", KEY_ENTER},
        {"one character kept", "n", 1, {KEY_ENTER}, "n", KEY_ENTER},
    };
    for (const auto& c : cases) {
        char buffer[16];
        std::memset(buffer, 'Q', sizeof buffer);
        size_t n = std::strlen(c.initial) + 1;
        // Cut at maxlen so that the guard byte survives: "n" with a maxlen of 1 is copied without
        // its terminator.
        std::memcpy(buffer, c.initial, n < size_t(c.maxlen) ? n : size_t(c.maxlen));
        KeyScript typing;
        for (int k : c.keys) typing.key(k);
        EXPECT_EQ(edit_line(6, 1, 40, "DIR->", buffer, c.maxlen, 0x1F), c.ended_by) << c.what;
        // The one-character cases have no terminator, so the length search has to stop at maxlen.
        EXPECT_EQ(std::string(buffer, strnlen(buffer, c.maxlen)), c.result) << c.what;
        EXPECT_EQ(buffer[c.maxlen], 'Q') << c.what;   // nothing written past the buffer
        EXPECT_TRUE(typing.done()) << c.what;
    }
}

TEST_F(EditFieldTest, OverwritingPastTheTextEndsTheString) {
    // The bytes after the terminator are not zero. Typing 'c' at the end overwrites that
    // terminator, and without a new one behind it the result would run on into the Zs.
    char buffer[8] = {'a', 'b', 0, 'Z', 'Z', 'Z', 'Z', 0};
    KeyScript typing;
    typing.key(KEY_END).key('c').key(KEY_ENTER);
    edit_line(6, 1, 40, "DIR->", buffer, 8, 0x1F);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(EditFieldTest, LineShowsPromptAndTextAndRestoresTheCursor) {
    char buffer[20] = "abc";
    // A position away from the edited line, so that the check after the call can tell a restored
    // cursor from one left in the field.
    cur_set(10, 10);
    std::string shown;
    std::pair<int, int> at;
    KeyScript typing;
    // The cursor is read during editing, since its old position is back once edit_line returns.
    typing.key(KEY_END).then([&] {
        shown = screen_text(6, 0, 12);
        cur_get(at.first, at.second);
    });
    typing.key(KEY_ENTER);
    // The x characters mark the cells around the line. Width 10 from column 1 covers columns 1 to
    // 10, so those at 0 and 11 must survive.
    scr_puts(6, 0, 0x07, "xxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(edit_line(6, 1, 10, "DIR->", buffer, 20, 0x1F), KEY_ENTER);
    // The prompt and field cover exactly the width.
    EXPECT_EQ(shown, "xDIR->abc  x");
    EXPECT_EQ(at, (std::pair<int, int>{6, 9}));
    int r, c;
    cur_get(r, c);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(c, 10);
}

TEST_F(EditFieldTest, LineScrollsInsideANarrowField) {
    char buffer[20] = "abcdefghij";
    std::string shown;
    KeyScript typing;
    typing.key(KEY_END).then([&] { shown = screen_text(0, 3, 4); }).key(KEY_ENTER);
    // Width 7 less the three characters of the prompt leaves four columns for the text. With the
    // cursor after 'j', they show "hij" and a blank.
    edit_line(0, 0, 7, "=> ", buffer, 20, 0x1F);
    EXPECT_EQ(shown, "hij ");
}

TEST_F(EditFieldTest, LineNeedsAScreen) {
    // video_state is shared by the whole program, so it is put back before the test ends. The
    // check in between is not fatal, so the restoring line is reached even if it fails.
    VideoState saved = video_state;
    video_state.video_segment = 0;
    char buffer[4] = "ab";
    // No keys are scripted: with no video segment the call has to return 0 before it waits for
    // one.
    EXPECT_EQ(edit_line(1, 1, 0, "p", buffer, 4, 0x07), 0);
    video_state = saved;
    EXPECT_STREQ(buffer, "ab");
}

}  // namespace
