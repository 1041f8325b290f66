// The parallel ports LPT1-LPT3 and the printers behind them, with the
// printer BIOS (INT 17h) over them.
//
// A port's printer is what its setting (PC_LPT1 ... PC_LPT3) names: a host
// file that collects everything printed (appended to, made when missing),
// or "|command" for a spooler, a host program started at the first byte
// of a job that reads the job on its standard input. The command is split
// into words at blanks and started directly, never through a shell; its
// output goes nowhere. A port without a setting has no printer attached:
// printing on it times out.
//
// A job ends when DOS closes the last handle it opened on the port (the
// file is closed, the spooler's input ends and it is waited for); the next
// byte starts a new one. A spooler that ends early, or a file that cannot
// be written, is a printer with an I/O error.
#pragma once

#include <cstddef>
#include <cstdint>

// The status byte INT 17h returns in AH.
enum PrinterStatus : uint8_t {
    PRINTER_TIMEOUT = 0x01,
    PRINTER_IO_ERROR = 0x08,
    PRINTER_SELECTED = 0x10,
    PRINTER_OUT_OF_PAPER = 0x20,
    PRINTER_ACK = 0x40,
    PRINTER_NOT_BUSY = 0x80,
};
// What a printer that took its byte answers.
constexpr uint8_t kPrinterReady = PRINTER_NOT_BUSY | PRINTER_SELECTED;
// The status bits that mean the byte did not go out.
constexpr uint8_t kPrinterFault = PRINTER_TIMEOUT | PRINTER_IO_ERROR | PRINTER_OUT_OF_PAPER;

// INT 17h 00h: prints one character on port 0-2 (LPT1-LPT3); the status
// after it. A port number past the last port changes nothing and answers 0.
uint8_t bios_printer_write(uint16_t port, uint8_t ch);
// INT 17h 01h: initialises the printer; its status.
uint8_t bios_printer_init(uint16_t port);
// INT 17h 02h: the printer's status.
uint8_t bios_printer_status(uint16_t port);

namespace pc {

constexpr int kPrinterPorts = 3;

// The bytes DOS's printer driver hands over in one write: `written` gets
// how many the printer took (all of them, unless the status returned has a
// fault bit).
uint8_t printer_output(uint16_t port, const uint8_t* data, size_t n, size_t& written);
// Ends the job on the port (nothing when none is going).
void printer_end_job(uint16_t port);
// Boot: ends every job, gives the BIOS data area the three port addresses
// (0040:0008) and the equipment word their count, and installs INT 17h.
void printer_init();

}  // namespace pc
