// Conversion and virus scanning run for real: TRUX's shipped configuration,
// the adapters of the build (and Debian's archivers and ClamAV behind
// them) on the PATH, archives made by the real tools in the scratch
// directory. Every wait for a key is answered with Enter and the screen
// at that moment kept, so what a box or the status line said can be read
// back.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/real_run_fixture.h"
#include "config/startup_state.h"
#include "convert/convert_archive.h"
#include "convert/virus_scan.h"

// What programs handed the terminal write while `run` runs (their standard
// output and error, which are the test's), through the file `path`.
template <typename F>
std::string capture_terminal(const std::string& path, F run) {
    std::fflush(stdout);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int out = dup(1), err = dup(2);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
    run();
    std::fflush(stdout);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(path);
    return ss.str();
}

class ConvertTest : public RealRunTest {
protected:
    void SetUp() override {
        RealRunTest::SetUp();
        if (HasFatalFailure()) return;
        cfg().keep_archive_date = 'Y';
        cfg().pause_after_scan = 0;
        scan_log_name[0] = 0;
        std::strcpy(extraction_dir, "T:\\OUT\\");
        std::strcpy(startup_cwd, "T:\\");
        if (auto* h = pc::headless()) {
            h->on_starved = [this] {
                screens.push_back(screen_now());
                pc::key_stuff(0x1C0D);
            };
        }
    }

    static std::string screen_now() {
        std::string s;
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c)
                s += static_cast<char>(pc::rd8(pc::linear(0xB800, static_cast<uint16_t>((r * 80 + c) * 2))));
            s += '\n';
        }
        return s;
    }
    // Some screen seen at a wait for a key held `text`.
    bool saw(const std::string& text) const {
        for (const auto& s : screens)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    std::string all_screens() const {
        std::string all;
        for (const auto& s : screens) all += s + "----\n";
        return all;
    }

    // The members of the archive at `rel` as TRUX's reader reads them
    // ("dir/name"), sorted.
    std::vector<std::string> members_in(const std::string& rel) {
        int kind = 0;
        EXPECT_EQ(read(rel, &kind), 0) << rel;
        std::vector<std::string> v;
        for (const Listed& m : table(static_cast<char>(kind))) v.push_back(m.path);
        std::sort(v.begin(), v.end());
        return v;
    }
    // The file's modification time as DOS keeps it.
    static std::string dos_stamp_of(const std::string& host_path) {
        struct stat st {};
        if (stat(host_path.c_str(), &st) != 0) return "";
        std::time_t tt = st.st_mtime;
        std::tm tm{};
        gmtime_r(&tt, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
        return buf;
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(host(rel)); }
    // The work directory holds nothing a conversion or scan left.
    std::vector<std::string> work_left() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(host("Z#"))) v.push_back(e.path().filename().string());
        return v;
    }

    // Files whose host names are below the scratch directory, relative.
    std::vector<std::string> tree(const std::string& rel) const {
        std::vector<std::string> v;
        for (auto it = std::filesystem::recursive_directory_iterator(host(rel));
             it != std::filesystem::recursive_directory_iterator(); ++it)
            if (!it->is_directory()) v.push_back(std::filesystem::relative(it->path(), host(rel)).string());
        std::sort(v.begin(), v.end());
        return v;
    }

    template <typename F>
    std::string terminal_output(F run) {
        return capture_terminal(host("terminal.out"), run);
    }

    std::vector<std::string> screens;
};

// The EICAR test file, made from its published 68 characters (kept in two
// parts here, so that this source is no test file itself).
inline std::string eicar_test_file() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR") + "-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}
