// The archive browser as a user meets it, on the headless PC: TRUX started
// on a directory of 5,000 archives until the directory list is on the
// screen, and on a ZIP of 10,000 members until the member list is on the
// screen, then Ctrl-End until the last member is highlighted. The
// capacities are raised in the configuration for each run. Each figure is
// the best of several runs, from the start of the initialisation (or the
// key) to the moment the program waits for the next key.
//
// Usage: browser_bench [FILES [MEMBERS [RUNS]]]   (default 5000, 10000, 5)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_zip.h"
#include "archive/member_table.h"
#include "browser/main_loop.h"
#include "browser/member_list.h"
#include "pc/host/backend.h"
#include "pc/dos/dos_files.h"
#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "startup/config.h"
#include "startup/startup.h"
#include "ui/paths.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {


struct Stop {};

// One run of TRUX on drive T: (the scratch directory) with `arg`; the
// times to the first wait and, after `key` (0: none), to the next.
struct Times {
    double first_ms = 0, after_key_ms = 0;
    int members = 0, top = 0, current = 0;
};

Times run_once(const std::string& scratch, const std::string& arg, int files, int members_per_archive, int key) {
    pc::Settings s;
    s.headless = true;
    s.mouse = 0;
    s.drives['T' - 'A'] = scratch;
    pc::boot_for_tests(s);
    ConfigBlock c = cfg_default_image();
    c.files_per_directory = static_cast<uint16_t>(files);
    c.members_per_archive = static_cast<uint16_t>(members_per_archive);
    {
        std::ofstream f(scratch + "/bin/trux.cfg", std::ios::binary);
        f.write(reinterpret_cast<const char*>(&c), sizeof c);
        std::ofstream(scratch + "/bin/TRUX.hlp") << "*main\nHelp.\n*end\n";
    }
    pc::process().program_path = "T:\\BIN\\TRUX.EXE";
    pc::process().args = {arg};
    rt_putenv("PATH=T:\\BIN");
    rt_putenv("TRUXWORK=T:\\WORK");
    change_dir("T:\\");

    Times t;
    int waits = 0;
    Clock::time_point mark = Clock::now();
    pc::headless()->on_starved = [&] {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - mark).count();
        ++waits;
        if (waits == 1) {
            t.first_ms = ms;
            t.members = members.count();
            if (key) {
                pc::key_stuff(static_cast<uint16_t>((key - 0x100) << 8), SHIFT_CTRL);
                mark = Clock::now();
                return;
            }
        } else {
            t.after_key_ms = ms;
        }
        t.top = member_list.top_index;
        t.current = member_list.current_index;
        throw Stop{};
    };
    try {
        if (startup_init() == 0) browser_main_loop();
    } catch (const Stop&) {
    } catch (const pc::ProcessExit&) {
    } catch (const pc::NoMoreInput&) {
    }
    pc::headless()->on_starved = nullptr;
    try {
        rt_exit(0);
    } catch (const pc::ProcessExit&) {
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int files = argc > 1 ? std::atoi(argv[1]) : 5000;
    int members_wanted = argc > 2 ? std::atoi(argv[2]) : 10000;
    int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    files = std::clamp(files, 1, 30000);
    members_wanted = std::clamp(members_wanted, 1, 30000);
    runs = std::max(runs, 1);

    char tmpl[] = "/tmp/trux-browser-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string scratch = tmpl;
    fs::create_directories(scratch + "/bin");
    fs::create_directories(scratch + "/work");
    fs::create_directories(scratch + "/many");
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/many/a%06d.zip", i);
        std::ofstream(scratch + name) << "PK";
    }
    {
        std::string zip = bench::make_zip(members_wanted);
        std::ofstream(scratch + "/big.zip", std::ios::binary).write(zip.data(), static_cast<std::streamsize>(zip.size()));
    }

    double dir_best = 1e30, open_best = 1e30, end_best = 1e30;
    Times last_dir, last_zip;
    for (int r = 0; r < runs; ++r) {
        // The files table holds capacity - 1 entries: one more than the files.
        last_dir = run_once(scratch, "T:\\MANY", files + 2, 200, 0);
        dir_best = std::min(dir_best, last_dir.first_ms);
        last_zip = run_once(scratch, "T:\\BIG.ZIP", 200, members_wanted + 2, 0x175);
        open_best = std::min(open_best, last_zip.first_ms);
        end_best = std::min(end_best, last_zip.after_key_ms);
    }
    std::printf("directory of %d archives, start to the directory list:   %9.2f ms\n", files, dir_best);
    std::printf("ZIP of %d members, start to the member list (%d read): %9.2f ms\n", members_wanted,
                last_zip.members, open_best);
    std::printf("Ctrl-End to the last member (top %d, highlighted %d):    %9.2f ms\n", last_zip.top,
                last_zip.current, end_best);
    std::printf("(best of %d runs)\n", runs);
    fs::remove_all(scratch);
    return 0;
}
