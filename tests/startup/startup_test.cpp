/*
 * Runs startup_init on an emulated PC and checks what it leaves behind: console output, screen
 * cells, the program's global settings, and files in a scratch directory on the host. A test sets
 * up the command line, environment and files, then calls run_init, which turns either a plain
 * return or a ProcessExit into an Outcome. The program's globals and the headless backend's
 * console_output carry over from one run to the next, so several tests clear the output in
 * between. After a start that succeeded, end_program has to come before another run_init, because
 * the exit routine removes the work directory that the next start would otherwise stop to ask
 * about. Where a fresh machine or another configuration is wanted, reboot comes first.
 */
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "archive/member_table.h"
#include "pc/host/backend.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "pc/host/end_signals.h"
#include "exec/startup_machine.h"
#include "pc_fixture.h"
#include "config/archivers.h"
#include "startup/config.h"
#include "ui/kbd.h"
#include "ui/paths.h"
#include "ui/timing.h"
#include "ui/video_state.h"

namespace fs = std::filesystem;

namespace {

// BIOS key words: the scan code in the high byte, the ASCII code in the low one, so 0x1C0D is scan
// code 0x1C with a carriage return.
constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_U = 0x1675;   // 'u'
constexpr uint16_t KEY_A = 0x1E41;   // 'A'
constexpr uint16_t KEY_X = 0x2D78;   // 'x'

// Both fields have to be checked, since code 1 occurs either way: a missing configuration returns
// 1, while a corrupt one ends the program with 1.
struct Outcome {
    bool ended;   // the program ended (rt_exit) instead of returning
    int code;     // exit code, or the initialisation's result
};

class StartupTest : public StartedMachine {
protected:
    // The base class goes first, as prepare works on the machine it starts. A fatal failure here
    // makes gtest skip the test body.
    void SetUp() override {
        StartedMachine::SetUp();
        ASSERT_TRUE(prepare());
    }
    // Boots again with the given settings and lets edit change the configuration block that
    // prepare uses; without edit, the std::function is empty. It returns void because the ASSERT
    // macros need that.
    void reboot(const pc::Settings& s, const std::function<void(ConfigBlock&)>& edit = nullptr) {
        boot(s);
        ASSERT_TRUE(prepare(edit));
    }
    void args(std::vector<std::string> a) { pc::process().args = std::move(a); }

    Outcome run_init() {
        // Just ProcessExit is turned into a result. Another exception passes through and fails the
        // test in gtest.
        try {
            return {false, startup_init()};
        } catch (const pc::ProcessExit& e) {
            return {true, e.code};
        }
    }
    // Ends the program the way the main loop does.
    int end_program(int code = 0) {
        // The result is the code the exception carries, not the argument: the exit routine may
        // replace it, as end_program(1) giving 0 shows.
        try {
            rt_exit(code);
        } catch (const pc::ProcessExit& e) {
            return e.code;
        }
    }
    // The console output with the CRs that formatted output puts before
    // each LF taken out.
    std::string console() {
        std::string s;
        for (char c : pc::headless()->console_output) {
            if (c != '\r') s += c;
        }
        return s;
    }
    std::string cwd() {
        // The DOS call gives the path without drive and leading backslash, so both are put in
        // front. Drives count from 0 here: 2 becomes 'C'. The check is an EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        char d[68] = "";
        EXPECT_EQ(dos_get_cwd(0, d), 0);
        return std::string(1, static_cast<char>('A' + dos_get_drive())) + ":\\" + d;
    }
    // Looks at the host's file system directly, past the emulated DOS, so rel uses forward slashes
    // and starts at the scratch directory.
    bool host_exists(const std::string& rel) { return fs::exists(scratch + "/" + rel); }
    // The screen text, row by row.
    static std::string screen() {
        std::string s;
        for (int r = 0; r < video_state.rows; ++r) {
            // A cell of text memory is two bytes, the character and then its attribute, and [0]
            // takes the character. Row 1, column 0 is at (1 * 80 + 0) * 2 = 160. Rows keep their
            // trailing blanks and get a line feed, so a text searched for across two rows must
            // contain both.
            for (int c = 0; c < 80; ++c) s += static_cast<char>(pc::at(0xB800, static_cast<uint16_t>((r * 80 + c) * 2))[0]);
            s += '\n';
        }
        return s;
    }
    // Answers every wait for a key with Enter; `shown` gets the screen as
    // it was at the last one.
    void answer_with_enter(std::string& shown) {
        // The handler stays installed after this function returns and holds shown by reference, so
        // the caller's string must outlive the waits. The screen is copied before the key is
        // stuffed, because the key lets the program go on and change it.
        pc::headless()->on_starved = [&shown] {
            shown = screen();
            pc::key_stuff(KEY_ENTER);
        };
    }
};

TEST_F(StartupTest, UsageTextAndExitZero) {
    // The question mark stands between two other options to show that its place on the line does
    // not matter.
    args({"/D", "/?", "/L"});
    unsigned reads = pc::directory_work().reads;
    Outcome o = run_init();
    // Answered at once: no directory along the PATH is read for it.
    EXPECT_EQ(pc::directory_work().reads, reads);
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(console(),
              "TRUX Command line options are:\n\n/E{EXTRACT-DIRECTORY}\n/L running on LCD monitor\n"
              "/PLAY={macro file to play at startup}\n/C{config-file-name}\n/4 activate 4DOS description display\n");
}

TEST_F(StartupTest, MissingConfigurationEndsTheInitialisation) {
    // The fixture's trux.cfg is in bin and is found through the PATH; with that empty, just the
    // current directory is left to search.
    rt_putenv("PATH=");
    Outcome o = run_init();
    EXPECT_FALSE(o.ended);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(console(),
              "TRUX 10.8\nThe TRUX configuration file trux.cfg could not be found in the current directory or on "
              "the PATH.\n"
              "This release of TRUX must have an external config file.\n"
              "Use the truxcfg program to create the config file (truxcfg init).\n");

    // A named file that does not exist is reported by its name.
    pc::headless()->console_output.clear();
    std::string missing = dos("NOPE.CFG");
    args({"/C" + missing});
    o = run_init();
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(console().find("The TRUX configuration file " + missing + " could not be found.\n"), std::string::npos);
    // The configuration is looked for before the work directory is made, so a failed search leaves
    // none behind.
    EXPECT_FALSE(host_exists("here/Z#"));
}

TEST_F(StartupTest, UnreadableOldOrCorruptConfigurationsExitWithOne) {
    ConfigBlock c = cfg_default_image();
    std::string full(reinterpret_cast<const char*>(&c), sizeof c);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    std::string old = full, corrupt = full;
    // The two bytes are one number, low byte first: 100 + 0 * 256 = 100. The HostileValues test
    // sets the version to 108 to be accepted.
    old[1113] = 100;
    old[1114] = 0;
    corrupt[1754] = 'Y';
    // The short image is one byte less than the 1762 of a full one, the closest length that must
    // be refused.
    const Case cases[] = {
        {"short", full.substr(0, 1761), "Error reading cfg file %s\n"},
        {"old", old, "TRUX.CFG has not been updated for this version of TRUX.\n"},
        {"corrupt", corrupt, "Configuration file %s is corrupt\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        pc::headless()->console_output.clear();
        put_file("bad.cfg", k.bytes);
        std::string p = dos("bad.cfg");
        rt_putenv(("TRUXCFG=" + p).c_str());
        Outcome o = run_init();
        EXPECT_TRUE(o.ended);
        EXPECT_EQ(o.code, 1);
        std::string want = k.message;
        // Puts the path where the program's format has its %s. The message for the old file has
        // none and is compared as it stands.
        if (size_t at = want.find("%s"); at != std::string::npos) want.replace(at, 2, p);
        EXPECT_NE(console().find(want), std::string::npos) << console();
    }
    // A longer file is accepted.
    put_file("long.cfg", full + "more");
    rt_putenv(("TRUXCFG=" + dos("long.cfg")).c_str());
    Outcome o = run_init();
    EXPECT_FALSE(o.ended);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(end_program(), 0);
}

TEST_F(StartupTest, InitialisationSetsUpThePlacesAndTheExitRoutinePutsThemBack) {
    // Taken before the start, since the expected work paths and the directory restored at the end
    // are both built on it.
    std::string here = cwd();
    Outcome o = run_init();
    ASSERT_FALSE(o.ended);
    ASSERT_EQ(o.code, 0);
    EXPECT_EQ(std::string(work_dir), here + "\\Z#");
    EXPECT_EQ(std::string(response_list_path), here + "\\Z#\\$z.$");
    EXPECT_EQ(std::string(work_dir_wildcard), here + "\\Z#\\*.*");
    EXPECT_TRUE(host_exists("here/Z#"));
    EXPECT_EQ(std::string(startup_spec), here + "\\$.$");
    EXPECT_STREQ(default_mask_name, "$");
    EXPECT_STREQ(default_mask_ext, ".$");
    EXPECT_EQ(std::string(program_dir), dos("prog") + "\\");
    EXPECT_EQ(std::string(config_path), dos("bin") + "\\trux.cfg");
    EXPECT_EQ(std::string(help_file_path), dos("bin") + "\\TRUX.hlp");
    EXPECT_STREQ(current_help_topic, "main");
    EXPECT_STREQ(rt_getenv("PROMPT"), "Type EXIT to return to TRUX$_$P$G");
    EXPECT_STREQ(comspec, "C:\\COMMAND.COM");
    EXPECT_STREQ(trace_setting, "N");
    EXPECT_STREQ(printer_destination, "lpt1");
    EXPECT_EQ(cpu_type, 486);
    EXPECT_EQ(members.capacity, 200);
    // An index of -1 is the empty table: there is room for 200 members but no last one yet.
    EXPECT_EQ(members.last_index, -1);
    EXPECT_FALSE(members.base.is_null());
    EXPECT_EQ(dir_names.slots, 50);
    EXPECT_FALSE(file_table_area[0].is_null());
    EXPECT_FALSE(file_table_area[1].is_null());
    // Rows count from 0 on a 25-line screen, whose last row is 24. The list takes rows 4 to 23
    // inclusive, which is 23 - 4 + 1 = 20.
    EXPECT_EQ(list_first_row, 4);
    EXPECT_EQ(list_last_row, 23);
    EXPECT_EQ(list_height, 20);
    EXPECT_EQ(screen_last_row, 24);
    EXPECT_EQ(dos_window_bottom, 23);
    EXPECT_GT(initial_free_memory, free_memory);

    // Work in the work directory, then end: it is gone and the start-up
    // directory is current again.
    put_file("here/Z#/junk/left.txt", "x");
    ASSERT_EQ(change_dir((here + "\\Z#").c_str()), 0);
    EXPECT_EQ(end_program(1), 0);   // the exit routine always ends with 0
    EXPECT_FALSE(host_exists("here/Z#"));
    EXPECT_EQ(cwd(), here);
}

// EXPAND is found on TRUX's own directory and the PATH, never in the
// directory TRUX starts in.
TEST_F(StartupTest, ExpandIsNotTakenFromTheStartingDirectory) {
    // An empty file will do, because the program is looked up here and not run.
    put_file("here/EXPAND.EXE", "");
    ASSERT_FALSE(run_init().ended);
    EXPECT_STREQ(arc_expand_path(), "");
    end_program(0);
    reboot(pc::Settings{});
    put_file("here/EXPAND.EXE", "");
    // With a copy in both places, the one on the PATH must win even though the starting directory
    // is current.
    put_file("bin/EXPAND.EXE", "");
    ASSERT_FALSE(run_init().ended);
    EXPECT_EQ(std::string(arc_expand_path()), dos("bin") + "\\expand.exe");
    end_program(0);
}

TEST_F(StartupTest, ExistingWorkDirectoryIsReusedOnUAndLeftOnA) {
    put_file("here/Z#/old.tmp", "old");
    pc::key_stuff(KEY_X);   // ignored
    // Both keys are queued before the start. The small u is taken like a capital one and echoed as
    // U.
    pc::key_stuff(KEY_U);
    Outcome o = run_init();
    ASSERT_FALSE(o.ended);
    EXPECT_NE(console().find("The TRUX working directory " + cwd() + "\\Z# already exists\n"
                             "Enter a U to use or an A to terminate TRUX (U or A?)->U\n"),
              std::string::npos);
    EXPECT_TRUE(host_exists("here/Z#"));
    // Using the directory again empties it first, so leftovers of an earlier run do not mix with
    // new work.
    EXPECT_FALSE(host_exists("here/Z#/old.tmp"));
    EXPECT_EQ(cwd(), dos("here"));
    end_program();

    put_file("here/Z#/old.tmp", "old");
    pc::headless()->console_output.clear();
    pc::key_stuff(KEY_A);
    o = run_init();
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.code, 0);
    // Answering A must leave the directory as it was found, since it may belong to another running
    // TRUX or hold files still wanted.
    EXPECT_TRUE(host_exists("here/Z#/old.tmp"));
    EXPECT_NE(console().find("(U or A?)->A\n"), std::string::npos) << console();
}

TEST_F(StartupTest, AWorkDirectoryThatCannotBeMadeIsSaidSo) {
    // Not even the superuser may make a directory in /sys.
    ASSERT_EQ(change_dir("C:\\SYS"), 0);
    Outcome o = run_init();
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.code, 1);
    // A directory that cannot be made must not be mistaken for one that is already there, which
    // would ask the U or A question.
    EXPECT_EQ(console().find("already exists"), std::string::npos) << console();
    EXPECT_NE(console().find("The TRUX working directory C:\\SYS\\Z# cannot be made.\n"
                             "Start TRUX in a directory it may write in, or name one with TRUXWORK.\n"),
              std::string::npos)
        << console();
}

TEST_F(StartupTest, WorkDirectoryFromTruxWork) {
    fs::create_directories(scratch + "/mine");
    // The trailing backslash is dropped, so that work_dir has the same form as the default one.
    rt_putenv(("TRUXWORK=" + dos("mine") + "\\").c_str());
    ASSERT_FALSE(run_init().ended);
    EXPECT_EQ(std::string(work_dir), dos("mine"));
    EXPECT_TRUE(work_dir_from_env);
    EXPECT_FALSE(host_exists("here/Z#"));
    end_program();
    // A directory that the user named and that was there before outlives the program, unlike the
    // default Z#.
    EXPECT_TRUE(host_exists("mine"));

    // One that does not exist is made; one that cannot be made ends TRUX.
    rt_putenv(("TRUXWORK=" + dos() + "\\NEWWORK").c_str());
    ASSERT_FALSE(run_init().ended);
    EXPECT_TRUE(host_exists("NEWWORK"));
    end_program();

    pc::headless()->console_output.clear();
    // The parents are missing too, so this directory cannot be made, while NEWWORK above lacks
    // just its last part.
    std::string bad = dos() + "\\NO\\SUCH\\PLACE";
    rt_putenv(("TRUXWORK=" + bad).c_str());
    pc::key_stuff(KEY_ENTER);
    Outcome o = run_init();
    EXPECT_TRUE(o.ended);
    // This ends with 0 after a key, whereas a default work directory that cannot be made ends with
    // 1.
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(console().find("Working Dir " + bad + "\nspecified by environment variable TRUXWORK, does not exist.\n"),
              std::string::npos);
}

TEST_F(StartupTest, OptionQuirks) {
    // ONLY.MAC is just beside the program and HERE.MAC just in the current directory, so the cases
    // below can tell which place a macro file was found in.
    put_file("prog/ONLY.MAC", "");
    put_file("here/HERE.MAC", "");
    std::string cfgpath = dos("bin") + "\\TRUX.CFG";
    struct Case {
        std::vector<std::string> args;
        std::function<void()> check;
    };
    // Options run together count as the first one: /L/4 sets the LCD mode and nothing else. Order
    // matters for /PLAY and /C, as a macro file named before the configuration file is lost and
    // one named after it is kept. Of two file names the last one is used. An extraction directory
    // that is empty or does not exist leaves the setting empty.
    const Case cases[] = {
        {{"/L/4"}, [] {
             EXPECT_TRUE(lcd_mode);
             EXPECT_FALSE(four_dos_descriptions);
         }},
        {{"/PLAY=HERE.MAC", "/C" + cfgpath}, [] { EXPECT_STREQ(startup_macro_file, ""); }},
        {{"/C" + cfgpath, "/PLAY=HERE.MAC"}, [] { EXPECT_STREQ(startup_macro_file, "HERE.MAC"); }},
        {{"/PLAY=HERE.MAC", "/D", "/L"}, [] {
             EXPECT_STREQ(startup_macro_file, "HERE.MAC");
             EXPECT_STREQ(trace_setting, "1");
         }},
        {{"/play=only.mac"}, [this] { EXPECT_EQ(std::string(startup_macro_file), dos("prog") + "\\ONLY.MAC"); }},
        {{"/PLAY=NONE.MAC"}, [] { EXPECT_STREQ(startup_macro_file, ""); }},
        {{"a.zip", "b.zip"}, [this] { EXPECT_EQ(std::string(startup_spec), dos("here") + "\\B.ZIP"); }},
        // A mask keeps its wildcards through ".." (DOS would spell them in "?"s).
        {{"..\\here\\r*.t?t"}, [this] { EXPECT_EQ(std::string(startup_spec), dos("here") + "\\R*.T?T"); }},
        {{"/e"}, [] { EXPECT_STREQ(extraction_dir, ""); }},
        {{"/eout"}, [] { EXPECT_STREQ(extraction_dir, ""); }},
        {{"/E" + dos("prog")}, [this] { EXPECT_EQ(std::string(extraction_dir), dos("prog") + "\\"); }},
        {{"/4", "/X"}, [] { EXPECT_FALSE(four_dos_descriptions); }},   // no 4DOS here
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args[0]);
        args(k.args);
        Outcome o = run_init();
        ASSERT_FALSE(o.ended) << console();
        ASSERT_EQ(o.code, 0);
        k.check();
        // Removes the work directory, so that the next case does not meet the question about an
        // existing one.
        end_program();
    }
}

TEST_F(StartupTest, StartupSpecificationNamingADirectoryGetsTheDefaultMask) {
    fs::create_directories(scratch + "/here/sub");
    args({"sub"});
    ASSERT_FALSE(run_init().ended);
    EXPECT_EQ(std::string(startup_spec), dos("here") + "\\SUB\\$.$");
    end_program();

    // Two bytes are the backslash and its NUL. With this specification in the configuration the
    // default mask becomes *.zip instead of $.$.
    reboot(pc::Settings{}, [](ConfigBlock& c) { std::memcpy(c.startup_spec, "\\", 2); });
    // The root already ends in a backslash, so the mask is added without a second one, unlike SUB
    // above.
    args({"C:\\"});
    ASSERT_FALSE(run_init().ended);
    EXPECT_STREQ(default_mask_name, "*");
    EXPECT_STREQ(default_mask_ext, ".zip");
    EXPECT_STREQ(startup_spec, "C:\\*.zip");
    end_program();
}

TEST_F(StartupTest, UnreadableStartupDriveShowsTheCriticalErrorAndEnds) {
    args({"Q:\\X.ZIP"});
    std::string shown;
    // The error message waits for a key. The handler keeps the screen as it is at that moment and
    // then answers with Enter.
    pc::headless()->on_starved = [&] {
        shown = screen();
        pc::key_stuff(KEY_ENTER);
    };
    Outcome o = run_init();
    EXPECT_FALSE(o.ended);
    // This failure comes back as a return value of 1, not as an exit, and still leaves no work
    // directory.
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(shown.find("Critical Error=2 on drive Q: Function cancelled."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Drive Not Ready"), std::string::npos);
    EXPECT_FALSE(host_exists("here/Z#"));
}

// SIGTERM, SIGHUP or SIGINT from outside: the program ends through the exit
// routine at its next wait, a delay or a wait for a key alike.
TEST_F(StartupTest, AnEndAskedFromOutsideRunsTheExitRoutineAtTheNextWait) {
    for (bool key_wait : {false, true}) {
        SCOPED_TRACE(key_wait);
        // The previous pass ended the program, so the second kind of wait needs a machine started
        // afresh.
        reboot(pc::Settings{});
        ASSERT_FALSE(run_init().ended);
        ASSERT_TRUE(host_exists("here/Z#"));
        pc::request_end(SIGTERM);
        // The values stay like this if the wait returns normally, and the checks below then fail.
        Outcome o{false, -1};
        try {
            if (key_wait) kbd_get(&input_context, KBD_NORMAL);
            else delay_cs(10);
        } catch (const pc::ProcessExit& e) {
            o = {true, e.code};
        }
        EXPECT_TRUE(o.ended);
        EXPECT_EQ(o.code, 0);
        EXPECT_FALSE(host_exists("here/Z#"));
    }
}

TEST_F(StartupTest, MissingHelpFileEndsTheProgram) {
    fs::remove(scratch + "/bin/TRUX.hlp");
    std::string shown;
    pc::headless()->on_starved = [&] {
        shown = screen();
        pc::key_stuff(KEY_ENTER);
    };
    Outcome o = run_init();
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(shown.find("Help file TRUX.HLP not found"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Program ending"), std::string::npos);
    EXPECT_FALSE(host_exists("here/Z#"));   // the exit routine ran
}

TEST_F(StartupTest, QuitToTheExtractionDirectory) {
    fs::create_directories(scratch + "/out");
    args({"/E" + dos("out")});
    ASSERT_FALSE(run_init().ended);
    quit_to_extraction_dir = true;
    end_program();
    EXPECT_EQ(cwd(), dos("out"));
}

TEST_F(StartupTest, MemberTableShrinksToTheMemoryThereIs) {
    // How much the start-up takes from the far heap before the member table.
    uint16_t before = dos_largest_free();
    ASSERT_FALSE(run_init().ended);
    uint16_t after = dos_largest_free();
    end_program();
    // The table has two entries more than its members, 34 bytes each, rounded up to paragraphs of
    // 16 bytes: 202 * 34 = 6868 bytes, so 430 paragraphs.
    const uint16_t table200 = (202 * 34 + 15) / 16;
    // The extra 1 is the paragraph of the memory control block that DOS puts before an allocation.
    // What remains is the start-up's own use, which is a difference and so carries over to the
    // smaller machine below.
    uint16_t taken_before_table = static_cast<uint16_t>(before - after - table200 - 1);

    struct Case {
        uint16_t room;   // paragraphs left for the member table
        int members;     // -1: the out-of-memory report
    };
    // 120 members need 122 * 34 = 4148 bytes, or 260 paragraphs, and 121 would need 262, so 261
    // gives 120. 50 members need 52 * 34 = 1768 bytes, or 111 paragraphs, an exact fit. At 110 not
    // even those 50 fit, and the start gives up.
    const Case cases[] = {{261, 120}, {111, 50}, {110, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.room);
        pc::Settings s;
        s.conventional_kb = 320;
        reboot(s);
        uint16_t seg = 0;
        // Takes memory away until the start-up's own use and k.room are left. The 1 is the control
        // block of this allocation itself.
        uint16_t blocker = static_cast<uint16_t>(dos_largest_free() - 1 - taken_before_table - k.room);
        ASSERT_EQ(dos_alloc(blocker, seg), 0);
        std::string shown;
        answer_with_enter(shown);
        Outcome o = run_init();
        // Both messages come after the screen was cleared: on the screen.
        if (k.members < 0) {
            EXPECT_TRUE(o.ended);
            EXPECT_EQ(o.code, 0);
            EXPECT_NE(shown.find("Insufficient memory for current allocation scheme.   "), std::string::npos) << shown;
            EXPECT_NE(shown.find("\nAmount of memory initially available = "), std::string::npos);
            EXPECT_NE(shown.find("\nFiles Per COMPR to handle = 200 Files per dir=200   "), std::string::npos);
            EXPECT_NE(shown.find("\n" + std::string(80, ' ') + "\nPress any key to continue   "), std::string::npos);
            EXPECT_EQ(console(), "");
            // The program has already ended in this case, so there is nothing for end_program to
            // do.
            continue;
        }
        ASSERT_FALSE(o.ended) << console();
        EXPECT_EQ(members.capacity, k.members);
        // The reduced number goes into the configuration block as well, which is why saving it
        // below writes 120 or 50 instead of 200.
        EXPECT_EQ(cfg().members_per_archive, k.members);
        EXPECT_NE(screen().find("Files per compressed file adjusted to " + std::to_string(k.members) + ".   "),
                  std::string::npos)
            << screen();
        ASSERT_EQ(cfg_save(), 0);
        std::ifstream in(scratch + "/here/trux.cfg", std::ios::binary);
        std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(saved.size(), 1762u);
        // The number is stored low byte first: 120 is 0x78 followed by 0x00.
        EXPECT_EQ(static_cast<uint8_t>(saved[193]) | static_cast<uint8_t>(saved[194]) << 8, k.members);
        end_program();
        // The current directory comes first on the search for trux.cfg.
        fs::remove(scratch + "/here/trux.cfg");
    }
}

TEST_F(StartupTest, HostileValuesStartOrEndWithAMessage) {
    struct Case {
        const char* name;
        void (*edit)(ConfigBlock&);
        bool starts;
    };
    // 0xFFFB is -5 as a signed 16-bit number. A count of 32767 members would need over a megabyte,
    // yet it starts, because the member table shrinks to what fits. The number of files per
    // directory is not reduced that way, so 65535 ends with the memory message.
    const Case cases[] = {
        {"no members", [](ConfigBlock& c) { c.members_per_archive = 0; }, false},
        {"negative members", [](ConfigBlock& c) { c.members_per_archive = 0xFFFB; }, false},
        {"huge members", [](ConfigBlock& c) { c.members_per_archive = 32767; }, true},
        {"no files", [](ConfigBlock& c) { c.files_per_directory = 0; }, false},
        {"huge files", [](ConfigBlock& c) { c.files_per_directory = 65535; }, false},
        {"line count", [](ConfigBlock& c) { c.screen_lines = 9999; }, true},
        {"few name slots", [](ConfigBlock& c) { c.dir_name_slots = 0; }, true},
        {"many name slots", [](ConfigBlock& c) { c.dir_name_slots = 255; }, true},
        {"printer port", [](ConfigBlock& c) { c.printer_port = 'z'; }, true},
        {"no NUL anywhere", [](ConfigBlock& c) {
             uint8_t* b = reinterpret_cast<uint8_t*>(&c);
             // Filling the zero bytes leaves the strings in this range without an end. The loop
             // stops before offset 1754, where the corrupt case above writes the byte that gets a
             // file refused.
             for (size_t i = 30; i < 1754; ++i) {
                 if (b[i] == 0) b[i] = 'A';
             }
             // The filling also hits the high bytes of numbers: 200, stored as C8 00, becomes C8
             // 41, which is 16840. These three are put back so that the case tests the strings and
             // not the counts or the version.
             c.config_version = 108;
             c.members_per_archive = 200;
             c.files_per_directory = 200;
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reboot(pc::Settings{}, k.edit);
        std::string shown;
        answer_with_enter(shown);
        Outcome o = run_init();
        if (k.starts) {
            EXPECT_FALSE(o.ended) << console();
            EXPECT_EQ(o.code, 0);
            // Values that are too small or too large are brought into range: at least 50 members
            // and 10 name slots, and a line count the screen can have.
            EXPECT_GE(members.capacity, 50);
            EXPECT_GE(dir_names.slots, 10);
            EXPECT_TRUE(video_state.rows == 25 || video_state.rows == 43 || video_state.rows == 50);
            end_program();
        } else {
            EXPECT_TRUE(o.ended);
            EXPECT_EQ(o.code, 0);
            EXPECT_NE(shown.find("Insufficient memory"), std::string::npos);
        }
    }
}

TEST_F(StartupTest, IniSuppliesPrintersAndTheUserMenu) {
    // Section and key names match in either case, and blanks before a section or words after it do
    // no harm. A remark after a value is cut off together with the blanks before it. The last two
    // lines name no new entry: prog is not a known key, and a program without a name before it is
    // dropped.
    put_file("bin/trux.ini",
             "; sample\n"
             "[Printer1]\nname = Laser one\n"
             "[Printer3]\nname=Third\n"
             "  [USER-MENU] trailing words\n"
             "name = List   ; a remark\n"
             "program = ls -l\n"
             "Name=Count\nPROGRAM=wc $F\n"
             "prog=oops\nprogram=never\n");
    ASSERT_FALSE(run_init().ended);
    EXPECT_STREQ(printer_names[0], "Laser one");
    EXPECT_STREQ(printer_names[1], "");
    // Printer3 is in the file, but with no Printer2 before it its name is not taken.
    EXPECT_STREQ(printer_names[2], "");
    // The stray program line at the end neither adds a third entry nor replaces the program of
    // Count.
    ASSERT_EQ(user_menu_count, 2);
    EXPECT_STREQ(user_menu[0].name.str(), "List");
    EXPECT_STREQ(user_menu[0].program.str(), "ls -l");
    EXPECT_STREQ(user_menu[1].name.str(), "Count");
    EXPECT_STREQ(user_menu[1].program.str(), "wc $F");
    end_program();
}

}  // namespace
