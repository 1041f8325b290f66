// The terminal back-end driven on a pseudo-terminal: what reaches the
// terminal, what the keys become, and how the terminal is left.
#include "pc/host/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "pc/bios/keyboard.h"
#include "pc/memory.h"
#include "pc/bios/video.h"
#include "pc_fixture.h"

namespace {

const std::string kMark = "\x1b]trux-test-mark\x07";
const std::string kAltOn = "\x1b[?1049h", kAltOff = "\x1b[?1049l";

class TerminalBackendTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        setenv("TERM", "xterm-256color", 1);
        struct winsize ws = {30, 100, 0, 0};
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
        ASSERT_EQ(tcgetattr(slave_, &original_), 0);
        reader_ = std::thread([this] { read_master(); });
        be_ = pc::make_terminal_backend_on(slave_);
    }
    void TearDown() override {
        be_.reset();
        stop_ = true;
        reader_.join();
        close(slave_);
        close(master_);
        PcTest::TearDown();
    }

    void read_master() {
        char buf[4096];
        while (!stop_) {
            struct pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            std::lock_guard<std::mutex> g(mu_);
            out_.append(buf, static_cast<size_t>(n));
        }
    }
    // Everything the back-end has written since the last call: a mark
    // written after it arrives after all of it.
    std::string output() {
        ssize_t w = write(slave_, kMark.data(), kMark.size());
        EXPECT_EQ(w, static_cast<ssize_t>(kMark.size()));
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> g(mu_);
                size_t at = out_.find(kMark);
                if (at != std::string::npos) {
                    std::string s = out_.substr(0, at);
                    out_.erase(0, at + kMark.size());
                    return s;
                }
            }
            usleep(10000);
        }
        ADD_FAILURE() << "terminal output never arrived";
        return {};
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Waits for the back-end to turn typed bytes into n keys.
    std::vector<uint16_t> keys(int n) {
        std::vector<uint16_t> got;
        for (int i = 0; i < 100 && static_cast<int>(got.size()) < n; ++i) {
            be_->wait_input(50);
            while (pc::keys_waiting() > 0) got.push_back(bios_read_key());
        }
        return got;
    }
    struct termios modes() {
        struct termios t;
        tcgetattr(slave_, &t);
        return t;
    }
    bool modes_as_found() {
        struct termios t = modes();
        return t.c_iflag == original_.c_iflag && t.c_oflag == original_.c_oflag &&
               t.c_lflag == original_.c_lflag && t.c_cflag == original_.c_cflag &&
               std::memcmp(t.c_cc, original_.c_cc, sizeof t.c_cc) == 0;
    }
    void put_cell(int row, int col, uint8_t ch, uint8_t attr) {
        uint8_t* p = pc::at(pc::linear(pc::video_segment(), static_cast<uint16_t>((row * 80 + col) * 2)));
        p[0] = ch;
        p[1] = attr;
    }

    int master_ = -1, slave_ = -1;
    struct termios original_ {};
    std::thread reader_;
    std::mutex mu_;
    std::string out_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<pc::Backend> be_;
};

TEST_F(TerminalBackendTest, ConsoleModeBeforeTakeOver) {
    // Code page 437 text as UTF-8; no byte of it can act on the terminal.
    // It is kept until the next flush, not written byte by byte.
    std::string text = "A\x01\xCD\x1b[31m\r\n";
    for (char c : text) be_->console_write(&c, 1);
    EXPECT_EQ(output(), "");
    be_->flush();
    std::string out = output();
    EXPECT_NE(out.find("A☺═←[31m"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    // Keys are read raw and without echo (from the first time input is
    // looked at), and the screen stays the user's.
    be_->poll_input();
    type("\x1bOPx\x03");
    EXPECT_EQ(keys(3), (std::vector<uint16_t>{0x3B00, 0x2D78, 0x2E03}));
    struct termios t = modes();
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    be_->flush();
    EXPECT_FALSE(be_->taken_over());
    be_->shutdown();
    EXPECT_TRUE(modes_as_found());
    out = output();
    EXPECT_EQ(out.find(kAltOn), std::string::npos);
    EXPECT_EQ(out.find("x"), std::string::npos);   // nothing echoed
}

TEST_F(TerminalBackendTest, LoneEscapeIsEscAfterTheTimeout) {
    be_->poll_input();
    type("\x1b");
    EXPECT_EQ(keys(1), (std::vector<uint16_t>{0x011B}));
    type("\x1b\x1b");
    EXPECT_EQ(keys(2), (std::vector<uint16_t>{0x011B, 0x011B}));
}

TEST_F(TerminalBackendTest, TakesOverOnTheFirstChangeAndSendsOnlyChanges) {
    be_->flush();
    EXPECT_FALSE(be_->taken_over());
    EXPECT_EQ(output(), "");
    put_cell(0, 0, 'X', 0x1F);
    be_->flush();
    EXPECT_TRUE(be_->taken_over());
    std::string out = output();
    EXPECT_NE(out.find(kAltOn), std::string::npos);
    EXPECT_NE(out.find('X'), std::string::npos);
    EXPECT_NE(out.find("\x1b[>4;1m"), std::string::npos);   // so that Ctrl-Enter can be told from Enter
    // One changed cell: a short update holding that cell, not the screen.
    put_cell(10, 40, 0xB3, 0x07);
    be_->flush();
    out = output();
    EXPECT_NE(out.find("│"), std::string::npos);
    EXPECT_EQ(out.find('X'), std::string::npos);
    EXPECT_LT(out.size(), 64u) << out;
    be_->flush();
    EXPECT_LT(output().size(), 16u);
    // Given back: main screen, modes as found; a second shutdown does nothing.
    be_->shutdown();
    out = output();
    EXPECT_NE(out.find(kAltOff), std::string::npos);
    EXPECT_NE(out.find("\x1b[>4m"), std::string::npos);
    EXPECT_TRUE(modes_as_found());
    be_->shutdown();
    EXPECT_EQ(output(), "");
}

TEST_F(TerminalBackendTest, SuspendHandsTheTerminalToAChildWhoseOutputStaysUntilAKey) {
    // A screen that reads as a console (the program cleared it and wrote a
    // line) goes on in the terminal the child gets.
    bios_set_mode(3);
    for (char c : std::string("Swapping Enabled\r\n")) bios_teletype(static_cast<uint8_t>(c));
    be_->flush();
    EXPECT_TRUE(be_->taken_over());
    output();
    be_->suspend();
    std::string out = output();
    size_t main_screen = out.find(kAltOff);
    ASSERT_NE(main_screen, std::string::npos);
    EXPECT_NE(out.find("Swapping Enabled\r", main_screen), std::string::npos) << out;
    EXPECT_TRUE(modes_as_found());
    // What a child writes meanwhile reaches the terminal as it is.
    be_->console_write("hi\n", 3);
    be_->wait_input(0);
    EXPECT_NE(output().find("hi"), std::string::npos);

    // Back from the child, the terminal still shows its output: a line the
    // program writes is drawn over it at its place, and console text goes
    // after it.
    be_->resume();
    EXPECT_FALSE(modes().c_lflag & (ICANON | ECHO));
    EXPECT_FALSE(be_->screen_shown());
    for (int i = 0; i < 6; ++i) put_cell(0, i, static_cast<uint8_t>("[TRUX]"[i]), 0x07);
    be_->flush();
    out = output();
    EXPECT_EQ(out.find(kAltOn), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[1;1H[TRUX]"), std::string::npos) << out;
    be_->console_write("more\n", 5);
    be_->flush();
    out = output();
    EXPECT_NE(out.find("more"), std::string::npos);
    EXPECT_EQ(out.find(kAltOn), std::string::npos);
    // A key typed and read, and the program goes on to redraw its screen:
    // the PC screen is shown again, all of it.
    type("x");
    EXPECT_EQ(keys(1), (std::vector<uint16_t>{0x2D78}));
    put_cell(0, 70, 'Y', 0x07);   // another line of its own does not yet
    be_->flush();
    EXPECT_EQ(output().find(kAltOn), std::string::npos);
    for (int c = 0; c < 80; ++c) {
        put_cell(10, c, '-', 0x1F);
        put_cell(11, c, '-', 0x1F);
    }
    be_->flush();
    out = output();
    EXPECT_NE(out.find(kAltOn), std::string::npos);
    EXPECT_NE(out.find("[TRUX]ng Enabled"), std::string::npos);   // everything drawn again
    EXPECT_TRUE(be_->screen_shown());

    // The program redrawing much of its screen takes it back without a key.
    be_->suspend();
    output();
    be_->resume();
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) put_cell(r, c, 'Z', 0x1F);
    be_->flush();
    out = output();
    EXPECT_NE(out.find(kAltOn), std::string::npos);
    EXPECT_NE(out.find("ZZZZ"), std::string::npos);
}

TEST_F(TerminalBackendTest, SmallTerminalShowsANoticeUntilItGrows) {
    struct winsize small = {20, 70, 0, 0};
    ioctl(slave_, TIOCSWINSZ, &small);
    put_cell(0, 0, 'Z', 0x07);
    be_->flush();
    std::string out = output();
    EXPECT_NE(out.find("TRUX needs a terminal of at least 80 x 25 characters."), std::string::npos);
    EXPECT_EQ(out.find('Z'), std::string::npos);
    struct winsize big = {30, 100, 0, 0};
    ioctl(slave_, TIOCSWINSZ, &big);
    raise(SIGWINCH);
    be_->flush();
    out = output();
    EXPECT_NE(out.find('Z'), std::string::npos);
}

TEST_F(TerminalBackendTest, BlinkOrBrightBackgroundAndCursorShape) {
    put_cell(0, 0, 'B', 0x9F);   // bit 7 set: blink, or a bright blue background
    bios_set_cursor_pos(0, 5, 5);
    be_->flush();
    std::string out = output();
    EXPECT_NE(out.find(";5m"), std::string::npos) << "blink";
    EXPECT_NE(out.find("\x1b[3 q"), std::string::npos) << "underline cursor";
    bios_set_blink(0);
    bios_set_cursor_shape(0, 7);
    be_->flush();
    out = output();
    EXPECT_NE(out.find("\x1b[104m"), std::string::npos) << "bright blue background";
    EXPECT_NE(out.find("\x1b[1 q"), std::string::npos) << "block cursor";
    bios_set_cursor_shape(0x26, 7);
    be_->flush();
    EXPECT_NE(output().find("\x1b[?25l"), std::string::npos) << "hidden cursor";
    be_->shutdown();
    out = output();
    EXPECT_NE(out.find("\x1b[2 q"), std::string::npos) << "cursor style reset";
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "cursor shown again";
}

// The last attribute sequence sent before the first `glyph` in `out`.
std::string attributes_before(const std::string& out, char glyph) {
    size_t at = out.find(glyph);
    if (at == std::string::npos) return "(no " + std::string(1, glyph) + ")";
    size_t seq = out.rfind("\x1b[", at);
    while (seq != std::string::npos) {
        size_t end = out.find_first_of("mHJKABCDG", seq + 2);
        if (end != std::string::npos && end < at && out[end] == 'm') return out.substr(seq, end - seq + 1);
        if (seq == 0) break;
        seq = out.rfind("\x1b[", seq - 1);
    }
    return "";
}

TEST_F(TerminalBackendTest, WithoutColoursBrightnessGivesReverseAndBold) {
    be_.reset();
    setenv("TERM", "vt100", 1);
    be_ = pc::make_terminal_backend_on(slave_);
    put_cell(0, 0, 'L', 0x1F);   // a list line: bright white on blue
    put_cell(0, 1, 'S', 0x39);   // the selection bar: bright blue on cyan
    put_cell(0, 2, 'P', 0x70);   // a dialog: black on grey
    put_cell(0, 3, 'Q', 0x11);   // blue on blue: nothing to see
    be_->flush();
    std::string out = output();
    std::string list = attributes_before(out, 'L'), bar = attributes_before(out, 'S');
    EXPECT_NE(list.find('1'), std::string::npos) << list;
    EXPECT_EQ(list.find('7'), std::string::npos) << list;
    EXPECT_NE(bar.find('7'), std::string::npos) << bar;
    EXPECT_NE(attributes_before(out, 'P').find('7'), std::string::npos);
    EXPECT_EQ(out.find('Q'), std::string::npos);
}

TEST_F(TerminalBackendTest, TerminalsThatCannotShowTheScreenAreNamed) {
    struct Case {
        const char* term;
        bool usable;
    } cases[] = {{"xterm-256color", true}, {"vt100", true}, {"linux", true},
                 {"dumb", false}, {"no-such-terminal", false}, {"", false}};
    for (const Case& c : cases) {
        setenv("TERM", c.term, 1);
        std::string why = pc::terminal_refusal(slave_);
        EXPECT_EQ(why.empty(), c.usable) << c.term << ": " << why;
        if (!c.usable && *c.term) {
            EXPECT_NE(why.find(std::string("TERM=") + c.term), std::string::npos) << why;
        }
    }
    setenv("TERM", "xterm-256color", 1);
}

TEST_F(TerminalBackendTest, KeysWaitWhileTheTerminalIsTooSmall) {
    struct winsize small = {20, 70, 0, 0};
    ioctl(slave_, TIOCSWINSZ, &small);
    put_cell(0, 0, 'Z', 0x07);
    be_->flush();
    ASSERT_NE(output().find("TRUX needs a terminal"), std::string::npos);
    type("ab");
    for (int i = 0; i < 5; ++i) be_->wait_input(20);
    EXPECT_EQ(pc::keys_waiting(), 0) << "a key acted on while the screen cannot be seen";
    struct winsize big = {30, 100, 0, 0};
    ioctl(slave_, TIOCSWINSZ, &big);
    raise(SIGWINCH);
    be_->flush();
    EXPECT_EQ(keys(2), (std::vector<uint16_t>{0x1E61, 0x3062}));
}

}  // namespace
