// DOS's printer driver (PRN, LPT1-LPT3): a write goes to the printer BIOS
// of the port, and a printer that does not take it raises the critical
// error as DOS does for a character device.
#include <cstring>

#include "pc/bios/printer.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/dos_memory.h"
#include "pc/interrupts.h"
#include "pc/machine.h"

namespace {

constexpr int kMaxRetries = 3;

// The device headers of LPT1-LPT3 in DOS's data (18 bytes each: next
// driver, attributes, strategy and interrupt entries, the 8-character
// name), which the critical-error handler gets in BP:SI. Made on first use
// in each machine.
FarPtr headers[pc::kPrinterPorts];
[[maybe_unused]] const bool reset_registered = pc::on_boot([] {
    for (FarPtr& h : headers) h = FarPtr();
});

FarPtr header_of(uint8_t port) {
    FarPtr& h = headers[port];
    if (h.is_null()) {
        h = pc::dos_code_address();
        pc::dos_code_address();   // 18 bytes: two slots
        uint8_t* p = h.host();
        std::memset(p, 0, 18);
        pc::wr32(h.linear(), 0xFFFFFFFFu);
        pc::wr16(h.linear() + 4, 0xA0C0);   // character device, output until busy, IOCTL
        char name[9] = "LPT1    ";
        name[3] = static_cast<char>('1' + port);
        std::memcpy(p + 10, name, 8);
    }
    return h;
}

// The critical-error code of a printer status: out of paper (9), not ready
// (2) for a time-out, write fault (10) for anything else.
uint16_t error_code_of(uint8_t status) {
    if (status & PRINTER_OUT_OF_PAPER) return 9;
    if (status & PRINTER_TIMEOUT) return 2;
    return 10;
}

}  // namespace

namespace pc::dosfs {

int printer_port_of(const std::string& name) {
    std::string base = upper_ascii(name.substr(0, name.find('.')));
    if (base == "LPT2") return 1;
    if (base == "LPT3") return 2;
    return 0;
}

// INT 24h for a character device: AH bit 7 set (not a disk), write, and
// fail, retry and ignore allowed; DI the error code; BP:SI the header.
// Retry tries the rest again, Ignore takes it as written, Fail (and Abort,
// which the program cannot be ended by here) fails the write.
uint16_t printer_write(uint8_t port, const uint8_t* data, uint16_t count, uint16_t& done) {
    done = 0;
    if (port >= kPrinterPorts) port = 0;
    for (int attempt = 0;; ++attempt) {
        size_t written = 0;
        uint8_t status = printer_output(port, data + done, count - done, written);
        done = static_cast<uint16_t>(done + written);
        if (done == count && !(status & kPrinterFault)) return 0;
        Regs r;
        r.ax = static_cast<uint16_t>(((0x80 | 0x38 | 0x01) << 8) | 0xFF);
        r.di = error_code_of(status);
        FarPtr h = header_of(port);
        r.bp = h.seg;
        r.si = h.off;
        uint8_t answer = 3;
        if (call_vector(0x24, r)) answer = r.al();
        if (answer == 1 && attempt < kMaxRetries) continue;
        if (answer == 0) {
            done = count;
            return 0;
        }
        last_error = static_cast<uint16_t>(error_code_of(status) == 2 ? DOSERR_NOT_READY : 29);
        return DOSERR_FAIL_INT24;
    }
}

}  // namespace pc::dosfs
