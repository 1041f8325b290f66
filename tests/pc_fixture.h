// A fresh headless PC for each test, with a scratch host directory that the
// test may fill (it is removed afterwards).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/dos/dos_files.h"
#include "pc/machine.h"

class PcTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/trux-test-XXXXXX";
        char* d = mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        scratch = d;
        boot(settings_for_test());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    // Tests override this to change the machine.
    virtual pc::Settings settings_for_test() { return pc::Settings{}; }
    // The scratch directory is also drive T:, so its DOS paths are short and
    // do not depend on what else lives in /tmp.
    void boot(const pc::Settings& s) {
        pc::Settings t = s;
        if (t.drives['T' - 'A'].empty()) t.drives['T' - 'A'] = scratch;
        pc::boot_for_tests(t);
    }

    // Writes a host file under the scratch directory; returns its host path.
    std::string put_file(const std::string& rel, const std::string& content) {
        std::filesystem::path p = std::filesystem::path(scratch) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // The DOS path of a host path under the scratch directory.
    std::string dos(const std::string& rel = "") {
        std::filesystem::path p = std::filesystem::path(scratch) / rel;
        return pc::dos_path_of_host(p.lexically_normal().string());
    }

    std::string scratch;
};
