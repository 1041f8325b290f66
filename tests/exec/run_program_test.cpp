/*
 * Runs small shell scripts as child programs through run_program and dos_shell, and checks what
 * comes back: the result, the screen, the key waits and the files left behind. The fixture
 * prepares the scratch drive, COMSPEC, PATH and a patterned screen, then takes the snapshot that
 * later comparisons rely on. A test sets the trace, installs the wait recorder and then runs a
 * command, because a run may wait for keys. Exec types differ in how the child is started, and
 * setup codes in what happens to the screen around it. The derived fixtures change just the memory
 * of the machine.
 */
#include "exec/run_program.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "exec/dos_shell.h"
#include "exec/dos_window.h"
#include "exec/ems.h"
#include "exec/screen_store.h"
#include "exec/swap.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/host/backend.h"
#include "pc/interrupts.h"
#include "startup/startup.h"
#include "ui/cursor.h"
#include "ui/paths.h"
#include "ui/screen_fixture.h"

namespace {

constexpr uint16_t kEnter = 0x1C0D;
// The DOS window of a 25-line screen: frame rows 2-23; inside rows 3-22.
constexpr int kTop = 2, kBottom = 23, kInTop = 3, kInBottom = 22;

class RunProgramTest : public ScreenTest {
protected:
    // C: is the scratch directory as well, so that the COMSPEC of the
    // environment block TRUX was loaded with (C:\COMMAND.COM) is there.
    pc::Settings settings_for_test() override {
        pc::Settings s = machine();
        s.drives['C' - 'A'] = scratch;
        return s;
    }
    // Derived fixtures override this and not settings_for_test, so that drive C: stays mapped to
    // the scratch directory whatever memory they ask for.
    virtual pc::Settings machine() { return pc::Settings{}; }
    void SetUp() override {
        ScreenTest::SetUp();
        std::strcpy(trace_setting, "N");
        dos_window_bottom = kBottom;
        cfg().ctrl_break_intercept = 'N';
        cfg().dos_shell_allowed = 'Y';
        cfg().page_for_shell = 'N';
        std::strcpy(cfg().swap_dirs, "T:\\");
        put_file("COMMAND.COM", "the command processor\r\n");
        rt_putenv("COMSPEC=T:\\COMMAND.COM");
        rt_putenv("PATH=T:\\BIN");
        script("bin/lines", "i=1; while [ $i -le $1 ]; do echo L$i; i=$((i+1)); done");
        script("bin/rc", "exit $1");
        script("bin/args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
        script("bin/mark", ": > \"$1\"");
        ASSERT_EQ(change_dir("T:\\"), 0);
        pattern();
        // This position and shape are what a run with SETUP_NONE must leave behind, so they are
        // set before the snapshot is taken.
        cur_set(20, 10);
        cur_show(CURSOR_UNDERLINE);
        before_ = snapshot();
        // TRUX has the screen: console output that no window catches goes
        // onto it through the BIOS.
        pc::headless()->taken = true;
    }
    void TearDown() override {
        // The recorder holds a pointer to this fixture, so it must be gone before the fixture is.
        pc::headless()->on_starved = nullptr;
        pc::headless()->taken = false;
        ScreenTest::TearDown();
    }
    // The first line names the interpreter and mode 0755 makes the file executable; the host needs
    // both to run it as a program. Returns the host path.
    std::string script(const std::string& rel, const std::string& body) {
        std::string p = put_file(rel, "#!/bin/sh\n" + body + "\n");
        chmod(p.c_str(), 0755);
        return p;
    }
    // run_program squeezes backslashes in the buffer it is given, so a literal is copied to a
    // writable one first. A command must fit 256 bytes with its terminator; a null pointer is
    // passed on as it is.
    int run(const char* command, int type, int setup) {
        if (!command) return run_program(nullptr, type, setup);
        char buf[256];
        std::strcpy(buf, command);
        return run_program(buf, type, setup);
    }
    // Answers every wait with Enter and notes what the screen showed then:
    // "bar" for the key bar, else the window's first and last inside rows.
    void record_waits() {
        pc::headless()->on_starved = [this] {
            // The bar's text is 33 characters long and starts right after the corner in column 0.
            if (text(kBottom, 1, 33) == "[PRESS ANY KEY TO RETURN TO TRUX]") waits.push_back("bar");
            else waits.push_back(line(kInTop) + "|" + line(kInBottom));
            pc::key_stuff(kEnter);
        };
    }
    static std::string line(int row) {
        std::string s = text(row, 1, 78);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // The window's inside rows that hold text.
    static std::vector<std::string> window_lines() {
        // Blank rows are left out, so a comparison with this list checks the order of the lines
        // but not the rows they stand in.
        std::vector<std::string> v;
        for (int r = kInTop; r <= kInBottom; ++r)
            if (!line(r).empty()) v.push_back(line(r));
        return v;
    }
    void expect_outside_window_untouched() {
        std::string now = snapshot();
        // On 25 lines these are the rows outside the frame, two above it and one below.
        for (int r : {0, 1, 24}) EXPECT_EQ(now.substr(r * 160, 160), before_.substr(r * 160, 160)) << "row " << r;
    }
    static bool cursor_hidden() {
        int row = 0, col = 0;
        // The return value 1 means hidden; a visible cursor gives 0, which the SETUP_NONE case
        // relies on.
        return cur_get(row, col) == 1;
    }
    bool exists(const std::string& rel) { return std::filesystem::exists(scratch + "/" + rel); }

    std::vector<std::string> waits;
    std::string before_;
};

TEST_F(RunProgramTest, PagedWindowShowsTheOutputInsideTheFrameAPageAtATimeThenTheKeyBar) {
    FarPtr int21 = dos_get_vector(0x21), int29 = dos_get_vector(0x29);
    // Forty-five lines fill the 20 inside rows twice, which gives two pauses; the last five lines
    // end without one, and the third wait is the key bar. The line feed after L45 leaves it one
    // row above the bottom.
    record_waits();
    EXPECT_EQ(run("lines 45", EXEC_SPAWN, SETUP_PAGED), 0);
    EXPECT_EQ(waits, (std::vector<std::string>{"L1|L20", "L21|L40", "bar"}));
    EXPECT_EQ(line(kInBottom - 1), "L45");
    EXPECT_NE(text(kTop, 0, 80).find("DOS WINDOW"), std::string::npos);
    expect_outside_window_untouched();
    EXPECT_TRUE(cursor_hidden());
    EXPECT_TRUE(dos_get_vector(0x21) == int21);
    EXPECT_TRUE(dos_get_vector(0x29) == int29);
}

TEST_F(RunProgramTest, ScreenSetupCodes) {
    struct Case {
        const char* command;
        int type, setup;
        int result;
        bool window, cleared;
        std::vector<std::string> waits;
    };
    const Case cases[] = {
        {"rc 3", EXEC_SPAWN, SETUP_CLEAR, 3, false, true, {}},
        {"rc 4", EXEC_SPAWN, SETUP_NONE, 4, false, false, {}},
        {"rc 5", EXEC_SYSTEM, 1, 5, true, false, {"bar"}},
        {"rc 6", EXEC_SYSTEM, 0, 6, true, false, {}},
        {"lines 2", EXEC_SYSTEM, SETUP_PAGED, 0, true, false, {"bar"}},
        {"rc 8", EXEC_SYSTEM, SETUP_CLEAR, 8, false, true, {}},
    };
    for (const Case& c : cases) {
        pattern();
        cur_set(20, 10);
        cur_show(CURSOR_UNDERLINE);
        before_ = snapshot();
        // The recorder appends to the same list, so the waits of the previous case must go first.
        waits.clear();
        record_waits();
        EXPECT_EQ(run(c.command, c.type, c.setup), c.result) << c.command;
        EXPECT_EQ(waits, c.waits) << c.command;
        EXPECT_EQ(text(kTop, 0, 80).find("DOS WINDOW") != std::string::npos, c.window) << c.command;
        if (c.window) expect_outside_window_untouched();
        if (c.cleared) {
            // Three rows stand for the whole screen: its first, its middle and its last.
            for (int r : {0, 12, 24}) {
                EXPECT_EQ(text(r, 0, 80), std::string(80, ' ')) << c.command;
                EXPECT_EQ(attr(r, 40), cfg().dos_screen_colour & 0xFF) << c.command;
            }
        }
        // SETUP_NONE must not touch anything: the cells, the cursor position and its visibility
        // are as they were before the run. The other codes leave the cursor hidden.
        if (c.setup == SETUP_NONE) {
            EXPECT_EQ(snapshot(), before_);
            int row = 0, col = 0;
            EXPECT_EQ(cur_get(row, col), 0);
            EXPECT_EQ(row, 20);
            EXPECT_EQ(col, 10);
        } else {
            EXPECT_TRUE(cursor_hidden()) << c.command;
        }
    }
    // The last case cleared the screen, so where a window's first row would be there is nothing.
    EXPECT_EQ(line(kInTop), "");
}

TEST_F(RunProgramTest, DoubledBackslashesAreSqueezedInTheCallersBuffer) {
    // The buffer holds two backslashes after the drive, three before rc and two in the argument.
    // Each run becomes a single one, in the arguments as well as in the program's path, and the
    // result 9 shows that the squeezed path was found.
    char command[64] = "T:\\\\BIN\\\\\\rc 9 a\\\\b";
    EXPECT_EQ(run_program(command, EXEC_SPAWN, SETUP_NONE), 9);
    EXPECT_STREQ(command, "T:\\BIN\\rc 9 a\\b");
}

TEST_F(RunProgramTest, SpawnSplitsAtTheFirstBlankAndPassesTheRestAsTheArgumentText) {
    struct Case {
        const char* command;
        std::vector<std::string> shown;
    };
    // In "args  lead" the split at the first blank leaves a second blank in front of the argument
    // text; it must not turn into an empty argument, which args would print as an empty pair of
    // brackets.
    const Case cases[] = {
        {"args", {}},
        {"args one  two", {"[one]", "[two]"}},
        {"args  lead", {"[lead]"}},
    };
    for (const Case& c : cases) {
        pattern();
        record_waits();
        EXPECT_EQ(run(c.command, EXEC_SPAWN, 1), 0) << c.command;
        EXPECT_EQ(window_lines(), c.shown) << c.command;
    }
    // Here -1 means that nothing was run: the name is not found, the command is null, or the exec
    // type is unknown.
    EXPECT_EQ(run("nosuch 1", EXEC_SPAWN, SETUP_NONE), -1);
    EXPECT_EQ(run(nullptr, EXEC_SPAWN, SETUP_NONE), -1);
    EXPECT_EQ(run("rc 1", 7, SETUP_NONE), -1);   // no such exec type: nothing runs
}

TEST_F(RunProgramTest, AQuotedWordReachesTheProgramWholeWhateverItHolds) {
    for (int type : {EXEC_SPAWN, EXEC_SYSTEM}) {
        pattern();
        record_waits();
        // Inside quotes the bar and the greater-than sign are plain text and the two blanks stay.
        // The last word is a DOS path, which the script receives as the host path below the
        // scratch directory.
        EXPECT_EQ(run("\"T:\\BIN\\args\" \"a|touch pwned\" \"x>file\" \"b  c\" \"T:\\IN\"", type, 1), 0) << type;
        EXPECT_EQ(window_lines(), (std::vector<std::string>{"[a|touch pwned]", "[x>file]", "[b  c]",
                                                            "[" + scratch + "/IN]"}))
            << type;
    }
    // These files would exist if the bar had started touch or the greater-than sign had redirected
    // output. Both the current directory and the program's own are searched.
    for (const char* made : {"pwned", "file", "bin/pwned", "bin/file"}) EXPECT_FALSE(exists(made)) << made;
}

TEST_F(RunProgramTest, TheCommandProcessorsOwnCommandsShowInTheDosWindow) {
    put_file("A.TXT", "a");
    put_file("B.TXT", "b");
    // "gone" is wiped by CLS before the listing, so it is missing from the expected lines. The
    // first wait is the one of PAUSE, when A.TXT stands on the first inside row and the bottom row
    // is still empty.
    put_file("SHOW.BAT", "@ECHO gone\r\n@CLS\r\n@DIR /B *.TXT\r\n@PAUSE\r\n@ECHO after\r\n");
    record_waits();
    EXPECT_EQ(run("SHOW", EXEC_SYSTEM, 1), 0);
    // CLS cleared the window's inside only; PAUSE took a key.
    EXPECT_EQ(waits.front(), "A.TXT|");
    EXPECT_EQ(window_lines(),
              (std::vector<std::string>{"A.TXT", "B.TXT", "Press any key to continue . . .", "after"}));
    EXPECT_NE(text(kTop, 0, 80).find("DOS WINDOW"), std::string::npos);
    expect_outside_window_untouched();
}

TEST_F(RunProgramTest, TraceTwoShowsTheTraceLinesAndRunsNothing) {
    struct Case {
        const char* command;
        int type;
        const char* cmd_line;
        const char* type_line;
    };
    const Case cases[] = {
        {"mark T:\\RAN1", EXEC_SPAWN, "cmd=mark T:\\RAN1", "EXEC type is SPAWN"},
        {"mark T:\\RAN2", EXEC_SYSTEM, "cmd=mark T:\\RAN2", "EXEC type is SYSTEM"},
        {"mark T:\\RAN3", EXEC_SWITCH, "cmd=mark T:\\RAN3", "EXEC type is SWITCH"},
        {"mark T:\\RAN4", EXEC_SPAWN_SWITCH, "cmd=mark T:\\RAN4", "EXEC type is SPAWN-SWITCH"},
        {nullptr, EXEC_SYSTEM, "Null passed as cmd_line", "EXEC type is SYSTEM"},
    };
    // With trace 2 the call reports what it would run and returns 0, for a null command too. The
    // missing RAN files prove that no child was started.
    std::strcpy(trace_setting, "2");
    for (const Case& c : cases) {
        pattern();
        waits.clear();
        record_waits();
        EXPECT_EQ(run(c.command, c.type, 1), 0);
        std::vector<std::string> shown;
        // The windowed types show the lines in the window, the others on the
        // cleared screen from its top.
        bool window = c.type == EXEC_SPAWN || c.type == EXEC_SYSTEM;
        for (int r = window ? kInTop : 0; r < (window ? kInBottom : 24); ++r) {
            std::string l = window ? line(r) : text(r, 0, 80);
            while (!l.empty() && l.back() == ' ') l.pop_back();
            if (!l.empty()) shown.push_back(l);
        }
        // Stops the test here when lines are missing, because the checks below index the list up
        // to 6.
        ASSERT_EQ(shown.size(), 7u) << c.type_line;
        EXPECT_EQ(shown[0], "CWD=T:\\");
        EXPECT_EQ(shown[1], c.cmd_line);
        EXPECT_EQ(shown[2], "Screen-setup=1");
        EXPECT_EQ(shown[3], c.type_line);
        EXPECT_EQ(shown[4], "Swap-dir=T:\\");
        EXPECT_EQ(shown[5], "Comspec=T:\\COMMAND.COM");
        // Just the start of the line is compared, since the figure depends on the machine's
        // memory.
        EXPECT_EQ(shown[6].rfind("memory available = ", 0), 0u) << shown[6];
        EXPECT_EQ(waits.size(), window ? 2u : 1u) << c.type_line;   // after the lines; the key bar
    }
    for (const char* f : {"RAN1", "RAN2", "RAN3", "RAN4"}) EXPECT_FALSE(exists(f)) << f;
    rt_putenv("COMSPEC=");
    record_waits();
    run("rc 1", EXEC_SYSTEM, 1);
    EXPECT_NE(std::find(window_lines().begin(), window_lines().end(), "Comspec not found"), window_lines().end());
}

TEST_F(RunProgramTest, TraceOnePausesAfterTheLinesAndAfterTheRun) {
    std::strcpy(trace_setting, "1");
    record_waits();
    // Unlike trace 2, trace 1 does run the program, so its status 3 comes back and is also shown
    // in the last line.
    EXPECT_EQ(run("rc 3", EXEC_SPAWN, 0), 3);
    // After the trace lines, after "rc1", and the key bar that trace 1
    // shows even for setup 0.
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(waits[2], "bar");
    std::vector<std::string> shown = window_lines();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Trace=1 rc1=3");
}

// Reads the characters straight from video memory and skips the attribute byte of each cell: row
// 1, column 0 is at byte 160. Each row loses its trailing blanks and ends in a newline, so an
// empty row is a lone newline.
std::string top_lines(int n) {
    std::string s;
    for (int r = 0; r < n; ++r) {
        std::string l;
        for (int c = 0; c < 80; ++c) l += static_cast<char>(pc::at(video_state.video_segment, 0)[(r * 80 + c) * 2]);
        while (!l.empty() && l.back() == ' ') l.pop_back();
        s += l + "\n";
    }
    return s;
}

// Lines longer than DOS's limits (256-byte buffer, 240-character
// arguments, 126-character command processor tail) reach the program
// whole, spawned or swapped.
TEST_F(RunProgramTest, LongLinesReachTheProgramWhole) {
    // The arguments are written to a file with a bar after each, so a word that was cut or split
    // shows in the comparison.
    script("bin/keep", "printf '%s|' \"$@\" > '" + scratch + "/KEPT'");
    std::string word(300, 'w');
    std::string line = "keep " + word + " end";
    for (int type : {EXEC_SPAWN, EXEC_SWITCH, EXEC_SYSTEM}) {
        SCOPED_TRACE(type);
        // The line has 309 characters, too many for the 256-byte buffer in run, so it gets a
        // buffer of its own size with the terminator added.
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back(0);
        run_program(buf.data(), type, SETUP_NONE);
        std::ifstream in(scratch + "/KEPT");
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, word + "|end|");
        // Removed so that the next exec type cannot pass on the output of this one.
        std::filesystem::remove(scratch + "/KEPT");
    }
}

TEST_F(RunProgramTest, SwitchRunsThroughTheExecutorOnAClearedScreen) {
    record_waits();
    // For a swapped run the result is the executor's own, 0 for success; the status of the child,
    // 7, is fetched separately.
    EXPECT_EQ(run("rc 7", EXEC_SWITCH, 1), 0);
    EXPECT_EQ(swap_child_exit_code(), 7);
    EXPECT_TRUE(waits.empty());   // no key bar after a swapped run
    EXPECT_EQ(top_lines(2), "Swapping Enabled\n\n");
    EXPECT_TRUE(cursor_hidden());

    // Setup 20 writes nothing at all.
    pattern();
    before_ = snapshot();
    EXPECT_EQ(run("rc 2", EXEC_SWITCH, SETUP_NONE), 0);
    EXPECT_EQ(swap_child_exit_code(), 2);
    EXPECT_EQ(snapshot(), before_);
}

TEST_F(RunProgramTest, SpawnSwitchFallsBackToTheExecutorWithTheWholeCommand) {
    script("bin/two", "exit $(( $1 + $2 ))");
    // Found and run by the spawn: its own exit status.
    EXPECT_EQ(run("two 1 2", EXEC_SPAWN_SWITCH, SETUP_CLEAR), 3);
    EXPECT_EQ(top_lines(1), "\n");
    // Not found by the spawn: the command processor gets the whole line.
    EXPECT_EQ(run("NOSUCH.EXE 1 2", EXEC_SPAWN_SWITCH, SETUP_CLEAR), 0);
    EXPECT_EQ(top_lines(1), "Swapping Enabled\n");
    // The executor itself succeeded, so the failed command shows in the child's code and not in
    // the result.
    EXPECT_EQ(swap_child_exit_code(), 0xFFFF);
}

class RunProgramSmallMemoryTest : public RunProgramTest {
protected:
    pc::Settings machine() override {
        pc::Settings s;
        s.conventional_kb = 200;   // TRUX leaves too little for a program beside it
        return s;
    }
};

TEST_F(RunProgramSmallMemoryTest, SpawnSwitchOfAProgramTooLargeToLoadBesideTruxIsSwapped) {
    script("bin/two", "exit $(( $1 + $2 ))");
    // The plain spawn shows that the program does not fit beside TRUX. The same command with the
    // fallback is then swapped, so the sum 3 arrives as the child's code while the result is 0.
    EXPECT_EQ(run("two 1 2", EXEC_SPAWN, SETUP_NONE), -1);
    EXPECT_EQ(run("two 1 2", EXEC_SPAWN_SWITCH, SETUP_CLEAR), 0);
    EXPECT_EQ(swap_child_exit_code(), 3);
    EXPECT_EQ(top_lines(1), "Swapping Enabled\n");
}

TEST_F(RunProgramTest, TraceOneAroundASwappedRun) {
    std::strcpy(trace_setting, "1");
    record_waits();
    EXPECT_EQ(run("rc 5", EXEC_SWITCH, 1), 0);
    // The trace lines, two keys after the run, one after its figures, one
    // after rc1.
    EXPECT_EQ(waits.size(), 5u);
    std::string screen = top_lines(24);
    // Compared letter for letter, so the expected text must change together with the message.
    EXPECT_NE(screen.find("Trace=1 rc from swtich=0\nTrace=1 rc from childret=5\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Trace=1 rc1=0\n"), std::string::npos) << screen;
}

TEST_F(RunProgramTest, ARefusalByTheExecutorGivesThePageOutReport) {
    // A resident program loaded after TRUX owns the timer interrupt: its
    // handler would be written out with the rest.
    FarPtr resident = dos_farmalloc(256);
    ASSERT_FALSE(resident.is_null());
    FarPtr timer = dos_get_vector(0x08);
    // Points the timer vector into a block allocated after start-up, which is what makes the
    // executor refuse.
    dos_set_vector(0x08, resident);
    record_waits();
    EXPECT_EQ(run("mark T:\\RAN", EXEC_SWITCH, 1), -1);
    // The block holds no handler code, so the real timer vector is put back straight after the run
    // and before the results are checked.
    dos_set_vector(0x08, timer);
    EXPECT_FALSE(exists("RAN"));
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(top_lines(6),
              "Swapping Enabled\n\nUnable to page out TRUX reason code = 2061\n"
              "Attempting to execute the following program:\nmark T:\\RAN\n"
              "Please make a note of this error and contact the author\n");
}

class RunProgramEmsTest : public RunProgramTest {
protected:
    pc::Settings machine() override {
        pc::Settings s;
        s.ems_kb = 256;
        return s;
    }
};

TEST_F(RunProgramEmsTest, TheScreenStorePagesAreMappedBackAfterTheChild) {
    ASSERT_TRUE(screen_store_try('E'));
    uint16_t handle = screen_store_state.ems_handle;
    uint8_t* frame = pc::at(0xE000, 0);
    // Marks the first and the last of the four 16 KB pages in the frame; the last one starts 49152
    // bytes in.
    std::memcpy(frame, "AREA0", 5);
    std::memcpy(frame + 3 * 16384, "PAGE3", 5);
    // Something maps other pages in while the map is saved...
    ASSERT_EQ(ems_map(0, 0xFFFF, handle), 0);
    std::memset(frame, 0, 16384);
    ASSERT_EQ(ems_map(3, 0, handle), 0);
    EXPECT_EQ(run("rc 0", EXEC_SPAWN, SETUP_NONE), 0);
    // ... and the store's own pages are back in their places afterwards.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), 5), "AREA0");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(frame + 3 * 16384), 5), "PAGE3");
}

TEST_F(RunProgramEmsTest, AnEmsFailureAroundTheChildEndsTrux) {
    ASSERT_TRUE(screen_store_try('E'));
    // The driver keeps one saved map for a handle, so the save that run_program makes before the
    // child fails with status 8Dh.
    ASSERT_EQ(ems_save_map(screen_store_state.ems_handle), 0);   // a second save is refused
    record_waits();
    // Stays -1 if run returns normally, so a missing exit fails the check for code 1.
    int code = -1;
    try {
        run("mark T:\\RAN", EXEC_SPAWN, SETUP_NONE);
    } catch (const pc::ProcessExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ems_last_status, 0x8D);
    EXPECT_FALSE(exists("RAN"));
}

TEST_F(RunProgramTest, DosShellRunsComspecAndAltF10StartsInTheExtractionDirectory) {
    std::filesystem::create_directories(scratch + "/ex");
    std::filesystem::create_directories(scratch + "/home");
    ASSERT_EQ(change_dir("T:\\HOME"), 0);
    std::strcpy(extraction_dir, "T:\\EX\\");
    // A COMSPEC that leaves a mark where it runs.
    rt_putenv("COMSPEC=T:\\BIN\\mark SHELL.RAN");
    // The mark has a relative name, so the directory in which it appears is the one the shell was
    // started in. Afterwards the current directory must be HOME again.
    EXPECT_EQ(dos_shell(true), 0);
    EXPECT_TRUE(exists("ex/SHELL.RAN"));
    EXPECT_FALSE(exists("home/SHELL.RAN"));
    char cwd[68] = "";
    EXPECT_EQ(dos_get_cwd(0, cwd), 0);
    EXPECT_STREQ(cwd, "HOME");
    EXPECT_EQ(dos_shell(false), 0);
    EXPECT_TRUE(exists("home/SHELL.RAN"));
    // The shell always gets a cleared screen.
    EXPECT_EQ(text(12, 0, 80), std::string(80, ' '));

    // Without this the mark of the previous shell would hide whether the refused one ran.
    std::filesystem::remove(scratch + "/home/SHELL.RAN");
    cfg().dos_shell_allowed = 'N';
    pattern();
    before_ = snapshot();
    EXPECT_EQ(dos_shell(false), 0);
    EXPECT_FALSE(exists("home/SHELL.RAN"));
    EXPECT_EQ(snapshot(), before_);
}

}  // namespace
