// Printing to a file and to the model's printer ports, byte for byte: the
// text pages and their headers, the hex dump, the laser printer layouts
// with their PCL sequences, continuation marks, form feeds and Ctrl-Z, the
// "$hh" escapes, the INI printers and their port, a printer fault, and the
// printed archive directory.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "archive/member_table.h"
#include "browser/browser_state.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_clock.h"
#include "print/print.h"
#include "startup/config.h"
#include "ui/format.h"
#include "ui/ini.h"
#include "ui/key_script.h"
#include "ui/paths.h"
#include "ui/screen_fixture.h"
#include "ui/strings.h"

namespace {

// The literals are split before "E" because it is a hex digit and would otherwise become part of
// the \x1B escape.
const std::string kPclSetup = "\x1B" "E\x1B&l1O\x1B(s17H\x1B&l5.00C\x1B&l72F\x1B&l5E";
const std::string kPclEnd = "\r\x1B" "E";
// Columns 0 to 85 make the left page 86 characters wide; the right page has the same width, from
// column 90 to 175.
const std::string kLeftMargins = "\x1B&a0r0c85m0L\r";
const std::string kRightMargins = "\x1B&a0r0c175m90L\r";

// One bar and 71 more give 72 rows, the text length that kPclSetup sets. The bars start at column
// 88, in the gap between the two pages.
std::string separator() {
    std::string s = "\x1B&a0r0c90m88L\r|";
    for (int i = 0; i < 71; ++i) s += "\r\n|";
    return s;
}
// Each of the 36 bands is followed by a move two rows down, which covers the 72 rows with every
// other one shaded. The cursor position is pushed before and popped after, so the text starts
// where it would without shading.
std::string shading() {
    std::string s = "\x1B&f0S\x1B*p0x0Y\x1B*c3300a32b10G";
    for (int i = 0; i < 36; ++i) s += "\x1B*c2P\x1B&a+2R";
    return s + "\x1B&f1S";
}

class PrintTest : public ScreenTest {
protected:
    // Only the second port gets a host file. LPT1 has none, which the printer fault test relies
    // on.
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.printer[1] = scratch + "/lpt2.out";
        return s;
    }
    // The base class goes first because the DOS paths below need a booted machine. The clock
    // stands at 09:05 so that page headers can be compared byte for byte, and headers are off
    // until a test turns them on. PATH names the directory where the INI test puts its trux.ini.
    void SetUp() override {
        ScreenTest::SetUp();
        cfg() = cfg_default_image();
        pc::clock_freeze(9, 5, 0, 0);
        print_no_header = true;
        rt_putenv(("PATH=" + dos("bin")).c_str());
        ASSERT_EQ(change_dir(dos().c_str()), 0);
        copy_text(printer_destination, sizeof printer_destination, dos("out.prn").c_str());
    }
    void TearDown() override {
        ini_close();
        pc::clock_thaw();
        ScreenTest::TearDown();
    }
    // A file that does not exist gives an empty string. Binary mode keeps carriage returns and
    // control bytes as they were written.
    std::string host_text(const std::string& rel) {
        std::ifstream in(scratch + "/" + rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Prints `content` as IN.TXT in the layout; what reached the file.
    std::string print(const std::string& layout, const std::string& content, const char* setup = nullptr,
                      const char* endup = nullptr, int cpl = 0, int lpp = 0) {
        put_file("IN.TXT", content);
        // Output of an earlier call is removed, so a test can print several times and see just the
        // last job.
        std::filesystem::remove(scratch + "/out.prn");
        EXPECT_EQ(print_run(dos("IN.TXT").c_str(), layout.c_str(), printer_destination, setup, endup, cpl, lpp),
                  PRINT_DONE);
        return host_text("out.prn");
    }
    // The laser form, with plain false, differs in its spacing and is wrapped in the sequences
    // that turn underlining on and off. The date comes from the machine at the time of the call,
    // while the time is the frozen 09:05.
    static std::string header(int page, bool plain = true) {
        DosDate d = dos_get_date();
        char date[16];
        buf_format(date, sizeof date, "%02d/%02d/%02d", d.month, d.day, d.year);
        char line[160];
        if (plain)
            buf_format(line, sizeof line, "File:%-40s%s %s -- Page: %03d\r\n\r\n", "T:\\IN.TXT", date, "09:05", page);
        else
            buf_format(line, sizeof line, "\x1B&d0DFile: %-40s%s   %s  --  Page: %03d       \r\n\r\n\x1B&d@",
                       "T:\\IN.TXT", date, "09:05", page);
        return line;
    }
    // Both ends are included: lines(1, 57) is 57 lines.
    static std::string lines(int from, int to) {
        std::string s;
        for (int i = from; i <= to; ++i) s += "L" + std::to_string(i) + "\r\n";
        return s;
    }
    // The newline after each row keeps a search from matching text that runs from one row into the
    // next.
    static std::string screen_rows_text() {
        std::string s;
        for (int r = 0; r < 25; ++r) s += screen_text(r, 0, 80) + "\n";
        return s;
    }
};

// A piece of input holds one character more than the width, line end included. 79 characters with
// CR and LF make 81 and fit; 80 with CR fill the piece, and the LF left over prints as an empty
// line. The 81 C's go out whole for the same reason. Ctrl-Z is plain text in this layout, and a
// last line without a line end gets one.
TEST_F(PrintTest, Dos80LineOfExactlyTheWidthLeavesItsLineFeedToAnEmptyLine) {
    std::string a80(80, 'A'), b79(79, 'B'), c81(81, 'C');
    EXPECT_EQ(print(kLayoutDos80, a80 + "\r\n" + b79 + "\r\n" + c81 + "\n\x1A" "z\r\n"),
              a80 + "\r\n\r\n" + b79 + "\r\n" + c81 + "\r\n\r\n" + "\x1A" "z\r\n\f");
    print_no_header = false;
    EXPECT_EQ(print(kLayoutDos80, "one\r\ntwo"), header(1) + "one\r\ntwo\r\n\f");
    std::string w132(132, 'W');
    EXPECT_EQ(print(kLayoutDos132, w132 + "\r\n"), header(1) + w132 + "\r\n\r\n\f");
}

// A header costs three of the 60 lines, so 130 lines split into 57, 57 and 16; without headers
// they split into 60, 60 and 10. The setup string comes before the first header and the end string
// after the last form feed. Width 3 gives pieces of four characters, "abcd" and "efgh", and the
// line end left over prints as an empty line.
TEST_F(PrintTest, UserLinesPerPageWithAndWithoutHeaders) {
    std::string text = lines(1, 130);
    print_no_header = false;
    EXPECT_EQ(print(kLayoutUser, text, "\x1B" "E", "\x1B" "&l0O", 80, 60),
              "\x1B" "E" + header(1) + lines(1, 57) + "\f" + header(2) + lines(58, 114) + "\f" + header(3) +
                  lines(115, 130) + "\f\x1B&l0O");
    print_no_header = true;
    EXPECT_EQ(print(kLayoutUser, text, nullptr, nullptr, 80, 60), lines(1, 60) + "\f" + lines(61, 120) + "\f" + lines(121, 130) + "\f");
    // A narrow printer reads long lines in pieces of its width.
    EXPECT_EQ(print(kLayoutUser, "abcdefgh\r\n", nullptr, nullptr, 3, 60), "abcd\r\nefgh\r\n\r\n\f");
}

// The last row is filled up with zero bytes, and bytes such as 01 and 80 show as dots. Input that
// ends exactly on a row, like the 32 bytes, is followed by a row of zeros.
TEST_F(PrintTest, HexDumpOf20And32Bytes) {
    std::string twenty = "0123456789ABCDEF\x01\x80xy";
    EXPECT_EQ(print(kLayoutHex, twenty),
              "000000  30 31 32 33 34 35 36 37 - 38 39 41 42 43 44 45 46 |0123456789ABCDEF|\r\n"
              "000010  01 80 78 79 00 00 00 00 - 00 00 00 00 00 00 00 00 |..xy............|\r\n\f");
    std::string thirty_two(32, '\xFF');
    EXPECT_EQ(print(kLayoutHex, thirty_two),
              "000000  FF FF FF FF FF FF FF FF - FF FF FF FF FF FF FF FF |................|\r\n"
              "000010  FF FF FF FF FF FF FF FF - FF FF FF FF FF FF FF FF |................|\r\n"
              "000020  00 00 00 00 00 00 00 00 - 00 00 00 00 00 00 00 00 |................|\r\n\f");
    print_no_header = false;
    std::string out = print(kLayoutHex, std::string(16 * 57, 'q'));
    // 57 lines and the header on the first page, the zero line on the next.
    EXPECT_EQ(out.substr(0, header(1).size()), header(1));
    size_t ff = out.find('\f');
    ASSERT_NE(ff, std::string::npos);
    EXPECT_EQ(out.substr(ff + 1, header(2).size()), header(2));
    // 57 rows of 16 bytes are 912 bytes, or 390 in hex, which is the offset of the zero row.
    EXPECT_EQ(out.substr(ff + 1 + header(2).size(), 8), "000390  ");
}

// The order of the parts matters to the printer: setup, separator, margins, then shading, header
// and text. The 1UP layout has no separator or margins and ends with two form feeds, the first
// followed by a return to the top left. A tab at the start of a line becomes four spaces.
TEST_F(PrintTest, LaserLayoutsWriteTheirPclSequences) {
    std::string text = "hello\r\n\tx\r\n";
    std::string column = "hello\r\n    x\r\n";
    EXPECT_EQ(print(kLayoutTwoUp, text), kPclSetup + separator() + kLeftMargins + column + "\f" + kPclEnd);
    EXPECT_EQ(print(kLayoutTwoUpShaded, text),
              kPclSetup + separator() + kLeftMargins + shading() + column + "\f" + kPclEnd);
    EXPECT_EQ(print(kLayoutOneUp, text), kPclSetup + shading() + column + "\f\x1B&a0r0C\r" + "\f" + kPclEnd);
    print_no_header = false;
    EXPECT_EQ(print(kLayoutTwoUp, text),
              kPclSetup + separator() + kLeftMargins + header(1, false) + column + "\f" + kPclEnd);
}

// Of 90 characters, 86 fit the 2UP column and the other 4 follow the arrow on the next line.
TEST_F(PrintTest, LaserColumnsContinueLongLinesAndEndAtFormFeedsAndCtrlZ) {
    std::string x90(90, 'x');
    struct Case {
        const char* why;
        std::string layout, text, printed;
    } cases[] = {
        {"a long line continues after ---->", kLayoutTwoUp, x90 + "\n", std::string(86, 'x') + "\r\n---->xxxx\r\n"},
        {"a Ctrl-Z ends the print", kLayoutTwoUp, "a\n\x1A" "b\n", "a\r\n"},
        {"a 255 ends it too", kLayoutTwoUp, "a\n\xFF" "b\n", "a\r\n"},
        {"1UP lines are 166 wide", kLayoutOneUp, x90 + "\n", x90 + "\r\n"},
    };
    for (const Case& c : cases) {
        std::string out = print(c.layout, c.text);
        // The lead-in depends on the layout and is checked on its own, so a failure there is not
        // mistaken for one in the text.
        std::string prefix = kPclSetup + (c.layout == kLayoutTwoUp ? separator() + kLeftMargins : shading());
        ASSERT_EQ(out.substr(0, prefix.size()), prefix) << c.why;
        EXPECT_EQ(out.substr(prefix.size(), c.printed.size()), c.printed) << c.why;
        EXPECT_EQ(out.find("b\r\n"), std::string::npos) << c.why;
    }
    // A form feed ends the left page's column (not at its top): the rest
    // goes on the right page.
    std::string out = print(kLayoutTwoUp, "\fa\n\fb\n");
    // Going to the right page takes new margins but no form feed, since both pages share one
    // sheet.
    EXPECT_EQ(out, kPclSetup + separator() + kLeftMargins + "a\r\n" + kRightMargins + "b\r\n" + "\f" + kPclEnd);
}

TEST_F(PrintTest, ContinuationThatDoesNotFitStartsTheNextColumn) {
    std::string text;
    // These 69 lines leave one free, so the long line's first part fits and its continuation does
    // not.
    for (int i = 0; i < 69; ++i) text += "l\n";
    text += std::string(90, 'y') + "\n" + "next\n";
    std::string out = print(kLayoutTwoUp, text);
    size_t right = out.find(kRightMargins);
    ASSERT_NE(right, std::string::npos);
    // The left column ends with the line's first 86 characters, where its
    // 70 lines are full.
    EXPECT_EQ(out.substr(right - 88, 88), "\r\n" + std::string(86, 'y'));
    EXPECT_EQ(out.substr(right + kRightMargins.size()), "---->yyyy\r\nnext\r\n\f" + kPclEnd);
}

TEST_F(PrintTest, HexEscapes) {
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"$1BE", "\x1B" "E"},
        {"$1b$26l1O", "\x1B&l1O"},
        {"ab$1", "ab"},              // cut short at the end: nothing
        {"$$1B", "\x1B"},            // a "$" in an escape starts it again
        {"x$0Ay", "x\ny"},
        {"", ""},
        {"plain", "plain"},
    };
    // Decoding works in place: three characters become one, so the text never grows past its
    // buffer.
    for (const Case& c : cases) {
        char buf[32];
        copy_text(buf, sizeof buf, c.in);
        decode_hex_escapes(buf);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
    }
}

// The second call has neither a source nor a usable destination and reports the destination, so
// that failure takes precedence.
TEST_F(PrintTest, SourceOrDestinationThatWillNotOpen) {
    EXPECT_EQ(print_run("T:\\NONE.TXT", kLayoutDos80, printer_destination, nullptr, nullptr, 0, 0), PRINT_NO_SOURCE);
    EXPECT_EQ(print_run("T:\\NONE.TXT", kLayoutDos80, "T:\\NODIR\\X.PRN", nullptr, nullptr, 0, 0), PRINT_NO_DESTINATION);
}

// The INI printers, chosen in the layout list: the port key names where the
// job goes, and a bad one stops the print.
TEST_F(PrintTest, IniPrinterWithItsPortAndSetup) {
    struct Case {
        const char* port;
        const char* error;   // the second line of the error box, or null
    } cases[] = {
        {"lpt2", nullptr}, {"LPT0", "LPT0"}, {"PRN", "PRN"}, {"LPTX", "LPTX"},
    };
    for (const Case& c : cases) {
        put_file("bin/trux.ini", std::string("[Printer1]\nname=Office laser\nsetup=$1BE\nendup=$0C$1BE\n") +
                                     "chars-per-line=80\nlines-per-page=60\nport=" + c.port + "\n");
        ini_read_startup_settings();
        ASSERT_STREQ(printer_names[0], "Office laser");
        // An accepted port replaces printer_destination, so each case starts again from the file.
        // lpt2.out is removed for the same reason: the first case writes it, and the bad ports
        // must not.
        copy_text(printer_destination, sizeof printer_destination, dos("out.prn").c_str());
        std::filesystem::remove(scratch + "/lpt2.out");
        put_file("IN.TXT", "text\r\n");
        std::string shown;
        KeyScript keys;
        keys.then([&] { EXPECT_NE(screen_rows_text().find("Office laser"), std::string::npos); });
        // Six steps down from the first entry reach the INI printer; N then declines the header.
        for (int i = 0; i < 6; ++i) keys.key(KEY_DOWN);
        keys.key(KEY_ENTER).key('N');
        // A bad port opens an error box. The script captures the screen while it is up, then
        // closes it with Enter.
        if (c.error) keys.then([&] { shown = screen_rows_text(); }).key(KEY_ENTER);
        try {
            print_file(dos("IN.TXT").c_str(), true, false);
        } catch (const pc::NoMoreInput&) {
        }
        if (c.error) {
            EXPECT_NE(shown.find("Printer port invalid."), std::string::npos) << c.port;
            EXPECT_NE(shown.find(c.error), std::string::npos) << c.port;
            EXPECT_FALSE(std::filesystem::exists(scratch + "/lpt2.out"));
        } else {
            EXPECT_STREQ(printer_destination, "LPT2");
            // The first form feed ends the job's page and the second is the $0C of the end string.
            EXPECT_EQ(host_text("lpt2.out"), "\x1B" "Etext\r\n\f\f\x1B" "E");
        }
        EXPECT_TRUE(std::filesystem::exists(scratch + "/IN.TXT"));   // the file browser's own file stays
    }
}

// The run still returns PRINT_DONE when the printer fails, so a caller cannot tell from the
// result. The fault shows only in the box that the script captures.
TEST_F(PrintTest, PrinterFaultIsReportedAfterTheRun) {
    std::string shown;
    KeyScript keys;
    keys.then([&] { shown = screen_rows_text(); }).key(KEY_ENTER);
    put_file("IN.TXT", lines(1, 300));
    EXPECT_EQ(print_run(dos("IN.TXT").c_str(), kLayoutDos80, "LPT1", nullptr, nullptr, 0, 0), PRINT_DONE);
    EXPECT_NE(shown.find("Critical Error=2 on device LPT1    , Function cancelled."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Drive Not Ready"), std::string::npos);
    EXPECT_EQ(screen_text(1, 1, 20), "Printing in progress");   // until the caller redraws
}

// The second argument marks the first file of a series, which asks the questions; later files
// reuse the answers. Esc at the first file has to hold for the later ones too, so the second call
// prints nothing and asks nothing.
TEST_F(PrintTest, EscForTheFirstOfSeveralFilesPrintsNoneOfThem) {
    put_file("IN.TXT", "x\r\n");
    KeyScript keys;
    keys.key(KEY_DOWN).key(KEY_ENTER).key('N');   // DOS80 once
    print_file(dos("IN.TXT").c_str(), true, false);
    EXPECT_EQ(host_text("out.prn"), "x\r\n\f");
    KeyScript esc;
    esc.key(KEY_ESC);
    print_file(dos("IN.TXT").c_str(), true, false);
    print_file(dos("IN.TXT").c_str(), false, false);   // the next tagged file
    EXPECT_EQ(host_text("out.prn"), "x\r\n\f");
}

// With the third argument true the source file is deleted once print_file is done with it, even
// when no layout was chosen and no output was opened.
TEST_F(PrintTest, TemporaryCopyIsDeletedAlsoAfterEsc) {
    put_file("COPY.TXT", "x");
    KeyScript keys;
    keys.key(KEY_ESC);
    print_file(dos("COPY.TXT").c_str(), true, true);
    EXPECT_FALSE(std::filesystem::exists(scratch + "/COPY.TXT"));
    EXPECT_FALSE(std::filesystem::exists(scratch + "/out.prn"));
}

}  // namespace
