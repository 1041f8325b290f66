// DOS critical errors (a drive not ready, a write-protected disk, a printer
// out of paper): a handler (INT 24h), put on only around drive probes and
// printing, that records the error and fails the call, so the program gets
// an error back and shows the box itself.
#pragma once

#include <cstdint>

struct CriticalRecord {
    uint16_t happened;
    uint16_t code;             // 0-12: the low byte of DI
    uint16_t ax;               // AH the flags, AL the drive
    char drive;                // 'A' + AL, for disk errors only
    uint8_t write;             // AH bit 0
    uint8_t area;              // AH bits 1-2
    uint8_t actions;           // AH bits 3-5
    uint8_t device_header[18]; // the failing driver's header; its name at offset 10
    // With DOS 3 or later: INT 21h 59h as the error left it.
    uint16_t extended_error;
    uint8_t error_class;
    uint8_t suggested_action;
    uint8_t locus;
};
// Filled by the handler, cleared after each use.
extern CriticalRecord crit_record;

void crit_hook();
void crit_unhook();

// The text of an error code ("Drive Not Ready" for 2); a code outside 0-12
// reads as "General Failure".
const char* crit_text(int code);

// When the record holds an error: "Critical Error=%d on drive %c: Function
// cancelled." (a disk) or "Critical Error=%d on device %8s, Function
// cancelled." (a device) with the code's text in the error box, the record
// cleared, 1. Otherwise 0.
int crit_report();

// Reads the drive the path names (a letter and ":" first) under the
// handler: 0 when it answers (or the path names no drive), 1 after a
// critical error, which has been shown.
int crit_probe(const char* path);
