/*
 * Checks the key reader and what runs while it waits: translation of BIOS keys, the stack of
 * pending keys, the hot key, the legend that follows the shift keys, the clock, the review cursor
 * and the giving up of idle time under a multitasker. Keys arrive either through pc::key_stuff
 * before the read or from a KeyScript while kbd_get waits. The reader's state is global: tests
 * hang handlers on input_context, and the fixture resets the reader but not the counters declared
 * here, which tests clear themselves.
 */
#include "ui/kbd.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/config_block.h"
#include "key_script.h"
#include "pc/dos/dos_clock.h"
#include "pc/multiplex.h"
#include "ui/cursor.h"
#include "ui/edit_field.h"
#include "ui/multitask.h"
#include "ui/screen.h"
#include "ui/timing.h"

namespace {

using KbdTest = KeyboardTest;

// One BIOS key and the code kbd_get must make of it. The word holds the scan code in its high byte
// and the character in its low byte: 0x1E41 is scan code 0x1E with A.
struct Translation {
    const char* what;
    uint16_t word;
    uint8_t key_flags;    // modifiers that come with the key
    uint8_t held_flags;   // lock states held on the keyboard
    int expected;
};

TEST_F(KbdTest, TranslatesBiosKeysToKeyCodes) {
    // A letter's case is worked out from Shift and Caps Lock, which cancel each other, not from
    // the BIOS character: 0x1E41 without Shift gives 0x61. A key without a character becomes 0x100
    // plus its scan code, so 0x3B00 gives 0x13B. 0x0A becomes Ctrl-Enter only with the Enter key's
    // scan code 0x1C; from 0x24 it stays 0x0A.
    const Translation cases[] = {
        {"Shift+a with Caps Lock", 0x1E41, SHIFT_LEFT, SHIFT_CAPS_LOCK, 0x61},
        {"Shift+a", 0x1E41, SHIFT_LEFT, 0, 0x41},
        {"right Shift+a", 0x1E41, SHIFT_RIGHT, 0, 0x41},
        {"a with Caps Lock", 0x1E61, 0, SHIFT_CAPS_LOCK, 0x41},
        {"a", 0x1E61, 0, 0, 0x61},
        {"upper-case BIOS letter without Shift", 0x1E41, 0, 0, 0x61},
        {"Shift+1 is not a letter", 0x0221, SHIFT_LEFT, SHIFT_CAPS_LOCK, 0x21},
        {"Ctrl-Space", 0x3920, SHIFT_CTRL, 0, 0x139},
        {"Space", 0x3920, 0, 0, 0x20},
        {"Ctrl-Enter", 0x1C0A, SHIFT_CTRL, 0, 0x10A},
        {"Enter", 0x1C0D, 0, 0, 0x0D},
        {"Ctrl-J elsewhere", 0x240A, SHIFT_CTRL, 0, 0x0A},
        {"Esc", 0x011B, 0, 0, 0x1B},
        {"Ctrl-A", 0x1E01, SHIFT_CTRL, 0, 0x01},
        {"F1", 0x3B00, 0, 0, 0x13B},
        {"F10", 0x4400, 0, 0, 0x144},
        {"Alt-Q", 0x1000, SHIFT_ALT, 0, 0x110},
        {"Ctrl-End", 0x7500, SHIFT_CTRL, 0, 0x175},
        {"Alt-1", 0x7800, SHIFT_ALT, 0, 0x178},
        {"Del", 0x5300, 0, 0, 0x153},
    };
    for (const auto& c : cases) {
        pc::set_shift_flags(c.held_flags);
        ASSERT_TRUE(pc::key_stuff(c.word, c.key_flags));
        EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), c.expected) << c.what;
    }
}

TEST_F(KbdTest, RawModeTranslatesTheSameWay) {
    pc::set_shift_flags(SHIFT_CAPS_LOCK);
    pc::key_stuff(0x1E61);
    pc::key_stuff(0x3920, SHIFT_CTRL);
    EXPECT_EQ(kbd_get(&input_context, KBD_RAW), 0x41);
    EXPECT_EQ(kbd_get(&input_context, KBD_RAW), KEY_CTRL_SPACE);
}

// Headless, a wait for a key with nobody left to type ends the run at
// once, not after many idle rounds; a delay is no such wait.
TEST_F(KbdTest, WaitingWithoutKeysEndsAsSoonAsInputIsExhausted) {
    // Static, so that a lambda without captures can count in it.
    static int idle_rounds = 0;
    idle_rounds = 0;
    kbd_idle_callback = [] { ++idle_rounds; };
    input_context.on_idle = kbd_idle_callback;
    EXPECT_THROW(kbd_get(&input_context, KBD_NORMAL), pc::NoMoreInput);
    EXPECT_LE(idle_rounds, 2);
    KeyScript typing;
    typing.key('a');
    idle_rounds = 0;
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'a');
    EXPECT_THROW(kbd_get(&input_context, KBD_NORMAL), pc::NoMoreInput);
    EXPECT_LE(idle_rounds, 4);
    input_context.on_idle = nullptr;
    kbd_idle_callback = nullptr;

    // The script is still in scope and throws once it has no steps left, so its hook comes off
    // before the delay.
    pc::headless()->on_starved = nullptr;
    pc::clock_freeze(10, 0, 0, 0);
    // The frozen clock moves only with the delay itself: 150 hundredths after 10:00:00.00 reads as
    // 1 second and 50 hundredths.
    delay_cs(150);
    EXPECT_EQ(dos_get_time().second, 1);
    EXPECT_EQ(dos_get_time().hundredths, 50);
    pc::clock_thaw();
}

TEST_F(KbdTest, PendingKeyStackHoldsNineKeysLastInFirstOut) {
    EXPECT_FALSE(key_pending());
    EXPECT_EQ(key_pop(), 0);
    key_push('a', 0);   // a count of 0 is no push
    EXPECT_FALSE(key_pending());
    for (int i = 0; i < 10; ++i) key_push(KEY_F1 + i, 1);   // the tenth is dropped
    EXPECT_EQ(key_stack_depth(), 9);
    for (int i = 8; i >= 0; --i) EXPECT_EQ(key_pop(), KEY_F1 + i);
    EXPECT_FALSE(key_pending());
    EXPECT_EQ(key_pop(), 0);
}

TEST_F(KbdTest, PendingKeyIsDeliveredCountTimes) {
    key_push(KEY_DOWN, 3);
    key_push(KEY_ENTER, 1);
    // Depth counts stacked keys, not deliveries: two here, although four pops follow.
    EXPECT_EQ(key_stack_depth(), 2);
    std::vector<int> got;
    while (key_pending()) got.push_back(key_pop());
    EXPECT_EQ(got, (std::vector<int>{KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_DOWN}));
    // A full stack frees a slot only when a key's last delivery is taken.
    for (int i = 0; i < 9; ++i) key_push('a' + i, 2);
    // Takes i once and leaves one delivery, so the slot stays taken and the first z is dropped.
    // The next pop uses i up, and the second z then fits.
    key_pop();
    key_push('z', 1);
    EXPECT_EQ(key_stack_depth(), 9);
    key_pop();
    key_push('z', 1);
    EXPECT_EQ(key_pop(), 'z');
}

// The help viewer stands in here: it reads keys of its own until Esc.
std::vector<int> help_keys;
int help_calls = 0;
void fake_help() {
    ++help_calls;
    for (;;) {
        int k = kbd_get(&input_context, KBD_NORMAL);
        help_keys.push_back(k);
        if (k == KEY_ESC) return;
    }
}

TEST_F(KbdTest, HotKeyInsideADialogRunsHelpAndTheDialogKeepsWaiting) {
    help_keys.clear();
    help_calls = 0;
    kbd_set_hot_key(KEY_F1, fake_help);
    char buffer[11] = "default";
    KeyScript typing;
    // F1 in the field opens help; F1 inside help reaches help as a key.
    typing.key(KEY_F1).key(KEY_F1).key(KEY_ESC).text("x").key(KEY_ENTER);
    int k = edit_field(5, 10, buffer, 10, 0x1F, 10);
    EXPECT_EQ(k, KEY_ENTER);
    EXPECT_STREQ(buffer, "x");   // the help keys never reached the field
    EXPECT_EQ(help_calls, 1);
    EXPECT_EQ(help_keys, (std::vector<int>{KEY_F1, KEY_ESC}));
}

TEST_F(KbdTest, HotKeyWorksInRawMode) {
    help_keys.clear();
    help_calls = 0;
    kbd_set_hot_key(KEY_F1, fake_help);
    KeyScript typing;
    typing.key(KEY_F1).key(KEY_ESC).text("y");
    // One call spans it all: F1 runs help, Esc ends help, and the same wait goes on to return y.
    EXPECT_EQ(kbd_get(&input_context, KBD_RAW), 'y');
    EXPECT_EQ(help_calls, 1);
}

std::string legend_calls;
void on_ctrl() { legend_calls += 'c'; }
void on_alt() { legend_calls += 'a'; }
void on_shift() { legend_calls += 's'; }
void on_plain() { legend_calls += 'p'; }
int idle_calls = 0;
void on_idle() { ++idle_calls; }

TEST_F(KbdTest, LegendFollowsTheShiftState) {
    legend_calls.clear();
    idle_calls = 0;
    input_context.on_ctrl = on_ctrl;
    input_context.on_alt = on_alt;
    input_context.on_shift = on_shift;
    input_context.on_plain = on_plain;
    input_context.on_idle = on_idle;
    // The steps build on each other, as a poll redraws only when the shift state differs from the
    // last one, when forced or when a refresh is asked for. Adding Alt to Ctrl redraws the Ctrl
    // legend for that reason.
    struct Step {
        uint8_t held;
        int force;
        int refresh;
        const char* legend;   // what is drawn by this poll
    };
    const Step steps[] = {
        {0, 1, 0, "p"},                            // forced
        {0, 0, 0, ""},                             // unchanged
        {SHIFT_CTRL, 0, 0, "c"},
        {SHIFT_CTRL | SHIFT_ALT, 0, 0, "c"},       // Ctrl wins
        {SHIFT_ALT | SHIFT_LEFT, 0, 0, "a"},       // then Alt
        {SHIFT_RIGHT, 0, 0, "s"},
        {SHIFT_RIGHT, 0, 1, "s"},                  // a refresh asked for redraws
        {SHIFT_RIGHT, 0, 0, ""},
        {SHIFT_CAPS_LOCK, 0, 0, "p"},              // a lock alone is the plain legend
    };
    int n = 0;
    for (const auto& s : steps) {
        legend_calls.clear();
        pc::set_shift_flags(s.held);
        input_context.legend_refresh = static_cast<int16_t>(s.refresh);
        kbd_poll_shift(&input_context, s.force);
        ++n;
        EXPECT_EQ(legend_calls, s.legend) << "step " << n;
        EXPECT_EQ(input_context.legend_refresh, 0);
    }
    EXPECT_EQ(idle_calls, n);

    // A missing handler for the state that applies draws nothing.
    input_context.on_alt = nullptr;
    legend_calls.clear();
    pc::set_shift_flags(SHIFT_ALT);
    kbd_poll_shift(&input_context, 0);
    EXPECT_EQ(legend_calls, "");
}

TEST_F(KbdTest, WaitingKeyReaderSwitchesTheLegend) {
    legend_calls.clear();
    input_context.on_alt = on_alt;
    input_context.on_plain = on_plain;
    pc::set_shift_flags(SHIFT_ALT);
    KeyScript typing;
    // then() types nothing and falls through to the next step. Without pause() the key would
    // arrive together with the released Alt, before the reader could poll again and draw the plain
    // legend.
    typing.then([] { pc::set_shift_flags(0); }).pause().word(0x1E61);
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'a');
    EXPECT_EQ(legend_calls, "ap");
}

TEST_F(KbdTest, ClockTextUsesATwelveHourDial) {
    struct Case {
        int hour, minute;
        const char* text;
    };
    // Hour 0 shows as 12 am, hour 12 as 12 pm, and 13 to 23 lose 12: 13:07 gives 01:07pm.
    const Case cases[] = {
        {0, 5, "[12:05am]"},  {1, 0, "[01:00am]"},  {11, 59, "[11:59am]"},
        {12, 0, "[12:00pm]"}, {13, 7, "[01:07pm]"}, {23, 59, "[11:59pm]"},
    };
    for (const auto& c : cases) {
        char text[16];
        kbd_clock_text(text, c.hour, c.minute);
        EXPECT_STREQ(text, c.text) << c.hour << ":" << c.minute;
    }
}

TEST_F(KbdTest, ClockIsDrawnAtTheEndOfTheTitleLine) {
    pc::clock_freeze(15, 4, 30, 0);
    kbd_show_clock();
    pc::clock_thaw();
    EXPECT_EQ(screen_text(0, 71, 9), "[03:04pm]");
    EXPECT_EQ(screen_attr(0, 71), cfg().clock_colour & 0xFF);
    EXPECT_EQ(screen_attr(0, 79), cfg().clock_colour & 0xFF);

    // Not while the cursor follows the selection.
    scr_clear(0x07);
    cursor_tracking = 1;
    kbd_show_clock();
    EXPECT_EQ(screen_text(0, 71, 9), std::string(9, ' '));
}

TEST_F(KbdTest, ClockIsTheIdleCallbackWhileWaiting) {
    input_context.on_idle = kbd_show_clock;
    pc::clock_freeze(0, 30, 0, 0);
    KeyScript typing;
    typing.word(0x1E61);
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'a');
    pc::clock_thaw();
    EXPECT_EQ(screen_text(0, 71, 9), "[12:30am]");
}

TEST_F(KbdTest, ReviewCursorMovesTheHardwareCursor) {
    cursor_tracking = 1;
    // Ctrl-Home must land on the a in column 4, passing over the brace in column 2; on the empty
    // row 24 it leaves the cursor where it is.
    scr_puts(5, 4, 0x07, "abc");
    scr_puts(5, 2, 0x07, "{");   // not a text character
    cur_set(5, 78);
    // Position expected once the key has been handled. At a screen edge the cursor stays put, and
    // Home goes back to where it started, (5, 78).
    struct Move {
        int key;
        int row, col;
    };
    const Move moves[] = {
        {KEY_RIGHT, 5, 79}, {KEY_RIGHT, 5, 79}, {KEY_UP, 4, 79},    {KEY_HOME, 5, 78},
        {KEY_CTRL_HOME, 5, 4}, {KEY_PGUP, 0, 0}, {KEY_UP, 0, 0},     {KEY_LEFT, 0, 0},
        {KEY_PGDN, 24, 0},  {KEY_DOWN, 24, 0},  {KEY_CTRL_HOME, 24, 0}, {KEY_F5, 24, 0},
        {KEY_DOWN, 24, 0},  {KEY_UP, 23, 0},
    };
    std::vector<std::pair<int, int>> seen, want;
    KeyScript typing;
    // Backquote starts the review and a second one ends it, putting the cursor back. In between
    // the reader uses up the movement keys, so kbd_get returns only at z.
    typing.word(0x2960);   // backquote
    for (const auto& m : moves) {
        typing.key(m.key).then([&seen] {
            int r, c;
            cur_get(r, c);
            seen.push_back({r, c});
        });
        want.push_back({m.row, m.col});
    }
    typing.word(0x2960).text("z");
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 'z');
    EXPECT_EQ(seen, want);
    int r, c;
    cur_get(r, c);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(c, 78);
    EXPECT_EQ(pc::headless()->beeps, "500/10 1000/10 1000/10 500/10 ");
}

TEST_F(KbdTest, BackquoteIsAKeyWithoutCursorTracking) {
    pc::key_stuff(0x2960);
    EXPECT_EQ(kbd_get(&input_context, KBD_NORMAL), 0x60);
}

TEST_F(KbdTest, WaitForTakesOnlyKeysOfTheSet) {
    pc::key_stuff(0x3B00);   // F1: no character
    pc::key_stuff(0x1E61);   // a
    pc::key_stuff(0x316E);   // n: not in the set
    pc::key_stuff(0x1579);   // y
    char got = 0;
    // The set holds Y but y is accepted, and comes back as typed. Keys outside the set are taken
    // from the buffer and dropped.
    EXPECT_EQ(kbd_wait_for(&got, "Yq"), 'y');
    EXPECT_EQ(got, 'y');
    EXPECT_EQ(pc::keys_waiting(), 0);
}

TEST_F(KbdTest, FlushEmptiesTheBiosBuffer) {
    for (int i = 0; i < 5; ++i) pc::key_stuff(0x1E61);
    kbd_flush();
    EXPECT_EQ(pc::keys_waiting(), 0);
}

TEST_F(KbdTest, NoMultitaskerOnThePlainMachine) {
    EXPECT_EQ(mt_detect(0xB800), 0xB800);
    EXPECT_FALSE(mt_windows || mt_os2 || mt_desqview);
    pc::headless()->on_starved = [] {};   // the wait for a key passes without one
    mt_release();   // nothing to release to; only waits
}

TEST_F(KbdTest, WindowsIsFoundByItsVersionAndGetsTheTimeSlice) {
    static int answer = 0;
    static int releases = 0;
    // Plays the part of Windows on the multiplex interrupt: 0x1600 asks for the version, 0x1680
    // gives up the time slice. Returning false leaves other calls unanswered by this handler.
    pc::multiplex_register(0x16, [](Regs& r) {
        if (r.ax == 0x1600) {
            r.set_al(static_cast<uint8_t>(answer));
            return true;
        }
        if (r.ax == 0x1680) {
            ++releases;
            r.set_al(0);
            return true;
        }
        return false;
    });
    struct Case {
        int al;
        bool windows;
    };
    const Case cases[] = {{0x00, false}, {0x80, false}, {0x10, false}, {0xFF, false},
                          {0x01, false}, {0x02, false}, {0x03, true},  {0x04, true}};
    for (const auto& c : cases) {
        answer = c.al;
        mt_detect(0xB800);
        EXPECT_EQ(mt_windows != 0, c.windows) << "AL " << c.al;
    }
    answer = 4;
    mt_detect(0xB800);
    releases = 0;
    // The setting decides: Y passes one release on, N leaves the count at 1.
    cfg().release_idle_time = 'Y';
    pc::headless()->on_starved = [] {};
    mt_release();
    EXPECT_EQ(releases, 1);
    cfg().release_idle_time = 'N';
    mt_release();
    EXPECT_EQ(releases, 1);
    // mt_windows is global, so a last detection without Windows clears it for later tests.
    answer = 0;
    mt_detect(0xB800);
}

}  // namespace
