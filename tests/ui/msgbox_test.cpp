/*
 * Runs the message boxes against the model screen: questions, info and error boxes, the box for a
 * program's exit code and the bare yes/no prompt. The fixture paints a pattern, places the cursor
 * and keeps a snapshot, and most tests end by checking that both came back. Keys are either typed
 * ahead or supplied by the on_starved hook, which runs once the box has no key left to read. That
 * hook also stores the screen in shown_, and the shown_ helpers read the box from there after it
 * has closed. shown_ is filled only while empty, so a test that looks at a second box clears it
 * first.
 */
#include "ui/msgbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "config/archivers.h"
#include "config/config_block.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dos_clock.h"
#include "pc/host/backend.h"
#include "screen_fixture.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/screen.h"

namespace {

// The high byte is the scan code, the low byte the character. Keys without a character have 0
// there and come back from the boxes as 100h plus the scan code: F3 as 0x13D, F10 as 0x144.
constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, F3 = 0x3D00, F10 = 0x4400;
constexpr uint16_t k_y = 0x1579, k_Y = 0x1559, k_n = 0x316E, k_N = 0x314E, k_x = 0x2D78, k_r = 0x1372,
                   k_q = 0x1071, UP = 0x4800;

class MsgBoxTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        saved_archiver_ = CurrentArchiver;
        // A fixed letter other than 'L', because msg_error_code shows no box for code 1 of an 'L'
        // archive. The old record is saved above, since this one is global.
        CurrentArchiver.type_letter = 'Z';
        pc::clock_freeze(10, 0, 0, 0);
        pattern();
        cur_set(20, 10);
        cur_show(CURSOR_UNDERLINE);
        // Taken last, once the pattern is drawn and the cursor placed, so it is the exact picture
        // each box has to restore.
        before_ = snapshot();
    }
    void TearDown() override {
        pc::headless()->on_starved = nullptr;
        CurrentArchiver = saved_archiver_;
        cursor_tracking = 0;
        PcTest::TearDown();
    }
    // When the box first waits for a key: keep what it shows, then type.
    void answer_when_waiting(std::vector<uint16_t> keys) {
        // The keys are captured by value, because the hook runs long after this function has
        // returned.
        pc::headless()->on_starved = [this, keys] {
            if (shown_.empty()) {
                shown_ = snapshot();
                bios_while_waiting_ = video_state.bios_output;
                prompt_flag_while_waiting_ = yes_no_prompt_active;
            }
            for (uint16_t k : keys) pc::key_stuff(k);
            pc::headless()->on_starved = nullptr;
        };
    }
    static void type(std::vector<uint16_t> keys) {
        for (uint16_t k : keys) pc::key_stuff(k);
    }
    // A cell of the screen the box showed.
    uint8_t shown_ch(int r, int c) const { return static_cast<uint8_t>(shown_[static_cast<size_t>(r * 160 + c * 2)]); }
    // Each cell takes two bytes, the character and then its attribute: row 5, column 1 has its
    // attribute at 5 * 160 + 2 + 1 = 803.
    uint8_t shown_attr(int r, int c) const {
        return static_cast<uint8_t>(shown_[static_cast<size_t>(r * 160 + c * 2 + 1)]);
    }
    std::string shown_text(int r, int c, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>(shown_ch(r, c + i));
        return s;
    }
    void expect_screen_and_cursor_back() {
        EXPECT_EQ(snapshot(), before_);
        int row = 0, col = 0;
        // cur_get returns 0 for a visible cursor and 1 for a hidden one.
        EXPECT_EQ(cur_get(row, col), 0);
        EXPECT_EQ(row, 20);
        EXPECT_EQ(col, 10);
    }

    std::string before_, shown_;
    uint16_t bios_while_waiting_ = 0, prompt_flag_while_waiting_ = 0;
    // The start value -1 is no possible result, so a hook that did not run cannot pass for a
    // correct reading.
    int hidden_while_waiting_ = -1, row_while_waiting_ = -1, col_while_waiting_ = -1;
    ArchiverDef saved_archiver_;
};

TEST_F(MsgBoxTest, AskReturnsTheAnswerKey) {
    // Esc is listed as an answer key like any other. Letters match in either case and come back as
    // capitals, the default included: "n" gives 'N'.
    const char* yn = "YN\x1b";
    struct Case {
        std::vector<uint16_t> typed;
        const char* keys;
        const char* def;
        int answer;
    } cases[] = {
        {{ENTER}, yn, "Y", 'Y'},
        {{ENTER, k_n}, yn, nullptr, 'N'},          // no default: Enter is ignored
        {{ENTER}, "\rYN", nullptr, 0x0D},          // unless it is an answer key
        {{k_y}, yn, nullptr, 'Y'},
        {{k_Y}, yn, "N", 'Y'},
        {{ESC}, yn, "Y", 0x1B},
        {{k_x, F3, UP, k_r}, "NR\x1b", nullptr, 'R'},
        {{ENTER}, "YN", "n", 'N'},
        {{k_q}, nullptr, nullptr, 'Q'},            // no answer keys: the first key
        {{F3}, nullptr, "Y", 0x13D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        type(c.typed);
        EXPECT_EQ(msg_ask("QUESTION", "(Y or N)->", c.keys, c.def), c.answer);
        // Keys that are no answer must be read and dropped, not left in the buffer for the next
        // reader.
        EXPECT_EQ(pc::keys_waiting(), 0);
        expect_screen_and_cursor_back();
    }
}

TEST_F(MsgBoxTest, AskDrawsTheQuestionBox) {
    answer_when_waiting({ENTER});
    int attr = cfg().prompt_colour & 0xFF;
    ASSERT_EQ(msg_ask("Delete?", "(Y or N)->", "YN\x1b", "N"), 'N');
    EXPECT_EQ(shown_ch(5, 1), 0xD5);
    EXPECT_EQ(shown_ch(7, 76), 0xBE);
    EXPECT_EQ(shown_attr(6, 40), attr);
    EXPECT_EQ(shown_text(5, 34, 9), "[Delete?]");   // 1 + (76 - 9) / 2
    // The default letter is shown right behind the prompt: ten characters of "(Y or N)->" and then
    // the N.
    EXPECT_EQ(shown_text(6, 2, 11), "(Y or N)->N");
    EXPECT_EQ(shown_attr(8, 2), 0x07);               // shadow
    EXPECT_EQ(shown_attr(6, 77), 0x07);
    EXPECT_NE(shown_ch(7, 2), '{');                  // no mouse: no answer letters
    expect_screen_and_cursor_back();
}

TEST_F(MsgBoxTest, AskShowsTheAnswerLettersWhenAMouseIsPresent) {
    input_context.mouse_present = 1;
    answer_when_waiting({k_y});
    int attr = cfg().prompt_colour & 0xFF;
    EXPECT_EQ(msg_ask("Q", "Go?", "YN\x1b", nullptr), 'Y');
    input_context.mouse_present = 0;
    // Three answer keys are passed, but Esc has no letter to show, so only Y and N stand between
    // the braces.
    EXPECT_EQ(shown_text(7, 2, 4), "{YN}");
    // Column 2 holds the brace, so column 3 is the Y, drawn with foreground and background
    // exchanged to mark it as something to click.
    EXPECT_EQ(shown_attr(7, 3), msg_swap_attr(attr));
    expect_screen_and_cursor_back();
}

// One click at a cell, then none: what the mouse code reports to the reader.
int click_row = 0, click_col = 0, clicks_left = 0;
void read_click(InputContext* ctx) {
    ctx->button_state = clicks_left > 0 ? 1 : 0;
    ctx->mouse_row = static_cast<int16_t>(click_row);
    ctx->mouse_col = static_cast<int16_t>(click_col);
}
// The count drops on each call, so the click is given once. Later calls find it at or below zero
// and report no key.
int click_key(InputContext*) { return clicks_left-- > 0 ? KEY_MOUSE_CLICK : 0; }

TEST_F(MsgBoxTest, AClickOnAnAnswerLetterAnswersWithIt) {
    struct Case {
        int row, col;
        std::vector<uint16_t> then_typed;
        int answer;
    } cases[] = {
        {7, 4, {}, 'N'},        // "{YN}" from column 2
        {7, 3, {}, 'Y'},
        {7, 2, {k_n}, 'N'},     // the brace is no answer
        {6, 3, {k_y}, 'Y'},     // only the bottom row counts
    };
    input_context.mouse_present = 1;
    kbd_mouse_read = read_click;
    kbd_mouse_to_key = click_key;
    for (const Case& c : cases) {
        // Row and column are packed into one number for the trace: 704 means row 7, column 4.
        SCOPED_TRACE(c.col + c.row * 100);
        click_row = c.row;
        click_col = c.col;
        clicks_left = 1;
        // These keys are typed only if the box is still waiting after the click. That is how a
        // click beside the letters ends.
        answer_when_waiting(c.then_typed);
        EXPECT_EQ(msg_ask("Q", "Go?", "YN\x1b", nullptr), c.answer);
    }
    kbd_mouse_read = nullptr;
    kbd_mouse_to_key = nullptr;
    input_context.mouse_present = 0;
}

TEST_F(MsgBoxTest, SwappedAttributeExchangesForegroundAndBackground) {
    // Only the three colour bits change places; blink (bit 7) and intensity (bit 3) stay. In 1Eh
    // the background is 1 and the foreground 6 plus intensity, so the result has background 6 and
    // foreground 1 plus intensity: 69h.
    struct Case {
        int in, out;
    } cases[] = {{0x70, 0x07}, {0x1E, 0x69}, {0xF8, 0x8F}, {0x5E, 0x6D}};
    for (const Case& c : cases) EXPECT_EQ(msg_swap_attr(c.in), c.out) << c.in;
}

TEST_F(MsgBoxTest, InfoWithSecondsWaitsAndLeavesTheKeys) {
    type({k_y, k_n});
    DosTime t0 = dos_get_time();
    EXPECT_EQ(msg_info("line one", "line two", nullptr, 2), 0);
    DosTime t1 = dos_get_time();
    // Works in hundredths of a second. The clock starts at 10:00:00, so two seconds do not cross a
    // minute and the minutes can be left out.
    int waited = (t1.second - t0.second) * 100 + t1.hundredths - t0.hundredths;
    EXPECT_GE(waited, 200);
    EXPECT_LE(waited, 210);
    // A timed box must not take the keys typed ahead; they belong to whatever reads next.
    EXPECT_EQ(pc::keys_waiting(), 2);
    expect_screen_and_cursor_back();
}

TEST_F(MsgBoxTest, InfoWithoutSecondsReturnsTheKey) {
    answer_when_waiting({F10});
    EXPECT_EQ(msg_info("No compression file", "", "Press F10 to create a new comp. file", 0), 0x144);
    int attr = cfg().message_colour & 0xFF;
    EXPECT_EQ(shown_attr(1, 5), attr);
    EXPECT_NE(shown_text(0, 0, 80).find("[INFO/WARNING MESSAGE]"), std::string::npos);
    // The third text goes into the bottom border in brackets, in the place where the error box has
    // "[Press any key to continue]".
    EXPECT_NE(shown_text(3, 0, 80).find("[Press F10 to create a new comp. file]"), std::string::npos);
    expect_screen_and_cursor_back();
}

TEST_F(MsgBoxTest, ErrorLinesAreCentredAndCutTo78) {
    std::string longline;
    for (int i = 0; i < 100; ++i) longline += static_cast<char>('A' + i % 26);
    answer_when_waiting({k_x});
    EXPECT_EQ(msg_error(longline.c_str(), "abc"), 0);
    EXPECT_EQ(shown_text(1, 1, 78), longline.substr(0, 78));
    EXPECT_EQ(shown_ch(1, 79), 0xB3);
    // The inside is 78 cells wide. "abc" leaves 75 blanks, and the odd one goes to the right: 37
    // before, 38 after.
    EXPECT_EQ(shown_text(2, 1, 78), std::string(37, ' ') + "abc" + std::string(38, ' '));
    EXPECT_EQ(shown_attr(2, 40), 0x4F);
    EXPECT_EQ(shown_text(0, 32, 15), "[ERROR MESSAGE]");
    EXPECT_EQ(shown_text(3, 26, 27), "[Press any key to continue]");
    // Style 0: no shadow on row 4.
    EXPECT_EQ(shown_text(4, 0, 80), text(4, 0, 80));
    EXPECT_EQ(shown_attr(4, 5), attr(4, 5));
    EXPECT_EQ(pc::keys_waiting(), 0);
    expect_screen_and_cursor_back();
}

TEST_F(MsgBoxTest, InfoTakesALineFormattedInThePrintfBuffer) {
    buf_format(line_buf, sizeof line_buf, "%s", "from the shared buffer");
    answer_when_waiting({k_x});
    // Both lines point into line_buf itself. If the box formatted anything there before it had
    // drawn them, one of the rows would show the wrong text.
    msg_info(line_buf, line_buf, nullptr, 0);
    EXPECT_EQ(shown_text(1, 29, 22), "from the shared buffer");
    EXPECT_EQ(shown_text(2, 29, 22), "from the shared buffer");
}

TEST_F(MsgBoxTest, ErrorCodeIsSuppressedForCodeOneOfAnLzhArchive) {
    struct Case {
        char type;
        int code;
        bool shown;
    } cases[] = {{'L', 1, false}, {'Z', 1, true}, {'L', 2, true}, {'R', 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + std::to_string(c.code));
        CurrentArchiver.type_letter = c.type;
        shown_.clear();
        answer_when_waiting({k_x});
        type({k_n});   // a key already waiting is read by a box that is shown
        EXPECT_EQ(msg_error_code(c.code, "PKUNZIP"), c.shown ? c.code : 0);
        // The waiting key tells the two cases apart: a box that is shown reads it, a suppressed
        // one leaves it in the buffer and returns 0.
        EXPECT_EQ(pc::keys_waiting(), c.shown ? 0 : 1);
        // Takes back the prepared answer, which stays armed when the waiting key was enough.
        // Otherwise it would type into a later case.
        pc::headless()->on_starved = nullptr;
        while (pc::keys_waiting()) bios_read_key();
        expect_screen_and_cursor_back();
    }
}

TEST_F(MsgBoxTest, ErrorCodeBoxShowsTheCodeAndForMinusOneTheReason) {
    // For code -1 the box takes its reason from errno, so the value has to be set before the call.
    errno = ENOENT;
    answer_when_waiting({k_x});
    EXPECT_EQ(msg_error_code(-1, "ARJ.EXE"), -1);
    EXPECT_EQ(shown_text(1, 1, 13), "ERROR CODE=-1");
    std::string reason = std::string("Program ARJ.EXE ") + std::strerror(ENOENT);
    EXPECT_EQ(shown_text(2, 1, static_cast<int>(reason.size())), reason);
    EXPECT_EQ(shown_ch(0, 0), 0xD5);
    EXPECT_EQ(shown_ch(3, 61), 0xBE);
    EXPECT_EQ(shown_attr(4, 1), 0x07);    // shadow below
    EXPECT_EQ(shown_attr(1, 62), 0x07);   // and right
    EXPECT_EQ(shown_text(0, 23, 15), "[ERROR MESSAGE]");
    expect_screen_and_cursor_back();

    shown_.clear();
    answer_when_waiting({k_x});
    EXPECT_EQ(msg_error_code(3, "LHA"), 3);
    EXPECT_EQ(shown_text(1, 1, 12), "ERROR CODE=3");
    // Other codes have no reason to show, and the second line stays blank even though errno was
    // set earlier in the test.
    EXPECT_EQ(shown_text(2, 1, 8), std::string(8, ' '));
}

TEST_F(MsgBoxTest, YesNoAcceptsOnlyItsFiveKeys) {
    struct Case {
        std::vector<uint16_t> typed;
        int result;
    } cases[] = {
        {{k_y}, 0}, {{k_Y}, 0}, {{k_n}, 1}, {{k_N}, 1}, {{ESC}, 0x1B},
        {{k_x, ENTER, F3, UP, k_q, k_N}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        shown_.clear();
        answer_when_waiting({});
        type(c.typed);
        EXPECT_EQ(msg_yes_no(4, 27), c.result);
        EXPECT_EQ(pc::keys_waiting(), 0);
        EXPECT_EQ(yes_no_prompt_active, 0);
        expect_screen_and_cursor_back();
    }
}

TEST_F(MsgBoxTest, YesNoPutsTheCursorAtThePromptAndHidesItAgainAfter) {
    // Starts from a hidden cursor, so the prompt has to show it for the wait and then restore both
    // the hidden state and the old position.
    cur_hide();
    pc::headless()->on_starved = [this] {
        int row = 0, col = 0;
        hidden_while_waiting_ = cur_get(row, col);
        row_while_waiting_ = row;
        col_while_waiting_ = col;
        prompt_flag_while_waiting_ = yes_no_prompt_active;
        pc::key_stuff(k_y);
        pc::headless()->on_starved = nullptr;
    };
    EXPECT_EQ(msg_yes_no(4, 27), 0);
    EXPECT_EQ(hidden_while_waiting_, 0);
    EXPECT_EQ(row_while_waiting_, 4);
    EXPECT_EQ(col_while_waiting_, 27);
    EXPECT_EQ(prompt_flag_while_waiting_, 1);
    int row = 0, col = 0;
    EXPECT_EQ(cur_get(row, col), 1);
    EXPECT_EQ(row, 20);
    EXPECT_EQ(col, 10);
}

TEST_F(MsgBoxTest, CursorTrackingDrawsThroughTheBiosAndWaitsOnTheConfiguredPath) {
    cursor_tracking = 1;
    answer_when_waiting({k_x});
    EXPECT_EQ(msg_error("through", "the BIOS"), 0);
    // The switch for BIOS output must be back at 0 as soon as the box waits, not only after it has
    // closed.
    EXPECT_EQ(bios_while_waiting_, 0);
    EXPECT_EQ(video_state.bios_output, 0);
    EXPECT_NE(shown_text(1, 0, 80).find("through"), std::string::npos);
    EXPECT_EQ(snapshot(), before_);
}

}  // namespace
