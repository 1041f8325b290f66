// The archive browser's settings and small commands, typed into the
// running browser and read back from the screen and the settings.
#include "browser/option_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/reader_kinds.h"
#include "browser/browser_fixture.h"
#include "browser/key_table.h"
#include "config/compression.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "dirbrowse/change_dir_dialog.h"
#include "ui/macro.h"
#include "ui/strings.h"

namespace fs = std::filesystem;

namespace {

// Drives the archive browser with scripted keystrokes and checks what its small commands put on
// the screen and leave in the settings. A test writes its archives to disk, builds a KeyScript
// whose callbacks copy screen rows or globals at chosen moments, and then hands the script to
// run(), which plays it; the expectations come afterwards. Values that a later key changes must
// therefore be copied inside a callback, while final values can be read once run() returns.
// PickTest builds on the same fixture and borrows the 'I' key, so that a settings list can be
// opened directly. The member mask, search pattern and two switches are globals, so teardown
// resets them before the next test.
class OptionTest : public BrowserTest {
protected:
    void TearDown() override {
        // Settings that outlive an archive (and a run of the browser).
        file_mask[0] = 0;
        find_pattern[0] = 0;
        authenticity_on = false;
        volume_labels_on = false;
        BrowserTest::TearDown();
    }
    // The heading row with the setting indicators.
    static std::string heading() { return row_text(list_first_row - 2); }
    // The top four screen rows, where the message boxes and pick list headers appear. They are
    // joined without a separator, so a search should name text from a single row.
    static std::string boxes() { return row_text(0) + row_text(1) + row_text(2) + row_text(3); }
};

// ---- Member file mask --------------------------------------------------------------------

TEST(FileMask, TypedTextBecomesAnEightThreeMask) {
    struct Case {
        const char* typed;
        const char* mask;
    } cases[] = {
        {"readme.doc.txt", "README.DOC"},   // the name up to the first ".", the extension cut to 3
        {"verylongname", "VERYLONG.*"},
        {"*.txt", "*.TXT"},
        {".c", "*.C"},
        {"abc.", "ABC.*"},
        {"  f?  ", "F?.*"},
        {"", "*.*"},                         // nothing typed: every member
    };
    for (const Case& c : cases) {
        // Room for the longest mask: eight characters, the dot, three more and the closing zero.
        char out[13];
        file_mask_from_text(c.typed, out);
        EXPECT_STREQ(out, c.mask) << c.typed;
    }
}

TEST_F(OptionTest, FileMaskReadsTheArchiveAgainWithOnlyTheMatchingMembers) {
    // Both README files would be listed as README, so comparing with a one-element list also
    // proves that README.TXT was filtered out. A mask that ignored the extension would give two
    // entries.
    put_file(here("a.zip"), zip_archive({zip_entry("README.DOC", "r"), zip_entry("README.TXT", "t"),
                                         zip_entry("OTHER.DOC", "o")}));
    KeyScript k;
    std::vector<std::string> names, back;
    std::string field;
    // The field is copied before anything is typed, so it shows the mask offered at the start,
    // *.*.
    k.text("z").then([&] { field = row_text(6); }).text("readme.doc.txt").key(KEY_ENTER).then([&] {
        names = shown_names();
    });
    // The mask is still README.DOC here. Leaving the prompt with Esc must neither reset it to *.*
    // nor bring the other members back.
    k.text("z").key(KEY_ESC).then([&] { back = shown_names(); });
    run({"a.zip"}, k);
    EXPECT_NE(field.find("*.*"), std::string::npos) << field;
    EXPECT_STREQ(file_mask, "README.DOC");
    EXPECT_EQ(names, std::vector<std::string>{"README"});
    EXPECT_EQ(back, std::vector<std::string>{"README"}) << "Esc changes nothing";
}

// ---- Find by pattern -------------------------------------------------------------------------

TEST_F(OptionTest, FindGoesFromMatchToMatchAndRoundTheList) {
    std::vector<ZipEntry> e;
    for (int i = 1; i <= 10; ++i) {
        // Only members 3 and 9 match hit*, with non-matching members before, between and after
        // them, so a step to the next match differs from a step to the next row.
        std::string name = (i == 3 || i == 9 ? "HIT" : "M") + std::to_string(i) + ".TXT";
        e.push_back(zip_entry(name, "x"));
    }
    put_file(here("a.zip"), zip_archive(e));
    KeyScript k;
    std::vector<int> found;
    std::string number;
    // Positions are noted counting from 1, to agree with the digits in the member names and the
    // number on the heading row.
    auto note = [&] { found.push_back(member_list.current_index + 1); };
    k.key(KEY_ALT_S).text("hit*").key(KEY_ENTER).then(note).then([&] { number = heading().substr(10, 6); });
    // Enter without typing repeats the last pattern. The search goes on behind the current match,
    // from 3 to 9, and the next repeat finds nothing after 9 and wraps to 3.
    k.key(KEY_ALT_S).key(KEY_ENTER).then(note);
    k.key(KEY_ALT_S).key(KEY_ENTER).then(note);
    // After the list was moved the search starts at the top again.
    k.key(KEY_DOWN).key(KEY_ALT_S).key(KEY_ENTER).then(note);
    // A pattern without a match leaves the position at 3 but still replaces hit* as the remembered
    // pattern. The Esc that follows changes neither, which is why find_pattern ends as "nothing".
    k.key(KEY_ALT_S).text("nothing").key(KEY_ENTER).then(note);
    k.key(KEY_ALT_S).key(KEY_ESC).then(note);
    run({"a.zip"}, k);
    // The fourth 3 is the telling one: the down key had moved the list to member 4, and a search
    // continuing from there would have given 9.
    EXPECT_EQ(found, (std::vector<int>{3, 9, 3, 3, 3, 3}));
    EXPECT_EQ(number, "[0003]");
    EXPECT_STREQ(find_pattern, "nothing");
}

// ---- Toggles and the path option --------------------------------------------------------------

TEST_F(OptionTest, TogglesShowOnTheHeadingRow) {
    put_file(here("a.zip"), numbered_zip(2));
    // The version decides whether Alt-1 may switch authenticity on: at 102 the key has no effect,
    // at 110 it toggles. It has to be set before the run that depends on it.
    config.pkzip_version = 102;
    KeyScript k;
    std::string plain, toggled, old_pkzip;
    k.then([&] { plain = heading(); });
    k.text("o").key(KEY_ALT_4).key(KEY_ALT_1).then([&] { toggled = heading(); });
    run({"a.zip"}, k);
    EXPECT_EQ(plain[78], ' ');
    EXPECT_EQ(toggled[78], 'O');
    EXPECT_EQ(toggled[8], '$');
    EXPECT_EQ(toggled[7], ' ') << "authenticity needs PKZIP 1.10";
    EXPECT_FALSE(authenticity_on);

    config.pkzip_version = 110;
    KeyScript k2;
    std::string on, off;
    // Two presses in one run show both directions of the toggle, with the heading copied after
    // each because the second press overwrites the first result.
    k2.key(KEY_ALT_1).then([&] { on = heading(); }).key(KEY_ALT_1).then([&] { off = heading(); });
    run({"a.zip"}, k2);
    EXPECT_EQ(on[7], '!');
    EXPECT_EQ(off[7], ' ');
}

TEST_F(OptionTest, PathOptionNeedsTheAddWithPathsSwitch) {
    put_file(here("a.zip"), numbered_zip(2));
    put_file(here("b.hap"), hap_header("") + hap_member("H.TXT", 1, "data", 4));
    // Eight bytes are the seven characters of the name and its closing zero. Both programs are
    // named, so the refusal below comes from the missing path switch and not from an unconfigured
    // archiver.
    std::memcpy(config.hap_program, "HAP.EXE", 8);
    std::memcpy(config.pah_program, "PAH.EXE", 8);
    KeyScript k;
    std::string zip_row, chooser, box;
    // Starts at -1 so that the 0 expected at the end can only have been stored by the callback.
    int hap_option = -1;
    k.text("p").then([&] { chooser = row_text(1) + row_text(2); }).key(KEY_DOWN).key(KEY_ENTER).then([&] {
        zip_row = heading();
    });
    k.key(KEY_F2).text(dos("here") + "\\b.hap").key(KEY_ENTER);
    // The same keys that gave [SAVE] on the ZIP now meet an archiver without the switch. The first
    // Enter makes the choice and brings up the box, the second dismisses it, and only then is the
    // option read.
    k.text("p").key(KEY_DOWN).key(KEY_ENTER).then([&] { box = boxes(); }).key(KEY_ENTER).then([&] {
        hap_option = path_option;
    });
    run({"a.zip"}, k);
    EXPECT_NE(chooser.find("Highlight option to be used when adding and extracting"), std::string::npos) << chooser;
    EXPECT_EQ(zip_row.substr(61, 6), "[SAVE]");
    EXPECT_NE(box.find("Function not supported"), std::string::npos) << box;
    EXPECT_NE(box.find("by this compression PGM"), std::string::npos) << box;
    EXPECT_EQ(hap_option, 0);
}

// ---- Password -------------------------------------------------------------------------------------

TEST_F(OptionTest, PasswordIsTypedUnseenAndEscClearsIt) {
    put_file(here("a.zip"), numbered_zip(2));
    put_file(here("b.hap"), hap_header("") + hap_member("H.TXT", 1, "data", 4));
    std::memcpy(config.hap_program, "HAP.EXE", 8);
    KeyScript k;
    std::string title, typing, set_row, cleared_row, kept, refused;
    k.text("g").then([&] { title = row_text(5); }).text("se cret").then([&] { typing = row_text(6); });
    k.key(KEY_ENTER).then([&] {
        set_row = heading();
        // Copied now because the Esc further on empties the global password before run() returns.
        kept = password;
    });
    // Esc does more than drop the newly typed "other": it also clears the "secret" accepted
    // earlier, so the indicator on the heading goes blank.
    k.text("g").text("other").key(KEY_ESC).then([&] { cleared_row = heading(); });
    k.key(KEY_F2).text(dos("here") + "\\b.hap").key(KEY_ENTER);
    k.text("g").then([&] { refused = boxes(); }).key(KEY_ENTER);
    run({"a.zip"}, k);
    EXPECT_NE(title.find("ENTER PASSWORD 1-63 CHARACTERS NO SPACES"), std::string::npos) << title;
    // Seven keys were typed, but the blank is dropped, so three characters of prompt and six stars
    // fill the nine columns compared.
    EXPECT_EQ(typing.substr(2, 9), "==>******") << "a blank is not taken, and the secret is not shown";
    EXPECT_EQ(typing.find("cret"), std::string::npos);
    EXPECT_EQ(kept, "secret");
    EXPECT_EQ(set_row.substr(69, 9), "[Passwrd]");
    EXPECT_EQ(cleared_row.substr(69, 9), "         ");
    EXPECT_NE(refused.find("This option is not supported"), std::string::npos) << refused;
    EXPECT_STREQ(password, "");
}

// ---- Pick lists of settings --------------------------------------------------------------------

// 'I' opens the pick list under test in place of the statistics.
struct PickRun {
    // The key table holds plain function pointers, which cannot carry a captured value. The
    // function to call is therefore kept here, and a test must set it before its script presses
    // the key.
    static inline int (*open)() = nullptr;
    static int handler() { return open(); }
};

class PickTest : public OptionTest {
protected:
    void SetUp() override {
        OptionTest::SetUp();
        put_file(here("a.zip"), numbered_zip(2));
        // The old handler has to be fetched before it is replaced, since the table keeps one
        // handler for the key and teardown needs the old one back.
        saved = key_table_find('I')->handler;
        key_table_set_handler('I', PickRun::handler);
    }
    void TearDown() override {
        // Without this, later tests that press 'I', such as the statistics test, would still open
        // a pick list.
        key_table_set_handler('I', saved);
        OptionTest::TearDown();
    }
    KeyHandler saved = nullptr;
};

TEST_F(PickTest, CompressionChoiceAppliesTheTaggedEntryAndEscKeepsTheSwitch) {
    // The list returns to the browser loop through its own result, just as the regular handler of
    // the key would.
    PickRun::open = [] { return compression_choice(CMP_ARJ); };
    KeyScript k;
    std::string header, before, after_esc, after_enter, after_untag;
    int marks_after_esc = -1;
    k.text("i").then([&] {
        header = row_text(1) + row_text(2);
        before = cmp_switch(CMP_ARJ);
    });
    // Two steps down reach entry 2, counting from 0, and the blank tags it. Leaving with Esc must
    // undo the mark as well as keep the switch, or the list would later show a choice that is not
    // in force.
    k.key(KEY_DOWN).key(KEY_DOWN).key(' ').key(KEY_ESC).then([&] {
        after_esc = cmp_switch(CMP_ARJ);
        marks_after_esc = uint16_t(cmp_entries(CMP_ARJ)[2].selected);
    });
    k.text("i").key(KEY_DOWN).key(KEY_DOWN).key(' ').key(KEY_ENTER).then([&] { after_enter = cmp_switch(CMP_ARJ); });
    // Untagging the one tagged entry and Enter: no entry, the switch stays.
    k.text("i").key(KEY_DOWN).key(KEY_DOWN).key(' ').key(KEY_ENTER).then([&] { after_untag = cmp_switch(CMP_ARJ); });
    run({"a.zip"}, k);
    EXPECT_NE(header.find("Tag the ARJ compression factor to use."), std::string::npos) << header;
    EXPECT_NE(header.find("Ony one item may be tagged"), std::string::npos) << header;
    EXPECT_EQ(after_esc, before);
    EXPECT_EQ(marks_after_esc, 0) << "the marks come back with Esc";
    EXPECT_EQ(after_enter, "-m1");
    EXPECT_EQ(after_untag, "-m1");
    // The last visit removed this mark and pressed Enter with nothing tagged. As the -m1 switch
    // stays, its entry has to be marked again, so that list and switch agree.
    EXPECT_EQ(uint16_t(cmp_entries(CMP_ARJ)[2].selected), 1);
    EXPECT_EQ(cfg().arj_compression, config.arj_compression) << "the configuration keeps its digit";
}

TEST_F(PickTest, SettingsListsSetTheirFields) {
    struct Case {
        const char* what;
        // A plain function pointer, to fit PickRun::open. Choices that take an argument are
        // wrapped in lambdas without captures, which convert to one.
        int (*open)();
        std::vector<int> keys;
        // Called from the script straight after the list closes, so the field is read while the
        // browser is still running.
        std::function<std::string()> read;
        std::string want;
    } cases[] = {
        {"macro speed", macro_speed_choice, {KEY_DOWN, KEY_DOWN, ' ', KEY_ENTER},
         [] { return std::to_string(mac_info().delay); }, std::to_string(MACRO_SLOW)},
        {"macro speed, nothing tagged", macro_speed_choice, {' ', KEY_ENTER},
         [] { return std::to_string(mac_info().delay); }, std::to_string(MACRO_FAST)},
        {"paging for the shell", [] { return paging_choice(false); }, {KEY_DOWN, ' ', KEY_ENTER},
         [] { return std::string(1, cfg().page_for_shell); }, "Y"},
        {"paging for the viewer", [] { return paging_choice(true); }, {KEY_DOWN, ' ', KEY_ENTER},
         [] { return std::string(1, cfg().page_for_viewer); }, "Y"},
        {"paging left with Esc", [] { return paging_choice(true); }, {' ', KEY_ESC},
         [] { return std::string(1, cfg().page_for_viewer); }, "Y"},
        {"scan scope", scan_scope_choice, {KEY_DOWN, ' ', KEY_ENTER}, [] { return std::string(1, cfg().scan_scope); },
         "E"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickRun::open = c.open;
        KeyScript k;
        k.text("i");
        for (int key : c.keys) k.key(key);
        std::string got;
        k.then([&] { got = c.read(); });
        run({"a.zip"}, k);
        EXPECT_EQ(got, c.want);
        // Comes after the result is checked and before the next case starts its own run with a new
        // script.
        boot(pc::Settings{});
    }
}

TEST_F(PickTest, UcConfigurationWithoutTheProgramSaysSo) {
    PickRun::open = [] { return uc2_config_command(); };
    config.uc_program[0] = 0;
    KeyScript k;
    std::string box;
    k.text("i").then([&] { box = boxes(); }).key(KEY_ENTER);
    run({"a.zip"}, k);
    EXPECT_NE(box.find("TRUX not configured for UC2"), std::string::npos) << box;
}

// ---- Statistics ---------------------------------------------------------------------------------

TEST_F(OptionTest, StatisticsWindowSumsTheArchive) {
    // The sizes add up to 1500 + 2 + 1 = 1,503 bytes. Two members share SUB and one has no
    // directory, so the count of unique directories is 1.
    std::string bytes = zip_archive({zip_entry("A.TXT", std::string(1500, 'a')), zip_entry("SUB/B.TXT", "bb"),
                                     zip_entry("SUB/C.TXT", "c")});
    put_file(here("a.zip"), bytes);
    KeyScript k;
    std::vector<std::string> rows;
    k.text("i").then([&] {
        for (int r = 0; r <= 9; ++r) rows.push_back(row_text(r).substr(8, 64));
    });
    run({"a.zip"}, k);
    // Stops here if the callback did not run, because the rows are indexed below.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_NE(rows[0].find("STAT WINDOW"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("Statistics for COMPR file T:\\HERE\\A.ZIP"), std::string::npos) << rows[1];
    EXPECT_NE(rows[3].find("Number of files COMPRESSED = 3"), std::string::npos) << rows[3];
    EXPECT_NE(rows[4].find("Number of unique directory names = 1"), std::string::npos) << rows[4];
    // The compressed total is the size of the whole archive file, headers included. Adding 1000
    // and dropping the first digit keeps leading zeros: a remainder of 45 becomes 1045 and then
    // "045". This form fits sizes from 1,000 to 999,999.
    std::string total = "Total Bytes COMPRESSED = " + std::to_string(bytes.size() / 1000) + "," +
                        std::to_string(bytes.size() % 1000 + 1000).substr(1) + "  UNCOMPRESSED = 1,503";
    EXPECT_NE(rows[5].find(total), std::string::npos) << rows[5];
    EXPECT_NE(rows[7].find("Compression Methods: ZIP=DEFAULT   ARJ=DEFAULT"), std::string::npos) << rows[7];
    EXPECT_NE(rows[9].find("Press any key to continue"), std::string::npos) << rows[9];
}

// ---- The second file window and the change-directory dialog -----------------------------------------

TEST_F(OptionTest, TabShowsADirectoryBesideTheMembersUntilTabAgain) {
    put_file(here("a.zip"), numbered_zip(2));
    put_file("list/one.txt", "1");
    KeyScript k;
    std::string prompt, window, back;
    k.key(KEY_TAB).then([&] { prompt = row_text(6); }).text(dos("list")).key(KEY_ENTER).then([&] {
        // Only the right part of the row, columns 39 to 79, is kept, so the directory heading must
        // be in the window beside the members and not in their own heading.
        window = row_text(1).substr(39, 41);
    });
    k.key(KEY_TAB).then([&] { back = row_text(1); });
    run({"a.zip"}, k);
    EXPECT_NE(prompt.find("==>T:\\HERE\\"), std::string::npos) << prompt;
    EXPECT_NE(window.find("T:\\LIST\\*.*"), std::string::npos) << window;
    EXPECT_NE(back.find("[T:\\HERE\\A.ZIP]"), std::string::npos) << back;
}

TEST_F(OptionTest, ChangeDirectoryF9EscapeKeepsTheTextAndF10TakesTheFirstSpecification) {
    put_file(here("a.zip"), numbered_zip(2));
    put_file("other/b.zip", numbered_zip(1));
    KeyScript k;
    std::string tree, after_esc, first, opened;
    // F9 opens the directory tree over the dialog, and Esc closes just the tree. The typed path is
    // still in the field, in its typed case, so the Enter that follows can open it.
    k.key(KEY_F2).text(dos("other") + "\\b.zip").key(KEY_F9).then([&] { tree = row_text(8); }).key(KEY_ESC).then([&] {
        after_esc = row_text(8);
    });
    k.key(KEY_ENTER).then([&] { first = archive_path; });
    // Nothing is typed this time. F10 goes back to A.ZIP, the specification given at the start,
    // although B.ZIP is the archive now open.
    k.key(KEY_F2).key(KEY_F10).then([&] { opened = archive_path; });
    run({"a.zip"}, k);
    EXPECT_NE(tree.find("[DIRECTORY OF DRIVE T:]"), std::string::npos) << tree;
    EXPECT_NE(after_esc.find("OTHER\\b.zip"), std::string::npos) << "the dialog goes on: " << after_esc;
    EXPECT_EQ(first, "T:\\OTHER\\B.ZIP");
    EXPECT_EQ(opened, "T:\\HERE\\A.ZIP");
}

}  // namespace
