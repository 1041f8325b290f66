// The printer ports: LPT1-LPT3 write to the file or the spooler of their
// setting, a job per DOS open, and a port without a printer (or one whose
// target fails) raises the critical error of a character device.
#include <fstream>
#include <sstream>

#include "dos_fixture.h"
#include "pc/bios/printer.h"
#include "pc/bios/video.h"
#include "pc/interrupts.h"

namespace {

class PrinterTest : public DosTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.printer[1] = scratch + "/lpt2.out";
        s.printer[2] = "|tee " + scratch + "/spooled.out";
        return s;
    }
    void reboot_with(const pc::Settings& s) {
        boot(s);
        drive_d();
    }
    std::string host_text(const std::string& rel) {
        std::ifstream in(host(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Prints `text` as one job on the device; the write's error.
    uint16_t print(const char* device, const std::string& text) {
        uint16_t h = 0, done = 0;
        EXPECT_EQ(dos_open(device, OPEN_WRITE, h), 0);
        uint16_t e = dos_write(h, text.data(), static_cast<uint16_t>(text.size()), done);
        EXPECT_EQ(dos_close(h), 0);
        return e;
    }
    // A critical-error handler that records what DOS gave it and answers
    // `answer`.
    struct Critical {
        int calls = 0;
        uint16_t ax = 0, di = 0;
        std::string device;
    } critical;
    void hook_critical(uint8_t answer) {
        FarPtr h = pc::rom_code_address();
        pc::register_code(h, [this, answer](Regs& r) {
            ++critical.calls;
            critical.ax = r.ax;
            critical.di = r.di;
            critical.device.assign(reinterpret_cast<const char*>(FarPtr(r.bp, r.si).host()) + 10, 8);
            r.set_al(answer);
        });
        dos_set_vector(0x24, h);
    }
};

TEST_F(PrinterTest, FilePortCollectsJobsInOrder) {
    EXPECT_EQ(print("LPT2", "first\r\n"), 0);
    EXPECT_EQ(print("D:\\lpt2.txt", "second\f"), 0);   // a device name with any extension
    EXPECT_EQ(host_text("lpt2.out"), "first\r\nsecond\f");
}

TEST_F(PrinterTest, SpoolerGetsTheJobOnItsInputWhenTheHandleCloses) {
    std::string job(60000, 'x');
    job += "\x1B" "E";
    EXPECT_EQ(print("LPT3", job), 0);
    std::string got = host_text("spooled.out");
    EXPECT_EQ(got.size(), job.size());
    EXPECT_TRUE(got == job);
}

TEST_F(PrinterTest, PortWithoutPrinterFailsThroughTheCriticalError) {
    struct Case {
        const char* device;
        std::string setting;
        uint16_t code;
    } cases[] = {
        {"PRN", "", 2},                            // nothing attached: not ready
        {"LPT1", "|no-such-spooler-anywhere", 10}, // the spooler would not start: write fault
        {"LPT1", "/nonexistent-dir/out", 10},
    };
    for (const Case& c : cases) {
        pc::Settings s = settings_for_test();
        s.printer[0] = c.setting;
        reboot_with(s);
        critical = Critical{};
        hook_critical(3);
        uint16_t h = 0, done = 0;
        ASSERT_EQ(dos_open(c.device, OPEN_WRITE, h), 0);
        EXPECT_EQ(dos_write(h, "abc", 3, done), DOSERR_FAIL_INT24) << c.device << " " << c.setting;
        EXPECT_EQ(done, 0);
        EXPECT_EQ(critical.calls, 1);
        EXPECT_EQ(critical.ax >> 8, 0xB9);   // character device, write, fail/retry/ignore allowed
        EXPECT_EQ(critical.di, c.code);
        EXPECT_EQ(critical.device, "LPT1    ");
        EXPECT_EQ(dos_close(h), 0);
    }
}

TEST_F(PrinterTest, IgnoreTakesTheBytesAsPrinted) {
    hook_critical(0);
    uint16_t h = 0, done = 0;
    ASSERT_EQ(dos_open("LPT1", OPEN_WRITE, h), 0);
    EXPECT_EQ(dos_write(h, "abc", 3, done), 0);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(critical.calls, 1);
}

TEST_F(PrinterTest, BiosStatusAndDataArea) {
    EXPECT_EQ(bios_printer_status(0), PRINTER_TIMEOUT);
    EXPECT_EQ(bios_printer_status(1), kPrinterReady);
    EXPECT_EQ(bios_printer_write(1, 'Q'), kPrinterReady);
    EXPECT_EQ(bios_printer_write(0, 'Q'), PRINTER_TIMEOUT);
    EXPECT_EQ(bios_printer_status(7), 0);
    Regs r;
    r.ax = 0x0052;   // 00h: print 'R'
    r.dx = 1;
    ASSERT_TRUE(pc::call_vector(0x17, r));
    EXPECT_EQ(r.ah(), kPrinterReady);
    pc::printer_end_job(1);
    EXPECT_EQ(host_text("lpt2.out"), "QR");
    EXPECT_EQ(pc::rd16(pc::linear(0x40, 0x08)), 0x378);
    EXPECT_EQ(bios_equipment() >> 14, 3);
}

}  // namespace
