// The model PC as a whole: its settings, start-up ("power on and load
// TRUX") and the places in memory that DOS and the BIOS fix.
//
// The model's settings come from environment variables beginning "PC_";
// none of TRUX's own variables uses that prefix. See the README for the list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/memory.h"

namespace pc {

enum class Adapter { MDA, CGA, EGA, VGA };

struct Settings {
    Adapter adapter = Adapter::VGA;
    bool mono_monitor = false;          // EGA/VGA driving a monochrome monitor
    unsigned conventional_kb = 640;     // size of conventional memory
    std::string drives[26];             // host directory of each drive; C: is "/"
    // A drive that holds this many bytes at most (0 = as its host file
    // system): its free space is the size less what its files take.
    unsigned long long drive_size[26] = {};
    unsigned xms_kb = 0;                // 0 = no XMS driver
    unsigned ems_kb = 0;                // 0 = no EMS driver
    std::string floppy_image[2];        // A: and B: image files ("" = empty drive)
    std::string floppy_type[2];         // "360", "720", "1200", "1440"
    std::string printer[3];             // LPT1-3: a file, or "|command" for a spooler
    bool four_dos = false;              // 4DOS answers its INT 2Fh check
    // -1 = as the terminal allows, 0 = none; 2 or 3 = a mouse of that many
    // buttons, 1 = a mouse (three buttons, as terminals report them).
    int mouse = -1;
    bool headless = false;              // no terminal: video memory is only memory
    // A resident extended-text-mode video driver answers INT 10h CCxxh/CDxxh
    // (PC_EXTVIDEO=1, or =COLSxROWS for the mode it has set up at boot).
    bool ext_driver = false;
    uint8_t ext_cols = 80, ext_rows = 25;
    std::string terminal_notice;        // set by the terminal back-end when it cannot run
};

Settings& settings();
// Reads the PC_ variables of the host environment into a Settings.
Settings settings_from_environment();

// Fixed places.
constexpr uint16_t kBiosDataSeg = 0x0040;
constexpr uint16_t kDosDataSeg = 0x0070;      // the DOS kernel's own data and code
constexpr uint16_t kFirstMcbSeg = 0x0600;     // the first memory control block
constexpr uint16_t kRomSeg = 0xF000;
constexpr uint16_t kVideoColourSeg = 0xB800;
constexpr uint16_t kVideoMonoSeg = 0xB000;

// TRUX's own load image, in paragraphs from its PSP. The low code holds the
// small resident modules (XMS layer, DOS-window console handlers, keyboard
// hooks) and then the swapping executor, whose resident half ends at the
// split point; everything from the split point up can be written out.
constexpr uint16_t kImageParas = 0x2800;       // 160 KB of code, data and stack
constexpr uint16_t kLowCodePara = 0x0010;      // first paragraph after the PSP
constexpr uint16_t kExecutorPara = 0x0100;     // the swapping executor
constexpr uint16_t kSplitPara = 0x0180;        // first paragraph that may be written out
constexpr uint16_t kDataPara = 0x1600;         // DGROUP: TRUX's static data (64 KB)
constexpr uint16_t kDataParas = 0x1000;

// The loaded program: where DOS put TRUX.
struct Process {
    uint16_t psp_seg = 0;
    uint16_t env_seg = 0;
    std::string program_path;          // DOS path of the program (argument 0)
    std::vector<std::string> args;     // arguments after the program name, DOS form
};
Process& process();

// Power on: memory, vectors, BIOS data, DOS, drives, then "load" TRUX with
// the given host arguments and environment. Called once by the entry point;
// tests call it again for a fresh machine.
void boot(const Settings& s, const std::vector<std::string>& host_args,
          const std::vector<std::string>& host_env);
// A fresh headless machine with default settings (for tests), the host's
// current directory as the current directory.
void boot_for_tests(const Settings& s = Settings{});

// Static data of TRUX (the records a DOS program keeps in its data segment):
// zero-filled bytes inside TRUX's DGROUP. Addresses stay valid until the
// next boot.
FarPtr static_alloc(uint16_t bytes);
// A code address inside TRUX's image (low code area when `resident`), for
// handlers TRUX installs on vectors.
FarPtr trux_code_address(bool resident_low = true);

// The host path of the directory the program itself lives in.
std::string host_program_dir();

}  // namespace pc

namespace pc {
// What TRUX keeps about one machine (far pointers into its memory, handles
// and entry points of its drivers, code addresses of the handlers it
// installed, what it asked the BIOS or DOS) belongs to that machine: a boot
// clears the PC's memory and all of it must start over. Each file that keeps
// such state registers one function that puts it back to how the program
// starts, and every boot calls them all once the new machine's memory is
// clear; records in memory are then made again on their first use. The
// order of the calls is the order of registration, and no reset may depend
// on another.
using BootReset = std::function<void()>;
// Registers `reset`. Returns true, so that a file can register while its
// statics are initialised: `[[maybe_unused]] const bool reset_registered =
// pc::on_boot(reset_state);`.
bool on_boot(BootReset reset);

// Counts boots (the search handles of the DOS layer mix it in, so that a
// handle of an earlier machine is not taken for one of this machine).
uint32_t boot_count();
}  // namespace pc

namespace pc {
// A block of TRUX's static data, made on first use and made again after
// every boot (a boot clears the PC's memory).
class StaticBlock {
public:
    explicit constexpr StaticBlock(uint16_t bytes) : bytes_(bytes) {}
    FarPtr get() {
        if (p_.is_null()) {
            if (!registered_) registered_ = on_boot([this] { p_ = FarPtr(); });
            p_ = static_alloc(bytes_);
        }
        return p_;
    }

private:
    uint16_t bytes_;
    FarPtr p_{};
    bool registered_ = false;
};
}  // namespace pc
