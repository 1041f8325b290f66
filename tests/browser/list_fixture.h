// A fresh machine with the screen detected and the key reader empty, a small member
// table, the 25-line list geometry without a mouse, and the list state
// back at its start.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "archive/member_table.h"
#include "archive/read_archive.h"
#include "browser/member_list.h"
#include "config/config_block.h"
#include "pc/dos/dos_clock.h"
#include "startup/config.h"
#include "startup/startup.h"
#include "ui/kbd.h"
#include "ui/key_script.h"
#include "ui/macro.h"
#include "ui/screen_fixture.h"

// One member to put in the table.
struct M {
    const char* name;
    uint32_t packed = 0;
    uint32_t expanded = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint16_t method = 0;
    uint16_t flags = 0;
    const char* dir = nullptr;
    uint8_t tag = 0;
};

// The year since 1980 goes into bits 9 and up, the month into bits 5 to 8 and the day into bits 0
// to 4. 1 January 1993 gives 13 << 9 | 1 << 5 | 1 = 6689. Nothing is range checked, so years start
// at 1980. Packed dates compare as numbers in calendar order.
constexpr uint16_t dos_date(int y, int m, int d) { return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d); }
// Seconds are stored halved to fit five bits, so an odd second is lost: 59 is kept as 29, which
// stands for 58.
constexpr uint16_t dos_time(int h, int m, int s) { return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2)); }

class ListTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        kbd_reset();
        mac_reset();
        mac_set_delay(0);
        pc::set_country_date_format(0);
        // A failed ASSERT leaves SetUp at once, so the steps below it run only when the tables
        // were obtained.
        ASSERT_TRUE(read_archive_tables(200, 20));
        members_begin_read();
        archive_notice = 0;
        // Both rows are inclusive, so the height must stay last - first + 1: 23 - 4 + 1 = 20.
        list_first_row = 4;
        list_last_row = 23;
        list_height = 20;
        member_sort_key = 0;
        input_context.mouse_present = 0;
        member_list = MemberListState{};
        list_init();
        // Set after the whole state was replaced above; an earlier assignment would be wiped by
        // it.
        member_list.kind = 'z';
    }
    void TearDown() override {
        archive_notice = 0;
        input_context.mouse_present = 0;
        vid_set_layout(false);
        pc::headless()->on_starved = nullptr;
        kbd_reset();
        ScreenTest::TearDown();
    }

    // Replaces the table's contents; a second call does not append. The caller keeps the list
    // within the table's room.
    void fill(const std::vector<M>& list) {
        clear_dir_names();
        // -1 means empty: the increment before each store below puts the first record at index 0.
        members.last_index = -1;
        for (const M& m : list) {
            MemberRecord r{};
            // strncpy writes no terminator after a name that fills all 12 characters, the length
            // of a full 8.3 name, so the end of the string has to come from the record zeroed by
            // r{}.
            std::strncpy(r.name, m.name, 12);
            // A null dir leaves the zeroed dir_name, the form of a member without a directory.
            if (m.dir) r.dir_name = far_of(intern_dir_name(m.dir, false));
            r.packed_size = m.packed;
            r.expanded_size = m.expanded;
            r.date = m.date;
            r.time = m.time;
            r.method = m.method;
            r.flags = m.flags;
            r.tag = m.tag;
            members[++members.last_index] = r;
        }
    }
    static std::string line_of(int index) {
        char buf[kMemberLineSize];
        list_format_member(index, buf, sizeof buf);
        return buf;
    }
    static std::vector<std::string> names() {
        std::vector<std::string> v;
        for (int i = 0; i < members.count(); ++i) v.push_back(members[i].name);
        return v;
    }
    static std::vector<int> tags() {
        std::vector<int> v;
        for (int i = 0; i < members.count(); ++i) v.push_back(members[i].tag);
        return v;
    }
};
