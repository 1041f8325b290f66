#include "ui/macro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_script.h"
#include "pc/dos/dos_files.h"
#include "ui/kbd.h"

namespace {

using MacroTest = KeyboardTest;

// The key codes a reader gets for `n` calls.
std::vector<int> read_keys(int n) {
    std::vector<int> keys;
    for (int i = 0; i < n; ++i) keys.push_back(kbd_get(&input_context, KBD_NORMAL));
    return keys;
}

// A file's contents, read through the DOS services.
std::string dos_file(const std::string& path) {
    uint16_t h = 0;
    if (dos_open(path.c_str(), OPEN_READ, h) != 0) return "(cannot open)";
    char buf[2048];
    uint16_t done = 0;
    EXPECT_EQ(dos_read(h, buf, sizeof buf, done), 0);
    EXPECT_EQ(dos_close(h), 0);
    return std::string(buf, done);
}

std::string bytes_of(const std::vector<int>& keys) {
    std::string s;
    for (int k : keys) {
        s += static_cast<char>(k & 0xFF);
        s += static_cast<char>((k >> 8) & 0xFF);
    }
    return s;
}

TEST_F(MacroTest, RecordsFiveHundredKeysAndPlaysThemAll) {
    // 501 keys: the last one acts but is not stored.
    std::vector<int> typed;
    KeyScript typing;
    typing.key(KEY_ALT_6);
    for (int i = 0; i < 500; ++i) {
        int k = "abcdefghij"[i % 10];
        typed.push_back(k);
        typing.key(k);
    }
    typing.key('z');
    EXPECT_EQ(mac_state(), 0);
    std::vector<int> got = read_keys(501);
    std::vector<int> want = typed;
    want.push_back('z');
    EXPECT_EQ(got, want);
    EXPECT_EQ(mac_state(), 1);
    EXPECT_EQ(mac_info().count, 500);
    EXPECT_EQ(mac_info().keys[499], typed[499]);

    // Alt-7 ends recording and plays; nothing more is typed until it ends.
    typing.key(KEY_ALT_7);
    EXPECT_EQ(read_keys(500), typed);
    EXPECT_EQ(mac_state(), 0);
    typing.key('q');
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'q');
    EXPECT_TRUE(typing.done());
    // Every recorded key clicked.
    std::string beeps = pc::headless()->beeps;
    int clicks = 0;
    for (size_t p = beeps.find("20/1 "); p != std::string::npos; p = beeps.find("20/1 ", p + 1)) ++clicks;
    EXPECT_EQ(clicks, 501);
}

TEST_F(MacroTest, RawModeNeitherRecordsNorPlays) {
    KeyScript typing;
    typing.key(KEY_ALT_6).key('a').key('b').key(KEY_ALT_6);
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'a');
    EXPECT_EQ(kbd_get(&input_context, KBD_RAW), 'b');
    EXPECT_EQ(kbd_get(&input_context, KBD_RAW), KEY_ALT_6);   // no command in raw mode
    EXPECT_EQ(mac_info().count, 1);
    mac_play();
    typing.key('c');
    EXPECT_EQ(kbd_get(&input_context, KBD_RAW), 'c');
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'a');
}

TEST_F(MacroTest, PausePointWaitsForTheUser) {
    KeyScript typing;
    // Recorded: a, pause, b. What is typed during the recorded pause (x and
    // the Enter that ends it) acts but is not stored.
    typing.key(KEY_ALT_6).key('a').key(KEY_ALT_5).key('x').key(KEY_ENTER).key('b').key(KEY_ALT_6);
    EXPECT_EQ(read_keys(4), (std::vector<int>{'a', 'x', KEY_ENTER, 'b'}));
    EXPECT_EQ(mac_info().count, 3);
    EXPECT_EQ(mac_info().keys[1], KEY_ALT_5);

    // Played: a; at the pause typed keys reach the reader until Enter ends it.
    typing.key(KEY_ALT_7).key('y').key(KEY_ENTER);
    EXPECT_EQ(read_keys(4), (std::vector<int>{'a', 'y', KEY_ENTER, 'b'}));
    EXPECT_EQ(mac_state(), 0);
    EXPECT_EQ(mac_info().count, 3);   // the keys stay for another play
}

TEST_F(MacroTest, PausePointAtTheEndClearsTheMacro) {
    KeyScript typing;
    typing.key(KEY_ALT_6).key('a').key('b').key(KEY_ALT_5).key(KEY_ALT_6);
    EXPECT_EQ(read_keys(2), (std::vector<int>{'a', 'b'}));
    typing.key(KEY_ALT_7);
    EXPECT_EQ(read_keys(2), (std::vector<int>{'a', 'b'}));
    typing.key('c');
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'c');
    EXPECT_EQ(mac_state(), 0);
    EXPECT_EQ(mac_info().count, 0);
}

TEST_F(MacroTest, TypingDuringPlaybackIsDiscardedAndCtrlQStopsIt) {
    KeyScript typing;
    typing.key(KEY_ALT_6).key('a').key('b').key('c').key('d');
    read_keys(4);
    pc::key_stuff(ext_word(KEY_ALT_6), SHIFT_ALT);
    pc::key_stuff(ext_word(KEY_ALT_7), SHIFT_ALT);
    pc::key_stuff(0x2D78);   // x, typed while the macro plays: thrown away
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'a');
    EXPECT_EQ(pc::keys_waiting(), 0);
    pc::key_stuff(0x1579);   // y: thrown away
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'b');
    pc::key_stuff(0x1011, SHIFT_CTRL);   // Ctrl-Q
    typing.key('z');
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'z');
    EXPECT_EQ(mac_state(), 0);
    EXPECT_EQ(mac_info().count, 4);
}

TEST_F(MacroTest, CommandKeysAreConsumedAndResetClears) {
    KeyScript typing;
    typing.key(KEY_ALT_6).key('a').key(KEY_ALT_0).key('b');
    EXPECT_EQ(read_keys(2), (std::vector<int>{'a', 'b'}));
    EXPECT_EQ(mac_state(), 0);
    EXPECT_EQ(mac_info().count, 0);
    // Play with nothing recorded does nothing.
    typing.key(KEY_ALT_7).key('c');
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'c');
    EXPECT_EQ(mac_state(), 0);
}

TEST_F(MacroTest, MacroFilesAreReadWithinTheBuffer) {
    std::string long_file;
    for (int i = 0; i < 700; ++i) long_file += bytes_of({'k'});
    struct Case {
        const char* what;
        std::string content;
        int count;
        std::vector<int> played;   // the keys kbd_get gives (first few)
    };
    const Case cases[] = {
        {"odd length", std::string("a\0b\0c", 5), 2, {'a', 'b'}},
        {"longer than the buffer", long_file, 500, {'k', 'k'}},
        {"extended keys", bytes_of({KEY_F9, KEY_ENTER}), 2, {KEY_F9, KEY_ENTER}},
        {"no key codes", bytes_of({0, 0xFFFF, 0x8000, 'm'}), 4, {'m'}},
    };
    for (const auto& c : cases) {
        mac_reset();
        put_file("m.mac", c.content);
        ASSERT_EQ(mac_load(dos("m.mac").c_str()), 0) << c.what;
        EXPECT_EQ(mac_info().count, c.count) << c.what;
        EXPECT_EQ(mac_state(), 2) << c.what;
        for (int k : c.played) EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), k) << c.what;
    }
}

TEST_F(MacroTest, LoadIgnoresMissingAndEmptyFilesAndRefusesWhileBusy) {
    EXPECT_EQ(mac_load(dos("none.mac").c_str()), 1);
    put_file("empty.mac", "");
    EXPECT_EQ(mac_load(dos("empty.mac").c_str()), 1);
    EXPECT_EQ(mac_state(), 0);
    put_file("m.mac", bytes_of({'a'}));
    mac_toggle_record();
    EXPECT_EQ(mac_load(dos("m.mac").c_str()), 1);
    EXPECT_EQ(mac_state(), 1);
}

TEST_F(MacroTest, SaveAndLoadThroughTheDialogs) {
    std::string path = dos("keys.mac");
    std::vector<std::string> prompts;
    auto prompt_of = [&prompts] {
        prompts.push_back(screen_text(1, 4, 49));
    };
    KeyScript typing;
    typing.key(KEY_ALT_6).key('h').key(KEY_F9).key(KEY_ALT_6);
    EXPECT_EQ(read_keys(2), (std::vector<int>{'h', KEY_F9}));

    // Alt-9: a name that cannot be created, then the right one.
    typing.key(KEY_ALT_9).then(prompt_of).text("C:\\NO\\SUCH\\DIR\\X.MAC").key(KEY_ENTER).then(prompt_of);
    typing.text(path).key(KEY_ENTER).key('e');
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'e');
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].substr(0, 46), "ENTER FULL FILENAME TO SAVE RECORDED MACRO AS:");
    EXPECT_EQ(prompts[1].substr(0, 46), "UNABLE TO OPEN FILE - PLEASE RE-ENTER         ");
    EXPECT_EQ(mac_info().count, 0);   // cleared after saving
    EXPECT_EQ(mac_state(), 0);
    EXPECT_EQ(dos_file(path), bytes_of({'h', KEY_F9}));

    // The dialog puts back the rows it covered.
    EXPECT_EQ(screen_text(1, 4, 5), "     ");

    // Alt-8: Esc abandons; then a missing file is asked again, then the file.
    prompts.clear();
    typing.key(KEY_ALT_8).key(KEY_ESC).key('f');
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'f');
    EXPECT_EQ(mac_state(), 0);
    typing.key(KEY_ALT_8).then(prompt_of).text("C:\\NO\\SUCH.MAC").key(KEY_ENTER).then(prompt_of);
    typing.text(path).key(KEY_ENTER);
    EXPECT_EQ(read_keys(2), (std::vector<int>{'h', KEY_F9}));
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], "ENTER FULL FILENAME OF MACRO TO LOAD AND EXECUTE:");
    EXPECT_EQ(prompts[1], "UNABLE TO OPEN FILE - PLEASE RE-ENTER            ");
    EXPECT_EQ(mac_state(), 0);
}

TEST_F(MacroTest, SaveWithNothingRecordedAsksNothing) {
    KeyScript typing;
    typing.key(KEY_ALT_9).key('a');
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'a');
    EXPECT_TRUE(typing.done());
}

}  // namespace
