// Every key of both browsers' key tables and every menu item that runs an
// action is tried once, headless; none may answer "This operation is not
// available" but the operations that come with other parts of TRUX.
#include <gtest/gtest.h>

#include <set>

#include "browser/browser_fixture.h"
#include "browser/key_table.h"
#include "dirbrowse/dir_view.h"
#include "ui/menu.h"

namespace {

// What is still to come: printing, virus scanning, conversion, creating
// archives, the external viewers and editor, copying and moving files,
// UU-encoding, formatting, searching and running programs over members,
// the disk-information window, the mouse, the drive and directory picker,
// descriptions, and ZIP repair.
const std::set<std::string> kLater = {
    "Setup & Print current file", "Print dir of compressed file", "Setup & Print highlighted file",
    "Check for Viruses", "Virus check tagged files", "ALT-Z plus strip comments", "Scan DIR for Viruses",
    "Convert SFX back to normal", "Convert to another format", "Convert the highlighted file",
    "Convert all Tagged files", "Create a new COMPRESSED file",
    "View a file", "QuickView a file", "Alternate File Viewer", "Edit Highlighted file", "Edit current file",
    "Copy current file", "Move current file", "Rename current file", "Copy tagged files", "Move tagged files",
    "Rename tagged files", "Smart Copy tagged files", "Smart Move tagged files",
    "UUENCODE hilighted file", "UUDECODE hilighted file", "fOrmat floppy disk",
    "Search for STRING in file(s)", "Run PGM against tagged files(s)", "Disk information", "Reset Mouse speed",
    "Macro HELP", "Drive and directory list (F9)", "View FILE_ID.DIZ", "PKZIPFIX on current file",
};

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

class NotAvailableTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        put_file(here("a.zip"), numbered_zip(3));
    }
    // Runs TRUX (on A.ZIP, or on the directory list of T:\HERE's archives
    // with the highlight on A.ZIP), types `keys`, then Esc a few times; the
    // not-available texts seen at any wait.
    std::vector<std::string> try_keys(bool dir_browser, const std::vector<int>& keys) {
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
        if (dir_browser) k.key(KEY_DOWN).key(KEY_DOWN);
        for (int key : keys) k.key(key).then(look);
        for (int i = 0; i < 4; ++i) k.key(KEY_ESC).then(look);
        if (dir_browser) {
            std::strcpy(config.startup_spec, "$.$");
            run({}, k);
            std::memset(config.startup_spec, 0, sizeof config.startup_spec);
        } else {
            run({"a.zip"}, k);
        }
        return seen;
    }
    // The action items of a menu bar: the keys that choose each ("/", the
    // title's letter, Down as often as needed, Enter).
    static std::vector<std::vector<int>> action_items(FarPtr bar) {
        std::vector<std::vector<int>> out;
        const MenuTitle* titles = dos_ref<MenuTitle>(bar);
        for (int t = 0; !titles[t].text.is_null(); ++t) {
            const MenuItem* items = dos_ref<MenuItem>(titles[t].items);
            for (int i = 0; !items[i].text.is_null(); ++i) {
                if (items[i].action.is_null() || uint16_t(items[i].key) == kMenuUserProgramKey) continue;
                std::vector<int> keys = {'/', uint16_t(titles[t].hot_key)};
                for (int d = 0; d < i; ++d) keys.push_back(KEY_DOWN);
                keys.push_back(KEY_ENTER);
                out.push_back(keys);
            }
        }
        return out;
    }
};

// Keys that end the program or start a shell are not tried.
bool leaves(int key) {
    return key == KEY_ALT_Q || key == 0x18 || key == KEY_F10 || key == KEY_ALT_F1 + 9 || key == KEY_ESC;
}

TEST_F(NotAvailableTest, ArchiveBrowserKeysAndMenus) {
    std::vector<std::vector<int>> runs;
    for (const KeyTableRow* r = browser_keys; r->key != 0; ++r)
        if (!leaves(r->key)) runs.push_back({r->key});
    KeyScript probe;
    std::vector<std::vector<int>> menu;
    probe.then([&] { menu = action_items(archive_menu_bar()); });
    run({"a.zip"}, probe);
    ASSERT_FALSE(menu.empty());
    runs.insert(runs.end(), menu.begin(), menu.end());
    for (const auto& keys : runs) {
        SCOPED_TRACE(testing::Message() << "keys from 0x" << std::hex << keys.front() << " (" << keys.size() << ")");
        for (const std::string& what : try_keys(false, keys)) EXPECT_TRUE(kLater.count(what)) << what;
    }
}

TEST_F(NotAvailableTest, DirectoryBrowserKeysAndMenus) {
    std::vector<std::vector<int>> runs;
    for (int key = 1; key < 0x200; ++key)
        if (dir_find_key(key) && !leaves(key) && key != KEY_ENTER && key != KEY_F2) runs.push_back({key});
    KeyScript probe;
    std::vector<std::vector<int>> menu;
    probe.then([&] { menu = action_items(file_menu_bar()); });
    run({"a.zip"}, probe);
    runs.insert(runs.end(), menu.begin(), menu.end());
    for (const auto& keys : runs) {
        SCOPED_TRACE(testing::Message() << "keys from 0x" << std::hex << keys.front() << " (" << keys.size() << ")");
        for (const std::string& what : try_keys(true, keys)) EXPECT_TRUE(kLater.count(what)) << what;
    }
}

}  // namespace
