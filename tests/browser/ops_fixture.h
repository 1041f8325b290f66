// The archive operations run from the keys, headless, with the shipped
// configuration and Debian's archivers behind the adapters of the build:
// archives are made by the real tools in T:\MADE, opened from T:\HERE,
// extracted into T:\OUT, and checked on disk afterwards.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/real_archivers_fixture.h"
#include "config/startup_state.h"

class OpsTest : public RealArchiverTest {
protected:
    void SetUp() override {
        RealArchiverTest::SetUp();
        // Directory lists by name, so that the keys find the files.
        config.dir_sort_key = 'N';
        config.name_sort_direction = 'A';
        for (const char* d : {"made", "out", "src"}) std::filesystem::create_directories(scratch + "/" + d);
    }

    // Starts TRUX on `archive` (in T:\HERE) with T:\OUT as the extraction
    // directory.
    RunEnd open(const std::string& archive, KeyScript& k, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"/E" + dos("out")};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(archive);
        return run(args, k);
    }

    // Runs `command` in T:\MADE and moves `archive` from there to T:\HERE.
    void make(const std::string& command, const std::string& archive) {
        shell(scratch + "/made", command);
        std::filesystem::rename(scratch + "/made/" + archive, scratch + "/here/" + archive);
        ASSERT_TRUE(std::filesystem::exists(scratch + "/here/" + archive)) << command;
    }
    // A file in T:\MADE for the tools to pack.
    void made(const std::string& rel, const std::string& content) { put_file("made/" + rel, content); }
    std::string here_bytes(const std::string& name) { return read_host(scratch + "/here/" + name); }
    std::string out_bytes(const std::string& rel) { return read_host(scratch + "/out/" + rel); }
    bool out_has(const std::string& rel) { return std::filesystem::exists(scratch + "/out/" + rel); }
    // Every file under T:\OUT, relative, sorted.
    std::vector<std::string> out_files() {
        std::vector<std::string> v;
        for (auto& e : std::filesystem::recursive_directory_iterator(scratch + "/out"))
            if (e.is_regular_file()) v.push_back(std::filesystem::relative(e.path(), scratch + "/out").string());
        std::sort(v.begin(), v.end());
        return v;
    }
    // The names in a ZIP as zip stores them, sorted.
    std::vector<std::string> zip_names(const std::string& name) {
        std::istringstream s(shell(scratch + "/here", "unzip -Z1 '" + name + "'"));
        std::vector<std::string> v;
        for (std::string l; std::getline(s, l);)
            if (!l.empty()) v.push_back(l);
        std::sort(v.begin(), v.end());
        return v;
    }
    // The screen's rows as text, joined with new lines.
    static std::string screen() {
        std::string s;
        for (int r = 0; r < 25; ++r) s += row_text(r) + "\n";
        return s;
    }
    // The modification time of a host file.
    static long long mtime_of(const std::string& path) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return -1;
        return static_cast<long long>(st.st_mtime);
    }
    static void set_mtime(const std::string& path, long long t) {
        struct utimbuf u {static_cast<time_t>(t), static_cast<time_t>(t)};
        utime(path.c_str(), &u);
    }
};
