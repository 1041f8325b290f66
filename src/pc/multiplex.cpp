#include "pc/multiplex.h"

#include <utility>
#include <vector>

#include "pc/host/backend.h"
#include "pc/machine.h"

namespace pc {
namespace {

struct Entry {
    uint8_t ah;
    MultiplexHandler handler;
};
std::vector<Entry>& registry() {
    static std::vector<Entry> r;
    return r;
}

// The answers of a plain DOS without Windows, DESQview or OS/2.
bool builtin_2f(Regs& r) {
    switch (r.ax) {
    case 0x1600:   // Windows enhanced-mode check: not running
        r.set_al(0x00);
        return true;
    case 0x1680:   // release the time slice: the host gets the time instead
        backend().wait_time(10);
        r.set_al(0x00);
        return true;
    case 0xD44D:   // 4DOS installation check
        if (r.bx != 0 || !settings().four_dos) return false;
        r.ax = 0x44DD;
        r.set_bl(kFourDosMajor);
        r.set_bh(kFourDosMinor);
        r.cx = 0;   // no PSP of the shell's own in the model
        r.dx = static_cast<uint16_t>(r.dx & 0xFF00);   // DL = shell level 0
        return true;
    default:
        return false;
    }
}

void handler_2f(Regs& r) {
    auto& reg = registry();
    uint8_t ah = r.ah();
    // Newest first; a handler may register another while it runs, so walk
    // by index over a stable count.
    for (size_t i = reg.size(); i-- > 0;) {
        if (i >= reg.size() || reg[i].ah != ah) continue;
        MultiplexHandler h = reg[i].handler;
        if (h && h(r)) return;
    }
    builtin_2f(r);
}

// INT 15h: DESQview's calls (AH = 10h) find nothing and change nothing;
// other functions are those of a BIOS that has none of them.
void handler_15(Regs& r) {
    if (r.ah() == 0x10) return;
    r.set_ah(0x86);
    r.carry = true;
}

}  // namespace

void multiplex_register(uint8_t ah, MultiplexHandler handler) {
    registry().push_back(Entry{ah, std::move(handler)});
}

void multiplex_init() {
    registry().clear();
    FarPtr h2f = dos_code_address();
    register_code(h2f, handler_2f);
    dos_set_vector(0x2F, h2f);
    FarPtr h15 = rom_code_address();
    register_code(h15, handler_15);
    dos_set_vector(0x15, h15);
}

}  // namespace pc

void int2f(Regs& r) { pc::call_vector(0x2F, r); }
void int15(Regs& r) { pc::call_vector(0x15, r); }

void dos_set_date(Regs& r) { r.set_al(0xFF); }
