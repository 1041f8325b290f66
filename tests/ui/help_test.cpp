// The help viewer over a help file on the model's disk: topics found by
// their names, shown centred and paged, F1 within the help, and the screen,
// the cursor and the waiting caller as they were afterwards.
#include "ui/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "key_script.h"
#include "screen_fixture.h"
#include "ui/cursor.h"
#include "ui/menu.h"

namespace {

// The help state is global, so it is reset before each test. The window is examined by searching
// the screen for its title and corners, which means that the helpers give useful results only from
// a script step, while the viewer waits for a key.
class HelpTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        kbd_reset();
        mac_reset();
        cfg().message_colour = 0x5E;
        help_showing = 0;
        current_help_topic = nullptr;
    }
    void TearDown() override {
        current_help_topic = nullptr;
        pc::headless()->on_starved = nullptr;
        kbd_reset();
        ScreenTest::TearDown();
    }
    void install(const std::string& text) {
        put_file("TRUX.HLP", text);
        help_install("T:\\TRUX.HLP", KEY_F1);
    }
    // The window: its top row (the one with "[HELP]") and left column, or -1.
    static int window_top() {
        for (int r = 0; r < video_state.rows; ++r)
            if (screen_text(r, 0, 80).find("[HELP]") != std::string::npos) return r;
        return -1;
    }
    // D5h and B8h are the upper corners of a box in code page 437, and D4h below is its lower left
    // corner. A corner that is not found gives -1.
    static int window_left(int top) { return static_cast<int>(screen_text(top, 0, 80).find('\xD5')); }
    static int window_right(int top) { return static_cast<int>(screen_text(top, 0, 80).find('\xB8')); }
    // Searches down the column of the left border, so text inside the window cannot be taken for
    // the corner.
    static int window_bottom(int top, int left) {
        for (int r = top + 1; r < video_state.rows; ++r)
            if (screen_text(r, left, 1) == "\xD4") return r;
        return -1;
    }
    // The text rows inside the window, trailing blanks cut.
    static std::vector<std::string> shown_lines() {
        std::vector<std::string> v;
        int top = window_top();
        if (top < 0) return v;
        int left = window_left(top), right = window_right(top), bottom = window_bottom(top, left);
        for (int r = top + 1; r < bottom; ++r) {
            std::string s = screen_text(r, left + 1, right - left - 1);
            // For a blank row the search gives npos, and adding 1 wraps it to 0, so the whole row
            // is erased.
            s.erase(s.find_last_not_of(' ') + 1);
            v.push_back(s);
        }
        while (!v.empty() && v.back().empty()) v.pop_back();
        return v;
    }
    static std::string header() {
        int top = window_top();
        return top < 0 ? "" : screen_text(top, 0, 80);
    }
    static std::string footer() {
        int top = window_top();
        if (top < 0) return "";
        return screen_text(window_bottom(top, window_left(top)), 0, 80);
    }
};

// The topic is left open at its end; the caller adds the "*end" line or another topic.
std::string numbered_topic(const std::string& name, int lines) {
    std::string s = "*" + name + "\n";
    for (int i = 1; i <= lines; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

TEST_F(HelpTest, F1ShowsTheCurrentTopicAndTheWaitingReaderGoesOn) {
    // "main" stands between another topic and "*end", so the lines shown also prove where the
    // viewer starts and stops.
    install("Words before the first topic.\n*other\nNot this.\n*main\nFirst line.\n  Second line.\n*end\n*main2\n");
    current_help_topic = "main";
    pattern();
    std::string before = snapshot();
    cur_set(7, 9);
    KeyScript k;
    std::vector<std::string> lines;
    std::string head, foot;
    int width = 0;
    // The step after F1 runs when the viewer asks for its next key, with the window fully drawn.
    k.key(KEY_F1).then([&] {
        lines = shown_lines();
        head = header();
        foot = footer();
        int top = window_top();
        width = window_right(top) - window_left(top) + 1;
    });
    // F1 and Esc are used up by the help, so the caller of kbd_get gets 'x' as if nothing had
    // happened in between.
    k.key(KEY_ESC).key('x');
    int key = kbd_get(&input_context, KBD_NORMAL);
    EXPECT_EQ(key, 'x');
    EXPECT_EQ(lines, (std::vector<std::string>{"First line.", "  Second line."}));
    EXPECT_NE(head.find("(PAGE 1)"), std::string::npos) << head;
    // The topic name is set to the right in eight columns: four blanks and "main".
    EXPECT_NE(head.find("{    main}"), std::string::npos) << head;
    EXPECT_NE(foot.find("[ESC=RETURN]"), std::string::npos) << foot;
    EXPECT_EQ(width, 30);   // a narrow topic still has room for its header
    EXPECT_EQ(snapshot(), before);
    int row = 0, col = 0;
    cur_get(row, col);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(col, 9);
}

TEST_F(HelpTest, ALongTopicIsPagedAndWrapsToItsFirstPage) {
    install(numbered_topic("long", 40) + "*end\n");
    KeyScript k;
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> heads;
    std::string foot;
    auto look = [&] {
        pages.push_back(shown_lines());
        heads.push_back(header());
    };
    // Each look follows one key: the first page, a blank to the second, Down back to the first,
    // 'x' to the second again. The 'n' ends help_show, which would otherwise go on waiting.
    k.then(look).then([&] { foot = footer(); }).key(' ').then(look).key(KEY_DOWN).then(look).key('x').then(look);
    k.key('n');
    help_show("long");
    ASSERT_EQ(pages.size(), 4u);
    // 25 rows: the window spans rows 1 ... 23, 21 lines a page.
    EXPECT_EQ(pages[0].size(), 21u);
    EXPECT_EQ(pages[0].front(), "line 1");
    EXPECT_EQ(pages[1].front(), "line 22");
    EXPECT_EQ(pages[1].back(), "line 40");
    EXPECT_EQ(pages[2], pages[0]);   // after the last page, the first again
    EXPECT_EQ(pages[3], pages[1]);
    EXPECT_NE(heads[0].find("(PAGE 1)"), std::string::npos);
    EXPECT_NE(heads[1].find("(PAGE 2)"), std::string::npos);
    EXPECT_NE(heads[2].find("(PAGE 1)"), std::string::npos);
    EXPECT_NE(foot.find("[ESC=RETURN] [ANY-OTHER-KEY=NEXT/PREV]"), std::string::npos) << foot;
    EXPECT_EQ(window_top(), -1);   // N closed it
}

TEST_F(HelpTest, F1InsideTheHelpOpensNoSecondWindow) {
    install("*main\nOnly line.\n*end\n");
    current_help_topic = "main";
    KeyScript k;
    int windows = 0;
    k.key(KEY_F1).key(KEY_F1).then([&] {
        for (int r = 0; r < video_state.rows; ++r)
            if (screen_text(r, 0, 80).find("[HELP]") != std::string::npos) ++windows;
    });
    // A single Esc has to be enough. If a second window had opened, the first would still be
    // waiting and would take the 'z'.
    k.key(KEY_ESC).key('z');
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'z');
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(help_showing, 0);
}

TEST_F(HelpTest, TopicNamesFollowTheFileRules) {
    install("*F9 sorting the list\nSort.\n*f9\nlower.\n*mctl-f2x\nCopy.\n*tab\r\nCRLF one.\r\nCRLF two.\r\n\r\n   \n"
            "*wide\n" + std::string(100, 'w') + "\n*end of the file\n*after\nNever.\n");
    // Each case asks for a name and gives the number of lines and the longest one, without line
    // ends: "CRLF one." counts 9. "mctl-f2xyz" finds "mctl-f2x" because they agree in eight
    // characters, while "mctl-f2" differs in the eighth. The 78 are the 80 columns less the two
    // borders. "*end of the file" ends the search as "*end" does, since the name stops at the
    // blank.
    struct Case {
        const char* asked;
        int lines;      // -1: not found
        int longest;
    } cases[] = {
        {"F9", 1, 5},            // the name ends at the blank
        {"f9", 1, 6},            // case counts
        {"mctl-f2xyz", 1, 5},    // eight characters compared
        {"mctl-f2", -1, 0},
        {"tab", 2, 9},           // CR LF lines; the blank ones at its end do not count
        {"wide", 1, 78},         // cut to what the window shows
        {"after", -1, 0},        // after "*end"
        {"", -1, 0},
    };
    for (const Case& c : cases) {
        int lines = 0, longest = 0;
        // Returns 0 when the topic is found and 1 when it is not. The two counts are compared only
        // for a topic that was found.
        int r = help_lookup(c.asked, lines, longest);
        EXPECT_EQ(r, c.lines < 0 ? 1 : 0) << c.asked;
        if (c.lines >= 0) {
            EXPECT_EQ(lines, c.lines) << c.asked;
            EXPECT_EQ(longest, c.longest) << c.asked;
        }
    }
}

TEST_F(HelpTest, NothingShowsForAMissingTopicOrFile) {
    install("*main\nText.\n*end\n");
    pattern();
    std::string before = snapshot();
    KeyScript k;
    k.key('q');   // nobody should wait for it
    help_show("none");
    // With no topic named and no current one, there is nothing to look up.
    current_help_topic = nullptr;
    help_show(nullptr);
    help_install("T:\\GONE.HLP", KEY_F1);
    help_show("main");
    EXPECT_EQ(snapshot(), before);
    // The 'q' must still be unread: it shows that none of the three calls waited for a key, which
    // an unchanged screen alone would not prove.
    EXPECT_FALSE(k.done());
}

TEST_F(HelpTest, TheMacroHelpItemShowsItsOwnTopic) {
    // The file also holds a topic for the bar, so showing the wrong one would be noticed.
    install("*pmenu1\nThe bar.\n*macro\nMacros.\n*end\n");
    FarPtr bar = file_menu_bar();
    ASSERT_FALSE(bar.is_null());
    // "mAc" is the sixth title; its first item is "Macro HELP".
    MenuTitle* mac = dos_ref<MenuTitle>(bar) + 5;
    ASSERT_STREQ(mac->text.str(), "mAc");
    FarPtr item = mac->items;
    KeyScript k;
    std::vector<std::string> lines;
    k.then([&] { lines = shown_lines(); }).key(KEY_ESC);
    // Calls the item's action directly, without opening the menu. The call returns after the
    // scripted Esc has closed the help.
    menu_call_action(item);
    EXPECT_EQ(lines, std::vector<std::string>{"Macros."});
}

}  // namespace
