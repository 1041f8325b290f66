// A PC whose drive D: is the test's scratch directory, with helpers for the
// DOS file service tests.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc_fixture.h"

class DosTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        drive_d();
    }
    // A new run of the program on the same host files.
    void reboot() {
        boot(settings_for_test());
        drive_d();
    }
    void drive_d() {
        pc::map_drive('D', scratch);
        dos_set_drive(3);
        dta = dos_farcalloc(sizeof(DosFindData));
        dos_set_dta(dta);
    }

    std::string host(const std::string& rel) { return scratch + "/" + rel; }
    void make_dir(const std::string& rel) { std::filesystem::create_directories(host(rel)); }

    struct Hit {
        std::string name;
        uint8_t attr;
        bool operator==(const Hit&) const = default;
    };
    // Every entry a search returns, in order; `error` gets the code that
    // ended it (18 after a good search, the find-first error otherwise).
    std::vector<Hit> find_all(const std::string& spec, uint8_t attr, uint16_t* error = nullptr) {
        std::vector<Hit> out;
        auto* r = dos_ref<DosFindData>(dos_get_dta());
        uint16_t e = dos_find_first(spec.c_str(), attr);
        while (e == 0) {
            out.push_back({r->name, r->attr});
            e = dos_find_next();
        }
        if (error) *error = e;
        return out;
    }
    std::vector<std::string> names(const std::string& spec, uint8_t attr = 0) {
        std::vector<std::string> out;
        for (const auto& h : find_all(spec, attr)) out.push_back(h.name);
        return out;
    }

    // The whole content of a DOS file, or "<error N>".
    std::string read_all(const std::string& path) {
        uint16_t h = 0;
        if (uint16_t e = dos_open(path.c_str(), OPEN_READ, h)) return "<error " + std::to_string(e) + ">";
        std::string s;
        char buf[512];
        uint16_t got = 0;
        while (dos_read(h, buf, sizeof buf, got) == 0 && got > 0) s.append(buf, got);
        EXPECT_EQ(dos_close(h), 0);
        return s;
    }

    bool host_exists(const std::string& rel) {
        struct stat st;
        return lstat(host(rel).c_str(), &st) == 0;
    }

    FarPtr dta;
};
