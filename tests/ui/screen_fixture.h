// A fresh headless PC whose display has been detected, and helpers that
// read cells straight out of video memory.
#pragma once

#include <string>

#include "pc/host/backend.h"
#include "pc/memory.h"
#include "pc_fixture.h"
#include "ui/video_state.h"

class ScreenTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        // The headless back-end outlives a boot: start with its records empty.
        pc::headless()->console_output.clear();
        pc::headless()->on_starved = nullptr;
        video_state = VideoState{};
        cursor_tracking = 0;
        vid_detect();
        vid_set_layout(false);
    }

    static uint8_t* cell(int row, int col) {
        return pc::at(video_state.video_segment, static_cast<uint16_t>((row * 80 + col) * 2));
    }
    static uint8_t ch(int row, int col) { return cell(row, col)[0]; }
    static uint8_t attr(int row, int col) { return cell(row, col)[1]; }
    static std::string text(int row, int col, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>(ch(row, col + i));
        return s;
    }
    // Fills the whole screen with a pattern no operation writes by itself.
    static void pattern() {
        for (int r = 0; r < video_state.rows; ++r)
            for (int c = 0; c < 80; ++c) {
                cell(r, c)[0] = static_cast<uint8_t>('a' + (r * 80 + c) % 26);
                cell(r, c)[1] = static_cast<uint8_t>(0x10 + (r + c) % 0x60);
            }
    }
    static std::string snapshot() {
        return std::string(reinterpret_cast<char*>(cell(0, 0)), static_cast<size_t>(video_state.rows) * 160);
    }
};
