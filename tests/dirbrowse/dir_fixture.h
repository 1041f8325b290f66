// A fresh machine for the directory browser: the screen detected, the key
// reader empty, both file tables made, the browser's shared state back at
// its start. Drive T: is the scratch directory; the list stands where the
// archive browser puts it (rows 1-21, the list on rows 2-20).
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/config_block.h"
#include "dirbrowse/dir_browse.h"
#include "dirbrowse/file_list.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "startup/config.h"
#include "startup/startup.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/key_script.h"
#include "ui/macro.h"
#include "ui/paths.h"
#include "ui/screen_fixture.h"
#include "ui/strings.h"

class DirTest : public ScreenTest {
protected:
    static constexpr int kColour = 0x1F;
    static constexpr int kSelection = 0x39;

    void SetUp() override {
        ScreenTest::SetUp();
        key_reader_fresh();
        files_per_directory = 200;
        for (FarPtr& t : file_table_area) t = dos_farcalloc(200u * sizeof(FileRecord));
        screen_last_row = video_state.rows - 1;
        copy_text(startup_cwd, sizeof startup_cwd, "T:\\");
        extraction_dir[0] = 0;
        startup_macro_file[0] = 0;
        authenticity_on = false;
        quit_to_extraction_dir = false;
        dir_depth = 0;
        dir_remembered = DirPosition{};
        dir_zoomed = volume_labels_on = descriptions_shown = false;
        dir_second_window_text[0] = 0;
        dir_chosen_file[0] = 0;
        cfg().selection_colour = kSelection;
        ASSERT_EQ(change_dir("T:\\"), 0);
    }
    void TearDown() override {
        pc::headless()->on_starved = nullptr;
        kbd_reset();
        mac_reset();
        ScreenTest::TearDown();
    }

    void mkdir(const std::string& rel) { std::filesystem::create_directories(std::filesystem::path(scratch) / rel); }
    bool host_exists(const std::string& rel) { return std::filesystem::exists(std::filesystem::path(scratch) / rel); }

    // The browser on the main table at rows 1 ... height + 2.
    int run(const std::string& spec, int mode = DIR_READ, int height = 19, int left = 0) {
        copy_text(spec_, sizeof spec_, spec.c_str());
        top_ = 1;
        left_ = left;
        height_ = height;
        return dir_browse(file_table(0), 200, mode, spec_, kColour, top_, left_, height_);
    }

    // The entry shown on a list row, as a name ("..", "SRC", "A.ZIP").
    static std::string shown_name(int row, int left) {
        std::string line = screen_text(row, left + 1, 14);
        if (line[1] == '<') return line.substr(2, line.find('>') - 2);
        auto trim = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
        std::string name = trim(line.substr(1, 8)), ext = trim(line.substr(10, 3));
        return ext.empty() ? name : name + "." + ext;
    }
    int first_row() const { return top_ + 1; }
    int last_row() const { return top_ + height_; }
    int bottom_row() const { return top_ + height_ + 1; }
    int highlight_row(int left = -1) const {
        if (left < 0) left = left_;
        for (int r = first_row(); r <= last_row(); ++r)
            if (screen_attr(r, left + 1) == kSelection) return r;
        return -1;
    }
    // While the browser waits: the highlighted entry and the entry on top.
    std::string current() const {
        int r = highlight_row();
        return r < 0 ? "" : shown_name(r, left_);
    }
    std::string top_entry() const { return shown_name(first_row(), left_); }
    // The directory specification on the top border.
    std::string border_spec() const {
        std::string s = screen_text(top_, left_ + 4, 34);
        return s.substr(0, s.find('\xCD'));
    }
    const FileRecord* entry(const char* name) {
        FileTable& t = file_table(0);
        for (int i = 0; i < file_count(t); ++i)
            if (std::strcmp(t[i].name, name) == 0) return &t[i];
        return nullptr;
    }

    char spec_[kDirSpecSize] = "";
    int top_ = 1, left_ = 0, height_ = 19;
};
