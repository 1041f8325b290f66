/*
 * Checks the reading of trux.ini: single lookups and section walks through ini_get, then what is
 * built on it, the choice of an external viewer and the start-up settings for printers and the
 * user menu. Tests write their text into the bin directory that the fixture puts on PATH and ask
 * through the helpers get, entries and viewer. Malformed and oversized input is covered too, and
 * the sample settings are checked against the programs installed on the host.
 */
#include "ui/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/startup_state.h"
#include "key_script.h"
#include "pc/clib/runtime.h"
#include "screen_fixture.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

class IniTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        rt_putenv(("PATH=" + dos("bin")).c_str());
        ASSERT_EQ(change_dir(dos().c_str()), 0);
    }
    void TearDown() override {
        ini_close();
        pc::headless()->on_starved = nullptr;
        ScreenTest::TearDown();
    }
    void ini(const std::string& text) { put_file("bin/trux.ini", text); }

    // One lookup as the callers make it; the value, or "<n>" for result n.
    static std::string get(const char* section, const char* key) {
        char s[kIniValueSize];
        char k[kIniKeySize];
        char v[kIniValueSize];
        copy_text(s, sizeof s, section);
        copy_text(k, sizeof k, key);
        int r = ini_get(s, k, v);
        return r == INI_OK ? std::string(v) : "<" + std::to_string(r) + ">";
    }
    // Every entry of a section, as "KEY=value".
    static std::vector<std::string> entries(const char* section) {
        std::vector<std::string> out;
        for (;;) {
            char s[kIniValueSize];
            // An empty key asks for the next entry and receives its name. It has to be emptied on
            // each pass, or the name just read would be looked up again.
            char k[kIniKeySize] = "";
            char v[kIniValueSize];
            copy_text(s, sizeof s, section);
            // The reader keeps its place between calls; the walk ends at the first result that is
            // not INI_OK, be it the next section or the end of the file.
            if (ini_get(s, k, v) != INI_OK) break;
            out.push_back(std::string(k) + "=" + v);
        }
        return out;
    }
    static std::string viewer(const char* name) {
        char cmd[kIniValueSize];
        return ini_external_viewer(name, cmd, sizeof cmd) ? std::string(cmd) : "<none>";
    }
};

TEST_F(IniTest, EntriesSectionsAndComments) {
    ini("; comment line\n"
        "[Alpha]\r\n"
        "  Key One = first value  \r\n"
        "k2=a=b\n"
        "  ; name = commented out\n"
        "k3 = value ; remark ; another remark\n"
        "no equals sign here\n"
        "= no key\n"
        "k4 =\n"
        "\tk5\t=\ttabbed\t\n"
        "[Beta] more words on the header line\n"
        "k1 = beta\n"
        "[gamma]\n"
        "k9 = after\n"
        "\x1a"
        "k10 = beyond the end of the text\n");
    // Blanks inside a key do not count: "Key One" in the file answers to KeyOne.
    EXPECT_EQ(get("[Alpha]", "KeyOne"), "first value");
    // Only the first = divides key from value.
    EXPECT_EQ(get("[alpha]", "k2"), "a=b");
    EXPECT_EQ(get("[ALPHA]", "name"), "<3>");    // the next section comes first
    // Only the last semicolon starts a remark, so a value can hold earlier ones.
    EXPECT_EQ(get("[Alpha]", "k3"), "value ; remark");
    // An empty value is a successful lookup, unlike a key that is absent.
    EXPECT_EQ(get("[Alpha]", "k4"), "");
    EXPECT_EQ(get("[Alpha]", "k5"), "tabbed");
    EXPECT_EQ(get("[Beta]", "k1"), "beta");
    EXPECT_EQ(get("[Gamma]", "k9"), "after");
    EXPECT_EQ(get("[Gamma]", "k10"), "<4>");     // Ctrl-Z ends the file
    EXPECT_EQ(get("[Delta]", "k1"), "<3>");
    EXPECT_EQ(entries("[Alpha]"),
              (std::vector<std::string>{"KEYONE=first value", "K2=a=b", "K3=value ; remark", "K4=", "K5=tabbed"}));
    // A section and a key are upper-cased in place.
    char s[] = "[beta]";
    char k[kIniKeySize] = "k1";
    char v[kIniValueSize];
    EXPECT_EQ(ini_get(s, k, v), INI_OK);
    EXPECT_STREQ(s, "[BETA]");
    EXPECT_STREQ(k, "K1");
}

TEST_F(IniTest, MissingFile) {
    EXPECT_EQ(get("[Printer1]", "name"), "<1>");
    EXPECT_EQ(viewer("a.txt"), "<none>");
    ini_read_startup_settings();
    EXPECT_EQ(user_menu_size(), 0);
    EXPECT_STREQ(printer_names[0], "");
    EXPECT_EQ(pc::headless()->console_output, "");
}

// Only trux.ev: its notice each time it is opened, then the values.
TEST_F(IniTest, TheOldName) {
    put_file("bin/trux.ev", "[External Viewers]\ngeneric = oldview $F\n");
    std::vector<std::string> notices;
    KeyScript keys;
    auto notice = [&] {
        std::string screen;
        for (int r = 0; r < 25; ++r) screen += text(r, 0, 80) + "\n";
        notices.push_back(screen);
    };
    // Each notice waits for a key: the check copies the screen during that wait, then x dismisses
    // it. Two rounds are queued because each viewer call below opens the file anew.
    keys.then(notice).text("x").then(notice).text("x");
    EXPECT_EQ(viewer("a.txt"), "oldview $F");
    EXPECT_EQ(viewer("b.txt"), "oldview $F");
    ASSERT_EQ(notices.size(), 2u);
    for (const auto& n : notices) {
        EXPECT_NE(n.find("Using TRUX.EV instead of TRUX.INI"), std::string::npos) << n;
        EXPECT_NE(n.find("PLEASE READ DOCS ABOUT TRUX.EV CHANGES!!"), std::string::npos) << n;
        EXPECT_NE(n.find("NEXT RELEASE WILL NOT SUPPORT TRUX.EV"), std::string::npos) << n;
    }
}

TEST_F(IniTest, ExternalViewersByExtension) {
    ini("[External Viewers]\n"
        "generic = view.exe $F\n"
        "GIF = gifview.exe $F\n"
        "c = cview\n");
    const struct {
        const char* name;
        const char* viewer;
    } cases[] = {
        {"a.gif", "gifview.exe $F"},
        {"C:\\PICS\\A.GIF", "gifview.exe $F"},
        {"a.txt", "view.exe $F"},
        {"README", "view.exe $F"},
        {"C:\\DIR.EXT\\README", "view.exe $F"},   // the extension is the name's
        {"x.c", "cview"},
        {"a.html", "<none>"},                      // four characters
        {"a.", "<none>"},                          // empty
    };
    // No dot means the generic viewer. An extension of one to three characters is looked up and
    // falls back to generic; an empty or four-character one gets no viewer at all.
    for (const auto& c : cases) EXPECT_EQ(viewer(c.name), c.viewer) << c.name;

    // The generic viewer is read once per run.
    ini("[External Viewers]\nGIF = gifview.exe $F\n");
    // The new text has no generic entry, so this answer can only be the one kept from the first
    // text.
    EXPECT_EQ(viewer("a.txt"), "view.exe $F");
}

TEST_F(IniTest, NoGenericViewer) {
    ini("[External Viewers]\nGIF = gifview.exe $F\n");
    EXPECT_EQ(viewer("a.gif"), "gifview.exe $F");
    EXPECT_EQ(viewer("a.txt"), "<none>");
    EXPECT_EQ(viewer("README"), "<none>");
}

TEST_F(IniTest, StartupSettings) {
    ini("[Printer1]\nname = A printer with a name longer than twenty-five\n"
        "[Printer3]\nname = Third\n"
        "[User-menu]\n"
        "name = List   ; a remark\n"
        "program = ls -l\n"
        "name = Count\nprogram = wc $F\n"
        "prog = oops\nprogram = never\n");
    ini_read_startup_settings();
    EXPECT_STREQ(printer_names[0], "A printer with a name lon");
    EXPECT_STREQ(printer_names[1], "");
    // [Printer3] is in the text, yet with [Printer2] absent its name is not taken.
    EXPECT_STREQ(printer_names[2], "");
    // Items are read as name and program pairs; the stray prog entry ends the list, so the program
    // after it is not taken.
    ASSERT_EQ(user_menu_size(), 2);
    EXPECT_STREQ(user_menu_label(0), "List");
    EXPECT_STREQ(user_menu_command(0), "ls -l");
    EXPECT_STREQ(user_menu_label(1), "Count");
    EXPECT_STREQ(user_menu_command(1), "wc $F");
    EXPECT_EQ(user_menu_label(2), nullptr);
    EXPECT_EQ(user_menu_command(-1), nullptr);
}

// A file nobody wrote for us: it is read as far as it makes sense, and
// nothing it holds gets past the sizes of a key and a value.
TEST_F(IniTest, HostileFile) {
    std::string f;
    f += std::string(5000, 'x') + "\n";                            // an endless line without "="
    f += "[User-menu]\n";
    f += "name = " + std::string(300, 'n') + "\n";                 // a value longer than a line
    f += "program = run\n";
    // The line limit cuts this after 118 k's. The remaining 82 form the next line together with "
    // = long key", and of those the first 19 become the key.
    f += std::string(200, 'k') + " = long key\n";                  // a key longer than 19
    f += "bin = \x01\x02\xff\xcd\x80\x7f\n";                          // binary bytes
    // The explicit length of 27 keeps the NUL and what follows it; without it the string would
    // stop after nul.
    f += std::string("nul\0 = hidden behind a NUL\n", 27);        // a NUL ends the line's text
    f += "[External Viewers]\n";
    for (int i = 0; i < 10000; ++i) f += "e" + std::to_string(i) + " = viewer " + std::to_string(i) + "\n";
    f += "TXT = the text viewer\n";
    f += "generic = " + std::string(1000, 'g') + "\n";
    ini(f);

    // The long value was cut at the line's 118 characters; its rest is a
    // line of its own without "=", so the program entry still follows.
    ini_read_startup_settings();
    ASSERT_EQ(user_menu_size(), 1);
    // "name = " takes 7 of the 118 characters, leaving 111 for the value.
    EXPECT_EQ(std::string(user_menu_label(0)), std::string(118 - 7, 'n'));
    EXPECT_STREQ(user_menu_command(0), "run");

    EXPECT_EQ(entries("[User-menu]"),
              (std::vector<std::string>{"NAME=" + std::string(118 - 7, 'n'), "PROGRAM=run",
                                        std::string(19, 'K') + "=long key", "BIN=\x01\x02\xff\xcd\x80\x7f"}));
    EXPECT_EQ(get("[User-menu]", "nul"), "<3>");

    EXPECT_EQ(viewer("a.txt"), "the text viewer");
    EXPECT_EQ(viewer("a.e99"), "viewer 99");
    // The generic entry's first 118 characters are its line.
    EXPECT_EQ(viewer("README"), std::string(118 - 10, 'g'));
    // The 10000 numbered entries plus TXT and GENERIC; the cut-off rest of the generic line has no
    // = and adds none.
    EXPECT_EQ(entries("[External Viewers]").size(), 10000u + 2u);
}

// The sample that ships names programs a Debian system has (the setup
// script installs them), trux-view being our own.
TEST_F(IniTest, TheShippedFileNamesRealPrograms) {
    std::ifstream in(std::string(TRUX_SOURCE_DIR) + "/share/trux.ini", std::ios::binary);
    ini(std::string(std::istreambuf_iterator<char>(in), {}));
    // "w3m $F" gives w3m, after any leading ~ is dropped. A command without a blank is returned
    // whole, since find then gives npos.
    auto program_of = [](std::string command) {
        if (!command.empty() && command[0] == '~') command.erase(0, 1);
        return command.substr(0, command.find(' '));
    };
    auto on_the_system = [](const std::string& program) {
        if (program == "trux-view") return true;
        for (const char* dir : {"/usr/bin/", "/bin/"})
            if (std::filesystem::exists(dir + program)) return true;
        return false;
    };
    std::vector<std::string> viewers = entries("[External Viewers]");
    // Also catches a sample that could not be opened, which would leave the text empty and the
    // loop below with nothing to check.
    EXPECT_GE(viewers.size(), 5u);
    EXPECT_EQ(viewers.front(), "GENERIC=trux-view $F");
    for (const auto& v : viewers) {
        std::string command = v.substr(v.find('=') + 1);
        EXPECT_TRUE(on_the_system(program_of(command))) << v;
        EXPECT_NE(command.find("$F"), std::string::npos) << v;
    }
    ini_read_startup_settings();
    EXPECT_GE(user_menu_size(), 1);
    for (int i = 0; i < user_menu_size(); ++i) EXPECT_TRUE(on_the_system(program_of(user_menu_command(i)))) << i;
    EXPECT_STRNE(printer_names[0], "");
    EXPECT_EQ(viewer("A.HTM"), "w3m $F");
    EXPECT_EQ(viewer("A.ZZZ"), "trux-view $F");
}

}  // namespace
