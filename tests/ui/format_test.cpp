/*
 * Checks the formatter's directives through the buffer sink, then how the other sinks deliver the
 * text: DOS and BIOS output, a file handle and a line on the screen. The directive and size tests
 * are tables of results and expected strings and need no screen, while the sink tests use the
 * screen fixture. Besides the text itself, the tests fix the returned counts and the cutting at
 * the end of a buffer.
 */
#include "ui/format.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/host/backend.h"
#include "pc/dos/dos_files.h"
#include "pc/memory.h"
#include "screen_fixture.h"
#include "ui/cursor.h"
#include "ui/screen.h"

namespace {

// Formats into a local buffer and returns a copy as a string, so many results can be held in one
// table.
std::string F(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    buf_vformat(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

TEST(FormatTest, Directives) {
    // Without l a number is taken as 16 bits: 40000 becomes 40000 - 65536 = -25536, and 123456
    // becomes 123456 - 131072 = -7616. Centring puts the odd blank on the right, so 42 in seven
    // columns has two blanks before it and three after. An unknown directive gives its own letter,
    // and a format that ends inside a directive gives nothing for it.
    struct Case {
        std::string got;
        const char* expect;
    } cases[] = {
        {F("%,9.9ld", 1234567L), "1,234,567"},
        {F("%|10s", "ab"), "    ab    "},
        {F("%05d", -42), "-0042"},
        {F("%5d", -42), "  -42"},
        {F("%-5d|", -42), "-42  |"},
        {F("%|7d|", 42), "  42   |"},
        {F("%d %u", 0, 0), "0 0"},
        {F("%d", 40000), "-25536"},          // 16-bit without l
        {F("%u", -1), "65535"},
        {F("%ld", -2147483647L - 1), "-2147483648"},
        {F("%lu", 4000000000UL), "4000000000"},
        {F("%,d", 1234), "1,234"},
        {F("%,ld", -1234567L), "-1,234,567"},
        {F("%,u", 999), "999"},
        {F("%,lu", 1000000UL), "1,000,000"},
        {F("%0,11ld", 1234567L), "001,234,567"},
        {F("%x", 0xBEEF), "BEEF"},
        {F("%x", -1), "FFFF"},
        {F("%lx", 0xDEADBEEFUL), "DEADBEEF"},
        {F("%04x", 0x1F), "001F"},
        {F("%o", 8), "10"},
        {F("%b", 5), "101"},
        {F("%b", 0), "0"},
        {F("%lb", 0x80000000UL), "10000000000000000000000000000000"},
        {F("%c", 'A'), "A"},
        {F("%3c|%-3c|", 'A', 'B'), "  A|B  |"},
        {F("%p", FarPtr(0xB800, 0x001A)), "B800:1A"},
        {F("%p", FarPtr(0, 0)), "0:0"},
        {F("%s", "text"), "text"},
        {F("%.3s", "abcdef"), "abc"},
        {F("%5.2s|", "abcdef"), "   ab|"},
        {F("%-6s|", "abc"), "abc   |"},
        {F("%.10s", "ab"), "ab"},
        {F("%2s", "abcdef"), "abcdef"},       // never cut by the width
        {F("%3d", 123456), "-7616"},          // nor numbers (16-bit -7616)
        {F("%*d", 6, 42), "    42"},
        {F("%-*d|", 4, 7), "7   |"},
        {F("%.*s", 2, "xyz"), "xy"},
        {F("%*.*s|", 4, 1, "xyz"), "   x|"},
        {F("100%%"), "100%"},
        {F("%q%y"), "qy"},
        {F("%-05d|", 42), "42   |"},          // zeros only ever go in front
        {F("abc%"), "abc"},
        {F("%-"), ""},
        {F("%s", static_cast<const char*>(nullptr)), "(null)"},
        {F("%Ld", 70000L), "70000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expect);
}

// A size that has too many digits for its column is shown in units of 1024 bytes, rounded up:
// 100,000,000 / 1024 = 97656.25 gives 97657K. The choice depends on the width, so 1024 needs four
// columns and becomes 1K in three.
TEST(FormatTest, SizesKeepTheirColumnsUnsignedAndUncut) {
    struct Case {
        uint32_t bytes;
        int width;
        const char* want;
    } cases[] = {
        {0, 8, "       0"},
        {99999999, 8, "99999999"},
        {100000000, 8, "  97657K"},    // rounded up
        {102084842, 8, "  99693K"},
        {0xFFFFFFFFu, 8, "4194304K"},  // the largest DOS size, never -1
        {0xFFFFFFFFu, 9, " 4194304K"},
        {999999999, 9, "999999999"},
        {0xFFFFFFFFu, 10, "4294967295"},
        {1024, 3, " 1K"},
        {0xFFFFFFFFu, 4, "4194304K"},  // too narrow even so: wider, not cut
    };
    for (const Case& c : cases) {
        char out[16];
        fmt_size(out, sizeof out, c.bytes, c.width);
        EXPECT_STREQ(out, c.want) << c.bytes << " in " << c.width;
    }
}

TEST(FormatTest, BufferSinkStopsAtItsSize) {
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    // The size counts the terminator and the result does not: five bytes hold four characters.
    EXPECT_EQ(buf_format(buf, 5, "%s", "abcdefgh"), 4);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], 'X');
    EXPECT_EQ(buf_format(buf, 1, "%d", 12345), 0);
    EXPECT_STREQ(buf, "");
    // With size 0 there is no room even for a terminator. The zero found at buf[0] afterwards is
    // the one from the call before.
    EXPECT_EQ(buf_format(buf, 0, "abc"), 0);
    EXPECT_EQ(buf[0], 0);
    // A width far beyond any buffer is cut by the buffer, not run for ever.
    char line[16];
    EXPECT_EQ(buf_format(line, sizeof line, "%999999999d", 1), 15);
}

class FormatSinkTest : public ScreenTest {};

TEST_F(FormatSinkTest, DosAndBiosOutputPutCarriageReturnsBeforeLineFeeds) {
    dos_format("a\nb%d\n", 7);
    EXPECT_EQ(pc::headless()->console_output, "a\r\nb7\r\n");

    scr_clear(0x07);
    cur_set(3, 5);
    // The line feed alone would keep the column. That 'z' appears in column 0 shows the carriage
    // return put before it.
    bios_format("xy\nz");
    EXPECT_EQ(text(3, 5, 2), "xy");
    EXPECT_EQ(ch(4, 0), 'z');
}

TEST_F(FormatSinkTest, FileSinkWritesTheWholeText) {
    uint16_t h = 0;
    std::string path = dos("out.txt");
    ASSERT_EQ(dos_create(path.c_str(), 0, h), 0);
    std::string wide(300, ' ');
    wide.back() = '!';
    // "5-x" and its line feed are 4 characters and the padded field is 300, which makes 304. The
    // line feed stays single here, unlike on the console.
    EXPECT_EQ(file_format(h, "%d-%s\n%300s", 5, "x", "!"), 304);
    // Closed before the host reads the file, so that the whole text is on disk.
    ASSERT_EQ(dos_close(h), 0);
    std::ifstream in(pc::host_path_of(path.c_str()), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "5-x\n" + wide);
}

TEST_F(FormatSinkTest, PrintfWritesTheFormattedLine) {
    scr_printf(2, 3, 0x1E, "%-4s=%03d", "ab", 7);
    EXPECT_EQ(text(2, 3, 8), "ab  =007");
    // Eight characters from column 3 end at column 10, so this is the last cell written.
    EXPECT_EQ(attr(2, 10), 0x1E);
    // The formatted text stays in the shared line buffer after the call, until the next use
    // replaces it.
    EXPECT_STREQ(line_buf, "ab  =007");
    // Longer than the line buffer: cut, never overrun.
    std::string many(300, 'm');
    scr_printf(5, 0, 0x1E, "%s", many.c_str());
    EXPECT_EQ(std::string(line_buf).size(), static_cast<size_t>(kLineBufSize - 1));
}

}  // namespace
