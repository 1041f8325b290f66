// The command processor on a model drive backed by a scratch directory:
// commands run as TRUX runs them (the library's system call), their
// console output read back, keys typed into the BIOS buffer.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <regex>
#include <string>

#include "exec_fixture.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dos_media.h"

class ShellTest : public ExecTest {
protected:
    // What the command wrote on the console.
    std::string run(const std::string& command) {
        pc::headless()->console_output.clear();
        last_code = rt_system(command.c_str());
        return console();
    }
    // Keys the commands will read, one per character.
    void type(const std::string& chars) {
        for (char c : chars) pc::key_stuff(c == '\r' ? 0x1C0D : static_cast<uint8_t>(c));
    }
    // A host file's modification time, in local time.
    void set_time(const std::string& rel, int year, int month, int day, int hour, int minute) {
        struct tm t = {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_isdst = -1;
        struct utimbuf u;
        u.actime = u.modtime = mktime(&t);
        utime(host(rel).c_str(), &u);
    }
    // The volume lines DIR and VOL show for D:.
    std::string volume_d() {
        uint32_t serial = 0;
        dos_get_serial(4, serial);
        char b[80];
        std::snprintf(b, sizeof b, " Volume in drive D has no label\r\n Volume Serial Number is %04X-%04X\r\n",
                      serial >> 16, serial & 0xFFFF);
        return b;
    }
    // The free-space line with its figure taken out (other programs change
    // it while the test runs).
    static std::string without_free_figure(const std::string& s) {
        return std::regex_replace(s, std::regex("\n *[0-9,]+ bytes free"), "\n# bytes free");
    }
    bool exists(const std::string& rel) { return host_exists(rel); }

    int last_code = 0;
};
