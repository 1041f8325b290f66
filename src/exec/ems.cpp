/*
 * Talks to the expanded-memory manager through INT 67h. ems_detect must succeed first: until it
 * sets ems_present, the other status-returning calls answer 1 without raising the interrupt. Each
 * request loads a fresh register set, goes through call_manager and gets AH back as its status.
 * Results are written through the caller's pointer only on status 0. None of these calls records
 * its status in ems_last_status; a caller stores it there before calling ems_fatal_error.
 */
#include "exec/ems.h"

#include "pc/dos/dos_devices.h"
#include "pc/dos/dos_files.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "ui/format.h"
#include "ui/msgbox.h"

uint16_t ems_present;
uint16_t ems_last_status;

namespace {

// Cannot be confused with a manager's own error, since LIM error codes start at 80h.
constexpr uint8_t kNoManager = 1;

// A new machine has no manager detected yet.
void reset_state() {
    ems_present = 0;
    ems_last_status = 0;
}
[[maybe_unused]] const bool reset_registered = pc::on_boot(reset_state);

bool manager_known() { return ems_present != 0; }

// INT 67h with the registers set up; the status is AH. A vector that leads
// nowhere leaves AH as it was (the function number), which is no success.
uint8_t call_manager(Regs& r) {
    if (!pc::call_vector(0x67, r)) return kNoManager;
    return r.ah();
}

// For requests that need no register beyond AH and DX; those that also pass AL, BX or DS:SI set up
// their registers themselves.
uint8_t simple(uint8_t function, uint16_t dx, Regs& r) {
    if (!manager_known()) return kNoManager;
    r.set_ah(function);
    r.dx = dx;
    return call_manager(r);
}

}  // namespace

uint8_t ems_detect() {
    manager_known();
    // Cleared before the probe, so a failed open leaves the manager marked absent even if an
    // earlier detection succeeded.
    ems_present = 0;
    uint16_t handle = 0;
    if (dos_open("EMMXXXX0", OPEN_READ, handle) != 0) return 0;
    uint8_t answer = 0;
    // A failed IOCTL counts as not present, whatever it left in the answer.
    if (dos_ioctl_output_status(handle, answer) != 0) answer = 0;
    (void)dos_close(handle);  // only read from: its close has nothing to report
    ems_present = answer;
    return answer;
}

uint8_t ems_status() {
    Regs r;
    return simple(0x40, 0, r);
}

uint8_t ems_page_frame(uint16_t* segment) {
    Regs r;
    uint8_t s = simple(0x41, 0, r);
    if (s == 0 && segment) *segment = r.bx;
    return s;
}

uint8_t ems_alloc(uint16_t* handle, uint16_t pages) {
    if (!manager_known()) return kNoManager;
    Regs r;
    r.set_ah(0x43);
    r.bx = pages;
    uint8_t s = call_manager(r);
    if (s == 0 && handle) *handle = r.dx;
    return s;
}

uint8_t ems_free(uint16_t handle) {
    Regs r;
    return simple(0x45, handle, r);
}

uint8_t ems_map(uint8_t physical, uint16_t logical, uint16_t handle) {
    if (!manager_known()) return kNoManager;
    Regs r;
    r.set_ah(0x44);
    r.set_al(physical);
    r.bx = logical;
    r.dx = handle;
    return call_manager(r);
}

// Pages mapped before a failure stay mapped. With (0, -1, 2, 3), physical pages 0, 2 and 3 are
// requested and page 1 keeps its mapping.
uint8_t ems_map_four(int logical0, int logical1, int logical2, int logical3, uint16_t handle) {
    if (!manager_known()) return kNoManager;
    const int logical[4] = {logical0, logical1, logical2, logical3};
    for (int page = 0; page < 4; ++page) {
        if (logical[page] == -1) continue;
        uint8_t s = ems_map(static_cast<uint8_t>(page), static_cast<uint16_t>(logical[page]), handle);
        if (s != 0) return s;
    }
    return 0;
}

uint8_t ems_version(uint8_t* version) {
    Regs r;
    uint8_t s = simple(0x46, 0, r);
    if (s == 0 && version) *version = r.al();
    return s;
}

// LIM keeps one saved mapping per handle, so a second save fails until ems_restore_map has used up
// the first.
uint8_t ems_save_map(uint16_t handle) {
    Regs r;
    return simple(0x47, handle, r);
}

uint8_t ems_restore_map(uint16_t handle) {
    Regs r;
    return simple(0x48, handle, r);
}

uint8_t ems_set_name(uint16_t handle, FarPtr name) {
    if (!manager_known()) return kNoManager;
    Regs r;
    r.ax = 0x5301;
    r.dx = handle;
    r.ds = name.seg;
    r.si = name.off;
    return call_manager(r);
}

void ems_fatal_error() {
    char line[40];
    buf_format(line, sizeof line, "EMS ERROR CODE = %04x", ems_last_status);
    msg_error("Expanded memory error has occurred.", line);
    rt_exit(1);
}
