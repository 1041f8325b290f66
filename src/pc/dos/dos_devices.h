// Character devices that drivers add to DOS's device chain (the kernel's
// own -- NUL, CON, AUX, PRN, CLOCK$ -- are built into the file services).
// A path whose last name, before any extension, is such a device's name
// opens that device, in any directory, as DOS does.
#pragma once

#include <cstdint>
#include <string>

// INT 21h 4407h: output status of a handle. `status` is FFh when the file
// or device is ready to take output (files, and every device of the
// model, always are), 00h when not.
uint16_t dos_ioctl_output_status(uint16_t handle, uint8_t& status);

namespace pc {

// Adds a device (name of up to 8 characters); boot's drivers call it.
void driver_device_add(const char* name);
// The device a name opens, or -1.
int driver_device_find(const std::string& name);
// Forgets every added device (boot, before the drivers install).
void driver_devices_reset();

}  // namespace pc
