/*
 * Routes INT 21h calls that arrive through the vector to the typed DOS services, picking the
 * service by AH and passing arguments and results in the register block. At boot, dos_kernel_init
 * installs that dispatcher and then resets the console, EXEC and drivers. Calls the model makes
 * itself, int21 and report_terminate, also go through the vector, so a program that has hooked it
 * sees them first.
 */
#include "pc/dos/dos_kernel.h"

#include <cstring>

#include "pc/host/child_console.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_console.h"
#include "pc/dos/dos_devices.h"
#include "pc/dos/dos_exec.h"
#include "pc/dos/dos_files.h"
#include "pc/drivers/ems_driver.h"
#include "pc/drivers/mouse_driver.h"
#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "pc/drivers/xms_driver.h"

namespace pc {
namespace {

FarPtr kernel_entry;
FarPtr console_entry;

// Returns nothing so that a case in kernel_21 can fail and leave in one statement.
void carry_error(Regs& r, uint16_t code) {
    r.ax = code;
    r.carry = true;
}

// Carry is cleared first, so a case that simply returns reports success; failures set it again
// through carry_error.
void kernel_21(Regs& r) {
    r.carry = false;
    switch (r.ah()) {
    case 0x02:
        dos_putc(static_cast<char>(r.dl()));
        return;
    case 0x06:
        // FFh in DL selects input, so this call cannot print character FFh.
        if (r.dl() != 0xFF) {
            dos_putc(static_cast<char>(r.dl()));
            return;
        }
        // Direct input: a waiting key's character, else 0.
        r.set_al(dos_kbhit() ? static_cast<uint8_t>(dos_getch()) : 0);
        return;
    case 0x09: {
        // The string runs to "$" and never past the end of memory.
        for (uint32_t lin = linear(r.ds, r.dx); lin < kMemorySize && memory[lin] != '$'; ++lin)
            dos_putc(static_cast<char>(memory[lin]));
        r.set_al('$');
        return;
    }
    case 0x0D:
        dos_disk_reset();
        return;
    case 0x19:
        r.set_al(dos_get_drive());
        return;
    case 0x25:
        dos_set_vector(r.al(), FarPtr(r.ds, r.dx));
        return;
    case 0x30:
        r.ax = dos_version();
        r.bx = 0;
        r.cx = 0;
        return;
    case 0x31:
    case 0x4C:
        return;
    case 0x34: {
        FarPtr p = dos_indos_address();
        r.es = p.seg;
        r.bx = p.off;
        return;
    }
    case 0x35: {
        FarPtr v = dos_get_vector(r.al());
        r.es = v.seg;
        r.bx = v.off;
        return;
    }
    case 0x40: {
        uint32_t lin = linear(r.ds, r.dx);
        uint16_t n = r.cx;
        // A range that runs past the end of memory is refused whole, before anything is written,
        // whereas 09h prints up to the end.
        if (lin + n > kMemorySize) return carry_error(r, DOSERR_ACCESS_DENIED);
        uint16_t done = 0;
        if (uint16_t e = dos_write(r.bx, memory + lin, n, done)) return carry_error(r, e);
        r.ax = done;
        return;
    }
    case 0x4D:
        r.ax = dos_get_return_code();
        return;
    case 0x51:
    case 0x62:
        r.bx = dos_get_psp();
        return;
    default:
        return carry_error(r, DOSERR_INVALID_FUNCTION);
    }
}

}  // namespace

void dos_kernel_init() {
    wr8(linear(kDosDataSeg, kInDosOff), 0);
    // Takes whatever vector 29h holds at this moment; a later hook does not change what
    // kernel_console_entry returns.
    console_entry = dos_get_vector(0x29);
    kernel_entry = dos_code_address();
    // The handler is registered at its address before the vector points there.
    register_code(kernel_entry, kernel_21);
    dos_set_vector(0x21, kernel_entry);
    exec_reset();
    console_reset();
    // DOS gives a loaded program its handle table in its PSP (the pointer
    // at 34h that a resident program copies); make TRUX's now.
    uint16_t info = 0;
    (void)dos_device_info(0, info);  // asked for the handle table it makes; the answer is not needed
    driver_devices_reset();
    xms_init();
    ems_init();
    mouse_init();
}

FarPtr dos_kernel_entry() { return kernel_entry; }
FarPtr kernel_console_entry() { return console_entry; }

// Return code 3 goes out as AX = 4C03h; kernel_21 does nothing more with it.
void report_terminate(uint8_t return_code) {
    Regs r;
    r.ax = static_cast<uint16_t>(0x4C00 | return_code);
    call_vector(0x21, r);
}

}  // namespace pc

void int21(Regs& r) { pc::call_vector(0x21, r); }

FarPtr dos_indos_address() { return FarPtr(pc::kDosDataSeg, pc::kInDosOff); }
