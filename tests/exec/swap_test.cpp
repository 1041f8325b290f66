// The swapping executor on the model: TRUX's memory written out to XMS, EMS
// or a memory file and read back byte for byte, the memory chain, the
// vector policy, the memory-file places and their status codes, the exit
// code rule, the hot key and the fatal errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "exec/swap.h"
#include "exec/swap_state.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_kernel.h"
#include "pc/dos/dos_memory.h"
#include "pc/drivers/ems_driver.h"
#include "pc/drivers/xms_driver.h"
#include "pc/host/backend.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/multiplex.h"
#include "pc_fixture.h"

namespace {

// The name the executor makes from the frozen clock 12:34:56.78: seconds,
// hundredths, hours, minutes.
const char kClockName[] = "384E0C22";
// snapshot copies exactly this many bytes from address 0, so an upper bound given to
// first_difference must not lie above it: the loop would index past the end of the copy.
constexpr uint32_t kConventionalTop = 0xA0000;

// Calls the handler registered at `to`, or does nothing when no code is registered there. The
// handler is copied first, so the call does not depend on `h` staying valid while the handler runs
// and perhaps registers code itself.
void chain(FarPtr to, Regs& r) {
    if (const CodeHandler* h = pc::code_at(to)) {
        CodeHandler fn = *h;
        fn(r);
    }
}

// The first byte at which two copies of memory differ in [from, to), or -1.
long first_difference(const std::vector<uint8_t>& a, uint32_t from, uint32_t to) {
    // The second copy is live memory, so the answer holds only for the moment of the call. An
    // empty range gives -1 as well, which the callers read as "equal", so a wrong pair of bounds
    // can pass unnoticed.
    for (uint32_t i = from; i < to; ++i)
        if (a[i] != pc::memory[i]) return static_cast<long>(i);
    return -1;
}

}  // namespace

// Boots a small machine around one swap_run. The usual order is start, then any permissions,
// vectors or extra blocks, then snapshot, then `during`, then swap_run and expect_restored. A
// change to TRUX's memory made between snapshot and the run counts as damage unless the executor
// undoes it. `during` runs at the child's first terminate call, while TRUX is still written out,
// and that is the only time the storage and the shortened memory chain can be looked at.
class SwapTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        start();
    }
    void TearDown() override {
        // A test may leave a callback here that captures its own locals by reference, and an
        // exception can skip the test's own reset, so the callback is dropped before anything can
        // ask for a key again.
        pc::headless()->on_starved = nullptr;
        pc::clock_thaw();
        PcTest::TearDown();
    }

    // TRUX loaded with `env` as its DOS environment, two tables allocated
    // above its image, and its memory (but for its PSP and the executor's
    // own paragraphs) filled with a pattern.
    void start(pc::Settings s = {}, std::vector<std::string> env = {}) {
        // Tests call this again to boot afresh with other settings. Each boot gives new segments,
        // vectors and permissions, so anything a test sets up must come after the last call. The
        // files in scratch are written again, but others left there by an earlier round are not
        // removed here.
        s.headless = true;
        s.drives['T' - 'A'] = scratch;
        // A given `env` replaces this default entirely, so it has to bring its own PATH and
        // COMSPEC. FOO is absent on purpose of the tests: SHOWFOO prints "[]" unless a custom
        // environment reached the child.
        if (env.empty()) env = {"PATH=/usr/bin:/bin", "COMSPEC=T:\\COMMAND.COM", "SHELL=/bin/true"};
        pc::boot(s, {}, env);
        put_file("COMMAND.COM", "the model's command processor\r\n");
        script("RC", "exit $1");
        script("SHOWFOO", "echo \"[$FOO]\"");
        put_file("MANY.BAT", "@T:\\RC 3\r\n@T:\\RC 5\r\n");
        std::filesystem::create_directories(scratch + "/SUB");
        psp = pc::process().psp_seg;
        ASSERT_EQ(dos_alloc(kTableA, table_a), 0);
        ASSERT_EQ(dos_alloc(kTableB, table_b), 0);
        // The seed is mixed with the start address, so the regions get different bytes and an
        // image with two regions exchanged would not compare equal. The stored byte comes from
        // bits 16 to 23, because the lowest bits of such a generator repeat after very few steps.
        auto fill = [](uint32_t from, uint32_t to) {
            uint32_t x = 0x12345678u ^ from;
            for (uint32_t i = from; i < to; ++i) {
                x = x * 1103515245u + 12345u;
                pc::memory[i] = static_cast<uint8_t>(x >> 16);
            }
        };
        fill(pc::linear(psp, 0x100), pc::linear(static_cast<uint16_t>(psp + pc::kExecutorPara), 0));
        // The fill stops before paragraph psp + kImageParas, which holds the control block of the
        // first table. Overwriting it would break the memory chain before the test begins.
        fill(pc::linear(static_cast<uint16_t>(psp + pc::kSplitPara), 0),
             pc::linear(static_cast<uint16_t>(psp + pc::kImageParas), 0));
        fill(pc::linear(table_a, 0), pc::linear(static_cast<uint16_t>(table_a + kTableA), 0));
        fill(pc::linear(table_b, 0), pc::linear(static_cast<uint16_t>(table_b + kTableB), 0));
        dos_set_drive('T' - 'A');
        EXPECT_EQ(dos_chdir("\\"), 0);
        // The memory file's name is made from this time: 56, 78, 12 and 34 are 38h, 4Eh, 0Ch and
        // 22h, giving 384E0C22. A change here needs the same change in kClockName.
        pc::clock_freeze(12, 34, 56, 78);
        // With both refused, the image goes to the memory file. Tests that want XMS or EMS must
        // allow it after start, since each call turns the permissions off again.
        swap_allow_xms(0);
        swap_allow_ems(0);
        pc::headless()->console_output.clear();
        terminates.clear();
        during = nullptr;
        // The hook goes in last, on top of the vector the boot left, and after `during` is
        // cleared. Later snapshots therefore contain the hooked vector, and expect_restored
        // requires the executor to put that one back.
        hook_int21();
    }

    // Writes a host shell script and marks it executable, without which the child could not be
    // started from it. In the drive's terms the script "RC" is T:\RC, since T: is mapped to
    // scratch.
    std::string script(const std::string& rel, const std::string& body) {
        std::string p = put_file(rel, "#!/bin/sh\n" + body + "\n");
        chmod(p.c_str(), 0755);
        return p;
    }
    // A file that is missing or cannot be opened gives an empty string, the same as an empty file.
    // Tests that care about the difference ask exists.
    std::string slurp(const std::string& rel) {
        std::ifstream f(scratch + "/" + rel, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    bool exists(const std::string& rel) { return std::filesystem::exists(scratch + "/" + rel); }
    std::string console() { return pc::headless()->console_output; }

    // A hook on INT 21h, below the split point: records every terminate
    // call and runs `during` once, at the first, while the child runs.
    void hook_int21() {
        FarPtr saved = dos_get_vector(0x21);
        FarPtr mine = pc::trux_code_address();
        // `saved` is captured by value because the handler outlives this function. Every call is
        // passed on to it, so DOS goes on working for TRUX and for the child alike; the hook only
        // looks at the terminate calls first.
        pc::register_code(mine, [this, saved](Regs& r) {
            if (r.ah() == 0x4C) {
                terminates.push_back(r.al());
                if (during) {
                    // `during` is taken out and cleared before it runs. Code inside it may itself
                    // cause a terminate call, as the hot key test does, and would otherwise enter
                    // it a second time. An assignment of null is needed because a moved-from
                    // function has no defined content.
                    auto f = std::move(during);
                    during = nullptr;
                    f();
                }
            }
            chain(saved, r);
        });
        dos_set_vector(0x21, mine);
    }

    std::vector<uint8_t> snapshot() { return std::vector<uint8_t>(pc::memory, pc::memory + kConventionalTop); }

    // Everything TRUX keeps in memory is as it was: the vectors, the memory
    // from the first control block up to TRUX's executor, and everything
    // from the split point up to the control block of the free memory
    // above the tables (which is itself part of the chain).
    void expect_restored(const std::vector<uint8_t>& before) {
        // The table is 256 vectors of 4 bytes, so 400h bytes. What lies between it and the first
        // control block is not compared, which leaves room for the scratch structure that
        // xms_contents puts at 0050:0000.
        EXPECT_EQ(first_difference(before, 0, 0x400), -1) << "vector table";
        EXPECT_EQ(first_difference(before, pc::linear(pc::kFirstMcbSeg, 0),
                                   pc::linear(static_cast<uint16_t>(psp + pc::kExecutorPara), 0)),
                  -1)
            << "below the executor";
        // The paragraphs from kExecutorPara up to kSplitPara are left out of both comparisons,
        // since the executor's own working data changes during a run. The offset 16 in the upper
        // bound takes in the one control block that follows the second table.
        EXPECT_EQ(first_difference(before, pc::linear(static_cast<uint16_t>(psp + pc::kSplitPara), 0),
                                   pc::linear(static_cast<uint16_t>(table_b + kTableB), 16)),
                  -1)
            << "written-out memory and the chain";
        EXPECT_TRUE(pc::mcb_chain_valid());
    }

    // The image as it must be stored: TRUX's block from the split point,
    // then the two tables, in that order.
    std::string expected_image(const std::vector<uint8_t>& before) {
        // Built from the snapshot, not from live memory, because it may be compared while TRUX is
        // swapped out. The control blocks between the regions are not part of the image: table_a
        // and table_b are segments just behind their control blocks. The two tables alone add
        // 32768 and 4656 bytes.
        std::string out;
        auto add = [&](uint16_t seg, uint16_t paras) {
            out.append(reinterpret_cast<const char*>(before.data()) + pc::linear(seg, 0), paras * 16u);
        };
        add(static_cast<uint16_t>(psp + pc::kSplitPara), pc::kImageParas - pc::kSplitPara);
        add(table_a, kTableA);
        add(table_b, kTableB);
        return out;
    }

    // What the XMS block of the run holds, read through video memory.
    std::string xms_contents(uint32_t bytes) {
        std::string out;
        XmsMove m{};
        uint32_t done = 0;
        while (done < bytes) {
            // Blocks of at most 32 KB are moved. The image is a whole number of 16-byte
            // paragraphs, so the last block also has an even length, as an XMS move requires.
            uint32_t n = std::min<uint32_t>(bytes - done, 0x8000);
            m.length = n;
            m.source_handle = swap_state.xms_handle;
            m.source_offset = done;
            // Handle 0 means conventional memory, and the offset is then a real-mode address with
            // the segment in the high word, hence the shift by 16. Video memory is used because it
            // lies above the range snapshot copies, so the reading itself cannot disturb
            // expect_restored.
            m.dest_handle = 0;
            m.dest_offset = static_cast<uint32_t>(pc::kVideoColourSeg) << 16;
            FarPtr where(0x0050, 0);   // spare bytes below DOS take the structure
            std::memcpy(where.host(), &m, sizeof m);
            Regs r;
            r.ax = 0x0B00;
            r.ds = where.seg;
            r.si = where.off;
            xms_driver_call(r);
            // The driver answers 1 for success. The error text cannot equal an image, so a failed
            // move shows up as a failed comparison in the caller.
            if (r.ax != 1) return "<xms error>";
            out.append(reinterpret_cast<const char*>(pc::at(pc::kVideoColourSeg, 0)), n);
            done += n;
        }
        return out;
    }

    // What the EMS pages of the run hold, read through physical page 1.
    std::string ems_contents(uint32_t bytes) {
        std::string out;
        for (uint16_t page = 0; out.size() < bytes; ++page) {
            Regs r;
            // Function 44h with 1 in AL maps logical page BX of the handle to physical page 1.
            // That page starts 400h paragraphs, or 16 KB, into the frame, which is where the bytes
            // are then read.
            r.ax = 0x4401;
            r.bx = page;
            r.dx = swap_state.ems_handle;
            int67(r);
            if (r.ah() != 0) return "<ems error>";
            uint32_t n = std::min<uint32_t>(bytes - static_cast<uint32_t>(out.size()), pc::kEmsPageBytes);
            out.append(reinterpret_cast<const char*>(pc::at(pc::kEmsFrameSeg + 0x400, 0)), n);
        }
        // Logical page FFFFh unmaps physical page 1 again, so that the mapping made for reading
        // does not remain when the executor takes over.
        Regs r;
        r.ax = 0x4401;
        r.bx = 0xFFFF;
        r.dx = swap_state.ems_handle;
        int67(r);
        return out;
    }

    // Sizes in paragraphs: 0800h is 32 KB and 0123h is 291 paragraphs, or 4656 bytes. The second
    // is not a multiple of 16 KB or 32 KB, so the image has to be handled with a partial last
    // piece somewhere.
    static constexpr uint16_t kTableA = 0x0800;
    static constexpr uint16_t kTableB = 0x0123;
    uint16_t psp = 0, table_a = 0, table_b = 0;
    // Used up by its first run: the INT 21h hook clears it. A test that makes several runs has to
    // set it again for each. When the run is refused before a child starts, it stays unused.
    std::function<void()> during;
    // The AL value of every INT 21h function 4Ch since the last start, in order. It holds the
    // child's endings and also TRUX's own when a fatal error ends it, so empty means that nothing
    // ran.
    std::vector<int> terminates;
};

// ---- the image: XMS, EMS, memory file ----

struct StorageCase {
    // Also the storage the image is expected in: the test compares it with what swap_state reports
    // while the child runs.
    const char* name;
    unsigned xms_kb, ems_kb;
    bool allow_xms, allow_ems;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter in its
// messages, instead of dumping the structure's bytes.
void PrintTo(const StorageCase& c, std::ostream* os) {
    *os << c.name << " (XMS " << c.xms_kb << " KB" << (c.allow_xms ? "" : " forbidden") << ", EMS " << c.ems_kb
        << " KB" << (c.allow_ems ? "" : " forbidden") << ")";
}

class SwapStorageTest : public SwapTest, public ::testing::WithParamInterface<StorageCase> {};

// The storage has to be read from `during`, since it is released before swap_run returns. The
// permissions are set after start, which resets them. The cases show the preference: XMS before
// EMS before the memory file, each skipped when it is forbidden or too small.
TEST_P(SwapStorageTest, ImageHoldsTheWrittenRegionsInOrderAndComesBackByteForByte) {
    const StorageCase& c = GetParam();
    pc::Settings s;
    s.xms_kb = c.xms_kb;
    s.ems_kb = c.ems_kb;
    start(s);
    swap_allow_xms(c.allow_xms);
    swap_allow_ems(c.allow_ems);
    std::vector<uint8_t> before = snapshot();
    std::string want = expected_image(before);

    std::string stored, storage;
    during = [&] {
        switch (swap_state.storage) {
        case STORAGE_XMS: storage = "xms"; stored = xms_contents(static_cast<uint32_t>(want.size())); break;
        case STORAGE_EMS: storage = "ems"; stored = ems_contents(static_cast<uint32_t>(want.size())); break;
        case STORAGE_DISK: storage = "disk"; stored = slurp(kClockName); break;
        }
    };
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 7"), 0);
    EXPECT_EQ(swap_child_exit_code(), 7);
    EXPECT_EQ(storage, c.name);
    EXPECT_EQ(stored.size(), want.size());
    // A plain truth check keeps a failure from printing two whole memory images; the size is
    // compared separately so that a short or long image is still told apart from a wrong one.
    EXPECT_TRUE(stored == want) << "the storage does not hold the selected regions in order";
    expect_restored(before);

    // The storage is given back.
    EXPECT_FALSE(exists(kClockName));
    if (c.xms_kb) {
        Regs r;
        // Function 08h gives the largest free XMS block in KB. It equals the installed size only
        // when nothing is left allocated.
        r.ax = 0x0800;
        xms_driver_call(r);
        EXPECT_EQ(r.ax, c.xms_kb) << "XMS block freed";
    }
    if (c.ems_kb) {
        Regs r;
        // Function 42h gives the number of unallocated pages in BX. A page is 16 KB, so 1024 KB
        // must come back as 64 free pages.
        r.ax = 0x4200;
        int67(r);
        EXPECT_EQ(r.bx, c.ems_kb / 16) << "EMS pages freed";
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, SwapStorageTest,
                         ::testing::Values(StorageCase{"xms", 1024, 1024, true, true},
                                           StorageCase{"ems", 0, 1024, true, true},
                                           StorageCase{"ems", 1024, 1024, false, true},
                                           StorageCase{"disk", 1024, 1024, false, false},
                                           StorageCase{"disk", 0, 0, true, true},
                                           // Too little of either: both attempts fail cleanly.
                                           StorageCase{"disk", 64, 64, true, true}),
                         [](const auto& param_info) {
                             // The index makes the test names unique, because names repeat among
                             // the cases: the three disk cases become disk3, disk4 and disk5.
                             return std::string(param_info.param.name) + std::to_string(param_info.index);
                         });

// Driver failures: the drivers are wrapped so that one chosen call fails.
struct DriverFault {
    const char* name;
    unsigned xms_kb, ems_kb;
    bool xms_move;        // else an EMS mapping
    bool while_reading;   // else while writing (the second call)
    const char* storage;  // where the image ends up; null: TRUX ends
    const char* fatal;    // the fatal message
};

void PrintTo(const DriverFault& c, std::ostream* os) { *os << c.name; }

// Puts a wrapper in front of each driver and makes one chosen call fail once. The wrappers ask
// fail_call only for moves and mappings, so queries, allocation and release still reach the real
// drivers, and the free memory can be checked afterwards. wrap_drivers must follow start, which
// boots a new machine, and come before snapshot, because it changes vector 67h.
class SwapDriverFaultTest : public SwapTest, public ::testing::WithParamInterface<DriverFault> {
protected:
    void wrap_drivers() {
        FarPtr xms = pc::rom_code_address();
        pc::register_code(xms, [this](Regs& r) {
            // The order of the conditions matters: fail_call counts, so it may be asked only for
            // function 0Bh. A failure is reported the XMS way, with 0 in AX and the error code in
            // BL, and the real driver never sees the call.
            if (r.ah() == 0x0B && fail_call(true)) {
                r.ax = 0;
                r.set_bl(XMSERR_PARITY);
                return;
            }
            xms_driver_call(r);
        });
        // Multiplex function 4310h asks for the XMS driver's entry point, and this answers with
        // the wrapper's address in ES:BX. Other functions are declined here.
        pc::multiplex_register(0x43, [xms](Regs& r) {
            if (r.al() != 0x10) return false;
            r.es = xms.seg;
            r.bx = xms.off;
            return true;
        });
        // The manager's own segment, so that the wrapper passes its check.
        FarPtr real = dos_get_vector(0x67), ems(pc::kEmsDriverSeg, 0x0040);
        pc::register_code(ems, [this, real](Regs& r) {
            // Unmapping, with FFFFh in BX, is neither counted nor failed, so that only mappings of
            // real pages decide which call is the faulty one.
            if (r.ah() == 0x44 && r.bx != 0xFFFF && fail_call(false)) {
                r.set_ah(EMSERR_LOGICAL_PAGE);
                return;
            }
            chain(real, r);
        });
        dos_set_vector(0x67, ems);
    }
    // Counts only calls of the kind the case is about, and only while armed. With fail_at 2 the
    // first call passes and the second fails, so a part of the image is already stored when the
    // error comes. The fault disarms itself, which lets the next attempt succeed and lets the test
    // see that it was reached.
    bool fail_call(bool xms_move) {
        if (xms_move != GetParam().xms_move || !armed) return false;
        if (++calls < fail_at) return false;
        armed = false;
        return true;
    }
    bool armed = false;
    int calls = 0, fail_at = 2;
};

TEST_P(SwapDriverFaultTest, FailedMoveTriesTheNextStorageOrEndsTrux) {
    const DriverFault& c = GetParam();
    pc::Settings s;
    s.xms_kb = c.xms_kb;
    s.ems_kb = c.ems_kb;
    start(s);
    swap_allow_xms(1);
    swap_allow_ems(1);
    wrap_drivers();
    if (c.while_reading) {
        // Arming from inside the child's run leaves the writing undisturbed. With fail_at 1, the
        // very first move after that, the one that starts reading the image back, is the one that
        // fails.
        fail_at = 1;
        during = [this] { armed = true; };
    } else {
        armed = true;
    }
    std::vector<uint8_t> before = snapshot();
    std::string storage = "none";
    // The function set above is copied and called from the new one, which also notes the storage.
    // A capture by reference would find `during` replaced, and the call would not reach the arming
    // code.
    auto during_run = during;
    during = [&, during_run] {
        if (during_run) during_run();
        storage = swap_state.storage == STORAGE_XMS ? "xms" : swap_state.storage == STORAGE_EMS ? "ems" : "disk";
    };
    try {
        EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), 0);
        // Reached only when swap_run returned, so a case that expects a fatal error fails here.
        // The handler below makes the opposite check for a case that should have survived.
        EXPECT_NE(c.storage, nullptr) << "the run should have ended TRUX";
        if (c.storage) {
            EXPECT_EQ(storage, c.storage);
        }
        expect_restored(before);
    } catch (const pc::ProcessExit& e) {
        EXPECT_EQ(c.storage, nullptr) << "TRUX ended";
        EXPECT_EQ(e.code, SWAP_FATAL_EMS);
        EXPECT_EQ(console(), std::string("\r\nFATAL ERROR: ") + c.fatal);
    }
    EXPECT_FALSE(armed) << "the fault was not reached";
    // Whatever happened, no XMS or EMS memory is left taken.
    if (c.xms_kb) {
        // This holds after a fatal end as well: the memory has to be given back before the exit,
        // since XMS and EMS blocks do not belong to the DOS memory chain.
        Regs r;
        r.ax = 0x0800;
        xms_driver_call(r);
        EXPECT_EQ(r.ax, c.xms_kb);
    }
    if (c.ems_kb) {
        Regs r;
        r.ax = 0x4200;
        int67(r);
        EXPECT_EQ(r.bx, c.ems_kb / 16);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SwapDriverFaultTest,
    ::testing::Values(DriverFault{"XmsWriteThenEms", 1024, 1024, true, false, "ems", nullptr},
                      DriverFault{"XmsWriteThenDisk", 1024, 0, true, false, "disk", nullptr},
                      DriverFault{"EmsWriteThenDisk", 0, 1024, false, false, "disk", nullptr},
                      DriverFault{"XmsRead", 1024, 0, true, true, nullptr, "Unable to read XMS!"},
                      DriverFault{"EmsRead", 0, 1024, false, true, nullptr, "Unable to read EMS!"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SwapTest, MemoryFileIsListedByTheChildAndGoneAfterwards) {
    std::vector<uint8_t> before = snapshot();
    // The file is listed by the child itself, which shows that it exists under its name on the
    // drive during the run and not merely in the executor's records.
    EXPECT_EQ(swap_run("T:\\", 0, "ls T:\\ > T:\\LIST.TXT"), 0);
    std::string list = slurp("LIST.TXT");
    EXPECT_NE(list.find(std::string(kClockName) + "\n"), std::string::npos) << list;
    EXPECT_FALSE(exists(kClockName));
    expect_restored(before);
}

// ---- the memory chain while the child runs ----

TEST_F(SwapTest, ChainWhileTheChildRunsKeepsOnlyTheResidentPartAndTheEnvironment) {
    const char* env[] = {"FOO=bar", "PATH=/usr/bin:/bin", nullptr};
    swap_set_environment(env);
    uint16_t end = static_cast<uint16_t>(table_b + kTableB);   // the last block's segment + size
    const McbHeader* last = mcb_at(end);
    ASSERT_EQ(last->type, 'Z');
    // A control block at segment E with size S describes the paragraphs E+1 to E+S, so the sum is
    // the last paragraph of memory. The chain seen during the run must end at the same place.
    end = static_cast<uint16_t>(end + last->size);
    std::vector<uint8_t> before = snapshot();

    during = [&] {
        // A block's control block is the paragraph just before it. TRUX's block now ends at the
        // split point, so the next control block, that of the new environment, lies at psp +
        // kSplitPara, within the memory that was written out.
        const McbHeader* own = mcb_at(static_cast<uint16_t>(psp - 1));
        EXPECT_EQ(own->type, 'M');
        EXPECT_EQ(own->size, pc::kSplitPara);
        uint16_t e = static_cast<uint16_t>(psp + pc::kSplitPara);
        const McbHeader* m = mcb_at(e);
        EXPECT_EQ(m->type, 'M');
        EXPECT_EQ(m->owner, psp);
        EXPECT_EQ(m->size, 2);   // 27 bytes of strings: 27 / 16 + 1
        const char* strings = reinterpret_cast<const char*>(pc::at(static_cast<uint16_t>(e + 1), 0));
        // "FOO=bar" takes 8 bytes with its zero and the PATH string 19, so the second string
        // starts at 8 and byte 27 is the extra zero that ends the environment.
        EXPECT_STREQ(strings, "FOO=bar");
        EXPECT_STREQ(strings + 8, "PATH=/usr/bin:/bin");
        EXPECT_EQ(strings[27], 0);
        // The rest of memory is one free block that the child has taken
        // its blocks from: the chain runs on to the old end.
        uint32_t seg = e + 1u + m->size;
        // The guard stops the walk after 100 blocks, so a broken chain gives a failed expectation
        // and not an endless loop.
        for (int guard = 0; guard < 100 && mcb_at(static_cast<uint16_t>(seg))->type == 'M'; ++guard)
            seg += 1u + mcb_at(static_cast<uint16_t>(seg))->size;
        EXPECT_EQ(mcb_at(static_cast<uint16_t>(seg))->type, 'Z');
        EXPECT_EQ(seg + mcb_at(static_cast<uint16_t>(seg))->size, end);
    };
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\SHOWFOO > T:\\FOO.TXT"), 0);
    EXPECT_EQ(slurp("FOO.TXT"), "[bar]\n");
    expect_restored(before);
}

TEST_F(SwapTest, EnvironmentStringWithoutEndWithin4096BytesCancelsTheCustomEnvironment) {
    std::string long_one = "X=" + std::string(5000, 'x');
    const char* env[] = {"FOO=bar", long_one.c_str(), nullptr};
    swap_set_environment(env);
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\SHOWFOO > T:\\FOO.TXT"), 0);
    // FOO=bar is itself well formed, yet the child does not see it: one overlong string drops the
    // whole list and the child gets TRUX's own environment. The run still counts as successful.
    EXPECT_EQ(slurp("FOO.TXT"), "[]\n");

    swap_set_environment(nullptr);
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\SHOWFOO > T:\\FOO.TXT"), 0);
    EXPECT_EQ(slurp("FOO.TXT"), "[]\n");
}

// ---- exit codes and the command tail ----

TEST_F(SwapTest, ExitCodeIsTheLastProgramsAndFFFFhWhenNoneRan) {
    struct Case {
        const char* command;
        uint16_t exit_code;
    } cases[] = {
        {"T:\\RC 7", 7},
        {"T:\\MANY.BAT", 5},           // the last of several
        {"T:\\NOSUCH", 0xFFFF},        // the command processor ends alone
        {"T:\\RC 9\r\nT:\\RC 1", 9},   // the command ends at a carriage return
        {nullptr, 0},                  // interactive: the user's shell ran (and ended with 0)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command ? c.command : "(null)");
        std::vector<uint8_t> before = snapshot();
        // The return value says whether the run as such worked. It is 0 even where no program was
        // found; only the exit code FFFFh tells that.
        EXPECT_EQ(swap_run("T:\\", 0, c.command), 0);
        EXPECT_EQ(swap_child_exit_code(), c.exit_code);
        expect_restored(before);
    }
}

// A longer command is marked with the length 7Fh; run_program gives the
// whole line in CMDLINE.
TEST_F(SwapTest, CommandTailIsSlashCAndAtMost126Characters) {
    struct Case {
        std::string command;
        std::string tail;
    } cases[] = {
        {"T:\\RC 1", "/c T:\\RC 1"},
        {"T:\\RC\n 1\r junk", "/c T:\\RC 1"},
        {"", ""},
        {"\rT:\\RC 1", ""},
        {"\nT:\\RC 1", ""},
        {"T:\\RC " + std::string(117, '1'), "/c T:\\RC " + std::string(117, '1')},
        {"T:\\RC " + std::string(200, '1'), "/c T:\\RC " + std::string(117, '1')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        swap_run("T:\\", 0, c.command.c_str());
        // The tail is still in the executor's area after the run. "/c " takes 3 of the 126
        // characters, leaving 123 for the command: "T:\RC " and 117 digits fit exactly, and with
        // 200 digits the rest is cut. A line feed inside the command is dropped, but one at its
        // start makes the tail empty.
        const uint8_t* tail = swap_area()->tail;
        size_t n = c.tail.size();
        // A tail of exactly 126 characters has the length byte 7Eh, so 7Fh cannot be mistaken for
        // a real length. The carriage return then sits at index 127, the last byte of a 128-byte
        // tail.
        EXPECT_EQ(tail[0], c.command.size() > 123 ? 0x7F : n);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail + 1), n), c.tail);
        EXPECT_EQ(tail[1 + n], '\r');
    }
}

// ---- the command processor ----

TEST_F(SwapTest, CommandProcessorThatCannotBeFoundOrStartedFailsTheRun) {
    struct Case {
        const char* comspec;   // the environment's entry, or null for none
        uint16_t status;
    } cases[] = {
        {"COMSPEC=T:\\NONE.COM", SWAP_NO_COMMAND_PROCESSOR},
        {nullptr, SWAP_NO_COMMAND_PROCESSOR},   // none: the default C:\COMMAND.COM does not exist
        {"COMSPEC=T:\\SUB\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\COMMAND.COM",
         SWAP_NO_COMMAND_PROCESSOR},   // longer than the path buffer
        {"COMSPEC=T:\\PLAIN.EXE", DOSERR_ACCESS_DENIED},   // there, but EXEC refuses it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comspec ? c.comspec : "(none)");
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", c.comspec ? c.comspec : "COMSPEC=T:\\COMMAND.COM"};
        start({}, env);
        if (!c.comspec) {
            // The model gives every environment a COMSPEC; take it away.
            char* block = reinterpret_cast<char*>(pc::at(pc::rd16(pc::linear(psp, 0x2C)), 0));
            for (char* p = block; *p; p += std::strlen(p) + 1)
                if (std::strncmp(p, "COMSPEC=", 8) == 0) *p = 'X';
        }
        put_file("PLAIN.EXE", "not a program");
        std::vector<uint8_t> before = snapshot();
        EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), c.status);
        EXPECT_EQ(swap_child_exit_code(), 0xFFFF);
        EXPECT_FALSE(exists(kClockName));
        expect_restored(before);
    }
}

TEST_F(SwapTest, InsufficientMemoryForTheCommandProcessorIs13h) {
    // Everything above the tables belongs to a resident program, so only
    // the kilobyte asked for (and a little) is freed: too little to load
    // the command processor.
    uint16_t largest = dos_largest_free(), tsr = 0;
    ASSERT_EQ(dos_alloc(largest, tsr), 0);
    // A foreign owner makes the block look like another program's. If it still belonged to TRUX's
    // PSP, it would be one more region to write out and free, and the child would have plenty of
    // memory.
    mcb_at(static_cast<uint16_t>(tsr - 1))->owner = 0x1234;
    std::vector<uint8_t> before = snapshot();
    EXPECT_EQ(swap_run("T:\\", 1, "T:\\RC 1"), SWAP_NO_MEMORY);
    EXPECT_EQ(swap_child_exit_code(), 0xFFFF);
    EXPECT_FALSE(exists(kClockName));
    // The second comparison runs up to the top of conventional memory, further than
    // expect_restored goes, because the resident program's block must be untouched too.
    EXPECT_EQ(first_difference(before, 0, pc::linear(static_cast<uint16_t>(psp + pc::kExecutorPara), 0)), -1);
    EXPECT_EQ(first_difference(before, pc::linear(static_cast<uint16_t>(psp + pc::kSplitPara), 0), kConventionalTop),
              -1);
}

// ---- vectors ----

TEST_F(SwapTest, VectorThatMustNotMoveRefusesTheRunWhenItPointsIntoWrittenOutMemory) {
    struct Case {
        uint8_t vector;
        uint16_t seg;     // the handler's segment relative to ...
        bool from_psp;    // ... TRUX's PSP, or else the second table
        uint16_t status;
    } cases[] = {
        {0x08, 0x0020, false, 0x080D},
        {0x21, 0x0000, false, 0x210D},
        {0x09, pc::kSplitPara, true, 0x090D},       // the first paragraph written out
        {0x2F, pc::kImageParas, true, 0x2F0D},      // TRUX's block's control-block end counts
        {0x09, pc::kSplitPara - 1, true, 0},        // the resident half's last paragraph
        {0x1C, pc::kSplitPara, true, 0},            // policy 11h: redirected instead
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vector);
        pc::Settings s;
        s.xms_kb = 1024;
        start(s);
        swap_allow_xms(1);
        uint16_t seg = static_cast<uint16_t>((c.from_psp ? psp : table_b) + c.seg);
        // The refusal code has the vector number in its high byte and 0Dh in its low byte, so
        // vector 08h gives 080Dh. The offset 4 keeps the handler's address within the paragraph
        // named by the segment, which is what the cases at the edges of the written-out range
        // depend on.
        dos_set_vector(c.vector, FarPtr(seg, 0x0004));
        std::vector<uint8_t> before = snapshot();
        EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), c.status);
        expect_restored(before);
        Regs r;
        r.ax = 0x0800;
        xms_driver_call(r);
        EXPECT_EQ(r.ax, 1024) << "the XMS block is given back, or was never taken";
        EXPECT_EQ(terminates.empty(), c.status != 0) << "nothing runs after a refusal";
    }
}

TEST_F(SwapTest, RedirectedVectorsStandInWhileTheChildRunsAndComeBack) {
    FarPtr inside(static_cast<uint16_t>(table_a + 1), 0);
    dos_set_vector(0x1C, inside);   // policy 11h, inside: a bare return meanwhile
    dos_set_vector(0x0B, inside);   // policy 11h, inside: IRQ3 masked instead
    // Interrupt 0Bh is IRQ3, bit 3 of the mask at port 21h. Starting from 41h, the mask must read
    // 49h while the child runs and 41h afterwards; the starting value has bits set so that a mask
    // simply cleared at the end would be noticed.
    io_out(0x21, 0x41);
    FarPtr ctrl_c = dos_get_vector(0x23), critical = dos_get_vector(0x24), timer = dos_get_vector(0x08);
    std::vector<uint8_t> before = snapshot();

    FarPtr during_1c, during_0b, during_23, during_08;
    uint8_t mask = 0, answer = 0;
    during = [&] {
        during_1c = dos_get_vector(0x1C);
        during_0b = dos_get_vector(0x0B);
        during_23 = dos_get_vector(0x23);
        during_08 = dos_get_vector(0x08);
        mask = io_in(0x21);
        Regs r;
        // Calling the vector directly shows what DOS would be told on a critical error: 3 in AL
        // means Fail, so the child's call returns an error and no question is put to the user.
        pc::call_vector(0x24, r);
        answer = r.al();
        // The child hooks a vector the executor puts back.
        dos_set_vector(0x1C, FarPtr(0x9000, 0));
        // The timer vector was never redirected, yet it has to be right after the run. So the
        // executor must restore vectors the child changed, not only those it changed itself.
        dos_set_vector(0x08, FarPtr(0x9000, 0));
    };
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), 0);
    EXPECT_FALSE(during_1c == inside);
    EXPECT_NE(pc::code_at(during_1c), nullptr);
    EXPECT_EQ(during_0b, inside);
    EXPECT_EQ(mask, 0x41 | 0x08);
    EXPECT_FALSE(during_23 == ctrl_c) << "Ctrl-C is always redirected";
    EXPECT_EQ(during_08, timer) << "a vector outside stays";
    EXPECT_EQ(answer, 3) << "critical errors answer Fail";
    EXPECT_EQ(dos_get_vector(0x1C), inside);
    EXPECT_EQ(dos_get_vector(0x08), timer);
    EXPECT_EQ(dos_get_vector(0x23), ctrl_c);
    EXPECT_EQ(dos_get_vector(0x24), critical);
    EXPECT_EQ(io_in(0x21), 0x41);
    expect_restored(before);
}

// ---- the memory file's place ----

TEST_F(SwapTest, MemoryFilePlaceAndStatusFollowTheDirectoryList) {
    struct Case {
        std::string list;
        uint16_t status;
        std::string file;   // where the memory file is while the child runs
    } cases[] = {
        {"T:\\", 0, kClockName},
        {"t:\\sub", 0, std::string("SUB/") + kClockName},
        {"T:\\SUB\\", 0, std::string("SUB/") + kClockName},
        {"SUB", 0, std::string("SUB/") + kClockName},   // behind the current directory
        {"T:\\NEW.SWP", 0, "NEW.SWP"},
        {"\r\nQ:\\;\r\nT:\\", 0, kClockName},           // an unmapped drive, then one that works
        {"Q:\\SWAP;T:\\SUB", 0, std::string("SUB/") + kClockName},
        {"T:\\EXIST.SWP;T:\\", 0, kClockName},
        {"T:\\TAKEN", 0, std::string("TAKEN/384E0C23")},   // the clock's name exists: the next one
        {"Q:\\", SWAP_INVALID_DRIVE, ""},
        {"Q:\\SWAP", SWAP_NO_PLACE, ""},
        {"T:\\EXIST.SWP", SWAP_FILE_EXISTS, ""},
        {"T:\\NODIR\\X.SWP", SWAP_NO_PLACE, ""},
        {"T:\\NODIR\\", SWAP_NO_PLACE, ""},
        {"T:\\" + std::string(64, 'A'), SWAP_NO_PLACE, ""},   // 65 characters after the drive
        {"T:\\" + std::string(64, 'A') + ";T:\\", SWAP_NO_PLACE, ""},   // ... ends the search
        {"", SWAP_NO_PLACE, ""},
        {";;", SWAP_NO_PLACE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        start();
        put_file("EXIST.SWP", "keep me");
        put_file(std::string("TAKEN/") + kClockName, "keep me too");
        std::vector<uint8_t> before = snapshot();
        bool there = false;
        // A refused run never gets here and leaves `there` false, which is what a case with no
        // file expects. The status alone would not show where the file was placed.
        during = [&] { there = !c.file.empty() && exists(c.file); };
        EXPECT_EQ(swap_run(c.list.c_str(), 0, "T:\\RC 1"), c.status);
        EXPECT_EQ(there, !c.file.empty());
        if (!c.file.empty()) {
            EXPECT_FALSE(exists(c.file));
        }
        EXPECT_EQ(slurp("EXIST.SWP"), "keep me");
        EXPECT_EQ(slurp(std::string("TAKEN/") + kClockName), "keep me too");
        // In the TAKEN case the executor adds one to the name already in use, 384E0C22, and
        // creates 384E0C23. Only that one may be deleted afterwards; the files that were there
        // before keep their content.
        EXPECT_FALSE(exists("TAKEN/384E0C23"));
        expect_restored(before);
    }
}

// ---- the memory file lost while the child runs ----

TEST_F(SwapTest, LostMemoryFilePromptsForTheDiskUntilItIsBackThenReadsIt) {
    struct Case {
        const char* name;
        const char* list;
        char drive;
    } cases[] = {
        {"deleted by the child", "T:\\", 'T'},
        {"floppy taken out", "A:\\", 'A'},   // the drive's critical error is answered Fail
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        std::string floppy = scratch + "/FLOPPY";
        std::filesystem::create_directories(floppy);
        pc::map_drive('A', floppy);
        std::string file = c.drive == 'A' ? floppy + "/" + kClockName : scratch + "/" + kClockName;
        std::string keep = scratch + "/KEEP.BIN";
        // The batch file keeps a copy before it deletes the memory file, because the test has to
        // bring back the same bytes for TRUX to be restored.
        put_file("LOSE.BAT", std::string("@cp T:\\") + kClockName + " T:\\KEEP.BIN\r\n@rm T:\\" + kClockName + "\r\n");
        std::vector<uint8_t> before = snapshot();
        if (c.drive == 'A') during = [] { pc::map_drive('A', ""); };
        int prompts = 0;
        pc::headless()->on_starved = [&] {
            // Called when a key is wanted and none is waiting. At the first prompt only a key is
            // given, so the retry fails and the prompt appears again. At the second the file is
            // put back before the key, so this retry finds it.
            if (++prompts == 2) {
                if (c.drive == 'A') pc::map_drive('A', floppy);
                else std::filesystem::rename(keep, file);
            }
            pc::key_stuff(0x1372);   // 'r': retry
        };
        EXPECT_EQ(swap_run(c.list, 0, c.drive == 'A' ? "T:\\RC 1" : "T:\\LOSE.BAT"), 0);
        // The callback refers to variables of this loop round, so it must not outlive it.
        pc::headless()->on_starved = nullptr;
        EXPECT_EQ(prompts, 2);
        std::string prompt = std::string("\r\nPlease insert the disk with the memory file in drive ") + c.drive +
                             ":\r\nPress ESCape to abort, or any other key to retry\r\n";
        EXPECT_EQ(console(), prompt + prompt);
        EXPECT_FALSE(std::filesystem::exists(file));
        expect_restored(before);
    }
}

TEST_F(SwapTest, EscapeAtTheInsertDiskPromptEndsTruxWithTheMemoryFileMissing) {
    int handlers_run = 0;
    // rt_atexit is given a lambda without captures, which cannot reach a local variable. A static
    // pointer can be used from it, and is set anew on each run of the test.
    static int* counter = nullptr;
    counter = &handlers_run;
    rt_atexit([] { ++*counter; });
    // Escape is queued before the run and waits in the keyboard buffer until the prompt reads it.
    // The child is just a file removal and takes no keys.
    pc::key_stuff(0x011B);
    try {
        swap_run("T:\\", 0, (std::string("rm T:\\") + kClockName).c_str());
        ADD_FAILURE() << "swap_run returned";
    } catch (const pc::ProcessExit& e) {
        EXPECT_EQ(e.code, SWAP_FATAL_FILE_MISSING);
    }
    EXPECT_NE(console().find("retry\r\n\r\nFATAL ERROR: The memory file is missing!"), std::string::npos) << console();
    EXPECT_EQ(handlers_run, 0) << "TRUX's exit handlers must not run on its lost memory";
    // The last entry is the one to look at, because the child's own terminate call was recorded
    // before it.
    EXPECT_EQ(terminates.back(), SWAP_FATAL_FILE_MISSING) << "ended through INT 21h 4Ch";
}

// ---- the memory chain ----

TEST_F(SwapTest, MoreThan80BlocksIs12hAndNothingIsWritten) {
    uint16_t seg = 0;
    for (int i = 0; i < 77; ++i) ASSERT_EQ(dos_alloc(1, seg), 0);
    // TRUX's block, the tables, 77 more and the free rest: 81.
    std::vector<uint8_t> before = snapshot();
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), SWAP_TOO_MANY_BLOCKS);
    EXPECT_TRUE(terminates.empty());
    EXPECT_EQ(first_difference(before, 0, pc::linear(static_cast<uint16_t>(psp + pc::kExecutorPara), 0)), -1);
    // Compared up to the top of memory, so the 77 small blocks and the control block of the free
    // rest are covered as well. The chain has to be counted before any block is written or freed.
    EXPECT_EQ(first_difference(before, pc::linear(static_cast<uint16_t>(psp + pc::kSplitPara), 0), kConventionalTop),
              -1)
        << "nothing written or freed";

    start();
    // TRUX's block, two tables, 76 blocks and the free rest make 80, the largest chain accepted.
    // The new start is needed to get rid of the 77 blocks of the first half.
    for (int i = 0; i < 76; ++i) ASSERT_EQ(dos_alloc(1, seg), 0);   // 80 in all: allowed
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), 0);
}

TEST_F(SwapTest, BadControlBlockTypeIsFatal) {
    // Only 'M' and 'Z' are valid types. The block before the second table is damaged, so the fault
    // is met in the middle of the walk, after good blocks.
    mcb_at(static_cast<uint16_t>(table_b - 1))->type = 'X';
    try {
        swap_run("T:\\", 0, "T:\\RC 1");
        ADD_FAILURE() << "swap_run returned";
    } catch (const pc::ProcessExit& e) {
        EXPECT_EQ(e.code, SWAP_FATAL_CHAIN);
    }
    EXPECT_EQ(console(), "\r\nFATAL ERROR: Memory chain is invalid!");
    // Exactly one terminate call, with the fatal code, means that TRUX ended itself and no child
    // had been started.
    EXPECT_TRUE(terminates.size() == 1 && terminates[0] == SWAP_FATAL_CHAIN);
}

// ---- the PSP, the directory, the screen ----

TEST_F(SwapTest, JobFileTableAndPspFieldsArePutBack) {
    // The first handle TRUX opens gives its PSP the job file table.
    uint16_t h = 0;
    ASSERT_EQ(dos_create("T:\\X", 0, h), 0);
    EXPECT_EQ(dos_close(h), 0);
    ASSERT_EQ(pc::rd16(pc::linear(psp, 0x32)), 20);
    std::vector<uint8_t> before = snapshot();
    during = [&] {
        // The 20 bytes at 18h are the job file table. The 10 bytes at 2Eh cover the saved stack
        // pointer, the table's size at 32h and the pointer to it at 34h. The environment segment
        // at 2Ch is left alone. All of it must be back when the whole PSP is compared.
        std::memset(pc::at(psp, 0x18), 0x55, 20);
        std::memset(pc::at(psp, 0x2E), 0xAA, 10);
    };
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), 0);
    EXPECT_EQ(first_difference(before, pc::linear(psp, 0), pc::linear(psp, 0x100)), -1);
}

TEST_F(SwapTest, JobFileTableOver255EntriesIs0EhWithTheStorageGivenBack) {
    start([] {
        pc::Settings s;
        s.xms_kb = 1024;
        return s;
    }());
    swap_allow_xms(1);
    // One more than the 255 entries allowed. Only the size word is changed, before the snapshot,
    // so the restored PSP is expected to hold 256 again.
    pc::wr16(pc::linear(psp, 0x32), 256);
    std::vector<uint8_t> before = snapshot();
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), SWAP_JFT_TOO_LARGE);
    Regs r;
    r.ax = 0x0800;
    xms_driver_call(r);
    EXPECT_EQ(r.ax, 1024) << "the XMS block the image went to is freed";
    EXPECT_TRUE(terminates.empty());
    expect_restored(before);
}

TEST_F(SwapTest, DirectoryIsMadeCurrentAgainOnlyWhenAsked) {
    for (int restore : {0, 1}) {
        SCOPED_TRACE(restore);
        start();
        swap_restore_directory(restore);
        during = [] {
            EXPECT_EQ(dos_chdir("T:\\SUB"), 0);
            // Drives are numbered from 0 here, so 2 is C:. dos_get_cwd below counts from 1, hence
            // the extra 1 for T:, and its answer has no leading backslash, which makes the root an
            // empty string.
            dos_set_drive(2);
        };
        EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), 0);
        char cwd[64] = {};
        EXPECT_EQ(dos_get_cwd('T' - 'A' + 1, cwd), 0);
        EXPECT_EQ(dos_get_drive(), restore ? 'T' - 'A' : 2);
        EXPECT_STREQ(cwd, restore ? "" : "SUB");
    }
}

TEST_F(SwapTest, ChildGetsItsCursorAndTruxGetsItsScreenBack) {
    bios_set_cursor_pos(0, 5, 9);
    bios_set_cursor_shape(0x20, 0x00);
    uint8_t shape_start = 0, shape_end = 0, mode_during = 0;
    during = [&] {
        uint8_t row, col, cols, page;
        bios_get_cursor(0, row, col, shape_start, shape_end);
        // Mode 1 has 40 columns, so the executor has to set mode 3 again. Setting a mode also
        // resets the cursor, so its position and shape must be restored after the mode.
        bios_set_mode(1);   // the child leaves the screen in 40 columns
        bios_get_mode(mode_during, cols, page);
    };
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 1"), 0);
    EXPECT_EQ(shape_start, 0x06);
    EXPECT_EQ(shape_end, 0x07);
    EXPECT_EQ(mode_during, 1);
    uint8_t mode, cols, page, row, col, s, e;
    bios_get_mode(mode, cols, page);
    bios_get_cursor(0, row, col, s, e);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(cols, 80);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 9);
    EXPECT_EQ(s, 0x20);
    EXPECT_EQ(e, 0x00);
}

// ---- the hot key ----

TEST_F(SwapTest, CtrlAltInsEndsTheRunningProgramWithCodeZeroUnlessDosIsBusy) {
    int old_handler_calls = 0;
    FarPtr old09 = pc::trux_code_address();
    pc::register_code(old09, [&](Regs&) { ++old_handler_calls; });
    dos_set_vector(0x09, old09);
    uint8_t control_after = 0;
    size_t terminates_busy = 0, terminates_free = 0;
    during = [&] {
        io_out(0x61, 0x30);
        pc::set_shift_flags(static_cast<uint8_t>(SHIFT_CTRL | SHIFT_ALT));
        Regs r;
        // 1Eh is the scan code of A. It has to reach the handler that was there before, and it is
        // the only key that may: old_handler_calls must end at 1.
        io_out(0x60, 0x1E);   // Ctrl+Alt+A: not ours
        pc::call_vector(0x09, r);
        io_out(0x60, 0x52);   // Ctrl+Alt+Ins with DOS busy: swallowed
        // A nonzero InDOS flag means that DOS is in the middle of a call and cannot be entered
        // again, so the program must not be ended now. The key is still consumed and not passed
        // on.
        pc::wr8(dos_indos_address().linear(), 1);
        size_t n = terminates.size();
        pc::call_vector(0x09, r);
        terminates_busy = terminates.size() - n;
        pc::wr8(dos_indos_address().linear(), 0);
        // D2h is 52h with the release bit 80h set. Both counts are taken from the same `n`, so a
        // total of 1 means that this call alone ended the program.
        io_out(0x60, 0xD2);   // the release of Ins counts too
        pc::call_vector(0x09, r);
        terminates_free = terminates.size() - n;
        control_after = io_in(0x61);
        pc::set_shift_flags(0);
    };
    EXPECT_EQ(swap_run("T:\\", 0, "T:\\RC 7"), 0);
    EXPECT_EQ(old_handler_calls, 1);
    EXPECT_EQ(terminates_busy, 0u);
    EXPECT_EQ(terminates_free, 1u);
    EXPECT_EQ(control_after, 0x30) << "the acknowledge pulse leaves port 61h as it was";
    EXPECT_EQ(swap_child_exit_code(), 0) << "the program ended by the hot key, with 0";
    EXPECT_EQ(dos_get_vector(0x09), old09);
}
