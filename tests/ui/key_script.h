// Typing for UI tests: a script of keys that the headless back-end types
// one at a time, each when the program waits for input, with checks run at
// chosen points while the program waits.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pc/host/backend.h"
#include "pc/bios/keyboard.h"
#include "pc/drivers/mouse_driver.h"
#include "pc/memory.h"
#include "pc_fixture.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/macro.h"
#include "ui/video_state.h"

// The BIOS word (scan code << 8 | ASCII) of a character key, with the scan
// code of its key on a US keyboard.
inline uint16_t char_word(char c) {
    static const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int first_scan[] = {0x02, 0x10, 0x1E, 0x2C};
    unsigned char u = static_cast<unsigned char>(c);
    char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
    int scan = 0;
    for (int r = 0; r < 4 && !scan; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == lower) scan = first_scan[r] + i;
    if (c == ' ') scan = 0x39;
    if (c == '\r') scan = 0x1C;
    if (c == 0x1B) scan = 0x01;
    if (c == '\t') scan = 0x0F;
    if (c == '\b') scan = 0x0E;
    return static_cast<uint16_t>(scan << 8 | u);
}

// The BIOS word of an extended key code (0x100 + scan code).
inline uint16_t ext_word(int code) { return static_cast<uint16_t>((code - 0x100) << 8); }

class KeyScript {
public:
    KeyScript() {
        pc::headless()->on_starved = [this] { step(); };
    }
    ~KeyScript() { pc::headless()->on_starved = nullptr; }

    KeyScript& word(uint16_t w, uint8_t flags = 0) {
        steps_.push_back([=] {
            pc::key_stuff(w, flags);
            return true;
        });
        return *this;
    }
    KeyScript& text(const std::string& s) {
        for (char c : s) word(char_word(c), (c >= 'A' && c <= 'Z') ? SHIFT_LEFT : 0);
        return *this;
    }
    KeyScript& key(int code) {
        if (code >= 0x100) return word(ext_word(code), code >= KEY_ALT_1 && code <= KEY_ALT_0 ? SHIFT_ALT : 0);
        return word(char_word(static_cast<char>(code)), code >= 'A' && code <= 'Z' ? SHIFT_LEFT : 0);
    }
    // Runs `check` when the program next waits, before the next key.
    KeyScript& then(std::function<void()> check) {
        steps_.push_back([check] {
            check();
            return false;
        });
        return *this;
    }
    // The mouse driver's report: the buttons now held (bit 0 left, 1
    // right, 2 middle) with the pointer on a cell; several reports in one
    // step arrive together, before the program reads the mouse again.
    KeyScript& mouse(const std::vector<uint8_t>& buttons, int row, int col) {
        steps_.push_back([=] {
            for (uint8_t held : buttons) pc::mouse_event(held, row, col);
            return true;
        });
        return *this;
    }
    // Lets the program wait once without typing anything.
    KeyScript& pause() {
        steps_.push_back([] { return true; });
        return *this;
    }
    bool done() const { return steps_.empty(); }

private:
    // Once every step is used, nobody types any more: the run ends.
    void step() {
        while (!steps_.empty()) {
            auto s = steps_.front();
            steps_.pop_front();
            if (s()) return;
        }
        throw pc::NoMoreInput{};
    }
    std::deque<std::function<bool()>> steps_;
};

// Characters of `n` cells from (row, col) of the colour text screen.
inline std::string screen_text(int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>(pc::rd8(pc::linear(0xB800, static_cast<uint16_t>((row * 80 + col + i) * 2))));
    return s;
}
inline int screen_attr(int row, int col) {
    return pc::rd8(pc::linear(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1)));
}
// The colours of a row as marks: 'k' for a cell in `key`, '.' for one in
// `text`, '?' for any other.
inline std::string attr_marks(int row, int key, int text) {
    std::string s;
    for (int c = 0; c < 80; ++c) {
        int a = screen_attr(row, c);
        s += a == key ? 'k' : a == text ? '.' : '?';
    }
    return s;
}
// The marks a key legend should show: in each blank-separated word holding
// "=", the characters before it (after an opening bracket) are the key.
inline std::string key_name_marks(const std::string& legend) {
    std::string s(80, '.');
    size_t start = 0;
    while (start < legend.size() && start < 80) {
        size_t end = legend.find(' ', start);
        if (end == std::string::npos) end = legend.size();
        size_t eq = legend.find('=', start);
        if (eq != std::string::npos && eq < end && eq > start) {
            size_t from = legend.find_last_of("([", eq);
            from = from == std::string::npos || from < start ? start : from + 1;
            for (size_t i = from; i < eq; ++i) s[i] = 'k';
        }
        start = end + 1;
    }
    return s;
}


// Fills the screen with letters in attribute 07h, so that what a box
// covers, and whether it is put back, shows.
inline void fill_screen_letters() {
    for (int r = 0; r < video_state.rows; ++r)
        for (int c = 0; c < 80; ++c) {
            uint32_t at = pc::linear(0xB800, static_cast<uint16_t>((r * 80 + c) * 2));
            pc::wr8(at, static_cast<uint8_t>('a' + (r + c) % 26));
            pc::wr8(at + 1, 0x07);
        }
}

// The key reader as a new run finds it: no key waiting, no macro, no
// history, an input context without handlers.
inline void key_reader_fresh() {
    kbd_reset();
    mac_reset();
    mac_set_delay(0);
    history_clear();
    input_context = InputContext{};
}

// A fresh machine with the screen detected, a reader without handlers and
// no macro.
class KeyboardTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        vid_detect();
        vid_set_layout(false);
        cursor_tracking = 0;
        kbd_reset();
        mac_reset();
        mac_set_delay(0);
        pc::headless()->beeps.clear();
        pc::headless()->on_starved = nullptr;
    }
    void TearDown() override {
        pc::headless()->on_starved = nullptr;
        cursor_tracking = 0;
        kbd_reset();
        PcTest::TearDown();
    }
};
