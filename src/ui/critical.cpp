/*
 * Records a DOS critical error inside the INT 24h handler and leaves telling the user to ordinary
 * code. crit_hook puts the handler on the vector, the handler fills crit_record, and crit_report
 * empties that record into an error box. crit_probe runs the three steps around one directory
 * search. The handler itself shows nothing and answers DOS at once.
 */
#include "ui/critical.h"

#include <cstring>

#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "ui/format.h"
#include "ui/msgbox.h"
#include "ui/strings.h"

CriticalRecord crit_record = {};

namespace {

const char* const kTexts[] = {
    "Write Protect Error", "Invalid Drive Specified", "Drive Not Ready", "Invalid Command",
    "CRC Error",           "Bad Request Structure Length", "Seek Error", "Unknown Medium",
    "Sector Not Found",    "Printer Out Of Paper", "Write Error", "Read Error", "General Failure",
};
constexpr int kLastCode = 12;

// The handler's code address (made once per machine) and the vector it
// replaced.
FarPtr handler_code;
FarPtr saved_int24;
bool hooked = false;

void reset_state() {
    handler_code = saved_int24 = FarPtr();
    hooked = false;
    crit_record = CriticalRecord{};
}
[[maybe_unused]] const bool reset_registered = pc::on_boot(reset_state);

bool dos3() { return (dos_version() & 0xFF) >= 3; }

// Starts from an empty record, so a second error before a report replaces the first. With AH =
// 1Bh, for example, write is 1, area is 1 and actions is 3; bit 7 is clear, so AL = 2 gives drive
// 'C'.
void critical_interrupt(Regs& r) {
    CriticalRecord& c = crit_record;
    c = CriticalRecord{};
    c.happened = 1;
    c.code = static_cast<uint16_t>(r.di & 0xFF);
    c.ax = r.ax;
    uint8_t ah = r.ah();
    if (!(ah & 0x80)) c.drive = static_cast<char>('A' + r.al());
    c.write = ah & 0x01;
    c.area = (ah >> 1) & 0x03;
    c.actions = (ah >> 3) & 0x07;
    FarPtr header(r.bp, r.si);
    if (!header.is_null()) std::memcpy(c.device_header, header.host(), sizeof c.device_header);
    if (dos3()) {
        // DOS gives its class, action and locus with the code; the model
        // keeps the code.
        c.extended_error = dos_extended_error();
    }
    r.set_al(dos3() ? 3 : 0);   // fail the call; ignore before DOS 3
}

}  // namespace

void crit_hook() {
    // A second hook would save our own handler as the old vector, and unhooking could then not
    // bring the real one back.
    if (hooked) return;
    if (handler_code.is_null()) {
        handler_code = pc::trux_code_address(true);
        pc::register_code(handler_code, critical_interrupt);
    }
    saved_int24 = dos_get_vector(0x24);
    dos_set_vector(0x24, handler_code);
    hooked = true;
}

void crit_unhook() {
    if (!hooked) return;
    dos_set_vector(0x24, saved_int24);
    hooked = false;
}

const char* crit_text(int code) { return kTexts[code >= 0 && code <= kLastCode ? code : kLastCode]; }

int crit_report() {
    // Copied and cleared before the box goes up, so an error is reported once and one raised
    // meanwhile is not wiped afterwards.
    CriticalRecord c = crit_record;
    crit_record = CriticalRecord{};
    if (!c.happened) return 0;
    char text[80];
    if (c.ax & 0x8000) {
        char name[9];
        // The name fills its eight bytes without a NUL, hence the ninth byte.
        std::memcpy(name, c.device_header + 10, 8);
        name[8] = 0;
        buf_format(text, sizeof text, "Critical Error=%d on device %8s, Function cancelled.", c.code, name);
    } else {
        buf_format(text, sizeof text, "Critical Error=%d on drive %c: Function cancelled.", c.code, c.drive);
    }
    msg_error(text, crit_text(c.code));
    return 1;
}

int crit_probe(const char* path) {
    char d = path ? char_upper(path[0]) : 0;
    // path[1] is read only once path[0] is known to be a letter, so an empty path stops here.
    if (!(d >= 'A' && d <= 'Z' && path[1] == ':')) return 0;
    crit_record = CriticalRecord{};
    // Printing may have the handler on already; it stays on for it.
    bool was_hooked = hooked;
    crit_hook();
    char pattern[] = "X:\\*.*";
    pattern[0] = d;
    // Only the critical error it may raise counts, not what it finds.
    (void)dos_find_first(pattern, ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM);
    if (!was_hooked) crit_unhook();
    return crit_report();
}
