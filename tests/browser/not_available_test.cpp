// Every key of both browsers' key tables and every item of their menus is
// tried once, headless; none may answer "This operation is not available"
// but the operations still to come, which are listed by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "browser/browser_fixture.h"
#include "browser/key_table.h"
#include "dirbrowse/dir_view.h"
#include "ui/menu.h"

namespace {

// What is still to come, by the work it comes with. The sweep finds each
// of these still answering "not available": an operation that works takes
// its text off this list, so the list shrinks as the work lands.
struct Later {
    const char* work;
    std::vector<std::string> items;
};
const Later kLater[] = {
    {"formatting", {"fOrmat floppy disk"}},
};

bool later(const std::string& what) {
    for (const Later& l : kLater)
        if (std::find(l.items.begin(), l.items.end(), what) != l.items.end()) return true;
    return false;
}

// The text of the not-available box on the screen, or "".
std::string not_available_shown() {
    for (int r = 0; r < 24; ++r) {
        std::string row = screen_text(r, 0, 80);
        if (row.find("This operation is not available") == std::string::npos) continue;
        std::string what = screen_text(r + 1, 1, 78);
        size_t b = what.find_first_not_of(' ');
        size_t e = what.find_last_not_of(" \xb3\xba");
        return b == std::string::npos ? std::string("?") : what.substr(b, e - b + 1);
    }
    return "";
}

// Keys that end the program or start a shell are not tried.
bool leaves(int key) {
    return key == KEY_ALT_Q || key == 0x18 || key == KEY_F10 || key == KEY_ALT_F1 + 9 || key == KEY_ESC;
}

class NotAvailableTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        put_file(here("a.zip"), numbered_zip(3));
        // What some commands look for before they would start.
        std::strcpy(config.virus_scanner, "scan");
        std::strcpy(config.external_editor, "edit");
        put_file("bin/pkzipfix.exe", "");
    }
    // Where a run starts: the archive browser on A.ZIP, or the directory
    // list of T:\HERE with the highlight on its first directory after ".."
    // or on A.ZIP.
    enum Start { kArchive, kOnDirectory, kOnArchiveFile };
    // Runs TRUX from `start`, types `keys`, then Esc a few times; the
    // not-available texts seen at any wait.
    std::vector<std::string> try_keys(Start start, const std::vector<int>& keys) {
        // A fresh machine for each run: a run takes memory it gives back
        // only when the program ends for good.
        boot(settings_for_test());
        pc::clock_freeze(10, 0, 0, 0);
        std::vector<std::string> seen;
        auto look = [&seen] {
            std::string s = not_available_shown();
            if (!s.empty()) seen.push_back(s);
        };
        KeyScript k;
        if (start != kArchive) k.key(KEY_DOWN);
        if (start == kOnArchiveFile) k.key(KEY_DOWN);
        for (int key : keys) k.key(key).then(look);
        for (int i = 0; i < 4; ++i) k.key(KEY_ESC).then(look);
        if (start != kArchive) {
            std::strcpy(config.startup_spec, "$.$");
            run({}, k);
            std::memset(config.startup_spec, 0, sizeof config.startup_spec);
        } else {
            run({"a.zip"}, k);
        }
        return seen;
    }
    // The items of a menu bar, as the keys that choose each ("/", the
    // title's letter, Down as often as needed, Enter); not those that push
    // a key that ends the program or starts a shell, nor user programs.
    static std::vector<std::vector<int>> menu_items(FarPtr bar) {
        std::vector<std::vector<int>> out;
        const MenuTitle* titles = dos_ref<MenuTitle>(bar);
        for (int t = 0; !titles[t].text.is_null(); ++t) {
            const MenuItem* items = dos_ref<MenuItem>(titles[t].items);
            for (int i = 0; !items[i].text.is_null(); ++i) {
                uint16_t key = uint16_t(items[i].key);
                if (key == kMenuUserProgramKey || (items[i].action.is_null() && (key == 0 || leaves(key)))) continue;
                std::vector<int> keys = {'/', uint16_t(titles[t].hot_key)};
                for (int d = 0; d < i; ++d) keys.push_back(KEY_DOWN);
                keys.push_back(KEY_ENTER);
                out.push_back(keys);
            }
        }
        return out;
    }
};


// Every key row and menu item of the archive browser (on A.ZIP) and of the
// directory browser (on a directory and on A.ZIP) once each, and F9 in the
// dialogs that offer the directory picker.
TEST_F(NotAvailableTest, EveryKeyAndMenuItemOfBothBrowsers) {
    std::vector<std::vector<int>> archive_runs, dir_runs;
    for (const KeyTableRow* r = browser_keys; r->key != 0; ++r)
        if (!leaves(r->key)) archive_runs.push_back({r->key});
    for (int key = 1; key < 0x200; ++key)
        if (dir_find_key(key) && !leaves(key) && key != KEY_ENTER && key != KEY_F2) dir_runs.push_back({key});
    KeyScript probe;
    std::vector<std::vector<int>> archive_menu, file_menu;
    probe.then([&] {
        archive_menu = menu_items(archive_menu_bar());
        file_menu = menu_items(file_menu_bar());
    });
    run({"a.zip"}, probe);
    ASSERT_FALSE(archive_menu.empty());
    ASSERT_FALSE(file_menu.empty());
    archive_runs.insert(archive_runs.end(), archive_menu.begin(), archive_menu.end());
    dir_runs.insert(dir_runs.end(), file_menu.begin(), file_menu.end());
    archive_runs.push_back({'A', KEY_F9});
    archive_runs.push_back({KEY_F2, KEY_F9});

    std::set<std::string> seen;
    const char* where[] = {"archive browser", "directory browser on a directory", "directory browser on A.ZIP"};
    for (Start start : {kArchive, kOnDirectory, kOnArchiveFile}) {
        for (const auto& keys : start == kArchive ? archive_runs : dir_runs) {
            SCOPED_TRACE(testing::Message() << where[start] << ", keys from 0x" << std::hex << keys.front() << " ("
                                            << std::dec << keys.size() << ")");
            for (const std::string& what : try_keys(start, keys)) {
                EXPECT_TRUE(later(what)) << "\"" << what << "\" is not available";
                seen.insert(what);
            }
        }
    }
    for (const Later& l : kLater)
        for (const std::string& what : l.items)
            EXPECT_TRUE(seen.count(what)) << "\"" << what << "\" (" << l.work
                                          << ") was not found not available: take it off the list";
}

}  // namespace
