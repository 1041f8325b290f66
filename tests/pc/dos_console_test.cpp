// Console output through INT 29h, to the terminal before the screen is
// taken over and onto the screen afterwards; console input from the BIOS
// keyboard.
#include "pc/dos/dos_console.h"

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
        pc::headless()->taken = false;
        pc::headless()->console_output.clear();
    }
    uint8_t cell(int row, int col) {
        return pc::at(pc::video_segment(), static_cast<uint16_t>((row * pc::video_cols() + col) * 2))[0];
    }
};

TEST_F(DosConsoleTest, OutputGoesToTheTerminalUntilTheScreenIsTakenOver) {
    EXPECT_FALSE(pc::screen_taken_over());
    dos_putc('A');
    dos_puts("bc\r\n");
    EXPECT_EQ(pc::headless()->console_output, "Abc\r\n");

    pc::headless()->taken = true;
    EXPECT_TRUE(pc::screen_taken_over());
    bios_set_cursor_pos(0, 5, 10);
    dos_puts("XY");
    EXPECT_EQ(cell(5, 10), 'X');
    EXPECT_EQ(cell(5, 11), 'Y');
    uint8_t row = 0, col = 0, s = 0, e = 0;
    bios_get_cursor(0, row, col, s, e);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 12);
    EXPECT_EQ(pc::headless()->console_output, "Abc\r\n");
}

TEST_F(DosConsoleTest, AHookOnInt29SeesEveryCharacter) {
    std::string seen;
    FarPtr h = pc::trux_code_address();
    pc::register_code(h, [&](Regs& r) { seen += static_cast<char>(r.al()); });
    dos_set_vector(0x29, h);
    dos_putc('1');
    dos_puts("23");
    uint16_t done = 0;
    dos_write(2, "4", 1, done);   // standard error is the console too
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
    for (uint16_t k : {0x1E61, 0x3062, 0x0E08, 0x2E63, 0x3B00, 0x1C0D}) pc::key_stuff(k);
    char buf[16];
    uint16_t got = 0;
    ASSERT_EQ(dos_read(0, buf, 2, got), 0);
    EXPECT_EQ(std::string(buf, got), "ac");
    ASSERT_EQ(dos_read(0, buf, sizeof buf, got), 0);
    EXPECT_EQ(std::string(buf, got), "\r\n");
    EXPECT_EQ(pc::headless()->console_output, "ab\b \bc\r\n");
}

}  // namespace
