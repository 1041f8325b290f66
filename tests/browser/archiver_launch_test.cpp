/*
 * Checks how the launchers turn a prepared command line into a program run, and what they report
 * when nothing may or can be run. A test names the programs with use_traced(), picks the operation
 * with set_context(), fills the line with build_command() and then calls run_add(), run_extract()
 * or run_sfx(). A hook called at each wait for a key copies what is on show into cmd, exec_type,
 * setup and boxes, which the checks then read. Where a real exit status matters, the test turns
 * tracing off and lets a small script stand as the archiver. A launch clears the context, so
 * set_context() and build_command() come again before the next one.
 */
#include "browser/archiver_launch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "builder_fixture.h"
#include "exec/run_program.h"
#include "pc/bios/keyboard.h"
#include "config/config_block.h"
#include "ui/key_script.h"

namespace {

// A BIOS key word: scan code 0x1C in the high byte, carriage return 0x0D in the low one.
constexpr uint16_t kEnter = 0x1C0D;

// The launchers with TRACE=2: run_program shows what it would run (the
// command, the exec type, the screen setup) and runs nothing. Every wait
// is answered with Enter, and the boxes shown meanwhile are noted.
class LaunchTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        pc::headless()->taken = true;
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it must be gone before the fixture is.
        pc::headless()->on_starved = nullptr;
        pc::headless()->taken = false;
        std::strcpy(trace_setting, "N");
        BuilderTest::TearDown();
    }
    // `d` with every program of the configuration named "tool", found in
    // T:\BIN.
    void use_traced(Def d, const std::function<void(ConfigBlock&)>& edit = nullptr) {
        // With one name in all the program fields, whichever definition a test picks leads to the
        // same bin/tool.
        use(d, [&](ConfigBlock& c) {
            for (char* f : {c.pkzip_program, c.pkunzip_program, c.arj_program, c.lha_program, c.hap_program,
                            c.pah_program, c.uc_program, c.sqz_program, c.rar_program, c.pkpak_program,
                            c.pkunpak_program, c.zoo_program, c.zip_sfx_program})
                std::strcpy(f, "tool");
            // Runs last, so a test's own change wins over the common setup.
            if (edit) edit(c);
        });
        // EXPAND is not among the configured programs; its full path is kept apart and has to be
        // set here.
        std::strcpy(arc_expand_path(), "T:\\BIN\\EXPAND.EXE");
        script("bin/tool", "exit 0");
        put_file("bin/EXPAND.EXE", "");
        std::strcpy(trace_setting, "2");
        // Tests call this once for each turn of a loop, so boxes of the turn before must not be
        // left over.
        boxes.clear();
        // Notes the screen first and only then sends Enter, because the key ends the wait and the
        // box may be gone after it.
        pc::headless()->on_starved = [this] {
            note_screen();
            pc::key_stuff(kEnter);
        };
    }
    // What the screen shows while a key is awaited: the trace's lines, the
    // error box's lines.
    void note_screen() {
        // The trace reaches the screen once something was drawn there, else
        // the console.
        std::vector<std::string> lines;
        // Screen rows go in before console lines. take() overwrites, so when both hold the same
        // heading the console's value stays.
        for (int r = 0; r < 25; ++r) lines.push_back(text(r, 0, 80));
        std::istringstream console(pc::headless()->console_output);
        for (std::string l; std::getline(console, l);) {
            while (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        // Emptied once read, or the next wait would note the same lines again.
        pc::headless()->console_output.clear();
        for (const std::string& l : lines) {
            // Copies what follows the heading up to the end of the line, less trailing blanks and
            // 0xB3, the vertical frame line of code page 437. "EXEC type is SPAWN" followed by
            // blanks gives "SPAWN". A line without the heading leaves the old value alone, so a
            // value seen at one wait lasts through later ones.
            auto take = [&](const char* head, std::string& into) {
                size_t at = l.find(head);
                if (at == std::string::npos) return;
                std::string v = l.substr(at + std::strlen(head));
                while (!v.empty() && (v.back() == ' ' || static_cast<unsigned char>(v.back()) == 0xB3)) v.pop_back();
                into = v;
            };
            take("cmd=", cmd);
            take("EXEC type is ", exec_type);
            take("Screen-setup=", setup);
            // A fresh string for each line: still empty afterwards means this line held no error
            // code.
            std::string box;
            take("ERROR CODE=", box);
            if (!box.empty()) boxes.push_back("ERROR CODE=" + box);
        }
        // A box with an error code on row 1 was already noted by the loop above, so only boxes
        // with a plain message are taken here.
        if (text(0, 0, 80).find("ERROR MESSAGE") != std::string::npos && text(1, 0, 80).find("ERROR CODE") == std::string::npos) {
            std::string a = text(1, 1, 78), b = text(2, 1, 78);
            auto trim = [](std::string s) {
                size_t f = s.find_first_not_of(' ');
                if (f == std::string::npos) return std::string();
                return s.substr(f, s.find_last_not_of(' ') - f + 1);
            };
            // Both text lines become one string, such as "Function not supported / by this
            // compression PGM", which the tests compare whole.
            boxes.push_back(trim(a) + " / " + trim(b));
        }
        if (text(2, 0, 80).find("Program tool") != std::string::npos) boxes.push_back(text(2, 1, 40));
    }
    // Called between build_command() and a launch, it leaves only what the launch itself shows.
    void reset_seen() {
        cmd.clear();
        exec_type.clear();
        setup.clear();
        boxes.clear();
    }

    std::string cmd, exec_type, setup;
    std::vector<std::string> boxes;
};

// Which exec type and screen setup each kind runs with.
TEST_F(LaunchTest, ExecTypesAndSetups) {
    struct Case {
        const char* what;
        Def def;
        bool add;   // run_add, else run_extract
        // The setup handed to the launcher. It need not be the one used: a swapped run given 0
        // shows 11.
        int caller_setup;
        std::function<void(ConfigBlock&)> edit;
        const char* type;
        const char* setup;
    };
    // A spawned run keeps the caller's setup, as the ZIP extract does with 1, and a swapped one
    // given 0 shows 11. Asking for the command processor gives 20 and turns SPAWN into SYSTEM, but
    // the alternative ZIP still swaps. RAR differs by direction: it swaps to add and spawns to
    // extract.
    const Case cases[] = {
        {"ZIP add", Def::zip110, true, 0, nullptr, "SPAWN", "0"},
        {"ZIP extract", Def::zip110, false, 1, nullptr, "SPAWN", "1"},
        {"alternative ZIP add", Def::zip_alt, true, 0, nullptr, "SWITCH", "11"},
        {"alternative ZIP extract", Def::zip_alt, false, 0, nullptr, "SWITCH", "11"},
        {"ARJ", Def::arj, true, 0, nullptr, "SPAWN", "0"},
        {"UC2 add", Def::uc2, true, 0, nullptr, "SWITCH", "11"},
        {"HAP extract", Def::hap, false, 0, nullptr, "SWITCH", "11"},
        {"SQZ extract", Def::sqz, false, 0, nullptr, "SWITCH", "11"},
        {"RAR add", Def::rar, true, 0, nullptr, "SWITCH", "11"},
        {"RAR extract", Def::rar, false, 0, nullptr, "SPAWN", "0"},
        {"LZH with the pause", Def::lzh, true, 0, [](ConfigBlock& c) { c.pause_after_archiver = 1; }, "SWITCH", "11"},
        {"add through the command processor", Def::arj, true, kSetupCommandProcessor, nullptr, "SYSTEM", "20"},
        {"alternative ZIP through the command processor", Def::zip_alt, true, kSetupCommandProcessor, nullptr,
         "SWITCH", "20"},
        // The verbose list of any kind goes through the command processor,
        // whose pipe gives the listing to the viewer.
        {"ARJ verbose list", Def::arj, false, kSetupCommandProcessor, nullptr, "SYSTEM", "20"},
        {"ZOO verbose list", Def::zoo, false, kSetupCommandProcessor, nullptr, "SYSTEM", "20"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        use_traced(k.def, k.edit);
        set_context(k.add ? Op::add : Op::extract);
        // A null command would be refused with status 1 before an exec type is chosen, so a
        // definition that lacks this operation gets a dummy one.
        if (!op_context.command) op_context.command = "x";
        build_command("T:\\A.X", k.add ? nullptr : "T:\\OUT\\", "A", nullptr, k.add ? OP_CLASS_ADD : OP_CLASS_EXTRACT);
        reset_seen();
        int status = k.add ? run_add(k.caller_setup) : run_extract(k.caller_setup);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(exec_type, k.type);
        EXPECT_EQ(setup, k.setup);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(LaunchTest, ArjSwapsWhenMemoryIsShort) {
    use_traced(Def::arj);
    // Hold all but a little of the free conventional memory.
    uint16_t largest = 0, seg = 0;
    // Always refused: asked for the size of the largest block only.
    (void)dos_alloc(0xFFFF, seg, &largest);
    // DOS counts memory in paragraphs of 16 bytes, so 300000 / 16 = 18750 paragraphs are left free
    // in the largest block.
    uint16_t keep = static_cast<uint16_t>(largest - (300000 / 16));
    ASSERT_EQ(dos_alloc(keep, seg), 0);
    set_context(Op::test);
    build_command("T:\\A.ARJ", nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    run_extract(0);
    // The same definition is spawned in the table above; only the memory held here makes the
    // difference.
    EXPECT_EQ(exec_type, "SWITCH");
    // Given back so that later launches find their memory again.
    EXPECT_EQ(dos_free(seg), 0);
}

TEST_F(LaunchTest, NullCommandRunsNothing) {
    struct Case {
        Def def;
        Op op;
    };
    const Case cases[] = {{Def::uc2, Op::freshen}, {Def::lzh, Op::vlist}, {Def::zip110, Op::alt_test},
                          {Def::hap, Op::move}};
    for (const Case& k : cases) {
        SCOPED_TRACE(def_name(k.def));
        use_traced(k.def);
        set_context(k.op);
        // The case is only worth running if the definition really has no command for this
        // operation.
        ASSERT_EQ(op_context.command, nullptr);
        build_command("T:\\A.X", nullptr, "A", nullptr, op_class(k.op));
        reset_seen();
        // The launcher has to match the class the line was built for.
        int status = op_class(k.op) == OP_CLASS_ADD ? run_add(0) : run_extract(0);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(cmd, "");
        // Compares the whole list, so exactly one box may appear.
        EXPECT_EQ(boxes, (std::vector<std::string>{"Function not supported / by this compression PGM"}));
    }
}

// The Windows-compressed record has no command, yet its files expand.
TEST_F(LaunchTest, WindowsRecordRunsExpand) {
    use_traced(Def::windows);
    KeyScript keys;
    // The name SETUP.TX_ does not tell the last letter of the extension; the T typed here
    // completes it, as the SETUP.TXT in the command shows.
    keys.text("T");
    build_command("T:\\ARC\\SETUP.TX_", "T:\\OUT\\", "SETUP.TX_", nullptr, OP_CLASS_EXTRACT);
    // The typed letter serves the build; from here on the waits are to be noted and answered with
    // Enter again.
    pc::headless()->on_starved = [this] {
        note_screen();
        pc::key_stuff(kEnter);
    };
    EXPECT_EQ(run_extract(0), 0);
    EXPECT_EQ(cmd, "T:\\BIN\\EXPAND.EXE T:\\ARC\\SETUP.TX_ T:\\OUT\\SETUP.TXT");
    EXPECT_EQ(exec_type, "SPAWN");
    // Without EXPAND nothing runs.
    arc_expand_path()[0] = 0;
    KeyScript again;
    again.text("T");
    build_command("T:\\ARC\\SETUP.TX_", "T:\\OUT\\", "SETUP.TX_", nullptr, OP_CLASS_EXTRACT);
    pc::headless()->on_starved = [this] {
        note_screen();
        pc::key_stuff(kEnter);
    };
    reset_seen();
    EXPECT_EQ(run_extract(0), 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Program to process compressed / file not found or defined."}));
    // Other operations on it stay unsupported.
    set_context(Op::test);
    build_command("T:\\ARC\\SETUP.TX_", nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    reset_seen();
    EXPECT_EQ(run_extract(0), 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Function not supported / by this compression PGM"}));
}

// PKZIP before 2.04 is given no memory switches; PKUNZIP 2.04 keeps them.
TEST_F(LaunchTest, OldPkzipLosesTheMemorySwitches) {
    // The two versions are set apart on purpose: an old packer beside an unpacker of 2.04, so each
    // must be judged by its own.
    use_traced(Def::zip110, [](ConfigBlock& c) { c.pkunzip_version = 204; });
    set_context(Op::add);
    build_command("T:\\A.ZIP", nullptr, "T:\\SRC\\--", nullptr, OP_CLASS_ADD, ARG_FILE_SPECS);
    run_add(0);
    EXPECT_EQ(cmd, "T:\\BIN\\tool  -a T:\\A.ZIP T:\\SRC\\--");
    set_context(Op::extract);
    // A member name that starts with a dash would read as a switch. It is passed with "?" for its
    // first character, and in quotes because of its trailing blank.
    build_command("T:\\A.ZIP", "T:\\OUT\\", "-- ", nullptr, OP_CLASS_EXTRACT);
    run_extract(0);
    // The first three switches are the ones kept for PKUNZIP; the add line above has none of them.
    EXPECT_EQ(cmd, "T:\\BIN\\tool -) -+ -- -e T:\\A.ZIP \"?- \"");
}

TEST_F(LaunchTest, FailuresShowTheArchiverErrorBox) {
    use_traced(Def::arj);
    // With tracing on, the script would not be run and there would be no exit status to report.
    std::strcpy(trace_setting, "N");
    script("bin/tool", "exit 3");
    set_context(Op::test);
    build_command("T:\\A.ARJ", nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    EXPECT_EQ(run_extract(SETUP_NONE), 3);
    EXPECT_EQ(boxes, (std::vector<std::string>{"ERROR CODE=3"}));
    // A program that is nowhere to be found.
    std::strcpy(cfg().arj_program, "absent");
    set_context(Op::test);
    build_command("T:\\A.ARJ", nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    reset_seen();
    // The launcher's own value for a program that could not be started, apart from the archiver's
    // exit status returned above.
    EXPECT_EQ(run_extract(SETUP_NONE), -1);
    // Only the first box is compared; others may follow it.
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ERROR CODE=-1");
}

TEST_F(LaunchTest, FailedBuildsRunNothing) {
    use_traced(Def::arj);
    set_context(Op::extract);
    build_command("T:\\A.ARJ", "T:\\NONE\\", "A", nullptr, OP_CLASS_EXTRACT);
    // The build failed on the missing directory, and the launcher answers with 1 instead of
    // running a half-made line.
    EXPECT_EQ(run_extract(0), 1);
    EXPECT_EQ(cmd, "");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Specified Directory does not Exist / T:\\NONE\\"}));
    set_context(Op::del);
    build_command("T:\\A.ARJ", nullptr, "A\rB", nullptr, OP_CLASS_ADD);
    // Cleared after the build, so the box checked below is one noted during run_add().
    reset_seen();
    EXPECT_EQ(run_add(0), 1);
    EXPECT_EQ(cmd, "");
    EXPECT_EQ(boxes, (std::vector<std::string>{"A name holds a line end: / no archiver can be given it"}));
}

TEST_F(LaunchTest, SelfExtractorsOtherThanZipAndArjAreNotChanged) {
    struct Case {
        char kind;
        bool refused;
    };
    for (Case k : {Case{KIND_ZIP, false}, Case{KIND_ARJ, false}, Case{KIND_LZH, true}}) {
        SCOPED_TRACE(k.kind);
        use_traced(Def::arj);
        sfx_row = 0;
        // Row 0 stands for no self-extractor, so the search starts at 1 and ends at the row whose
        // offset is 0. If several rows have the kind, the last one is kept.
        for (int r = 1; SfxProbeTable[r].offset; ++r)
            if (SfxProbeTable[r].kind == k.kind) sfx_row = r;
        ASSERT_NE(sfx_row, 0);
        set_context(Op::del);
        build_command("T:\\A.EXE", nullptr, "A", nullptr, OP_CLASS_ADD);
        // This is a delete, which changes the self-extractor itself: ZIP and ARJ kinds give 0, the
        // LZH kind gives 1 with one box.
        EXPECT_EQ(run_add(0), k.refused ? 1 : 0);
        EXPECT_EQ(boxes.empty(), !k.refused);
        if (k.refused) {
            EXPECT_EQ(boxes[0], "Function not supported / for this type SFX file");
        }
        // Copying members into it suspends the check.
        sfx_check_suspended = true;
        set_context(Op::add);
        build_command("T:\\A.EXE", nullptr, "*.*", nullptr, OP_CLASS_ADD);
        reset_seen();
        EXPECT_EQ(run_add(0), 0);
        // Left on, it would let the LZH turn pass where a refusal is expected.
        sfx_check_suspended = false;
    }
}

TEST_F(LaunchTest, SelfExtractorMaker) {
    use_traced(Def::arj);
    build_command("T:\\A.ARJ", "T:\\", nullptr, nullptr, OP_CLASS_SFX);
    EXPECT_EQ(run_sfx(), 0);
    EXPECT_EQ(cmd, "T:\\BIN\\tool  f -je T:\\A.ARJ");
    EXPECT_EQ(exec_type, "SPAWN");
    EXPECT_EQ(setup, "0");
}

TEST_F(LaunchTest, PauseAfterASwappedExtract) {
    use_traced(Def::hap);
    std::vector<std::string> shown;
    set_context(Op::test);
    build_command("T:\\A.HAP", nullptr, "*.*", nullptr, OP_CLASS_OTHER);
    // Takes the place of the hook from use_traced(), since the line looked for here is not one
    // that note_screen() keeps.
    pc::headless()->on_starved = [&] {
        for (int r = 0; r < 25; ++r)
            if (text(r, 0, 80).find("Pausing to view results") != std::string::npos) shown.push_back(text(r, 0, 51));
        pc::key_stuff(kEnter);
    };
    EXPECT_EQ(run_extract(kSetupPauseAfterSwitch), 0);
    // One entry only: the launcher must wait with this line on show exactly once.
    EXPECT_EQ(shown, (std::vector<std::string>{"Pausing to view results - Press any key to continue"}));
}

TEST_F(LaunchTest, ContextIsResetAfterEveryLaunch) {
    use_traced(Def::arj);
    copy_text(password, sizeof password, "PW");
    set_context(Op::add);
    // Set before the build like the context, and meant for one launch only, as the last check
    // shows.
    std::strcpy(pending_member_version, "2");
    build_command("T:\\A.ARJ", nullptr, "*.*", nullptr, OP_CLASS_ADD);
    run_add(0);
    EXPECT_EQ(op_context.command, nullptr);
    EXPECT_EQ(op_context.option1, nullptr);
    EXPECT_EQ(op_context.work_switch, nullptr);
    // Unlike the pointers above, this one is not nulled: the context goes back to the global
    // password, so the next operation has it too.
    EXPECT_EQ(op_context.password, password);
    EXPECT_EQ(pending_member_version[0], 0);
}

// The verbose list's pipe into the viewer, found as a configured program.
TEST_F(LaunchTest, VerboseListPipesIntoTheViewer) {
    use_traced(Def::arj);
    script("bin/viewer", "cat > /dev/null");
    set_context(Op::vlist);
    build_command("T:\\A.ARJ", nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    ASSERT_TRUE(command_line_pipe_to_viewer("viewer#/x"));
    // A pipe needs the command processor to carry it out, so the list is launched with this setup.
    run_extract(kSetupCommandProcessor);
    EXPECT_EQ(cmd, "T:\\BIN\\tool v T:\\A.ARJ | T:\\BIN\\viewer /s");
    EXPECT_EQ(exec_type, "SYSTEM");
    set_context(Op::vlist);
    build_command("T:\\A.ARJ", nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    // A viewer that can not be found gives false and leaves the line as it was built, with no
    // half-written pipe at its end.
    EXPECT_FALSE(command_line_pipe_to_viewer("nowhere"));
    EXPECT_EQ(command_line_text(), "v T:\\A.ARJ ");
}

}  // namespace

namespace {

// Real runs: a program left in the directory an archiver runs in, under
// the archiver's name, never runs in its place, spawned or swapped.
TEST_F(LaunchTest, AProgramPlantedInTheRunDirectoryNeverRuns) {
    for (Def d : {Def::arj, Def::zip_alt}) {
        SCOPED_TRACE(def_name(d));
        use_traced(d);
        // Needed inside the loop, because use_traced() turns tracing on again at each turn.
        std::strcpy(trace_setting, "N");
        put_file("out/TOOL.BAT", "@echo planted > T:\\PLANTED\r\n");
        // Each script only creates a marker file, so the files found afterwards tell which program
        // ran.
        script("out/tool", ": > '" + scratch + "/PLANTED'");
        script("bin/tool", ": > '" + scratch + "/RAN'");
        set_context(Op::extract);
        build_command("T:\\A.X", "T:\\OUT\\", "A", nullptr, OP_CLASS_EXTRACT);
        // The test proves something only if the run really starts in the directory that holds the
        // planted programs.
        ASSERT_EQ(cwd(), "T:\\OUT");
        EXPECT_EQ(run_extract(SETUP_NONE), 0);
        EXPECT_TRUE(std::filesystem::exists(scratch + "/RAN"));
        EXPECT_FALSE(std::filesystem::exists(scratch + "/PLANTED"));
        // With the archiver gone, the one in the directory still does not run.
        std::filesystem::remove(scratch + "/bin/tool");
        set_context(Op::extract);
        build_command("T:\\A.X", "T:\\OUT\\", "A", nullptr, OP_CLASS_EXTRACT);
        EXPECT_EQ(run_extract(SETUP_NONE), -1);
        EXPECT_FALSE(std::filesystem::exists(scratch + "/PLANTED"));
        // Removed so that the next definition has to create its own marker.
        std::filesystem::remove(scratch + "/RAN");
    }
}

// A swapped archiver's failure is its own exit status, not the executor's.
TEST_F(LaunchTest, SwappedArchiverFailureIsReported) {
    use_traced(Def::zip_alt);
    std::strcpy(trace_setting, "N");
    script("bin/tool", "exit 9");
    set_context(Op::test);
    build_command("T:\\A.ZIP", nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    // The alternative ZIP is run swapped, with another program in between, so the 9 must come
    // through from the archiver unchanged.
    EXPECT_EQ(run_extract(0), 9);
    EXPECT_EQ(boxes, (std::vector<std::string>{"ERROR CODE=9"}));
}

}  // namespace
