// Access to the expanded-memory manager (LIM EMS, INT 67h) for TRUX's own
// data. Every call returns a status byte: 0 success, 1 no manager (or none
// detected yet), anything else the manager's status from AH.
#pragma once

#include <cstdint>

#include "pc/memory.h"

// Non-zero once ems_detect found a manager; forgotten when the machine
// boots again.
extern uint16_t ems_present;
// The status of the exec front end's last EMS call, for the error report.
extern uint16_t ems_last_status;

// Opens the device "EMMXXXX0" read-only, asks for its output status (IOCTL
// 07h) and closes it. Returns that answer (non-zero: present), which also
// becomes the presence flag.
uint8_t ems_detect();
uint8_t ems_status();                                  // 40h
uint8_t ems_page_frame(uint16_t* segment);             // 41h
uint8_t ems_alloc(uint16_t* handle, uint16_t pages);   // 43h
uint8_t ems_free(uint16_t handle);                     // 45h
uint8_t ems_map(uint8_t physical, uint16_t logical, uint16_t handle);   // 44h
// Maps each physical page 0-3 whose logical page is not -1, in that order,
// and stops at the first failure, whose status it returns.
uint8_t ems_map_four(int logical0, int logical1, int logical2, int logical3, uint16_t handle);
uint8_t ems_version(uint8_t* version);                 // 46h, BCD (40h = 4.0)
uint8_t ems_save_map(uint16_t handle);                 // 47h
uint8_t ems_restore_map(uint16_t handle);              // 48h
uint8_t ems_set_name(uint16_t handle, FarPtr name);    // 5301h, 8-byte name

// "Expanded memory error has occurred." with the last status, in a message
// box; then the program ends with exit code 1.
[[noreturn]] void ems_fatal_error();
