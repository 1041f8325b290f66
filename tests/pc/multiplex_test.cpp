/*
 * Checks what interrupts 2Fh and 15h leave in the registers, first with no one extra listening,
 * then with registered handlers and with a replaced vector. A test fills a Regs, passes it through
 * int2f or int15 and compares it afterwards; a call that nobody claims must come back unchanged.
 * Registered handlers last until the next boot(), which also carries the settings into the
 * machine.
 */
#include "pc/multiplex.h"

#include "pc/dos/dos_clock.h"
#include "pc/host/backend.h"
#include "pc_fixture.h"

namespace {

class MultiplexTest : public PcTest {};

struct Call {
    uint16_t ax, bx;
    bool four_dos;
    uint16_t want_ax, want_bx;
};

TEST_F(MultiplexTest, BuiltInAnswers) {
    const Call calls[] = {
        {0x1600, 0x1234, false, 0x1600 & 0xFF00, 0x1234},   // no Windows: AL = 0
        {0xD44D, 0x0000, false, 0xD44D, 0x0000},            // no 4DOS: unchanged
        {0xD44D, 0x0000, true, 0x44DD, (pc::kFourDosMinor << 8) | pc::kFourDosMajor},
        {0xD44D, 0x0001, true, 0xD44D, 0x0001},             // not the check: unchanged
        {0xE44D, 0x0000, true, 0xE44D, 0x0000},             // no NDOS
        {0x4300, 0x0000, false, 0x4300, 0x0000},            // no XMS driver registered
    };
    for (const auto& c : calls) {
        pc::Settings s;
        s.four_dos = c.four_dos;
        // Each row needs its own boot, since four_dos reaches the code only through the settings
        // passed here.
        boot(s);
        Regs r;
        r.ax = c.ax;
        r.bx = c.bx;
        int2f(r);
        EXPECT_EQ(r.ax, c.want_ax) << std::hex << c.ax;
        EXPECT_EQ(r.bx, c.want_bx) << std::hex << c.ax;
    }
}

TEST_F(MultiplexTest, ReleaseWaitsBriefly) {
    // With the clock stopped at 10:00:00.00, the reading below starts from zero and real time
    // cannot add to it.
    pc::clock_freeze(10, 0, 0, 0);
    Regs r;
    r.ax = 0x1680;
    int2f(r);
    EXPECT_EQ(r.al(), 0);
    DosTime t = dos_get_time();
    EXPECT_EQ(t.second * 100 + t.hundredths, 1);   // the headless wait moved the clock 10 ms
    pc::clock_thaw();
}

TEST_F(MultiplexTest, RegisteredHandlersNewestFirstThenBuiltIn) {
    std::string seen;
    pc::multiplex_register(0x16, [&](Regs&) { seen += "old "; return false; });
    // Registered second, so asked first. It claims only AL = 99h; for 1600h it returns false and
    // the older handler gets its turn.
    pc::multiplex_register(0x16, [&](Regs& r) {
        seen += "new ";
        if (r.al() != 0x99) return false;
        r.bx = 0xBEEF;
        return true;
    });
    Regs a;
    a.ax = 0x1699;
    int2f(a);
    EXPECT_EQ(a.bx, 0xBEEF);
    EXPECT_EQ(seen, "new ");
    Regs b;
    b.ax = 0x1600;
    b.bx = 7;
    seen.clear();
    int2f(b);
    EXPECT_EQ(seen, "new old ");
    EXPECT_EQ(b.ax, 0x1600);
    EXPECT_EQ(b.bx, 7);
    // A fresh boot forgets them.
    boot(pc::Settings{});
    seen.clear();
    Regs c;
    c.ax = 0x1699;
    int2f(c);
    EXPECT_EQ(seen, "");
}

TEST_F(MultiplexTest, HookedVectorSeesTheCallAndNullVectorIsIgnored) {
    FarPtr mine = pc::trux_code_address();
    int calls = 0;
    pc::register_code(mine, [&](Regs&) { ++calls; });
    dos_set_vector(0x2F, mine);
    Regs r;
    r.ax = 0x1600;
    int2f(r);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.ax, 0x1600);
    // A null vector leads to no code, so the call has to return with AX as it was.
    dos_set_vector(0x2F, FarPtr());
    int2f(r);
    EXPECT_EQ(r.ax, 0x1600);
}

TEST_F(MultiplexTest, NoDesqview) {
    for (uint16_t ax : std::initializer_list<uint16_t>{0x101A, 0x1000, 0x1025}) {
        Regs r;
        r.ax = ax;
        r.bx = 0x5555;
        int15(r);
        EXPECT_EQ(r.ax, ax);
        EXPECT_EQ(r.bx, 0x5555);
        EXPECT_FALSE(r.carry);
    }
    Regs d;
    // Function 2Bh takes the year in CX and month and day in DX. These values spell "DESQ" in
    // ASCII but are year 17477, month 83, day 81, so plain DOS rejects them with AL = FFh.
    d.ax = 0x2B01;
    d.cx = 0x4445;
    d.dx = 0x5351;
    dos_set_date(d);
    EXPECT_EQ(d.al(), 0xFF);
}

}  // namespace
