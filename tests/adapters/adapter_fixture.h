// Runs the adapters the way the model's command processor does: the line a
// definition produces, split at blanks, each DOS path already its host
// path. Archives are made by Debian's tools in a scratch directory, and
// what the adapters leave is checked there: file contents, the archive as
// the tool or TRUX's own reader (trux-list) reads it back.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

struct Ran {
    int status = -1;
    std::string output;   // standard output and error together
};

inline std::ostream& operator<<(std::ostream& os, const Ran& r) {
    return os << "status " << r.status << ", output:\n" << r.output;
}

class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* build = std::getenv("TRUX_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "TRUX_BUILD_DIR is not set";
        build_ = build;
        adapters_ = build_ + "/adapters";
        static bool path_set = false;
        if (!path_set) {
            std::string path = adapters_ + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
            setenv("PATH", path.c_str(), 1);
            setenv("TZ", "UTC", 1);
            setenv("LC_ALL", "C", 1);
            tzset();
            path_set = true;
        }
        // An 8.3 name in lower case: TRUX's reader sees the directory under
        // its own name, never under an alias that other directories
        // appearing beside it could move.
        std::srand(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(std::time(nullptr)));
        for (int tries = 0; tries < 100 && dir_.empty(); ++tries) {
            char name[16];
            std::snprintf(name, sizeof name, "ta%06x", static_cast<unsigned>(std::rand()) & 0xFFFFFFu);
            std::string candidate = (std::filesystem::temp_directory_path() / name).string();
            if (mkdir(candidate.c_str(), 0700) == 0) dir_ = candidate;
        }
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        // Tests make read-only directories; give them back their write bit.
        for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
        }
        std::filesystem::remove_all(dir_, ec);
    }

    // The scratch directory and names in it.
    const std::string& d() const { return dir_; }
    std::string p(const std::string& rel) const { return rel.empty() ? dir_ : dir_ + "/" + rel; }

    // A file with its contents and a fixed date (UTC).
    void put(const std::string& rel, const std::string& content, const std::string& date = "2021-03-04 05:06:08") {
        std::filesystem::create_directories(std::filesystem::path(p(rel)).parent_path());
        std::ofstream(p(rel), std::ios::binary) << content;
        set_date(rel, date);
    }
    void set_date(const std::string& rel, const std::string& date) {
        std::tm tm = {};
        std::istringstream in(date);
        in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = timegm(&tm);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ASSERT_EQ(utimensat(AT_FDCWD, p(rel).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << rel;
    }
    std::string get(const std::string& rel) const {
        std::ifstream in(p(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool exists(const std::string& rel) const {
        struct stat st;
        return lstat(p(rel).c_str(), &st) == 0;
    }
    // Every path under `rel`, "/" after directories, sorted.
    std::vector<std::string> tree(const std::string& rel) const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(p(rel), ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::string s = std::filesystem::relative(it->path(), p(rel)).string();
            if (it->is_directory(ec) && !it->is_symlink(ec)) s += "/";
            out.push_back(s);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Runs a program in scratch/`cwd` with `input` on its standard input
    // (none: /dev/null). A program that runs past a minute is killed.
    Ran run(const std::vector<std::string>& argv, const std::string& cwd = "", const std::string* input = nullptr) {
        Ran r;
        int out[2], in[2] = {-1, -1};
        if (pipe(out) != 0) return r;
        if (input && pipe(in) != 0) return r;
        std::string where = p(cwd);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(where.c_str()) != 0) _exit(126);
            int null_in = input ? in[0] : open("/dev/null", O_RDONLY);
            dup2(null_in, 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            if (input) close(in[1]);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        if (input) {
            close(in[0]);
            ssize_t put_n = write(in[1], input->data(), input->size());
            (void)put_n;
            close(in[1]);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        char buf[8192];
        for (;;) {
            pollfd pfd = {out[0], POLLIN, 0};
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            if (left <= 0 || poll(&pfd, 1, left) == 0) {
                kill(pid, SIGKILL);
                r.output += "\n[killed: still running after a minute]\n";
                break;
            }
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            if (r.output.size() < (1u << 20)) r.output.append(buf, static_cast<size_t>(n));
        }
        close(out[0]);
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        return r;
    }
    Ran run(const std::vector<std::string>& argv, const std::string& cwd, const std::string& input) {
        return run(argv, cwd, &input);
    }
    // A tool that must succeed.
    std::string must(const std::vector<std::string>& argv, const std::string& cwd = "") {
        Ran r = run(argv, cwd);
        EXPECT_EQ(r.status, 0) << argv[0] << "\n" << r;
        return r.output;
    }

    // An adapter given the line a definition produces: "{D}" stands for
    // the scratch directory; the line is split at blanks.
    Ran line(const std::string& adapter, const std::string& text, const std::string& cwd = "",
             const std::string* input = nullptr) {
        std::vector<std::string> argv = {adapters_ + "/" + adapter};
        std::string expanded;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 3, "{D}") == 0) {
                expanded += dir_;
                i += 2;
            } else {
                expanded += text[i];
            }
        }
        std::istringstream words(expanded);
        std::string w;
        while (words >> w) argv.push_back(w);
        return run(argv, cwd, input);
    }
    Ran line(const std::string& adapter, const std::string& text, const std::string& cwd, const std::string& input) {
        return line(adapter, text, cwd, &input);
    }

    // The member paths TRUX's own reader finds, and its result.
    std::vector<std::string> trux_members(const std::string& rel, std::string* result = nullptr) {
        Ran r = run({build_ + "/trux-list", p(rel)});
        std::vector<std::string> names;
        std::istringstream lines(r.output);
        std::string l;
        while (std::getline(lines, l)) {
            std::vector<std::string> fields;
            std::istringstream f(l);
            std::string field;
            while (std::getline(f, field, '\t')) fields.push_back(field);
            if (fields.size() >= 6 && fields[0] != "archive") names.push_back(fields[0]);
            if (result && fields.size() == 2 && fields[0] == "result") *result = fields[1];
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The text after "comment\t" in trux-list's output.
    std::string trux_comment(const std::string& rel) {
        Ran r = run({build_ + "/trux-list", p(rel)});
        size_t at = r.output.find("\ncomment\t");
        if (at == std::string::npos) return {};
        size_t end = r.output.find('\n', at + 9);
        return r.output.substr(at + 9, end - at - 9);
    }

    // One member's contents, as unar reads them.
    std::string member(const std::string& archive, const std::string& name) {
        return must({"unar", "-q", "-o", "-", "--", p(archive), name});
    }
    // The member paths as lsar reads them.
    std::vector<std::string> names(const std::string& rel) {
        std::istringstream in(must({"lsar", p(rel)}));
        std::vector<std::string> out;
        std::string l;
        std::getline(in, l);   // the archive's own line
        while (std::getline(in, l)) out.push_back(l);
        std::sort(out.begin(), out.end());
        return out;
    }

    // A byte flipped in the middle of the first run of `marker` in the
    // file (member data, for a test of a damaged archive).
    void damage(const std::string& rel, const std::string& marker) {
        std::string bytes = get(rel);
        size_t at = bytes.find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        bytes[at + marker.size() / 2] ^= 0x20;
        std::ofstream(p(rel), std::ios::binary) << bytes;
    }

    std::string build_, adapters_, dir_;
};

// Sample contents, different per file, so that a mix-up shows.
inline std::string content(const std::string& name) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += "this is " + name + ", line " + std::to_string(i) + "\n";
    return s;
}

inline std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}
