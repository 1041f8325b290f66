// Console output through INT 29h, to the terminal before the program uses
// the screen and onto the screen afterwards; console input from the BIOS
// keyboard.
#include "pc/dos/dos_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_kernel.h"
#include "pc/host/backend.h"
#include "pc/interrupts.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc_fixture.h"

namespace {

class DosConsoleTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
    }
    uint8_t cell(int row, int col) {
        return pc::at(pc::video_segment(), static_cast<uint16_t>((row * pc::video_cols() + col) * 2))[0];
    }
};

TEST_F(DosConsoleTest, OutputGoesToTheTerminalUntilTheScreenIsUsed) {
    EXPECT_FALSE(pc::screen_taken_over());
    dos_putc('A');
    dos_puts("bc\r\n");
    EXPECT_EQ(pc::headless()->console_output, "Abc\r\n");
    EXPECT_EQ(cell(0, 0), ' ');

    // Once the program uses the screen (here: moves the cursor), console
    // output is written there at the cursor, and the bottom line scrolls.
    bios_set_cursor_pos(0, 24, 70);
    EXPECT_TRUE(pc::screen_taken_over());
    dos_puts("XY\r\nZ");
    EXPECT_EQ(cell(23, 70), 'X');
    EXPECT_EQ(cell(23, 71), 'Y');
    EXPECT_EQ(cell(24, 0), 'Z');
    uint8_t row = 0, col = 0, s = 0, e = 0;
    bios_get_cursor(0, row, col, s, e);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 1);
    // DOS's string output and a handle write land there too.
    Regs r;
    r.ax = 0x0900;
    std::memcpy(pc::at(0x2000, 0), "!$", 2);
    r.ds = 0x2000;
    r.dx = 0;
    int21(r);
    uint16_t done = 0;
    EXPECT_EQ(dos_write(1, "?", 1, done), 0);
    EXPECT_EQ(cell(24, 1), '!');
    EXPECT_EQ(cell(24, 2), '?');
    EXPECT_EQ(pc::headless()->console_output, "Abc\r\n");
    // It stays there when the screen is blank again (the exit routine
    // puts the DOS screen back).
    bios_set_mode(3);
    dos_puts("W");
    EXPECT_EQ(cell(0, 0), 'W');
}

TEST_F(DosConsoleTest, AHookOnInt29SeesEveryCharacter) {
    std::string seen;
    FarPtr h = pc::trux_code_address();
    pc::register_code(h, [&](Regs& r) { seen += static_cast<char>(r.al()); });
    dos_set_vector(0x29, h);
    dos_putc('1');
    dos_puts("23");
    uint16_t done = 0;
    EXPECT_EQ(dos_write(2, "4", 1, done), 0);   // standard error is the console too
    EXPECT_EQ(seen, "1234");
    EXPECT_EQ(pc::headless()->console_output, "");
}

TEST_F(DosConsoleTest, ExtendedKeysComeAsZeroThenTheScanCode) {
    EXPECT_EQ(dos_kbhit(), 0);
    pc::key_stuff(0x3B00);   // F1
    pc::key_stuff(0x1E61);   // a
    pc::key_stuff(0x48E0);   // grey Up
    EXPECT_NE(dos_kbhit(), 0);
    EXPECT_EQ(dos_getch(), 0);
    EXPECT_NE(dos_kbhit(), 0);   // the scan code is still to come
    EXPECT_EQ(dos_getch(), 0x3B);
    EXPECT_EQ(dos_getch(), 'a');
    EXPECT_EQ(dos_getch(), 0);
    EXPECT_EQ(dos_getch(), 0x48);
    EXPECT_EQ(dos_kbhit(), 0);
}

TEST_F(DosConsoleTest, ReadingTheConsoleGivesAnEchoedLine) {
    for (uint16_t k : std::initializer_list<uint16_t>{0x1E61, 0x3062, 0x0E08, 0x2E63, 0x3B00, 0x1C0D}) pc::key_stuff(k);
    char buf[16];
    uint16_t got = 0;
    ASSERT_EQ(dos_read(0, buf, 2, got), 0);
    EXPECT_EQ(std::string(buf, got), "ac");
    ASSERT_EQ(dos_read(0, buf, sizeof buf, got), 0);
    EXPECT_EQ(std::string(buf, got), "\r\n");
    EXPECT_EQ(pc::headless()->console_output, "ab\b \bc\r\n");
}

}  // namespace

namespace {

// Standard output on a pipe for as long as it lives.
class CapturedStdout {
public:
    CapturedStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        EXPECT_EQ(pipe(fds_), 0);
        fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        dup2(fds_[1], 1);
    }
    ~CapturedStdout() {
        dup2(saved_, 1);
        close(saved_);
        close(fds_[0]);
        close(fds_[1]);
    }
    std::string take() {
        std::string s;
        char buf[4096];
        ssize_t n;
        while ((n = read(fds_[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
        return s;
    }

private:
    int saved_ = -1;
    int fds_[2] = {-1, -1};
};

TEST_F(DosConsoleTest, ToolsConsoleOutputIsKeptUntilAFlushOrAWait) {
    CapturedStdout out;
    pc::set_backend(pc::make_stream_backend());
    for (int i = 0; i < 100; ++i) dos_puts("line\r\n");
    EXPECT_EQ(out.take(), "");
    pc::backend().flush();
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line\r\n";
    EXPECT_EQ(out.take(), lines);
    // A wait for a key writes it out first; so does the end.
    dos_puts("ask?");
    EXPECT_THROW(pc::backend().wait_input(10), pc::NoMoreInput);
    EXPECT_EQ(out.take(), "ask?");
    dos_puts("bye");
    pc::backend().shutdown();
    EXPECT_EQ(out.take(), "bye");
    // Never onto the screen, whatever it holds.
    bios_set_cursor_pos(0, 3, 3);
    dos_puts("x");
    pc::backend().flush();
    EXPECT_EQ(out.take(), "x");
    pc::set_backend(std::make_unique<pc::HeadlessBackend>());
}

}  // namespace
