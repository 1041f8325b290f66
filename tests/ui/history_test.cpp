/*
 * Checks the lists of remembered entries, first on their own through history_add, history_count
 * and history_entry, then through the field and line editors that fill them and offer them again.
 * The lists are global, so the fixture empties them before each test. Editor tests queue keys in a
 * KeyScript, which types one whenever the program waits and runs screen checks in between.
 */
#include "ui/history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "key_script.h"
#include "ui/video_state.h"

namespace {

class HistoryTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        history_clear();
    }
    // Reads from index 0, the newest, up to the count. Building a string needs a non-null pointer,
    // so each index below the count must give an entry.
    static std::vector<std::string> entries(int kind) {
        std::vector<std::string> out;
        for (int i = 0; i < history_count(kind); ++i) out.push_back(history_entry(kind, i));
        return out;
    }
};

TEST_F(HistoryTest, RemembersDistinctEntriesNewestFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    } cases[] = {
        {"newest first", {"a.zip", "b.zip", "c.zip"}, {"c.zip", "b.zip", "a.zip"}},
        {"a repeat moves to the top with its new spelling", {"a.zip", "b.zip", "A.ZIP"}, {"A.ZIP", "b.zip"}},
        {"the top repeated stays alone", {"a.zip", "a.zip"}, {"a.zip"}},
        {"blanks around are not kept", {"  c:\\dir\\  "}, {"c:\\dir\\"}},
        {"empty and blank texts are not kept", {"", "   ", "x"}, {"x"}},
        {"a text too long for an entry is not kept", {"ok", std::string(81, 'L')}, {"ok"}},
        {"the longest that fits", {std::string(80, 'L')}, {std::string(80, 'L')}},
        {"a full list drops the oldest",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         {"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}},
        {"a repeat in a full list drops nothing",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "1"},
         {"1", "10", "9", "8", "7", "6", "5", "4", "3", "2"}},
    };
    for (const auto& c : cases) {
        // The rows must not see each other's entries, and the fixture clears only once per test.
        history_clear();
        for (const auto& t : c.added) history_add(HIST_FILESPEC, t.c_str());
        EXPECT_EQ(entries(HIST_FILESPEC), c.expected) << c.what;
    }
    // Each kind has its own list; bad kinds are ignored.
    history_clear();
    history_add(HIST_SEARCH, "needle");
    history_add(kHistoryKinds, "nowhere");
    history_add(-1, "nowhere");
    history_add(HIST_SEARCH, nullptr);
    EXPECT_EQ(entries(HIST_SEARCH), std::vector<std::string>{"needle"});
    EXPECT_EQ(history_count(HIST_FILESPEC), 0);
    EXPECT_EQ(history_entry(HIST_SEARCH, 1), nullptr);
    EXPECT_EQ(history_entry(kHistoryKinds, 0), nullptr);
}

TEST_F(HistoryTest, TheFieldRemembersWhatIsAcceptedAndOffersItAgain) {
    char buffer[13] = "";
    // Each KeyScript takes over the starved-input hook when it is built, so a script must be used
    // up before the next one is declared.
    KeyScript first;
    first.text("one.zip").key(KEY_ENTER);
    EXPECT_EQ(history_edit_field(HIST_FILESPEC, 12, 13, buffer, 12, 0x1E, 12), KEY_ENTER);
    KeyScript second;
    // The buffer still holds one.zip; the first character typed replaces it, so two.zip is
    // accepted whole rather than appended.
    second.text("two.zip").key(KEY_ENTER);
    EXPECT_EQ(history_edit_field(HIST_FILESPEC, 12, 13, buffer, 12, 0x1E, 12), KEY_ENTER);
    // Esc and the dialog's own keys are handed back and remember nothing.
    KeyScript other;
    // F9 ends the first call and Esc the second, so this one script serves both.
    other.text("three").key(KEY_F9).text("four").key(KEY_ESC);
    EXPECT_EQ(history_edit_field(HIST_FILESPEC, 12, 13, buffer, 12, 0x1E, 12), KEY_F9);
    EXPECT_EQ(history_edit_field(HIST_FILESPEC, 12, 13, buffer, 12, 0x1E, 12), KEY_ESC);
    EXPECT_EQ(entries(HIST_FILESPEC), (std::vector<std::string>{"two.zip", "one.zip"}));

    // Ctrl-Down: the list, newest first; the choice fills the field.
    std::memcpy(buffer, "draft", 6);
    KeyScript pick;
    pick.key(KEY_HISTORY).then([] {
        EXPECT_EQ(screen_text(5, 2, 7), "two.zip");
        EXPECT_EQ(screen_text(6, 2, 7), "one.zip");
        EXPECT_EQ(screen_text(1, 1, 26), "Highlight an earlier entry");
    });
    // Down moves to the second item and Enter copies it into the field, padded to 12 cells. The
    // field is still open, so it takes another Enter to accept it.
    pick.key(KEY_DOWN).key(KEY_ENTER).then([] { EXPECT_EQ(screen_text(12, 13, 12), "one.zip     "); });
    pick.key(KEY_ENTER);
    EXPECT_EQ(history_edit_field(HIST_FILESPEC, 12, 13, buffer, 12, 0x1E, 12), KEY_ENTER);
    EXPECT_TRUE(pick.done());
    EXPECT_STREQ(buffer, "one.zip");
    // Accepting one.zip again moves it above two.zip.
    EXPECT_EQ(entries(HIST_FILESPEC), (std::vector<std::string>{"one.zip", "two.zip"}));

    // Esc in the list keeps the text.
    KeyScript cancel;
    // End keeps the old text, so x is appended. The first Esc closes the list and the second
    // leaves the field.
    cancel.key(KEY_END).text("x").key(KEY_HISTORY).key(KEY_ESC).key(KEY_ESC);
    EXPECT_EQ(history_edit_field(HIST_FILESPEC, 12, 13, buffer, 12, 0x1E, 12), KEY_ESC);
    EXPECT_STREQ(buffer, "one.zipx");
}

TEST_F(HistoryTest, OnlyEntriesTheFieldHoldsAreOffered) {
    history_add(HIST_DIRECTORY, "C:\\A\\VERY\\LONG\\DIRECTORY\\NAME\\");
    history_add(HIST_DIRECTORY, "C:\\TMP\\");
    char small[9] = "";
    KeyScript typing;
    typing.key(KEY_HISTORY).then([] {
        EXPECT_EQ(screen_text(5, 2, 7), "C:\\TMP\\");
        EXPECT_EQ(screen_text(6, 0, 1), "\xD4");   // one item only
    });
    typing.key(KEY_ENTER).key(KEY_ENTER);
    EXPECT_EQ(history_edit_line(HIST_DIRECTORY, 10, 2, 0, "Dir: ", small, sizeof small, 0x1E), KEY_ENTER);
    EXPECT_STREQ(small, "C:\\TMP\\");
    EXPECT_TRUE(typing.done());

    // Nothing to offer: the key only goes back to editing.
    char field[20] = "";
    KeyScript none;
    none.key(KEY_HISTORY).text("new").key(KEY_ENTER);
    EXPECT_EQ(history_edit_line(HIST_SEARCH, 10, 2, 0, nullptr, field, sizeof field, 0x1E), KEY_ENTER);
    EXPECT_STREQ(field, "new");
    EXPECT_EQ(entries(HIST_SEARCH), std::vector<std::string>{"new"});

    // An entry too long to show whole is shown by its end.
    std::string long_path = "C:\\" + std::string(68, 'D') + "\\END.ZIP";
    history_add(HIST_FILE_NAME, long_path.c_str());
    char wide[81] = "";
    KeyScript shown;
    shown.key(KEY_HISTORY).then([] {
        EXPECT_EQ(screen_text(5, 2, 3), "...");
        EXPECT_EQ(screen_text(5, 70, 8), "\\END.ZIP");
    });
    shown.key(KEY_ENTER).key(KEY_ENTER);
    EXPECT_EQ(history_edit_line(HIST_FILE_NAME, 10, 0, 80, nullptr, wide, sizeof wide, 0x1E), KEY_ENTER);
    // The dots are for display only; the choice gives the field the full text.
    EXPECT_EQ(std::string(wide), long_path);
}

}  // namespace
