/*
 * Tests both directions of the console between the model and a host child program: BIOS keys
 * become terminal bytes, and the child's output becomes text and cursor moves. Two table tests
 * call the translators directly. The fixture tests put a handler on interrupt vector 0x29, collect
 * the characters that arrive there and spawn small shell scripts. The vector must be set before
 * the spawn, because it decides whether the child talks through the window or is handed the
 * terminal.
 */
#include "pc/host/child_console.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "exec_fixture.h"
#include "pc/dos/dos_kernel.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"

namespace {

// A key has its scan code in the high byte and its character in the low byte. 0x1E61 goes out as
// its character, a; 0x4800 has no character, so scan code 0x48 selects the up-arrow sequence.
// 0x3082 is code page 437 and leaves as the UTF-8 bytes C3 A9.
TEST(ChildKeys, BiosKeysBecomeWhatATerminalSends) {
    struct Case {
        uint16_t key;
        std::string bytes;
    } cases[] = {
        {0x1C0D, "\r"},       {0x0E08, "\x7F"},     {0x2308, "\x08"},     {0x2E03, "\x03"},
        {0x0000, "\x03"},     {0x011B, "\x1B"},     {0x0F09, "\t"},       {0x1E61, "a"},
        {0x4800, "\x1b[A"},   {0x48E0, "\x1b[A"},   {0x4B00, "\x1b[D"},   {0x5300, "\x1b[3~"},
        {0x3B00, "\x1bOP"},   {0x4400, "\x1b[21~"}, {0x8600, "\x1b[24~"}, {0x2D00, "\x1bx"},
        {0x7800, "\x1b" "1"}, {0x3082, "\xC3\xA9"}, {0x0F00, "\x1b[Z"},   {0x5D00, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::terminal_bytes_of_key(c.key), c.bytes) << std::hex << c.key;
}

struct Recorder : pc::AnsiFilter::Sink {
    std::string log;
    void text(const char* d, size_t n) override { log.append(d, n); }
    // A plus sign marks a relative coordinate and the signed number follows it, so two rows up is
    // logged as +-2.
    void move(int row, bool rr, int col, bool cr) override {
        log += "<" + std::string(rr ? "+" : "") + std::to_string(row) + "," + (cr ? "+" : "") + std::to_string(col) + ">";
    }
    void save_cursor() override { log += "<save>"; }
    void restore_cursor() override { log += "<restore>"; }
};

// Sequences count rows and columns from 1, the sink from 0: 5;10 arrives as 4,9. A missing number
// counts as 1, and a huge one is held at 9999, hence 9998. Bytes that are not valid UTF-8 come out
// as question marks.
TEST(ChildOutput, EscapeSequencesBecomeMovesOrGo) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain\r\n\ttab\b\a", "plain\r\n\ttab\b\a"},
        {"\x1b[31mred\x1b[0m", "red"},
        {"\x1b[2J\x1b[K\x1b[?25l\x1b[?1049h", ""},
        {"a\x1b[5;10Hb", "a<4,9>b"},
        {"\x1b[H\x1b[;3f", "<0,0><0,2>"},
        {"\x1b[2A\x1b[B\x1b[3C\x1b[D", "<+-2,+0><+1,+0><+0,+3><+0,+-1>"},
        {"\x1b[7G\x1b[4d", "<+0,6><3,+0>"},
        {"\x1b" "7x\x1b" "8", "<save>x<restore>"},
        {"\x1b]0;title\x07" "after", "after"},
        {"\x1b]2;title\x1b\\after", "after"},
        {"\x1b(Bok", "ok"},
        {"caf\xC3\xA9 \xE2\x94\x80", "caf\x82 \xC4"},
        {"bad\xFF\xC3x", "bad??x"},
        {"\x01\x02\x7F" "z", "z"},
        {"\x1b[99999999999999;5H", "<9998,4>"},
    };
    for (const auto& c : cases) {
        pc::AnsiFilter f;
        Recorder r;
        f.feed(c.in.data(), c.in.size(), r);
        EXPECT_EQ(r.log, c.out) << c.in;
    }
    // A sequence split between two reads is still one sequence.
    pc::AnsiFilter f;
    Recorder r;
    // The first cut falls inside the number 12 and the second between the two bytes of one UTF-8
    // character, so the filter must carry both states over from feed to feed.
    f.feed("x\x1b[1", 4, r);
    f.feed("2;3Hy\xC3", 6, r);
    f.feed("\xA9", 1, r);
    EXPECT_EQ(r.log, "x<11,2>y\x82");
}

class WindowedChildTest : public ExecTest {
protected:
    void SetUp() override {
        ExecTest::SetUp();
        FarPtr h = pc::trux_code_address();
        pc::register_code(h, [this](Regs& r) {
            char c = static_cast<char>(r.al());
            shown += c;
            // The user answers once the question is on the screen.
            if (!answer.empty() && shown.size() >= question.size() &&
                shown.compare(shown.size() - question.size(), question.size(), question) == 0) {
                keys(answer);
                // Emptied so that the same question, shown again, gets no second answer.
                answer.clear();
            }
            if (c == 'X') {
                uint8_t row = 0, col = 0, s = 0, e = 0;
                // Read while X is being delivered; the handler itself moves nothing, so this is
                // the cell X was aimed at.
                bios_get_cursor(0, row, col, s, e);
                x_at = {row, col};
            }
        });
        dos_set_vector(0x29, h);   // the DOS window's console output
        // Away from the top left corner, so that a position taken from the screen's origin instead
        // of the window's would show.
        bios_set_cursor_pos(0, 5, 10);
    }
    void keys(const std::string& s) {
        // The inner cast keeps a character above 0x7F from being sign-extended into the scan code
        // byte.
        for (char c : s) pc::key_stuff(static_cast<uint16_t>(c == '\r' ? 0x1C0D : static_cast<uint8_t>(c)));
    }
    // Call this before the spawn, which returns only after the child has ended.
    void answer_when(const std::string& q, const std::string& a) {
        question = q;
        answer = a;
    }
    std::string shown, question, answer;
    std::pair<int, int> x_at{-1, -1};
};

TEST_F(WindowedChildTest, ChildOnAPseudoTerminalTalksThroughTheWindow) {
    script("bin/ask",
           "printf 'name? '; read x; printf 'got:%s\\n' \"$x\"; "
           "printf '\\033[31mred\\033[0m\\033[2J'; printf '\\033[3;5HX'; "
           "[ -t 0 ] && [ -t 1 ] && exit 4; exit 5");
    answer_when("name? ", "yes\r");
    EXPECT_EQ(rt_spawn("ASK", ""), 4);   // its input and output are a terminal
    EXPECT_NE(shown.find("name? yes\r\n"), std::string::npos) << shown;   // the terminal's echo
    EXPECT_NE(shown.find("got:yes\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("red"), std::string::npos);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    // The child asked for row 3, column 5, which is 2,4 from zero, added to the starting cursor at
    // 5,10.
    EXPECT_EQ(x_at, std::make_pair(5 + 2, 10 + 4));
    EXPECT_EQ(pc::keys_waiting(), 0);
    EXPECT_FALSE(pc::headless()->suspended);
    EXPECT_EQ(terminates, std::vector<int>{4});
}

TEST_F(WindowedChildTest, CommandProcessorMessagesAndPipesUseTheWindowToo) {
    script("bin/say", "echo said");
    EXPECT_EQ(rt_system("NOSUCH"), 1);
    EXPECT_EQ(rt_system("SAY | UP"), 0);
    EXPECT_EQ(rt_system("ECHO inside"), 0);
    EXPECT_EQ(shown, "Bad command or file name\r\nSAID\r\ninside\r\n");
    EXPECT_EQ(console(), "");
}

TEST_F(WindowedChildTest, WithoutTheWindowTheTerminalIsHandedOver) {
    dos_set_vector(0x29, pc::kernel_console_entry());
    script("bin/tty", "[ -t 0 ] && exit 1; exit 0");
    bool suspended_during = false;
    pc::headless()->console_output.clear();
    FarPtr saved = dos_get_vector(0x21);
    FarPtr h = pc::trux_code_address();
    pc::register_code(h, [&, saved](Regs& r) {
        // Function 0x4C ends a program, so the flag is sampled before the spawn returns and the
        // terminal is taken back. The call is then passed on to the handler that was there before.
        if (r.ah() == 0x4C) suspended_during = pc::headless()->suspended;
        if (const CodeHandler* c = pc::code_at(saved)) (*c)(r);
    });
    dos_set_vector(0x21, h);
    rt_spawn("TTY", "");
    EXPECT_TRUE(suspended_during);
    EXPECT_FALSE(pc::headless()->suspended);
    EXPECT_TRUE(shown.empty());
}

TEST_F(WindowedChildTest, AThrowingHandlerLeavesNoChildBehind) {
    // With exec the sleep replaces the shell, leaving a single process that would outlive the test
    // if it were not ended.
    script("bin/stuck", "printf Z; exec sleep 100");
    FarPtr h = pc::trux_code_address();
    pc::register_code(h, [](Regs& r) {
        if (r.al() == 'Z') throw pc::NoMoreInput{};
    });
    dos_set_vector(0x29, h);
    EXPECT_THROW(rt_spawn("STUCK", ""), pc::NoMoreInput);
    // waitpid would return 0 for a child still running and its number for one ended but not
    // collected; a negative result rules out both.
    EXPECT_LT(waitpid(-1, nullptr, WNOHANG), 0);   // nothing left to wait for
    // The next run opens its own console afresh.
    dos_set_vector(0x29, pc::kernel_console_entry());
    EXPECT_EQ(rt_spawn("RC", "2"), 2);
    EXPECT_FALSE(pc::headless()->suspended);
}

TEST_F(WindowedChildTest, BashShowsTheDosPromptAndExitReturns) {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
    std::filesystem::create_directories(host("home"));
    // A home directory of the test's own keeps the user's bash start-up files from changing the
    // prompt.
    rt_putenv(("HOME=" + host("home")).c_str());
    rt_putenv("SHELL=/bin/bash");
    rt_putenv("PROMPT=Type EXIT to return to TRUX$_$P$G");
    answer_when(scratch + ">", "exit 6\r");
    EXPECT_EQ(rt_spawn("D:\\COMMAND.COM", ""), 6);
    size_t text = shown.find("Type EXIT to return to TRUX");
    ASSERT_NE(text, std::string::npos) << shown;
    // The search starts at the prompt's text, so the directory must follow it on a new line, as $_
    // asks.
    EXPECT_NE(shown.find("\n" + scratch + ">", text), std::string::npos) << shown;
}

}  // namespace
