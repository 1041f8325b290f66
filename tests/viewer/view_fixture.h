// A fresh machine for the file viewer: the screen detected, the key reader
// empty, the clock stopped (so the empty-file beep takes no real time).
// The full-screen view stands where the browsers put it: rows 0-22, the
// inside on rows 1-21, columns 1-78, the status line on row 23.
#pragma once

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "pc/dos/dos_clock.h"
#include "pc/host/backend.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/key_script.h"
#include "ui/macro.h"
#include "ui/screen_fixture.h"
#include "viewer/view_file.h"

class ViewTest : public ScreenTest {
protected:
    static constexpr int kText = 0x30;
    static constexpr int kHigh = 0x71;
    static constexpr int kRows = 21;    // inside rows of the full-screen view
    static constexpr int kWidth = 78;

    void SetUp() override {
        ScreenTest::SetUp();
        key_reader_fresh();
        pc::clock_freeze(10, 0, 0, 0);
        pc::headless()->beeps.clear();
    }
    void TearDown() override {
        pc::headless()->on_starved = nullptr;
        kbd_reset();
        mac_reset();
        pc::clock_thaw();
        ScreenTest::TearDown();
    }

    // The full-screen view of the scratch file `name` (keys from a KeyScript).
    int view(const std::string& name) { return view_file(dos(name).c_str(), kText, kHigh, 22, 0, 0, nullptr, nullptr); }

    // Inside row r (0 = first) of the full-screen view, without trailing blanks.
    static std::string row(int r) { return trimmed(text(1 + r, 1, kWidth)); }
    static std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int r = 0; r < kRows; ++r) out.push_back(row(r));
        return out;
    }
    static std::string status() { return text(23, 0, 80); }
    // The status line's line number and column fields ("" when blank).
    static std::string status_line() { return trimmed_left(text(23, 7, 5)); }
    static std::string status_col() { return trimmed_left(text(23, 19, 4)); }

    static std::string trimmed(std::string s) {
        size_t end = s.find_last_not_of(' ');
        return end == std::string::npos ? "" : s.substr(0, end + 1);
    }
    static std::string trimmed_left(const std::string& s) {
        size_t start = s.find_first_not_of(' ');
        return start == std::string::npos ? "" : s.substr(start);
    }

    // Lines numbered from 1, each "line NNNN" and some dots, so that the
    // line ends fall anywhere in the 4096-byte blocks.
    static std::vector<std::string> numbered_lines(int n) {
        std::vector<std::string> lines;
        for (int i = 1; i <= n; ++i) {
            char head[16];
            std::snprintf(head, sizeof head, "line %04d", i);
            lines.push_back(head + std::string(static_cast<size_t>(i * 7 % 23), '.'));
        }
        return lines;
    }
    static std::string joined(const std::vector<std::string>& lines, const std::string& end) {
        std::string s;
        for (const std::string& l : lines) s += l + end;
        return s;
    }
    // The inside as it shows lines[first] on: the lines, then blank rows.
    static std::vector<std::string> expected_rows(const std::vector<std::string>& lines, size_t first,
                                                  int shown = kRows) {
        std::vector<std::string> out;
        for (size_t r = 0; r < kRows; ++r)
            out.push_back(static_cast<int>(r) < shown && first + r < lines.size() ? lines[first + r] : "");
        return out;
    }

    // Sets a scratch file's modification time (local time).
    void set_mtime(const std::string& name, int year, int month, int day, int hour, int minute, int second) {
        struct tm tm = {};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        tm.tm_isdst = -1;
        struct timeval tv[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
        utimes((scratch + "/" + name).c_str(), tv);
    }
};
