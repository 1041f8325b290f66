// A machine TRUX has started on: the configuration and the help file on
// the PATH, the current directory T:\HERE (the scratch directory is T:),
// the start-up run with the test's arguments, and then the archive
// browser's main loop, driven by a key script until the program ends or
// the script runs out.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/fixtures.h"
#include "browser/browser_state.h"
#include "browser/main_loop.h"
#include "browser/member_list.h"
#include "dirbrowse/dir_browse.h"
#include "pc/host/backend.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "startup/config.h"
#include "startup/startup.h"
#include "ui/key_script.h"
#include "ui/paths.h"

// How a run ended.
struct RunEnd {
    bool exited = false;      // the program ended through the exit routine
    int code = -1;
    bool script_done = false; // every scripted key was used
};

class BrowserTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        pc::headless()->console_output.clear();
        pc::headless()->on_starved = nullptr;
        pc::clock_freeze(10, 0, 0, 0);
        pc::set_country_date_format(0);
        std::filesystem::create_directories(scratch + "/prog");
        std::filesystem::create_directories(scratch + "/here");
        config = cfg_default_image();
        // Archives named without an extension are looked for as ZIP files.
        std::memset(config.startup_spec, 0, sizeof config.startup_spec);
    }
    void TearDown() override {
        kbd_reset();
        pc::headless()->on_starved = nullptr;
        pc::clock_thaw();
        PcTest::TearDown();
    }

    // Starts TRUX with `args` and runs the browser with `script`; the run
    // ends when the program exits or the script has no key left.
    RunEnd run(const std::vector<std::string>& args, KeyScript& script) {
        put_file("bin/trux.cfg", std::string(reinterpret_cast<const char*>(&config), sizeof config));
        put_file("bin/TRUX.hlp", help_text);
        pc::process().program_path = dos("prog") + "\\TRUX.EXE";
        pc::process().args = args;
        rt_putenv(("PATH=" + dos("bin") + extra_path).c_str());
        EXPECT_EQ(change_dir(dos("here").c_str()), 0);
        // No mouse, no handlers left by an earlier run, and no directory
        // browser still counted open by a run that ended inside it.
        kbd_reset();
        dir_depth = 0;
        dir_mode_flag = ' ';
        script.then([] { throw pc::NoMoreInput{}; });
        RunEnd end;
        try {
            int r = startup_init();
            EXPECT_EQ(r, 0) << "start-up refused";
            if (r != 0) return end;
            browser_main_loop();
        } catch (const pc::ProcessExit& e) {
            end.exited = true;
            end.code = e.code;
        } catch (const pc::NoMoreInput&) {
            end.script_done = true;
            // End as the program would, so the work directory goes.
            try {
                rt_exit(0);
            } catch (const pc::ProcessExit&) {
            }
        }
        return end;
    }

    // Host path under T:\HERE.
    std::string here(const std::string& rel) { return "here/" + rel; }

    static std::string row_text(int row) { return screen_text(row, 0, 80); }
    static bool screen_has(const std::string& text) {
        for (int r = 0; r < 25; ++r)
            if (row_text(r).find(text) != std::string::npos) return true;
        return false;
    }
    // Names of the members on the list rows, top to bottom.
    static std::vector<std::string> shown_names() {
        std::vector<std::string> v;
        for (int r = list_first_row; r <= list_last_row; ++r) {
            std::string name = screen_text(r, 3, 8);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            if (!name.empty()) v.push_back(name);
        }
        return v;
    }
    static std::vector<std::string> table_names() {
        std::vector<std::string> v;
        for (int i = 0; i < members.count(); ++i) v.push_back(members[i].name);
        return v;
    }

    ConfigBlock config;
    // Appended to the PATH of the run (";" and DOS directories).
    std::string extra_path;
    std::string help_text = "*main\nHelp.\n*end\n";   // the help file start-up finds
};

// A ZIP of `n` stored members named F001.TXT ... with `size` bytes each.
inline std::string numbered_zip(int n, size_t size = 10) {
    std::vector<ZipEntry> e;
    for (int i = 1; i <= n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        e.push_back(zip_entry(name, std::string(size, 'x')));
    }
    return zip_archive(e);
}
