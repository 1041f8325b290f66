// A machine TRUX has started on: the configuration and help file on the
// PATH, an empty current directory, and the initialisation run. Tests say
// what the machine has (XMS, EMS) and edit the configuration first.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/host/backend.h"
#include "pc/dos/dos_clock.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "pc_fixture.h"
#include "startup/config.h"
#include "startup/startup.h"
#include "ui/paths.h"

class StartedMachine : public PcTest {
protected:
    void TearDown() override {
        pc::headless()->on_starved = nullptr;
        pc::clock_thaw();
        PcTest::TearDown();
    }
    // The machine TRUX starts on: the configuration (as `edit` leaves the
    // default one) and the help file on the PATH, the program in its own
    // directory, the current directory an empty one. False when that
    // directory cannot be made current.
    bool prepare(const std::function<void(ConfigBlock&)>& edit = nullptr) {
        pc::headless()->console_output.clear();
        pc::headless()->on_starved = [] { throw pc::NoMoreInput{}; };
        pc::clock_freeze(10, 0, 0, 0);
        ConfigBlock c = cfg_default_image();
        if (edit) edit(c);
        put_file("bin/trux.cfg", std::string(reinterpret_cast<const char*>(&c), sizeof c));
        put_file("bin/TRUX.hlp", "*main\nHelp.\n*end\n");
        std::filesystem::create_directories(scratch + "/prog");
        std::filesystem::create_directories(scratch + "/here");
        pc::process().program_path = dos("prog") + "\\TRUX.EXE";
        pc::process().args.clear();
        rt_putenv(("PATH=" + dos("bin")).c_str());
        return change_dir(dos("here").c_str()) == 0;
    }
    // Boots `s`, lays out the files and sets the environment (each entry
    // "NAME=value"), runs `before` and then the initialisation. False when
    // it did not return 0.
    bool start(const pc::Settings& s, const std::function<void(ConfigBlock&)>& edit,
               const std::vector<std::string>& env = {}, const std::function<void()>& before = nullptr) {
        boot(s);
        if (!prepare(edit)) return false;
        for (const std::string& e : env) rt_putenv(e.c_str());
        if (before) before();
        try {
            return startup_init() == 0;
        } catch (const pc::ProcessExit&) {
            return false;
        }
    }
    // Ends the program as the main loop does; the exit routine's code.
    static int end_program() {
        try {
            rt_exit(0);
        } catch (const pc::ProcessExit& e) {
            return e.code;
        }
        return -1;
    }
};
