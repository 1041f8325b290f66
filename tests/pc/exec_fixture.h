// A PC with D: on the scratch directory, a command processor named by
// COMSPEC, small host test programs (shell scripts) in D:\BIN on the PATH,
// and a hook on INT 21h that records every terminate call.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "pc/host/backend.h"
#include "pc/interrupts.h"
#include "pc/clib/runtime.h"

class ExecTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        put_file("COMMAND.COM", "the model's command processor\r\n");
        rt_putenv("COMSPEC=D:\\COMMAND.COM");
        rt_putenv("PATH=D:\\BIN;C:\\USR\\BIN;C:\\BIN");
        script("bin/args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
        script("bin/rc", "exit $1");
        script("bin/catin", "cat");
        script("bin/catarg", "cat \"${1#?}\"");
        script("bin/up", "tr a-z A-Z");
        pc::headless()->console_output.clear();
        hook_terminates();
    }

    // A host program: a shell script, executable.
    std::string script(const std::string& rel, const std::string& body) {
        std::string p = put_file(rel, "#!/bin/sh\n" + body + "\n");
        chmod(p.c_str(), 0755);
        return p;
    }
    std::string slurp(const std::string& rel) {
        std::ifstream f(host(rel), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::string console() { return pc::headless()->console_output; }

    // Every AL of a terminate call seen on INT 21h, and the PSP then current.
    void hook_terminates() {
        FarPtr saved = dos_get_vector(0x21);
        FarPtr mine = pc::trux_code_address();
        pc::register_code(mine, [this, saved](Regs& r) {
            if (r.ah() == 0x4C) {
                terminates.push_back(r.al());
                terminate_psps.push_back(dos_get_psp());
            }
            if (const CodeHandler* h = pc::code_at(saved)) (*h)(r);
        });
        dos_set_vector(0x21, mine);
    }

    std::vector<int> terminates;
    std::vector<uint16_t> terminate_psps;
};
