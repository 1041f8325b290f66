/*
 * Drives the menu bar and its drop-downs with scripted keys and clicks, then checks the text
 * screen, the returned item and the effect of performing it. Bars come from the program's own
 * tables or from BarMaker, which builds small ones in DOS memory. KeyScript callbacks run between
 * keys while the menu is still up, so checks of drawn boxes belong there. Once menu_run returns,
 * run() demands that screen and cursor are back as SetUp left them. Installed actions and the user
 * menu count are global, so TearDown clears them.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "fake_mouse.h"
#include "key_script.h"
#include "pc/dos/dos_memory.h"
#include "startup/startup.h"
#include "ui/cursor.h"
#include "ui/video_state.h"

namespace {

// Three different attributes, so one cell read back tells plain text, the highlighted entry and a
// selection letter apart. The first two are passed to menu_run, while the letter colour reaches it
// through cfg().menu_colour.
constexpr int kNormal = 0x30, kHigh = 0x4E, kMenuColour = 0x1F;

MenuTitle* title_of(FarPtr bar, int t) { return dos_ref<MenuTitle>(bar) + t; }
MenuItem* item_of(FarPtr bar, int t, int i) { return dos_ref<MenuItem>(title_of(bar, t)->items) + i; }
FarPtr item_far(FarPtr bar, int t, int i) { return far_of(item_of(bar, t, i)); }
std::string text_of(FarPtr p) { return p.is_null() ? std::string() : std::string(p.str()); }

// A bar of our own in DOS memory.
class BarMaker {
public:
    // take() hands out these bytes as they are, so the closing entries of the tables depend on the
    // block starting out zeroed. Destroying the maker frees the bars and strings made from it.
    BarMaker() : block_(dos_farcalloc(16384)) {}
    ~BarMaker() { dos_farfree(block_); }
    // Each table is one entry longer than its list, so that a null text ends it: two titles take
    // room for three MenuTitle entries.
    FarPtr make(const std::vector<std::pair<std::string, std::vector<std::string>>>& defs) {
        FarPtr bar = take(static_cast<uint32_t>((defs.size() + 1) * sizeof(MenuTitle)));
        for (size_t t = 0; t < defs.size(); ++t) {
            MenuTitle* title = dos_ref<MenuTitle>(bar) + t;
            title->text = string(defs[t].first);
            title->help_topic = string("topic" + std::to_string(t));
            // The hot key is the first capital, wherever it stands: "mAc" would get 'A'. A digit
            // is passed over here, and a title without a capital keeps the value from the fresh
            // block.
            for (char c : defs[t].first)
                if (c >= 'A' && c <= 'Z') {
                    title->hot_key = static_cast<uint16_t>(c);
                    break;
                }
            title->items = take(static_cast<uint32_t>((defs[t].second.size() + 1) * sizeof(MenuItem)));
            for (size_t i = 0; i < defs[t].second.size(); ++i) {
                MenuItem* item = dos_ref<MenuItem>(title->items) + i;
                item->text = string(defs[t].second[i]);
                item->key = static_cast<uint16_t>(0x1000 + i);
            }
        }
        return bar;
    }
    FarPtr string(const std::string& s) {
        FarPtr p = take(static_cast<uint32_t>(s.size() + 1));
        std::memcpy(p.str(), s.c_str(), s.size() + 1);
        return p;
    }

private:
    // Takes the next n bytes by moving used_ on, so string("Big") moves it by 4, terminator
    // included. Everything one maker builds has to fit in the 16384 bytes of its block.
    FarPtr take(uint32_t n) {
        FarPtr p = FarPtr::from_linear(block_.linear() + used_);
        used_ += n;
        return p;
    }
    FarPtr block_;
    uint32_t used_ = 0;
};

class MenuTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        cfg().menu_colour = kMenuColour;
        // The letters expected from this fill fit 'a' + (row + column) % 26: row 2, column 1 is
        // 'd' and row 2, column 58 is 'i'. Finding such a letter shows that no box covers the
        // cell.
        fill_screen_letters();
        cur_set(20, 10);
        cur_show(CURSOR_UNDERLINE);
        // Taken last, so that the snapshot holds the filled screen that run() compares with.
        before_ = screen();
    }
    void TearDown() override {
        // Actions and user_menu outlive a test. The names in user_menu point into a BarMaker that
        // is gone by now, so the count has to return to 0 before another test.
        for (int a = 0; a < MENU_ACT_COUNT; ++a) menu_set_action(static_cast<MenuAction>(a), nullptr);
        user_menu_count = 0;
        KeyboardTest::TearDown();
    }
    static std::string screen() {
        // 80 cells of two bytes, character and attribute, make 160 bytes a row, or 4000 for 25
        // rows. Attributes are compared too, so a wrong colour left behind also fails.
        return std::string(reinterpret_cast<char*>(pc::at(0xB800, 0)), static_cast<size_t>(video_state.rows) * 160);
    }
    // Runs the bar with `typing`; afterwards the screen and cursor must be
    // as they were.
    FarPtr run(FarPtr bar, KeyScript& typing) {
        FarPtr chosen = menu_run(bar, kNormal, kHigh);
        EXPECT_TRUE(typing.done());
        EXPECT_EQ(screen(), before_);
        int row = 0, col = 0;
        EXPECT_EQ(cur_get(row, col), 0);
        EXPECT_EQ(row, 20);
        EXPECT_EQ(col, 10);
        return chosen;
    }
    FarPtr run_keys(FarPtr bar, const std::vector<int>& keys) {
        KeyScript typing;
        for (int k : keys) typing.key(k);
        return run(bar, typing);
    }

    std::string before_;
};

TEST_F(MenuTest, BarsSpreadTheirTitlesAndHighlightTheirLetters) {
    struct Case {
        FarPtr (*bar)();
        std::vector<std::string> titles;
        std::vector<int> columns;
        const char* topic;
    } cases[] = {
        {archive_menu_bar,
         {"Ext", "Up", "Del", "Misc", "Other", "Prt", "Cnvt", "mAc", "Tag", "uSer", "Quit"},
         {1, 7, 12, 18, 25, 33, 39, 46, 52, 58, 65},
         "pmenu2"},
        {file_menu_bar,
         {"View", "Cnvt", "Misc", "File", "Dirs", "mAc", "Opts", "Prt", "uSer", "4dos", "Quit"},
         {1, 8, 15, 22, 29, 36, 42, 49, 55, 62, 69},
         "pmenu1"},
    };
    for (const auto& c : cases) {
        InputContext* ctx = &input_context;
        KeyScript typing;
        typing.then([&] {
            std::string row;
            for (size_t t = 0; t < c.titles.size(); ++t) {
                // Pads with blanks up to the title's column before adding it: "Ext" fills columns
                // 1 to 3 and "Up" starts at 7, three blanks later.
                row.resize(static_cast<size_t>(c.columns[t]), ' ');
                row += c.titles[t];
            }
            row.resize(80, ' ');
            EXPECT_EQ(screen_text(0, 0, 80), row);
            for (int col = 0; col < 80; ++col) {
                char ch = row[static_cast<size_t>(col)];
                // Letter colour beats the highlight: in the first title "Ext", column 1 has
                // kMenuColour and columns 2 and 3 have kHigh. Other tests therefore look at a
                // title's second column to see whether it is highlighted. A digit counts as a
                // letter, as in "4dos".
                bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
                bool first_title = col >= 1 && col < 1 + static_cast<int>(c.titles[0].size());
                int expected = letter ? kMenuColour : first_title ? kHigh : kNormal;
                EXPECT_EQ(screen_attr(0, col), expected) << "column " << col;
            }
            EXPECT_STREQ(current_help_topic, c.topic);
            EXPECT_EQ(ctx->on_idle, nullptr);
            EXPECT_EQ(kbd_idle_callback, nullptr);
        });
        typing.key(KEY_ESC);
        EXPECT_TRUE(run(c.bar(), typing).is_null());
        for (size_t t = 0; t < c.titles.size(); ++t) {
            EXPECT_EQ(title_of(c.bar(), static_cast<int>(t))->column, c.columns[t]);
            EXPECT_EQ(title_of(c.bar(), static_cast<int>(t))->width, c.titles[t].size());
        }
    }
}

void count_idle() {}

TEST_F(MenuTest, IdleWorkIsSuspendedAndPutBack) {
    input_context.on_idle = count_idle;
    kbd_idle_callback = count_idle;
    EXPECT_TRUE(run_keys(archive_menu_bar(), {KEY_ESC}).is_null());
    EXPECT_EQ(input_context.on_idle, count_idle);
    EXPECT_EQ(kbd_idle_callback, count_idle);
}

TEST_F(MenuTest, TitlesThatWouldReachColumn79AreLeftOut) {
    // Two titles: the second starts at column 40 and is shown only when it
    // ends before column 78.
    struct Case {
        size_t second;
        bool shown;
    } cases[] = {{38, true}, {39, false}};
    for (const auto& c : cases) {
        BarMaker maker;
        // The first title fills columns 1 to 37, and after two blanks the second starts at 40.
        // With 38 characters it ends at column 77 and is shown; with 39 it would end at 78 and is
        // left out.
        FarPtr bar = maker.make({{"A" + std::string(36, 'a'), {"one"}}, {"B" + std::string(c.second - 1, 'b'), {"two"}}});
        KeyScript typing;
        typing.then([&] {
            EXPECT_EQ(screen_text(0, 40, 1), c.shown ? "B" : " ");
            EXPECT_EQ(screen_text(0, 79, 1), " ");
        });
        // Left from the first title lands on the last one shown.
        typing.key(KEY_LEFT).then([&] { EXPECT_EQ(screen_attr(0, c.shown ? 41 : 2), kHigh); });
        // The first Enter opens the drop-down, the second takes its first item. With the second
        // title left out, Left wraps back to the first, hence "one".
        typing.key(KEY_ENTER).key(KEY_ENTER);
        FarPtr chosen = run(bar, typing);
        EXPECT_EQ(text_of(dos_ref<MenuItem>(chosen)->text), c.shown ? "two" : "one");
        // The column is stored in the table even for a title that is left out.
        EXPECT_EQ(title_of(bar, 1)->column, 40);
    }
}

TEST_F(MenuTest, DropDownsOpenRightwardsOrLeftwardsFlushWithTheTitle) {
    KeyScript typing;
    typing.key('e').then([] {
        // "Ext" at column 1: the box from column 0, 34 wide inside, 8 items.
        EXPECT_EQ(screen_text(1, 0, 1), "\xC6");
        EXPECT_EQ(screen_text(1, 4, 1), "\xCF");
        EXPECT_EQ(screen_text(1, 35, 1), "\xB8");
        EXPECT_EQ(screen_text(2, 1, 34), "A\xB3" "E   \xB3" "Extract highlighted file   ");
        EXPECT_EQ(screen_text(9, 1, 30), "H\xB3~-F2\xB3Smart Extract Tagged   ");
        // The highlight covers the whole inner row, selection letter included; on other rows the
        // letter keeps kMenuColour.
        EXPECT_EQ(screen_attr(2, 1), kHigh);
        EXPECT_EQ(screen_attr(2, 2), kHigh);
        EXPECT_EQ(screen_attr(2, 34), kHigh);
        EXPECT_EQ(screen_attr(3, 2), kNormal);
        EXPECT_EQ(screen_attr(3, 1), kMenuColour);
        // Eight items fill rows 2 to 9, so row 10 is the bottom edge, which carries the key hint,
        // and row 11 is the shadow.
        EXPECT_NE(screen_text(10, 0, 36).find("[^=CTL ~=ALT]"), std::string::npos);
        EXPECT_EQ(screen_text(11, 0, 1), "l");           // the shadow keeps the characters
        EXPECT_EQ(screen_attr(11, 2), 0x07);
    });
    typing.key(KEY_ESC).key('q').then([] {
        // "Quit" at column 65, 4 wide: the box, 24 wide inside, ends at
        // column 69.
        EXPECT_EQ(screen_text(1, 69, 1), "\xB5");
        EXPECT_EQ(screen_text(1, 64, 1), "\xCF");
        // This box grows to the left: its right edge is at 69, just past the title, and the 24
        // inner columns 45 to 68 put the left edge at 44.
        EXPECT_EQ(screen_text(1, 44, 1), "\xD5");
        EXPECT_EQ(screen_text(2, 45, 24), "A\xB3" "ESC\xB3" "Exit Menu         ");
        EXPECT_EQ(screen_text(4, 45, 24), "C\xB3^-X\xB3" "Exit To XTRACT DIR");
        EXPECT_EQ(screen_text(5, 44, 1), "\xD4");
        EXPECT_EQ(screen_attr(2, 68), kHigh);
        EXPECT_EQ(screen_attr(2, 69), kNormal);
        EXPECT_STREQ(current_help_topic, "pmenu2");
    });
    typing.key(KEY_ESC).key(KEY_ESC);
    EXPECT_TRUE(run(archive_menu_bar(), typing).is_null());
}

TEST_F(MenuTest, LeftAndRightWrapAndKeepADropDownOpen) {
    auto quit_open = [] { return screen_text(2, 47, 3) == "ESC"; };
    auto ext_open = [] { return screen_text(2, 3, 4) == "E   "; };
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool quit_drop, ext_drop;
        int highlighted_col;
    } cases[] = {
        {"Left on the first title goes to the last", {KEY_LEFT}, false, false, 66},
        {"and opens its drop-down when one was open", {KEY_ENTER, KEY_LEFT}, true, false, 66},
        {"Right on the last goes to the first", {KEY_LEFT, KEY_RIGHT}, false, false, 2},
        {"with its drop-down", {'q', KEY_RIGHT}, false, true, 2},
        {"Down opens too", {KEY_DOWN}, false, true, 2},
    };
    for (const auto& c : cases) {
        KeyScript typing;
        for (int k : c.keys) typing.key(k);
        typing.then([&] {
            EXPECT_EQ(quit_open(), c.quit_drop) << c.what;
            EXPECT_EQ(ext_open(), c.ext_drop) << c.what;
            EXPECT_EQ(screen_attr(0, c.highlighted_col), kHigh) << c.what;
        });
        // An open drop-down needs an Esc of its own before the one that leaves the bar. Sending it
        // with none open would leave a key over and fail the typing.done() check in run().
        bool open = c.quit_drop || c.ext_drop;
        if (open) typing.key(KEY_ESC);
        typing.key(KEY_ESC);
        EXPECT_TRUE(run(archive_menu_bar(), typing).is_null()) << c.what;
    }
}

TEST_F(MenuTest, SelectionLettersEndAtYButUpAndDownReachEveryItem) {
    std::vector<std::string> items;
    // 27 items are two more than the letters 'a' to 'y' can name. Items 25 and 26 are reached with
    // Up, which wraps from item 0 to the end. 'z' selects nothing, so the Enter after it takes
    // item 0.
    for (int i = 0; i < 27; ++i) items.push_back("item " + std::to_string(i));
    BarMaker maker;
    FarPtr bar = maker.make({{"Big", items}});
    struct Case {
        std::vector<int> keys;
        int index;
    } cases[] = {
        {{'a'}, 0},
        {{'y'}, 24},
        {{'Y'}, 24},
        {{'z', KEY_ENTER}, 0},
        {{KEY_UP, KEY_ENTER}, 26},
        {{KEY_UP, KEY_UP, KEY_ENTER}, 25},
        {{KEY_UP, KEY_DOWN, KEY_ENTER}, 0},
    };
    for (const auto& c : cases) {
        std::vector<int> keys{KEY_ENTER};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        FarPtr chosen = run_keys(bar, keys);
        EXPECT_EQ(chosen, item_far(bar, 0, c.index)) << c.index;
    }
    // On 25 rows 21 items show; the rest scroll in, without letters.
    KeyScript typing;
    // Items use rows 2 to 22 and the bottom edge row 23, so the last one visible is item 20 with
    // letter 'U'.
    typing.key(KEY_ENTER).then([] {
        EXPECT_EQ(screen_text(22, 1, 9), "U\xB3item 20");
        EXPECT_EQ(screen_text(23, 0, 1), "\xD4");
    });
    // Up wraps to item 26, and the window moves just far enough to show it in the last row: items
    // 6 to 26. Row 2 then has item 6 with 'G', as a letter belongs to the item and not to the row.
    typing.key(KEY_UP).then([] {
        EXPECT_EQ(screen_text(22, 1, 9), " \xB3item 26");
        EXPECT_EQ(screen_text(2, 1, 8), "G\xB3item 6");
        EXPECT_EQ(screen_attr(22, 3), kHigh);
    });
    typing.key(KEY_ESC).key(KEY_ESC);
    FarPtr r = run(bar, typing);
    // GoogleTest builds the message when the check fails, so r is not followed when it is null as
    // expected.
    EXPECT_TRUE(r.is_null()) << text_of(dos_ref<MenuItem>(r)->text);
}

TEST_F(MenuTest, UnknownLettersAndEsc) {
    KeyScript typing;
    typing.key('z').key('w').then([] {
        EXPECT_EQ(screen_text(2, 1, 1), "d");   // nothing opened
        EXPECT_EQ(screen_attr(0, 2), kHigh);    // still on the first title
    });
    typing.key(KEY_ENTER).key(KEY_ESC).then([] {
        EXPECT_EQ(screen_text(2, 1, 1), "d");   // closed, still on the bar
    });
    typing.key(KEY_ESC);
    EXPECT_TRUE(run(archive_menu_bar(), typing).is_null());
}

TEST_F(MenuTest, ItemsCarryTheirTextsAndKeys) {
    struct Case {
        FarPtr (*bar)();
        int title, item;
        const char* text;
        int key;
        // Whether item->action is set. In these rows an item has either a key or an action, except
        // "Exit Menu", which has neither.
        bool action;
    } cases[] = {
        {archive_menu_bar, 0, 0, "E   \xB3" "Extract highlighted file", 0x45, false},
        {archive_menu_bar, 1, 1, "M  \xB3               to move", 0x4D, false},
        {archive_menu_bar, 3, 16, "S      \xB3" "File comments-Highlighted", 0x73, false},
        {archive_menu_bar, 3, 20, "~-1    \xB3Toggle Authenticity mode", 0x178, false},
        {archive_menu_bar, 4, 6, "~-4  \xB3Toggle Volume Label Processing", 0, true},
        {archive_menu_bar, 4, 20, "     FULL UC2 Config", 0, true},
        {archive_menu_bar, 5, 1, "    Print dir of compressed file", 0, true},
        {archive_menu_bar, 6, 1, "    \xB3" "Convert to another format", 0, true},
        {archive_menu_bar, 7, 0, "Macro HELP", 0, true},
        {archive_menu_bar, 8, 1, "^-SPACE\xB3Tag all files", 0x139, false},
        {archive_menu_bar, 10, 0, "ESC\xB3" "Exit Menu", 0, false},
        {archive_menu_bar, 10, 2, "^-X\xB3" "Exit To XTRACT DIR", 0, true},
        {file_menu_bar, 0, 2, "^-ENTER\xB3" "Alternate File Viewer", 0x10A, false},
        {file_menu_bar, 2, 18, "~-O    \xB3" "fOrmat floppy disk", 0, true},
        {file_menu_bar, 2, 19, "F6     \xB3Toggle $.$ and *.*", 0x140, false},
        {file_menu_bar, 3, 20, "~-X \xB3" "Extract current/tagged", 0x12D, false},
        {file_menu_bar, 6, 10, "   FULL UC2 Config", 0, true},
        {file_menu_bar, 9, 3, "~-F4 \xB3" "Add FILE_ID.DIZ from 4dos DESC", 0x16B, false},
        {file_menu_bar, 10, 1, "~-Q\xB3" "Exit Program", 0x110, false},
    };
    for (const auto& c : cases) {
        MenuItem* item = item_of(c.bar(), c.title, c.item);
        EXPECT_EQ(text_of(item->text), c.text);
        EXPECT_EQ(item->key, c.key) << c.text;
        EXPECT_EQ(!item->action.is_null(), c.action) << c.text;
    }
    // Items per title, and the ends of the lists.
    const std::vector<int> archive_counts{8, 11, 4, 21, 21, 2, 4, 2, 5, 0, 3};
    // The 0 in both lists is the user programs title, whose items are put in at run time by
    // menu_fill_user_items. Adding or removing a menu item means changing these counts too.
    const std::vector<int> file_counts{3, 6, 20, 21, 4, 2, 11, 1, 0, 4, 3};
    for (auto [bar, counts] : {std::pair{archive_menu_bar(), archive_counts}, std::pair{file_menu_bar(), file_counts}}) {
        for (size_t t = 0; t < counts.size(); ++t) {
            int n = 0;
            while (!item_of(bar, static_cast<int>(t), n)->text.is_null()) ++n;
            EXPECT_EQ(n, counts[t]) << text_of(title_of(bar, static_cast<int>(t))->text);
        }
        EXPECT_TRUE(title_of(bar, static_cast<int>(counts.size()))->text.is_null());
    }
    EXPECT_EQ(title_of(archive_menu_bar(), 7)->hot_key, 'A');
    EXPECT_EQ(title_of(file_menu_bar(), 9)->hot_key, '4');
    EXPECT_EQ(text_of(title_of(file_menu_bar(), 8)->help_topic), "user");
}

int action_calls;
MenuItem* action_item;
// Records the call and spoils the screen. The row of '#' lets the later comparison with before_
// show that menu_perform puts the screen back, and the 4 shows that the action's result is passed
// on.
int volume_label_action(MenuItem* item) {
    ++action_calls;
    action_item = item;
    for (int c = 0; c < 80; ++c) pc::wr8(pc::linear(0xB800, static_cast<uint16_t>((12 * 80 + c) * 2)), '#');
    return 4;
}

TEST_F(MenuTest, TheChosenItemIsPerformedByKeyOrAction) {
    // A key item: the browser's helper pushes its key once.
    FarPtr chosen = run_keys(archive_menu_bar(), {'e', 'c'});
    ASSERT_EQ(chosen, item_far(archive_menu_bar(), 0, 2));
    EXPECT_EQ(menu_perform(chosen), 0);
    EXPECT_EQ(key_pop(), 0x05);
    EXPECT_EQ(key_pop(), 0);

    // An action nobody installed yet: the box names the item.
    chosen = run_keys(archive_menu_bar(), {'o', 'g'});
    ASSERT_EQ(chosen, item_far(archive_menu_bar(), 4, 6));
    KeyScript typing;
    typing.then([] {
        EXPECT_NE(screen_text(1, 0, 80).find("This operation is not available"), std::string::npos);
        EXPECT_NE(screen_text(2, 0, 80).find("Toggle Volume Label Processing"), std::string::npos);
    });
    typing.key(KEY_ENTER);
    EXPECT_EQ(menu_perform(chosen), 0);
    EXPECT_TRUE(typing.done());
    EXPECT_EQ(screen(), before_);
    // No key is pushed for an item that has an action, even when that action is not installed.
    EXPECT_EQ(key_pending(), 0);

    // Installed: called with the item, the screen saved around it.
    menu_set_action(MENU_ACT_VOLUME_LABEL, volume_label_action);
    action_calls = 0;
    EXPECT_EQ(menu_perform(chosen), 4);
    EXPECT_EQ(action_calls, 1);
    EXPECT_EQ(far_of(action_item), chosen);
    EXPECT_EQ(screen(), before_);
    EXPECT_EQ(key_pending(), 0);

    // "Exit Menu" does nothing; null does nothing.
    EXPECT_EQ(menu_perform(item_far(archive_menu_bar(), 10, 0)), 0);
    EXPECT_EQ(menu_perform(FarPtr()), 0);
    EXPECT_EQ(key_pending(), 0);
    char what[40];
    menu_item_description(item_far(archive_menu_bar(), 4, 12), what, sizeof what);
    EXPECT_STREQ(what, "Set Virus Scan Options");
}

TEST_F(MenuTest, ClicksOnTitlesAndItems) {
    FakeMouse::install();
    KeyScript typing;
    typing.then([] { FakeMouse::click(0, 20); }).pause();   // "Misc" opens
    typing.then([] {
        EXPECT_EQ(screen_text(2, 19, 1), "\xB3");
        FakeMouse::click(0, 8);                               // "Up", while Misc is open
    }).pause();
    typing.then([] {
        EXPECT_EQ(screen_text(2, 9, 3), "A  ");
        // Items begin at row 2, so row 4 is the third one. The highlight starts on the first, so
        // this click moves it; the next, on the same row, chooses item 2.
        FakeMouse::click(4, 20);                              // the third item: moves there
    }).pause();
    typing.then([] { FakeMouse::click(4, 10); }).pause();   // on the current item: chosen
    FarPtr chosen = run(archive_menu_bar(), typing);
    EXPECT_EQ(chosen, item_far(archive_menu_bar(), 1, 2));
}

TEST_F(MenuTest, UserProgramsFillTheirDropDown) {
    BarMaker maker;
    user_menu[0].name = maker.string("Editor");
    user_menu[1].name = maker.string("Lister");
    user_menu_count = 2;
    // Carries user_menu over into the drop-down, so it is called again after each change below,
    // before the bar runs. The names stay in the maker's block, which must live that long.
    menu_fill_user_items();
    KeyScript typing;
    typing.key('s').key(KEY_DOWN).then([] { EXPECT_STREQ(current_help_topic, "pmenu2"); });
    typing.key(KEY_ENTER);
    FarPtr chosen = run(archive_menu_bar(), typing);
    ASSERT_FALSE(chosen.is_null());
    EXPECT_EQ(text_of(dos_ref<MenuItem>(chosen)->text), "Lister");
    EXPECT_EQ(dos_ref<MenuItem>(chosen)->key, kMenuUserProgramKey);
    EXPECT_EQ(menu_user_index(chosen), 1);
    EXPECT_EQ(menu_user_index(item_far(archive_menu_bar(), 0, 1)), -1);
    EXPECT_EQ(dos_ref<MenuItem>(chosen)->action, menu_action_address(MENU_ACT_USER_PROGRAM));

    // A name wider than the screen: the box stays on it, the text is cut.
    user_menu[0].name = maker.string(std::string(100, 'N'));
    user_menu_count = 1;
    menu_fill_user_items();
    KeyScript wide;
    wide.key('s').then([] {
        EXPECT_EQ(screen_text(2, 0, 3), "\xB3" "A\xB3");
        // The left edge is at column 0, the letter at 1, a divider at 2 and the right edge at 78.
        // That leaves columns 3 to 77, so 75 of the 100 characters fit.
        EXPECT_EQ(screen_text(2, 3, 75), std::string(75, 'N'));
        EXPECT_EQ(screen_text(2, 78, 2), "\xB3" "d");   // column 79 only shadowed
        EXPECT_EQ(screen_text(1, 78, 1), "\xB5");
        EXPECT_EQ(screen_text(3, 0, 1), "\xD4");
    });
    wide.key(KEY_ESC).key(KEY_ESC);
    EXPECT_TRUE(run(archive_menu_bar(), wide).is_null());

    // Without user programs the drop-down does not open.
    user_menu_count = 0;
    menu_fill_user_items();
    KeyScript empty;
    // Since no drop-down opened, a single Esc leaves the bar.
    empty.key('s').then([] { EXPECT_EQ(screen_text(2, 58, 1), "i"); }).key(KEY_ESC);
    EXPECT_TRUE(run(archive_menu_bar(), empty).is_null());
}

TEST_F(MenuTest, NoMemoryForTheDropDownSave) {
    uint16_t seg = 0;
    // Takes the largest free block before the bar starts, so that the menu's own request for
    // memory fails.
    ASSERT_EQ(dos_alloc(dos_largest_free(), seg), 0);
    KeyScript typing;
    // The message is up before the first key, with no drop-down opened yet. Enter dismisses it,
    // and menu_run returns null without an Esc.
    typing.then([] { EXPECT_NE(screen_text(1, 0, 80).find("Insufficient Memory to"), std::string::npos); });
    typing.key(KEY_ENTER);
    EXPECT_TRUE(run(archive_menu_bar(), typing).is_null());
    EXPECT_EQ(dos_free(seg), 0);
}

}  // namespace
