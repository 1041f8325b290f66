/*
 * Finds the extended-memory driver through the multiplex interrupt and calls its entry point to
 * allocate, free and move blocks. xms_detect has to succeed first: until it fills xms_state, the
 * other calls return 1 without reaching a driver. Their requests pass through call_driver, which
 * turns the registers into a status byte.
 */
#include "exec/xms.h"

#include "pc/machine.h"
#include "pc/multiplex.h"

XmsState xms_state;

namespace {

constexpr uint8_t kNoDriver = 1;

// The move structure lives in TRUX's data segment, where the driver can
// read it through DS:SI; made once per boot.
FarPtr move_record;
bool move_record_made = false;

// A new machine has no driver detected yet.
void reset_state() {
    xms_state = XmsState{};
    // The record's address belongs to the machine that was running before, so it is dropped along
    // with the driver state.
    move_record = FarPtr();
    move_record_made = false;
}
[[maybe_unused]] const bool reset_registered = pc::on_boot(reset_state);

bool driver_known() { return xms_state.present != 0; }

// A far call of the driver's entry point with AH = function.
uint8_t call_driver(Regs& r) {
    const CodeHandler* entry = pc::code_at(xms_state.entry);
    if (!entry || !*entry) return kNoDriver;
    (*entry)(r);
    // AX = 1 is success; AX = 0 with BL = A0h returns A0h.
    return r.ax == 1 ? 0 : r.bl();
}

FarPtr move_block() {
    if (!move_record_made) {
        // Set before allocating, so static_alloc is tried once per boot whatever it returns.
        move_record_made = true;
        move_record = pc::static_alloc(sizeof(XmsMoveBlock));
    }
    return move_record;
}

}  // namespace

uint8_t xms_detect() {
    driver_known();
    // Cleared before asking, so a failed repeat detection leaves no old entry point behind.
    xms_state = XmsState{};
    Regs r;
    r.ax = 0x4300;
    int2f(r);
    if (r.al() != 0x80) return 0;
    r = Regs{};
    r.ax = 0x4310;
    int2f(r);
    FarPtr entry(r.es, r.bx);
    if (entry.is_null()) return 0;
    xms_state.entry = entry;
    xms_state.present = 1;
    return 1;
}

uint8_t xms_alloc(uint16_t kilobytes, uint16_t* handle) {
    // On this path *handle stays untouched.
    if (!driver_known()) return kNoDriver;
    Regs r;
    r.set_ah(0x09);
    r.dx = kilobytes;
    uint8_t status = call_driver(r);
    if (handle) *handle = r.dx;
    return status;
}

uint8_t xms_free(uint16_t handle) {
    if (!driver_known()) return kNoDriver;
    Regs r;
    r.set_ah(0x0A);
    r.dx = handle;
    return call_driver(r);
}

uint8_t xms_move(FarPtr move) {
    if (!driver_known()) return kNoDriver;
    Regs r;
    r.set_ah(0x0B);
    r.ds = move.seg;
    r.si = move.off;
    return call_driver(r);
}

uint8_t xms_move_conventional(bool to_xms, FarPtr conventional, uint16_t handle, uint32_t offset,
                              uint32_t length) {
    // Tested here as well as in xms_move, so no record is allocated without a driver.
    if (!driver_known()) return kNoDriver;
    FarPtr block = move_block();
    XmsMoveBlock* m = dos_ref<XmsMoveBlock>(block);
    if (!m) return kNoDriver;
    // 1234h:0010h packs to 12340010h, not to a linear address.
    uint32_t far_address = (static_cast<uint32_t>(uint16_t(conventional.seg)) << 16) | uint16_t(conventional.off);
    m->length = length;
    if (to_xms) {
        m->source_handle = 0;
        m->source_offset = far_address;
        m->dest_handle = handle;
        m->dest_offset = offset;
    } else {
        m->source_handle = handle;
        m->source_offset = offset;
        m->dest_handle = 0;
        m->dest_offset = far_address;
    }
    return xms_move(block);
}
