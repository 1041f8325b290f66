// The archive browser with the shipped configuration and Debian's
// archivers behind their adapters, on the PATH of the model: archives are
// made by the real tools in the scratch directory and checked with them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "browser/browser_fixture.h"
#include "config/startup_state.h"

inline std::string read_host(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The output of a shell command run in `dir`.
inline std::string shell(const std::string& dir, const std::string& command) {
    std::string line = "cd '" + dir + "' && " + command + " 2>&1";
    FILE* p = popen(line.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

class RealArchiverTest : public BrowserTest {
protected:
    // C: is the scratch directory, so that the COMSPEC TRUX is loaded with
    // (C:\COMMAND.COM) is there: the alternative ZIP programs run swapped
    // out, through the command processor. The host's root is U:.
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.drives['C' - 'A'] = scratch;
        s.drives['U' - 'A'] = "/";
        return s;
    }
    void SetUp() override {
        BrowserTest::SetUp();
        const char* build = std::getenv("TRUX_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "TRUX_BUILD_DIR is not set";
        // The shipped configuration, and the adapters and the host's tools
        // on the PATH.
        std::string shipped = read_host(std::string(build) + "/trux.cfg");
        ASSERT_EQ(shipped.size(), sizeof config);
        std::memcpy(&config, shipped.data(), sizeof config);
        std::memset(config.startup_spec, 0, sizeof config.startup_spec);
        put_file("COMMAND.COM", "the command processor\r\n");
        std::strcpy(config.swap_dirs, "T:\\");
        extra_path = ";" + pc::dos_path_of_host(std::string(build) + "/adapters") + ";" +
                     pc::dos_path_of_host("/usr/bin") + ";" + pc::dos_path_of_host("/bin");
    }
    std::string work_host() { return pc::host_path_of(work_dir); }
    bool work_dir_empty() {
        std::error_code ec;
        return std::filesystem::is_empty(work_host(), ec);
    }
    // The names of a ZIP as unzip -Z1 gives them, one a line.
    static std::string listing(const std::string& host_zip) {
        return shell(std::filesystem::path(host_zip).parent_path().string(), "unzip -Z1 '" + host_zip + "'");
    }
};
