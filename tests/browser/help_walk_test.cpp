// F1 in the screens the user reaches: TRUX started on the shipped help
// file, a screen reached with its keys, and F1 there shows the screen's
// topic (its first line read from the help window's cells); after Esc the
// screen is as it was and still waits for its own keys.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/browser_fixture.h"
#include "ui/strings.h"

namespace fs = std::filesystem;

namespace {

std::string shipped_help() {
    const char* s = std::getenv("TRUX_SOURCE_DIR");
    std::ifstream in(fs::path(s ? s : TRUX_SOURCE_DIR) / "share" / "TRUX.hlp", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The first text line of a topic of the help file.
std::string first_line(const std::string& help, const std::string& topic) {
    std::istringstream in(help);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("*" + topic, 0) == 0 && (line.size() == topic.size() + 1 || line[topic.size() + 1] == ' '))
            return std::getline(in, line) ? line : "";
    return "";
}

constexpr int ALT_F9 = 0x170, CTRL_F2 = 0x15F, CTRL_Y = 0x19, CTRL_F4 = 0x161, CTRL_F5 = 0x162, SHIFT_F4 = 0x157, CTRL_DOWN = 0x191;

struct Screen {
    const char* topic;
    std::vector<std::string> args;   // TRUX's command line; none: the start-up specification
    std::vector<int> keys;           // to reach the screen; 0 types `text`
    const char* text = "";
    const char* spec = "*.*";        // the start-up specification of trux.cfg
};

// Keys typed before F1, by the screen they reach.
const Screen kScreens[] = {
    // The archive list and what its keys open.
    {"main", {"a.zip"}, {}},
    {"pmenu2", {"a.zip"}, {'/'}},
    {"pmenu2", {"a.zip"}, {'/', KEY_ENTER}},                           // an item with a key of its own
    {"macro", {"a.zip"}, {'/', 'A'}},                                   // mAc: Macro HELP
    {"uc2cfg", {"a.zip"}, {'/', 'O', KEY_UP}},                          // the last item of Other
    {"cmethod", {"a.zip"}, {'/', 'O', KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_ENTER}},
    {"pagd", {"a.zip"}, {'/', 'O', KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_ENTER}},
    {"main", {"a.zip"}, {KEY_CTRL_A}},
    {"f2", {"a.zip"}, {KEY_F2}},
    {"tree", {"a.zip"}, {KEY_F2, KEY_F9}},
    {"f9", {"a.zip"}, {KEY_F9}},
    {"af9", {"a.zip"}, {KEY_F9, 'N', ALT_F9}},
    {"z", {"a.zip"}, {'Z'}},
    {"g", {"a.zip"}, {'G'}},
    {"i", {"a.zip"}, {'I'}},
    {"p", {"a.zip"}, {'P'}},
    {"alts", {"a.zip"}, {KEY_ALT_S}},
    {"altb", {"a.zip"}, {KEY_ALT_B}},
    {"tab", {"a.zip"}, {KEY_TAB}},
    {"altp", {"a.zip"}, {KEY_ALT_P}},
    {"tree", {"a.zip"}, {KEY_ALT_P, KEY_F9}},
    {"history", {"a.zip"}, {KEY_ALT_P, KEY_CTRL_END, 0, KEY_ENTER, KEY_ALT_P, CTRL_DOWN}, "t:\\out"},
    {"a", {"a.zip"}, {'A'}},
    {"d", {"a.zip"}, {'D'}},
    {"f", {"a.zip"}, {'F'}},
    {"alte", {"a.zip"}, {KEY_ALT_E}},
    {"altr", {"a.zip"}, {KEY_ALT_R}},
    {"ctly", {"a.zip"}, {CTRL_Y}},
    {"altz", {"a.zip"}, {KEY_ALT_Z}},
    // The file list and what its keys open.
    {"file", {}, {}},
    {"pmenu1", {}, {'/'}},
    {"user", {}, {'/', 'S'}},
    {"f2", {}, {KEY_F2}},
    {"f9", {}, {KEY_F9}},
    {"mf4", {}, {'r', KEY_F4}},
    {"malt-a", {}, {'r', KEY_ALT_A}},
    {"mf5", {}, {'t', KEY_F5}},
    {"mctl-f2", {}, {'r', CTRL_F2}},
    {"tree", {}, {'r', CTRL_F2, KEY_F9}},
    {"view", {}, {'r', KEY_CTRL_Q}},
    {"mcf4", {}, {CTRL_F4}},
    {"mcf5", {}, {'S', CTRL_F5}},
    {"msfx", {}, {'r', ' ', SHIFT_F4}},
    {"tab", {}, {KEY_TAB}},
    {"altp", {}, {KEY_ALT_P}},
    {"tree", {}, {KEY_ALT_P, KEY_F9}},
    {"altb", {}, {KEY_ALT_B}},
    {"file", {}, {KEY_CTRL_A}},
    // A pattern nothing matches.
    {"nomatch", {}, {}, "", "E:\\*.XYZ"},
};

class HelpWalkTest : public BrowserTest, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        help_text = shipped_help();
        put_file(here("a.zip"), numbered_zip(3));
        put_file(here("readme.txt"), "Some text.\n");
        put_file(here("tool.com"), "MZ");
        std::filesystem::create_directories(scratch + "/here/sub");
        std::filesystem::create_directories(scratch + "/out");
        std::filesystem::create_directories(scratch + "/empty");
        pc::map_drive('E', scratch + "/empty");
    }
    static std::string whole_screen() {
        std::string s;
        for (int r = 0; r < 25; ++r) s += row_text(r);
        return s;
    }
};

TEST_P(HelpWalkTest, F1ShowsTheScreensTopic) {
    const Screen& s = GetParam();
    copy_text(config.startup_spec, sizeof config.startup_spec, s.spec);
    std::string want = first_line(help_text, s.topic);
    ASSERT_FALSE(want.empty()) << s.topic;
    KeyScript k;
    for (int key : s.keys) {
        if (key == 0) k.text(s.text);
        else k.key(key);
    }
    std::string before, shown, name, after;
    k.then([&] { before = whole_screen(); }).key(KEY_F1).then([&] {
        for (int r = 0; r < 25 && shown.empty(); ++r) {
            std::string row = row_text(r);
            size_t help = row.find("[HELP]");
            if (help == std::string::npos) continue;
            size_t left = row.rfind('\xD5', help);
            ASSERT_NE(left, std::string::npos);
            shown = screen_text(r + 1, static_cast<int>(left) + 1, static_cast<int>(want.size()));
            size_t brace = row.find('{', help);
            if (brace != std::string::npos) name = row.substr(brace + 1, 8);
        }
    });
    k.key(KEY_ESC).then([&] { after = whole_screen(); });
    run(s.args, k);
    EXPECT_EQ(shown, want) << s.topic;
    std::string padded = std::string(8 - std::strlen(s.topic), ' ') + s.topic;
    EXPECT_EQ(name, padded);
    EXPECT_EQ(after, before) << s.topic;
}

std::string case_name(const ::testing::TestParamInfo<Screen>& info) {
    std::string n = std::to_string(info.index) + "_";
    for (const char* p = info.param.topic; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Screens, HelpWalkTest, ::testing::ValuesIn(kScreens), case_name);

}  // namespace
