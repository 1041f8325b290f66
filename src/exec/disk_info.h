// What a drive holds and has free, and the small disk-information window
// of both browsers (Ctrl-F).
#pragma once

#include <cstdint>

// A drive's figures in bytes, from one measure in 32-bit cluster counts,
// each held to the largest figure a DOS size can be.
struct DiskFigures {
    uint32_t free_bytes = 0;
    uint32_t used_bytes = 0;
    uint32_t total_bytes = 0;
};
// `drive`: 0 the current drive, 1 A:, 2 B: ... False (figures 0) for a drive
// that does not answer.
bool disk_measure(int drive, DiskFigures& out);
// The free bytes of `drive` (0 = the current one, 1 = A:); 0 for a drive
// that does not answer.
uint32_t disk_free(int drive);

// The "DISK-INFO" window: the current drive's available, used and total
// bytes; the drive letter can be typed over to see another drive (Enter),
// until Esc, or a letter that names no drive, closes it. The screen is as
// it was afterwards.
void disk_info();
