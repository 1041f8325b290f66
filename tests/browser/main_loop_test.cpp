#include "browser/main_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/member_table.h"
#include "browser/archive_view.h"
#include "browser/browser_fixture.h"
#include "browser/key_table.h"
#include "dirbrowse/dir_browse.h"
#include "ui/menu.h"

namespace {

constexpr int KEY_CTRL_U = 0x15;
constexpr int KEY_CTRL_X = 0x18;
constexpr int KEY_ALT_F9 = 0x170;

// ---- Starting over -----------------------------------------------------------------

class SpecTest : public BrowserTest {};

TEST_F(SpecTest, SpecificationsAreCompletedFromTheirParts) {
    put_file(here("a.zip"), zip_archive({zip_entry("X.TXT", "x")}));
    put_file(here("sub/b.arj"), "b");
    put_file(here("plain"), "no extension");
    ASSERT_EQ(change_dir(dos("here").c_str()), 0);
    copy_text(default_mask_name, sizeof default_mask_name, "*");
    copy_text(default_mask_ext, sizeof default_mask_ext, ".zip");
    struct Case {
        const char* spec;
        const char* want;
    } cases[] = {
        {"T:\\HERE\\A", "T:\\HERE\\A.zip"},              // the default extension finds a file
        {"T:\\HERE\\A.ZIP", "T:\\HERE\\A.ZIP"},          // an existing file stays as it is
        {"T:\\HERE\\PLAIN", "T:\\HERE\\PLAIN"},          // so does one without extension
        {"T:\\HERE\\SUB", "T:\\HERE\\SUB\\*.zip"},       // a directory gets the default mask
        {"T:\\HERE\\NOSUCH", "T:\\HERE\\NOSUCH\\*.zip"}, // so does any other name
        {"T:\\HERE\\*.ARJ", "T:\\HERE\\*.ARJ"},
        {"T:\\HERE\\SUB\\*", "T:\\HERE\\SUB\\*.zip"},
        {"T:SUB\\B.*", "T:\\HERE\\SUB\\B.*"},             // drive-relative
        {"T:", "T:\\HERE\\*.zip"},
        {"\\HERE\\X.ZIP", "T:\\HERE\\X.ZIP"},             // the current drive
        {"X.ZIP", "T:\\HERE\\X.ZIP"},                     // the current directory
        {"T:\\HERE\\.ARJ", "T:\\HERE\\*.ARJ"},            // an empty name
        {"T:\\HERE\\DOC.", "T:\\HERE\\DOC."},
    };
    for (const Case& c : cases) {
        char spec[kBrowserSpecSize];
        copy_text(spec, sizeof spec, c.spec);
        browser_complete_spec(spec);
        EXPECT_STREQ(spec, c.want) << c.spec;
        EXPECT_EQ(browser_spec_is_mask(spec), std::strpbrk(c.want, "*?") != nullptr) << c.spec;
    }
    // Too long for the buffer: cut, never overrun.
    char spec[kBrowserSpecSize];
    std::string longer = "T:\\" + std::string(120, 'D');
    copy_text(spec, sizeof spec, longer.c_str());
    browser_complete_spec(spec);
    EXPECT_LT(std::strlen(spec), sizeof spec);
    EXPECT_TRUE(browser_spec_is_mask("T:\\HERE\\$.$"));
}

TEST_F(BrowserTest, NameWithoutExtensionOpensTheZip) {
    put_file(here("a.zip"), zip_archive({zip_entry("README.TXT", "hello")}));
    KeyScript k;
    std::string frame;
    std::vector<std::string> names;
    k.then([&] {
        frame = row_text(1);
        names = shown_names();
    });
    run({"a"}, k);
    EXPECT_EQ(frame.substr(1, 16), "[T:\\HERE\\A.ZIP]\xCD");
    EXPECT_EQ(names, std::vector<std::string>{"README"});
}

TEST_F(BrowserTest, DirectoryNameOpensTheDirectoryBrowserWithTheDefaultMask) {
    put_file(here("sub/a.zip"), zip_archive({zip_entry("README.TXT", "hello")}));
    std::memcpy(config.startup_spec, "$.$", 4);
    KeyScript k;
    std::string spec;
    char flag = 0;
    bool mode = false;
    k.then([&] {
        spec = browser_spec;
        flag = dir_mode_flag;
        mode = dir_browser_mode;
    });
    run({"sub"}, k);
    EXPECT_EQ(spec, "T:\\HERE\\SUB\\$.$");
    EXPECT_EQ(flag, 'F');
    EXPECT_TRUE(mode);
}

TEST_F(BrowserTest, MissingArchiveIsReportedOnTheConsoleAndEndsTheProgram) {
    KeyScript k;
    k.key(KEY_ENTER);
    RunEnd e = run({"gone.zip"}, k);
    EXPECT_TRUE(e.exited);
    EXPECT_NE(pc::headless()->console_output.find("T:\\HERE\\GONE.ZIP not found."), std::string::npos);
}

}  // namespace
