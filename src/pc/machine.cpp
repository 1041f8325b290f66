/*
 * Builds the model PC and loads TRUX into it. Settings read from the environment go to boot, which
 * restarts the machine's state, fills the vector table, starts the BIOS and DOS layers, and then
 * allocates the environment block and the program image. The resulting PSP segment is kept in the
 * process record, and static_alloc and trux_code_address count from it, so both need a completed
 * load. Their offsets only grow until the next boot puts them back.
 */
#include "pc/machine.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "pc/dos/dos_host.h"
#include "pc/host/backend.h"
#include "pc/host/host_arguments.h"
#include "pc/host/end_signals.h"
#include "pc/dos/dos_exec.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_kernel.h"
#include "pc/dos/dos_memory.h"
#include "pc/interrupts.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/printer.h"
#include "pc/multiplex.h"
#include "pc/clib/runtime.h"
#include "pc/bios/video.h"

namespace pc {

void interrupts_reset();   // interrupts.cpp

namespace {

Settings current_settings;
Process current_process;
uint16_t static_next = 0x0010;
uint16_t low_code_next = 0;
uint16_t high_code_next = 0;
uint32_t boots = 0;

// PATH and the like come from the host with ":" between host directories.
std::string dos_path_list(const std::string& host_list) {
    // Empty pieces and directories without a DOS name are dropped, so "/a::/b" gives at most two
    // entries and no stray ";".
    std::string out;
    size_t start = 0;
    while (start <= host_list.size()) {
        size_t end = host_list.find(':', start);
        if (end == std::string::npos) end = host_list.size();
        std::string dir = host_list.substr(start, end - start);
        if (!dir.empty()) {
            std::string d = dos_path_of_host(dir);
            if (!d.empty()) {
                if (!out.empty()) out += ';';
                out += d;
            }
        }
        start = end + 1;
    }
    return out;
}

uint16_t build_environment_block(const std::vector<std::string>& env, const std::string& program,
                                 uint16_t owner) {
    // The size covers each string with its NUL, one more NUL to end the list, the word 1 and the
    // program path. With only "PATH=" and "C:\TRUX.EXE" that is 1 + 6 + 2 + 11 + 1 = 21 bytes, so
    // 2 paragraphs. Returns 0 when DOS memory has no room.
    size_t bytes = 1;
    for (const auto& e : env) bytes += e.size() + 1;
    bytes += 2 + program.size() + 1;
    uint16_t paras = static_cast<uint16_t>((bytes + 15) / 16);
    uint16_t seg = mcb_alloc_for(owner, paras, nullptr);
    if (!seg) return 0;
    uint8_t* p = at(seg, 0);
    for (const auto& e : env) {
        std::memcpy(p, e.c_str(), e.size() + 1);
        p += e.size() + 1;
    }
    *p++ = 0;
    *p++ = 1;
    *p++ = 0;
    std::memcpy(p, program.c_str(), program.size() + 1);
    return seg;
}

// The resets of on_boot. Made on first use, because files register while
// the program's statics are initialised, in an order nobody chooses.
std::vector<BootReset>& boot_resets() {
    static std::vector<BootReset> resets;
    return resets;
}

// A size in bytes, with "K", "M" or "G" after the number for units of
// 1024; 0 (no limit) for anything else.
unsigned long long size_setting(const std::string& v) {
    // "10M" gives 10 << 20 = 10485760, but "10MB" gives 0, since the whole rest of the text must
    // be the unit.
    char* end = nullptr;
    unsigned long long n = std::strtoull(v.c_str(), &end, 10);
    if (end == v.c_str()) return 0;
    std::string unit = end;
    if (unit == "K" || unit == "k") return n << 10;
    if (unit == "M" || unit == "m") return n << 20;
    if (unit == "G" || unit == "g") return n << 30;
    return unit.empty() ? n : 0;
}

}  // namespace

Settings& settings() { return current_settings; }
uint32_t boot_count() { return boots; }

// A reset is never removed, so whatever it captures must live as long as boots can happen.
bool on_boot(BootReset reset) {
    boot_resets().push_back(std::move(reset));
    return true;
}
Process& process() { return current_process; }

Settings settings_from_environment() {
    Settings s;
    auto get = [](const char* n) -> std::string {
        const char* v = std::getenv(n);
        return v ? std::string(v) : std::string();
    };
    std::string a = dosfs::upper_ascii(get("PC_ADAPTER"));
    if (a == "MDA") s.adapter = Adapter::MDA;
    else if (a == "CGA") s.adapter = Adapter::CGA;
    else if (a == "EGA") s.adapter = Adapter::EGA;
    else s.adapter = Adapter::VGA;
    std::string mon = dosfs::upper_ascii(get("PC_MONITOR"));
    s.mono_monitor = mon == "MONO" || mon == "MONOCHROME";
    // A size outside 64 to 640 is ignored and the default stays.
    if (auto v = get("PC_MEMORY"); !v.empty()) {
        long kb = std::strtol(v.c_str(), nullptr, 10);
        if (kb >= 64 && kb <= 640) s.conventional_kb = static_cast<unsigned>(kb);
    }
    // Set before the loop so that PC_DRIVE_C can replace it.
    s.drives[2] = "/";
    for (char l = 'A'; l <= 'Z'; ++l) {
        std::string name = std::string("PC_DRIVE_") + l;
        if (auto v = get(name.c_str()); !v.empty()) s.drives[l - 'A'] = v;
        std::string size = std::string("PC_DRIVE_SIZE_") + l;
        if (auto v = get(size.c_str()); !v.empty()) s.drive_size[l - 'A'] = size_setting(v);
    }
    if (auto v = get("PC_XMS"); !v.empty()) s.xms_kb = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
    if (auto v = get("PC_EMS"); !v.empty()) s.ems_kb = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
    for (int i = 0; i < 2; ++i) {
        std::string v = get(i == 0 ? "PC_FLOPPY_A" : "PC_FLOPPY_B");
        // The last comma splits off the type: "a,b.img,720" is image "a,b.img" of type "720". An
        // image name that holds a comma therefore needs a type after it.
        size_t comma = v.rfind(',');
        if (comma != std::string::npos) {
            s.floppy_type[i] = v.substr(comma + 1);
            v.resize(comma);
        }
        s.floppy_image[i] = v;
        if (s.floppy_type[i].empty()) s.floppy_type[i] = "1440";
    }
    for (int i = 0; i < 3; ++i) {
        std::string name = "PC_LPT" + std::to_string(i + 1);
        s.printer[i] = get(name.c_str());
    }
    s.four_dos = get("PC_4DOS") == "1";
    if (auto v = get("PC_MOUSE"); !v.empty()) s.mouse = v == "0" ? 0 : v == "2" ? 2 : v == "3" ? 3 : 1;
    s.headless = get("PC_HEADLESS") == "1";
    // "132x43" gives 132 columns and 43 rows. A plain "1" fails the range check below, so the
    // driver is present with its default 80 by 25 mode.
    if (auto v = get("PC_EXTVIDEO"); !v.empty() && v != "0") {
        s.ext_driver = true;
        unsigned long c = 0, r = 0;
        char* end = nullptr;
        c = std::strtoul(v.c_str(), &end, 10);
        if (end && (*end == 'x' || *end == 'X')) r = std::strtoul(end + 1, nullptr, 10);
        if (c >= 40 && c <= 132 && r >= 25 && r <= 60) {
            s.ext_cols = static_cast<uint8_t>(c);
            s.ext_rows = static_cast<uint8_t>(r);
        }
    }
    return s;
}

void boot(const Settings& s, const std::vector<std::string>& host_args,
          const std::vector<std::string>& host_env) {
    ++boots;
    current_settings = s;
    // A default Settings, as the tests pass, has no drive directories, so C: is filled in here
    // too.
    if (current_settings.drives[2].empty()) current_settings.drives[2] = "/";
    // The first power-on finds the memory as the program was loaded: zero,
    // and not yet touched (clearing it would fault in all of its pages).
    if (boots > 1) std::memset(memory, 0, kMemorySize);
    // Must come before the first register_code of this boot, because it empties the handler map
    // and restarts the ROM and DOS code addresses.
    interrupts_reset();
    static_next = 0x0010;
    low_code_next = 0;
    high_code_next = 0;
    // The process record still describes the previous machine here, so a reset should only drop
    // state and not allocate. It must not call on_boot either, since growing the vector would
    // invalidate this loop.
    for (const BootReset& reset : boot_resets()) reset();

    // Every vector starts at a bare return in the ROM, except the mouse
    // driver's, which is empty until a driver installs itself.
    FarPtr iret = rom_code_address();
    // Thanks to this empty handler, call_vector on an unhooked vector returns true and leaves the
    // registers unchanged; on the null mouse vector it returns false.
    register_code(iret, [](Regs&) {});
    wr8(iret.linear(), 0xCF);   // IRET
    // This has to precede the init calls below, because multiplex_init puts its own handlers on
    // vectors that this loop would overwrite.
    for (int v = 0; v < 256; ++v) dos_set_vector(static_cast<uint8_t>(v), iret);
    dos_set_vector(0x33, FarPtr());

    unsigned kb = current_settings.conventional_kb;
    if (kb < 64) kb = 64;
    if (kb > 640) kb = 640;
    wr16(linear(kBiosDataSeg, 0x13), static_cast<uint16_t>(kb));
    video_init();
    printer_init();
    multiplex_init();
    keyboard_init();
    // A kilobyte is 64 paragraphs, so 640 KB gives A000h, the segment just past conventional
    // memory.
    mcb_init(static_cast<uint16_t>(kb * 64));

    char cwd[PATH_MAX];
    std::string host_cwd = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/");
    files_init(host_cwd);
    dos_handlers_install();

    // The DOS environment: the host's, with PATH in DOS form, and COMSPEC
    // naming the model's command processor unless the host names one.
    std::vector<std::string> env;
    bool comspec = false;
    for (const auto& e : host_env) {
        if (e.compare(0, 5, "PATH=") == 0) {
            env.push_back("PATH=" + dos_path_list(e.substr(5)));
        } else if (!e.empty() && e.find('=') != std::string::npos) {
            env.push_back(e);
            if (e.compare(0, 8, "COMSPEC=") == 0) comspec = true;
        }
    }
    if (!comspec) env.push_back("COMSPEC=" + default_comspec());

    current_process = Process{};
    std::string self_dir = host_program_dir();
    std::string prog = dos_path_of_host(self_dir + "/TRUX.EXE");
    if (prog.empty()) prog = "C:\\TRUX.EXE";
    current_process.program_path = prog;
    for (const auto& a : host_args) current_process.args.push_back(dos_argument(a, host_cwd));

    // Load: the environment block first, then the PSP and program image.
    uint16_t psp_guess = 0;
    // The PSP segment is not known until the image is allocated, so both blocks get the temporary
    // owner FFFFh. The real owner is written afterwards into each block's MCB, the paragraph just
    // before it.
    uint16_t env_seg = build_environment_block(env, prog, 0xFFFF);
    uint16_t img = mcb_alloc_for(0xFFFF, kImageParas, "TRUX");
    if (!img) {
        // DOS refuses to load a program that does not fit.
        runtime_init(env);
        const char msg[] = "Program too big to fit in memory\n";
        backend().console_write(msg, sizeof msg - 1);
        rt_exit(1);
    }
    psp_guess = img;
    if (env_seg) mcb_at(static_cast<uint16_t>(env_seg - 1))->owner = psp_guess;
    if (img) mcb_at(static_cast<uint16_t>(img - 1))->owner = psp_guess;
    current_process.psp_seg = psp_guess;
    current_process.env_seg = env_seg;
    dos_set_psp(psp_guess);
    if (img) {
        uint8_t* psp = at(img, 0);
        // CD 20 is INT 20h, the DOS terminate call, at the start of every PSP.
        psp[0] = 0xCD;
        psp[1] = 0x20;
        wr16(linear(img, 0x02), static_cast<uint16_t>(kb * 64));
        wr16(linear(img, 0x2C), env_seg);
        std::string tail;
        for (const auto& a : current_process.args) {
            // The tail holds at most 126 characters, so its closing CR lands at offset FFh at the
            // latest, the last byte of the PSP. The first argument that does not fit ends the
            // tail, while the process record keeps them all.
            if (tail.size() + a.size() + 1 > 126) break;
            tail += ' ';
            tail += a;
        }
        psp[0x80] = static_cast<uint8_t>(tail.size());
        std::memcpy(psp + 0x81, tail.data(), tail.size());
        psp[0x81 + tail.size()] = '\r';
        // The default DTA shares offset 80h with the command tail, so DOS calls that fill the DTA
        // overwrite the tail.
        dos_set_dta(FarPtr(img, 0x80));
    }
    runtime_init(env);
    dos_kernel_init();
}

void boot_for_tests(const Settings& s) {
    Settings t = s;
    t.headless = true;
    // The backend must be in place before boot, which may write a message to it.
    if (!headless()) set_backend(std::make_unique<HeadlessBackend>());
    headless()->reset();
    end_request_clear();
    set_terminate_hook(throw_process_exit);
    boot(t, {}, {"PATH=", "COMSPEC=C:\\COMMAND.COM"});
}

FarPtr static_alloc(uint16_t bytes) {
    uint16_t data_seg = static_cast<uint16_t>(current_process.psp_seg + kDataPara);
    // Rounds up to whole paragraphs, so 20 bytes take 32. The sum is made in 32 bits and cannot
    // wrap past the limit check; a block that does not fit gives a null pointer and moves nothing.
    uint32_t need = (static_cast<uint32_t>(bytes) + 15u) & ~15u;
    if (static_next + need > 0xFFF0u) return FarPtr();
    FarPtr p(data_seg, static_next);
    static_next = static_cast<uint16_t>(static_next + need);
    std::memset(p.host(), 0, bytes);
    return p;
}

// Only hands out an address; the caller registers the handler there. Steps of 16 keep the linear
// addresses apart, and these are the keys handlers are found by.
FarPtr trux_code_address(bool resident_low) {
    uint16_t psp = current_process.psp_seg;
    if (resident_low) {
        FarPtr p(static_cast<uint16_t>(psp + kLowCodePara), low_code_next);
        low_code_next = static_cast<uint16_t>(low_code_next + 16);
        return p;
    }
    FarPtr p(static_cast<uint16_t>(psp + kSplitPara + 0x100), high_code_next);
    high_code_next = static_cast<uint16_t>(high_code_next + 16);
    return p;
}

std::string host_program_dir() {
    char buf[PATH_MAX];
    // readlink adds no terminating NUL, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().string();
}

}  // namespace pc
