// The mouse through the model's driver (INT 33h), the Ctrl-C / Break
// intercept and the critical-error handler, as the key reader and the
// screens see them.
#include "ui/mouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/settings.h"
#include "key_script.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_clock.h"
#include "pc/drivers/mouse_driver.h"
#include "pc/interrupts.h"
#include "screen_fixture.h"
#include "ui/break_hooks.h"
#include "ui/critical.h"
#include "ui/kbd.h"
#include "ui/macro.h"
#include "ui/screen.h"
#include "ui/video_state.h"

namespace {

// One bit per button, so reports can be OR-ed: R | L is 3, and all three together give the mask 7
// that a three-button driver leaves in kbd_mouse_button_mask.
constexpr uint8_t L = 1, R = 2, M = 4;

class MouseTest : public ScreenTest {
protected:
    // The button count has to be known before the machine boots. A subclass therefore sets
    // buttons_ in its constructor, which gtest runs before SetUp.
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.mouse = buttons_;
        return s;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        kbd_reset();
        mac_reset();
        cfg() = cfg_default_image();
        cfg().mouse = 'Y';
        pc::clock_freeze(10, 0, 0, 0);
        // Runs after the configuration is filled in, because start-up also writes to it:
        // cfg().mouse turns to 'N' when no driver answers, and reloading the image afterwards
        // would hide that.
        start_mouse();
    }
    void TearDown() override {
        // Some hooks capture a test's locals by reference. Those are gone by now, so the hook is
        // dropped before anything else can wait for a key.
        pc::headless()->on_starved = nullptr;
        mouse_set_legend(nullptr);
        // Tests that hook the vectors may leave them hooked, and one of them ends in an exception.
        // Unhooking twice does no harm, so this call needs no condition.
        break_unhook();
        kbd_reset();
        vid_mouse_restore = nullptr;
        pc::clock_thaw();
        ScreenTest::TearDown();
    }
    // What start-up does once the configuration asks for the mouse.
    void start_mouse(bool soft = false) {
        mouse_init_wanted = true;
        mouse_use_soft_reset = soft;
        mouse_startup();
        // The layout depends on what start-up found: with a mouse the bottom row belongs to the
        // bar and the legend sits on row 23, without one the legend takes row 24.
        vid_set_layout(input_context.mouse_present != 0);
        if (input_context.mouse_present) {
            mouse_set_rows();
            mouse_set_speed();
        }
    }
    static int get() { return kbd_get(&input_context, KBD_NORMAL); }

    int buttons_ = 3;
};

class TwoButtonMouseTest : public MouseTest {
protected:
    TwoButtonMouseTest() { buttons_ = 2; }
};

TEST_F(MouseTest, StartupResetsTheDriverAndHandsTheReaderItsCalls) {
    EXPECT_EQ(input_context.mouse_present, 1);
    EXPECT_EQ(input_context.buttons, 3);
    EXPECT_EQ(kbd_mouse_button_mask, 7);
    EXPECT_EQ(kbd_mouse_to_key, &mouse_to_key);
    EXPECT_EQ(legend_row, 23);
    pc::MouseDriverView d = pc::mouse_driver_view();
    EXPECT_EQ(d.resets, 1);
    // The range is in pixels, eight to a text row: 25 rows give 0 to 199.
    EXPECT_EQ(d.y_max, 25 * 8 - 1);
    EXPECT_EQ(d.mickeys_x, 7);
    EXPECT_EQ(d.mickeys_y, 7);

    // After a child program: range, speed and the last position come back.
    input_context.mouse_row = 12;
    input_context.mouse_col = 40;
    mouse_move(0, 0);
    Regs r;
    // INT 33h function 0Fh sets the mickey ratio. Changing it from 7 to 16, after moving the
    // pointer away, gives vid_restore something real to put back.
    r.ax = 0x000F;
    r.cx = r.dx = 16;
    int33(r);
    vid_restore();
    d = pc::mouse_driver_view();
    EXPECT_EQ(d.mickeys_x, 7);
    // The saved cell becomes pixels again: column 40 gives 320 and row 12 gives 96.
    EXPECT_EQ(d.x, 40 * 8);
    EXPECT_EQ(d.y, 12 * 8);
    EXPECT_LT(d.pointer_count, 0);   // hidden again
}

// With two buttons the mask is L | R = 3, so a middle press (4) has no bit left after masking.
TEST_F(TwoButtonMouseTest, TwoButtonsKeepTheMaskAtThree) {
    EXPECT_EQ(input_context.buttons, 2);
    EXPECT_EQ(kbd_mouse_button_mask, 3);
    // The middle button does not exist: the reader only sees the key.
    KeyScript s;
    s.mouse({M}, 10, 10).mouse({0}, 10, 10).text("q");
    EXPECT_EQ(get(), 'q');
}

TEST_F(MouseTest, NoDriverOrAnIretLeavesTheMouseOff) {
    // The vector at a bare IRET: nobody there.
    FarPtr iret = pc::rom_code_address();
    pc::wr8(iret.linear(), 0xCF);
    dos_set_vector(0x33, iret);
    // SetUp has already found a mouse. Clearing the context makes sure that the zeros checked
    // below come from the new detection and not from stale fields.
    input_context = InputContext{};
    EXPECT_EQ(mouse_detect(&input_context), 0);
    start_mouse();
    EXPECT_EQ(input_context.mouse_present, 0);
    EXPECT_EQ(cfg().mouse, 'N');
    EXPECT_EQ(legend_row, 24);

    boot(pc::Settings{});   // PC_MOUSE=0 as on a terminal without one
    EXPECT_EQ(mouse_detect(&input_context), 0);
}

TEST_F(MouseTest, TheSoftwareResetWhenConfigured) {
    // SetUp has already reset the driver once, so the test counts from here instead of expecting a
    // fixed number.
    int before = pc::mouse_driver_view().resets;
    start_mouse(true);
    EXPECT_EQ(pc::mouse_driver_view().resets, before + 1);
    EXPECT_EQ(input_context.mouse_present, 1);
}

TEST_F(MouseTest, TheBarIsOnTheBottomRowWhileTheReaderWaits) {
    std::string bar;
    int colour = -1;
    KeyScript s;
    // The step runs inside get(), while the reader is waiting and the bar is on the screen. The
    // "q" comes only afterwards and lets the call return.
    s.then([&] {
         bar = text(24, 0, 80);
         colour = attr(24, 79);
     }).text("q");
    EXPECT_EQ(get(), 'q');
    EXPECT_EQ(bar, std::string(kMouseBar, 80));
    // The arrows are the code page 437 characters 18h, 19h, 1Bh and 1Ah. Each label is three cells
    // wide, which gives columns 0 to 11, the same ranges the label test clicks on.
    EXPECT_EQ(bar.substr(0, 12), "[\x18][\x19][\x1B][\x1A]");
    EXPECT_EQ(colour, colour_attr(cfg().pick_colour));
}

// A click (pressed and released between two reads) on each label of the
// bar gives its key once.
TEST_F(MouseTest, EveryLabelOfTheBarGivesItsKey) {
    // The ranges join without a gap from column 0 to 79. Clicking the first and last column of
    // each one catches a boundary that is off by one on either side.
    const struct {
        int first, last, key;
    } labels[] = {
        {0, 2, KEY_UP},       {3, 5, KEY_DOWN},    {6, 8, KEY_LEFT},   {9, 11, KEY_RIGHT},
        {12, 16, KEY_PGUP},   {17, 21, KEY_PGDN},  {22, 28, KEY_ENTER}, {29, 33, KEY_ESC},
        {34, 37, KEY_CTRL_A}, {38, 41, KEY_SPACE}, {42, 44, 'Y'},      {45, 47, 'N'},
        {48, 51, KEY_F9},     {52, 57, KEY_F1},    {58, 63, KEY_HOME}, {64, 68, KEY_END},
        {69, 73, KEY_TAB},    {74, 79, KEY_ALT_Q},
    };
    for (const auto& l : labels) {
        for (int col : {l.first, l.last}) {
            KeyScript s;
            s.mouse({L, 0}, 24, col).text("q");
            EXPECT_EQ(get(), l.key) << "column " << col;
            // The second read must find the typed "q". A click that repeated its key, or left a
            // release behind, would show up here.
            EXPECT_EQ(get(), 'q') << "column " << col;
        }
    }
}

TEST_F(MouseTest, HoldingARepeatLabelRepeatsItsKey) {
    KeyScript s;
    // Column 18 lies in the PgDn label (17 to 21). The press and the two pauses with the button
    // still down must give three keys, and the release must add none before the "q".
    s.mouse({L}, 24, 18).pause().pause().mouse({0}, 24, 18).text("q");
    std::vector<int> keys;
    for (int k = get(); k != 'q'; k = get()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<int>{KEY_PGDN, KEY_PGDN, KEY_PGDN}));
}

TEST_F(MouseTest, ButtonsAndPlaces) {
    // The outer list of reports is a sequence of script steps, the inner one what arrives within a
    // single step. A right press cannot give Esc at once: if the left button joins in the next
    // step, the one key expected is KEY_MOUSE_MENU, with no Esc ahead of it.
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> reports;   // one step each
        int row, col;
        int key;
    } cases[] = {
        {"right alone", {{R}, {0}}, 10, 10, KEY_ESC},
        {"right, then left too", {{R}, {R | L}, {0}}, 10, 10, KEY_MOUSE_MENU},
        {"both in one read", {{L, L | R, R, 0}}, 10, 10, KEY_MOUSE_MENU},
        {"middle of three", {{M}, {0}}, 10, 10, KEY_MOUSE_MENU},
        {"left in the work area", {{L, 0}}, 7, 33, KEY_MOUSE_CLICK},
        {"left on the legend row without a table", {{L, 0}}, 23, 3, KEY_MOUSE_CLICK},
    };
    for (const auto& c : cases) {
        KeyScript t;
        for (const auto& step : c.reports) t.mouse(step, c.row, c.col);
        t.text("q");
        EXPECT_EQ(get(), c.key) << c.what;
        // KEY_MOUSE_CLICK says nothing about the place, so the screens depend on the reader
        // leaving the clicked cell in input_context.
        if (c.key == KEY_MOUSE_CLICK) {
            EXPECT_EQ(input_context.mouse_row, c.row) << c.what;
            EXPECT_EQ(input_context.mouse_col, c.col) << c.what;
        }
        EXPECT_EQ(get(), 'q') << c.what;
    }
}

// Globals, because the hot-key handler is a plain function pointer and cannot carry captured
// state.
int help_runs = 0;
int key_inside_help = 0;
void fake_help() {
    ++help_runs;
    // Reads a key from within the outer kbd_get, so the reader has to stand being entered again
    // while a hot key runs.
    key_inside_help = kbd_get(&input_context, KBD_NORMAL);
}

TEST_F(MouseTest, TheLegendTableAndTheHelpFromAClick) {
    // The first two numbers are the columns of an entry, both included: column 9 falls in 7 to 11
    // and gives F2, column 6 falls between the entries. The row of zeros closes the table.
    static const LegendSpot spots[] = {{0, 5, 1, KEY_F1}, {7, 11, 1, KEY_F2}, {0, 0, 0, 0}};
    mouse_set_legend(spots);
    kbd_set_hot_key(KEY_F1, fake_help);
    help_runs = 0;
    {
        KeyScript s;
        s.mouse({L, 0}, 23, 9).text("q");
        EXPECT_EQ(get(), KEY_F2);
        EXPECT_EQ(get(), 'q');
    }
    {
        // Between the entries: the click goes to the screen.
        KeyScript s;
        s.mouse({L, 0}, 23, 6).text("q");
        EXPECT_EQ(get(), KEY_MOUSE_CLICK);
        EXPECT_EQ(get(), 'q');
    }
    // F1 runs the help instead of giving the key; a left press inside it
    // scrolls; the screen below waits on for its own key.
    for (int row : {23, 24}) {
        int col = row == 23 ? 2 : 54;   // the legend's F1, the bar's [Help]
        help_runs = 0;
        KeyScript s;
        // The first click starts the help and the second is read inside it. There a left press in
        // the work area gives KEY_UP, where the same press outside gives KEY_MOUSE_CLICK. Only the
        // "q" reaches the outer get().
        s.mouse({L, 0}, row, col).mouse({L, 0}, 10, 10).text("q");
        EXPECT_EQ(get(), 'q') << row;
        EXPECT_EQ(help_runs, 1) << row;
        EXPECT_EQ(key_inside_help, KEY_UP) << row;
        EXPECT_EQ(mouse_hot_key_from_click, 0);
    }
    mouse_set_legend(nullptr);
    KeyScript s;
    s.mouse({L, 0}, 23, 9).text("q");
    EXPECT_EQ(get(), KEY_MOUSE_CLICK);
}

// ---- Ctrl-C and Ctrl-Break ----------------------------------------------------

constexpr uint16_t kCtrlC = 0x2E03;

TEST_F(MouseTest, TheInterceptKeepsCtrlCFromTheBufferAndRestoresTheVectors) {
    FarPtr int09 = dos_get_vector(0x09);
    FarPtr int1b = dos_get_vector(0x1B);
    break_hook();
    // A second hook must not save the intercept's own handlers as the old vectors, or the
    // comparison after break_unhook would fail.
    break_hook();   // already on: nothing changes
    EXPECT_TRUE(break_hooked());
    EXPECT_NE(dos_get_vector(0x09).raw(), int09.raw());

    EXPECT_TRUE(pc::key_stuff(kCtrlC, SHIFT_CTRL));
    uint16_t k = 0;
    EXPECT_FALSE(bios_peek_key(k));
    EXPECT_EQ(ctrl_break_flag, 1);
    // A C without Ctrl, and any other key, reach the BIOS.
    ctrl_break_flag = 0;
    EXPECT_TRUE(pc::key_stuff(0x2E63));
    ASSERT_TRUE(bios_peek_key(k));
    EXPECT_EQ(k, 0x2E63);
    EXPECT_EQ(ctrl_break_flag, 0);
    kbd_flush();

    Regs r;
    EXPECT_TRUE(pc::call_vector(0x1B, r));
    // The two sources leave different values in the flag: Ctrl-C from the keyboard sets 1,
    // Ctrl-Break through INT 1Bh sets 0xFFFF.
    EXPECT_EQ(ctrl_break_flag, 0xFFFF);
    ctrl_break_flag = 0;

    break_unhook();
    break_unhook();
    EXPECT_FALSE(break_hooked());
    EXPECT_EQ(dos_get_vector(0x09).raw(), int09.raw());
    EXPECT_EQ(dos_get_vector(0x1B).raw(), int1b.raw());
    EXPECT_TRUE(pc::key_stuff(kCtrlC, SHIFT_CTRL));
    EXPECT_TRUE(bios_peek_key(k));
}

TEST_F(MouseTest, CtrlCWhileWaitingAsksAndNGoesOnWaiting) {
    break_hook();
    pattern();
    std::string before = snapshot();
    std::vector<std::string> box;
    int colour = -1;
    KeyScript s;
    // The script follows one single get(): Ctrl-C opens the box, "x" is ignored, "n" closes it and
    // the five top rows (160 bytes each, character and attribute) are compared with the picture
    // from before. The bar on row 24 lies outside that part.
    s.word(kCtrlC, SHIFT_CTRL)
        .then([&] {
            for (int r = 2; r <= 4; ++r) box.push_back(text(r, 2, 29));
            colour = attr(3, 3);
        })
        .text("x")   // not an answer
        .text("n")
        .then([&] { EXPECT_EQ(snapshot().substr(0, 5 * 160), before.substr(0, 5 * 160)); })
        .text("q");
    EXPECT_EQ(get(), 'q');
    ASSERT_EQ(box.size(), 3u);
    EXPECT_NE(box[0].find("CTRL-C/BREAK INTERCEPT"), std::string::npos) << box[0];
    // Position 0 is the cell at column 2, ahead of the text, so the question starts at position 1.
    EXPECT_EQ(box[1].substr(1, 21), "Exit TRUX (Y or N)?->");
    EXPECT_EQ(colour, colour_attr(cfg().prompt_colour));
    EXPECT_EQ(ctrl_break_flag, 0);
}

TEST_F(MouseTest, YesEndsTheProgramWithExitCodeZero) {
    break_hook();
    ctrl_break_flag = 0xFFFF;   // Ctrl-Break
    KeyScript s;
    s.pause().text("Y");   // keys typed before the box are flushed
    // Answering yes leaves get() by an exception. The start value of -1 makes the test fail as
    // well if get() simply returns.
    int code = -1;
    try {
        get();
    } catch (const pc::ProcessExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
}

// ---- Critical errors ----------------------------------------------------------

TEST_F(MouseTest, ProbingADriveThatIsNotReady) {
    const struct {
        const char* path;
        int result;
        const char* line;
    } cases[] = {
        {"a:\\FILE.ZIP", 1, "Critical Error=2 on drive A: Function cancelled."},   // a floppy drive without an image
        {"Q:", 1, "Critical Error=2 on drive Q: Function cancelled."},             // not mapped
        {"T:\\", 0, nullptr},
        {"NAME.ZIP", 0, nullptr},
        {"1:\\X", 0, nullptr},
    };
    FarPtr int24 = dos_get_vector(0x24);
    for (const auto& c : cases) {
        std::string shown;
        // Runs when the error box waits for a key: it keeps the top four rows and presses Enter.
        // If no box appears, nothing waits and shown stays empty, which is how the drives without
        // an error are checked.
        pc::headless()->on_starved = [&] {
            for (int r = 0; r < 4; ++r) shown += text(r, 0, 80) + "\n";
            pc::key_stuff(0x1C0D);
        };
        EXPECT_EQ(crit_probe(c.path), c.result) << c.path;
        if (c.line) {
            EXPECT_NE(shown.find(c.line), std::string::npos) << shown;
            EXPECT_NE(shown.find("Drive Not Ready"), std::string::npos) << shown;
        } else {
            EXPECT_EQ(shown, "") << c.path;
        }
        // The probe has to put back the INT 24h vector and clear the record on both paths, or the
        // next case would start with the last one's error.
        EXPECT_EQ(dos_get_vector(0x24).raw(), int24.raw()) << c.path;
        EXPECT_EQ(crit_record.happened, 0) << c.path;
    }
}

TEST_F(MouseTest, ADeviceErrorIsRecordedAndReportedWithTheDevicesName) {
    crit_hook();
    // A DOS device header is 18 bytes long, with the name at offset 10 padded with blanks to eight
    // characters. BP:SI points to it when the handler is called.
    FarPtr header = pc::static_alloc(18);
    std::memcpy(header.host() + 10, "PRN     ", 8);
    Regs r;
    r.ax = 0xB901;      // a device, writing, fail/retry/ignore allowed; AL 1
    r.di = 0x0009;      // out of paper
    r.bp = header.seg;
    r.si = header.off;
    ASSERT_TRUE(pc::call_vector(0x24, r));
    crit_unhook();
    EXPECT_EQ(r.al(), 3);   // fail the call (DOS 3 or later)
    EXPECT_EQ(crit_record.happened, 1);
    EXPECT_EQ(crit_record.code, 9);
    EXPECT_EQ(crit_record.write, 1);
    // AH is B9h, and bits 3 to 5 hold the permitted answers: B9h shifted right by 3 is 17h, and
    // its low three bits are 7.
    EXPECT_EQ(crit_record.actions, 7);
    // AL was 1, but with bit 7 of AH set it names no drive, so the record keeps 0.
    EXPECT_EQ(crit_record.drive, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(crit_record.device_header) + 10, 8), "PRN     ");

    std::string shown;
    pc::headless()->on_starved = [&] {
        for (int row = 0; row < 4; ++row) shown += text(row, 0, 80) + "\n";
        pc::key_stuff(0x1C0D);
    };
    EXPECT_EQ(crit_report(), 1);
    EXPECT_NE(shown.find("Critical Error=9 on device PRN     , Function cancelled."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Printer Out Of Paper"), std::string::npos) << shown;
    EXPECT_EQ(crit_report(), 0);   // the record was cleared

    EXPECT_STREQ(crit_text(0), "Write Protect Error");
    EXPECT_STREQ(crit_text(12), "General Failure");
    // A code beyond the table gets the text of the last entry, number 12, instead of reading past
    // the end.
    EXPECT_STREQ(crit_text(200), "General Failure");
}

}  // namespace
