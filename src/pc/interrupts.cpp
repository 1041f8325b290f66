#include "pc/interrupts.h"

#include <unordered_map>

#include "pc/machine.h"

namespace pc {
namespace {

std::unordered_map<uint32_t, CodeHandler>& code_map() {
    static std::unordered_map<uint32_t, CodeHandler> m;
    return m;
}
uint16_t next_rom_off = 0x1000;
uint16_t next_dos_off = 0x0400;

}  // namespace

// Handlers are keyed by linear address so that two far pointers naming the
// same byte find the same code.
void register_code(FarPtr where, CodeHandler handler) { code_map()[where.linear()] = std::move(handler); }
void unregister_code(FarPtr where) { code_map().erase(where.linear()); }

const CodeHandler* code_at(FarPtr where) {
    if (where.is_null()) return nullptr;
    auto it = code_map().find(where.linear());
    return it == code_map().end() ? nullptr : &it->second;
}

bool call_vector(uint8_t vector, Regs& r) {
    const CodeHandler* h = code_at(dos_get_vector(vector));
    if (!h || !*h) return false;
    // Copy: the handler may re-hook the vector it was called through.
    CodeHandler fn = *h;
    fn(r);
    return true;
}

FarPtr rom_code_address() {
    FarPtr p(kRomSeg, next_rom_off);
    next_rom_off = static_cast<uint16_t>(next_rom_off + 16);
    return p;
}

FarPtr dos_code_address() {
    FarPtr p(kDosDataSeg, next_dos_off);
    next_dos_off = static_cast<uint16_t>(next_dos_off + 16);
    return p;
}

void interrupts_reset() {
    code_map().clear();
    next_rom_off = 0x1000;
    next_dos_off = 0x0400;
}

}  // namespace pc

FarPtr dos_get_vector(uint8_t vector) {
    uint32_t lin = vector * 4u;
    return FarPtr(pc::rd16(lin + 2), pc::rd16(lin));
}

void dos_set_vector(uint8_t vector, FarPtr handler) {
    uint32_t lin = vector * 4u;
    pc::wr16(lin, handler.off);
    pc::wr16(lin + 2, handler.seg);
}
