// INT 21h 6900h: the serial number DOS keeps for a disk. A host directory
// has none, so a drive's number is made from the identity of the host
// directory its root is (device and inode; a drive without one, from its
// letter and root): the same from run to run for the same directory,
// different for different ones, as two disks' are.
#pragma once

#include <cstdint>

// Drive 0 = default, 1 = A. Returns 0, or the DOS error for a drive that
// is not there or not ready.
uint16_t dos_get_serial(uint8_t drive, uint32_t& serial);
