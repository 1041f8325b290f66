/*
 * Runs command lines through rt_system and rt_spawn and judges them by what the programs leave in
 * OUT.TXT, by exit codes, by console text and by the recorded ends of processes. Small helper
 * programs such as ARGS, which prints its arguments in brackets, make visible what reached the
 * host side. The tables remove OUT.TXT before each case where it is the result, so that an earlier
 * case cannot supply it. The prompt converters are tested directly, and the last test boots the
 * machine itself to look at COMSPEC.
 */
#include "pc/shell/command_processor.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "exec_fixture.h"
#include "pc/dos/dos_exec.h"
#include "pc/machine.h"

namespace {

class CommandTest : public ExecTest {};

// A blank before a redirection belongs to ECHO's text, so "two >>OUT.TXT" writes "two " with the
// blank. Paths with a drive letter reach the program in host form, even behind an option such as
// -d, while relative names pass as typed. NUL becomes /dev/null.
TEST_F(CommandTest, WordsRedirectionsPipesAndDevices) {
    put_file("IN.TXT", "line one\nline two\n");
    put_file("readme", "r");
    struct Case {
        std::vector<std::string> commands;
        std::string out;   // OUT.TXT afterwards
        int rc;            // of the last command
    } cases[] = {
        {{"ARGS a  b\tc >OUT.TXT"}, "[a]\n[b]\n[c]\n", 0},
        {{"ECHO hello>OUT.TXT"}, "hello\r\n", 0},
        {{"ECHO one>OUT.TXT", "ECHO two >>OUT.TXT"}, "one\r\ntwo \r\n", 0},
        {{"ECHO old>OUT.TXT", "ECHO new>OUT.TXT"}, "new\r\n", 0},
        {{"CATIN < IN.TXT > OUT.TXT"}, "line one\nline two\n", 0},
        {{"CATIN<D:\\IN.TXT>D:\\OUT.TXT"}, "line one\nline two\n", 0},
        {{"ARGS x y | UP > OUT.TXT"}, "[X]\n[Y]\n", 0},
        {{"ECHO abc| UP > OUT.TXT"}, "ABC\r\n", 0},
        {{"CATIN < IN.TXT | CATIN | UP >OUT.TXT"}, "LINE ONE\nLINE TWO\n", 0},
        {{"ECHO piped | ECHO last > OUT.TXT"}, "last \r\n", 0},
        {{"ARGS NUL -zNUL nul: > OUT.TXT"}, "[/dev/null]\n[-z/dev/null]\n[/dev/null]\n", 0},
        {{"ARGS rel\\name *.* -r > OUT.TXT"}, "[rel\\name]\n[*.*]\n[-r]\n", 0},
        {{"ARGS D:\\README. > OUT.TXT"}, "[" + host("readme") + "]\n", 0},
        {{"ARGS -dD:\\SUB\\ /ED:\\IN.TXT > OUT.TXT"},
         "[-d" + host("SUB/") + "]\n[/E" + host("IN.TXT") + "]\n", 0},
        {{"RC 7 > OUT.TXT"}, "", 7},
        {{"ARGS hidden > NUL"}, "<none>", 0},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(host("OUT.TXT"));
        // No case expects this value, so a command that never ran cannot match by chance.
        int rc = -2;
        for (const auto& cmd : c.commands) rc = rt_system(cmd.c_str());
        std::string got = host_exists("OUT.TXT") ? slurp("OUT.TXT") : "<none>";
        EXPECT_EQ(got, c.out) << c.commands.back();
        EXPECT_EQ(rc, c.rc) << c.commands.back();
    }
    // Output sent to NUL must go to the device and not to a host file of that name.
    EXPECT_FALSE(host_exists("NUL"));
    EXPECT_EQ(console(), "");
}

TEST_F(CommandTest, FailuresAreReportedAndRunNothing) {
    struct Case {
        const char* command;
        const char* message;
    } cases[] = {
        {"NOSUCH a b", "Bad command or file name\r\n"},
        {"CATIN < MISSING.TXT", "File not found\r\n"},
        {"ECHO x > Q:\\OUT.TXT", "File creation error\r\n"},
        {"ECHO x > *.TXT", "File creation error\r\n"},
        {"ARGS | | UP", "Syntax error\r\n"},
        {"ARGS >", "Syntax error\r\n"},
        {"ECHO x > FIFO", "File creation error\r\n"},
        {"CATIN < FIFO", "File not found\r\n"},
        {"ECHO x > SUB", "File creation error\r\n"},
    };
    // A host open of a FIFO can block until the other end is opened, so the redirection has to
    // refuse it. Without the FIFO in place, ECHO would simply create a file and the case would
    // prove nothing.
    ASSERT_EQ(mkfifo(host("FIFO").c_str(), 0600), 0);
    make_dir("SUB");
    for (const auto& c : cases) {
        // Both records grow from command to command, so they are emptied to leave just this case's
        // message and end.
        pc::headless()->console_output.clear();
        terminates.clear();
        EXPECT_EQ(rt_system(c.command), 1) << c.command;
        EXPECT_EQ(console(), c.message) << c.command;
        // Only the command processor's own end.
        EXPECT_EQ(terminates, std::vector<int>{1}) << c.command;
    }
}

TEST_F(CommandTest, ProgramsAreFoundTheDosWay) {
    script("bin/expand", "echo expand > OUT.TXT");
    put_file("bin/TOOL.BAT", "@ECHO tool %1> OUT.TXT\r\n");
    script("bin/both", "echo host > OUT.TXT");
    put_file("bin/BOTH.BAT", "@ECHO batch > OUT.TXT\r\n");
    // Shares its name with the helper in bin. Plain RC must find this one, while D:\BIN\RC names
    // the helper, which leaves no OUT.TXT.
    script("rc", "echo current > OUT.TXT");
    struct Case {
        const char* command;
        const char* out;
    } cases[] = {
        {"EXPAND.EXE X", "<none>"},     // never the host's extensionless program
        {"expand", "expand\n"},
        {"EXPAND", "expand\n"},
        {"tool arg", "tool arg\r\n"},   // .BAT tried after .COM and .EXE
        {"BOTH", "host\n"},             // the name as given comes first
        {"both.bat", "batch \r\n"},
        {"RC", "current\n"},            // the current directory before the PATH
        {"D:\\BIN\\RC 0", "<none>"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(host("OUT.TXT"));
        rt_system(c.command);
        EXPECT_EQ(host_exists("OUT.TXT") ? slurp("OUT.TXT") : "<none>", c.out) << c.command;
    }
}

TEST_F(CommandTest, HostNamesReachTheProgramWholeAndRunNothing) {
    // Real host names full of shell syntax. If a name ever went through a host shell unquoted, its
    // touch command would leave a file that the checks at the end look for.
    const std::string names[] = {"a b;c'd\".txt", "x b;touch pwned;'q\".txt", "$(touch pwned2)`id`&|<>.txt"};
    for (const auto& name : names) {
        put_file(name, "data");
        // The command line carries the DOS alias, and the program must still receive the full host
        // name.
        std::string d = dos(name);
        ASSERT_FALSE(d.empty());
        // Nothing the command line splits at.
        ASSERT_EQ(d.find_first_of(" \t;\"|<>"), std::string::npos) << d;
        EXPECT_EQ(rt_system(("ARGS " + d + " > OUT.TXT").c_str()), 0);
        EXPECT_EQ(slurp("OUT.TXT"), "[" + host(name) + "]\n");
    }
    EXPECT_FALSE(host_exists("pwned"));
    EXPECT_FALSE(host_exists("pwned2"));
    EXPECT_FALSE(host_exists("bin/pwned"));
}

TEST_F(CommandTest, AQuotedWordIsOneLiteralWordThatRunsAndRedirectsNothing) {
    put_file("IN.TXT", "in");
    put_file("Q.BAT", "@ARGS %1 %2 > OUT.TXT\r\n");
    // Each quoted word holds something that would act if it stood bare: a pipe, the three
    // redirections or a variable.
    const std::string hostile = "ARGS \"a|touch pwned\" \"x>file\" \"<IN.TXT\" \"y >> app\" \"%PATH%\" plain";
    struct Case {
        std::string command;
        std::string out;
    } cases[] = {
        {hostile + " > OUT.TXT", "[a|touch pwned]\n[x>file]\n[<IN.TXT]\n[y >> app]\n[%PATH%]\n[plain]\n"},
        {"\"ARGS\" \"say \"\"hi\"\"\" \"\" > OUT.TXT", "[say \"hi\"]\n[]\n"},
        {"ARGS \"D:\\IN.TXT\" > OUT.TXT", "[" + host("IN.TXT") + "]\n"},
        // A batch file's parameters keep their quotes where they are used.
        {"Q \"a|touch pwned\" \"b > c\"", "[a|touch pwned]\n[b > c]\n"},
        {"ECHO \"a|touch pwned\" \"x>file\"> OUT.TXT", "\"a|touch pwned\" \"x>file\"\r\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(host("OUT.TXT"));
        EXPECT_EQ(rt_system(c.command.c_str()), 0) << c.command;
        EXPECT_EQ(host_exists("OUT.TXT") ? slurp("OUT.TXT") : "<none>", c.out) << c.command;
    }
    // The same quoting must hold when a program is spawned directly, without a command line for
    // the command processor.
    EXPECT_EQ(rt_spawn("ARGS", "\"a|touch pwned\" \"x>file\""), 0);
    // Names that would appear if quoted text were obeyed: pwned from the touch, file from x>file,
    // app from y >> app and c from b > c.
    for (const char* made : {"pwned", "bin/pwned", "file", "app", "c", "PWNED", "FILE"})
        EXPECT_FALSE(host_exists(made)) << made;
    EXPECT_EQ(console(), "");
}

TEST_F(CommandTest, ListFilesReachTheProgramInHostForm) {
    put_file("my file.txt", "x");
    std::string d = dos("my file.txt");
    // Three kinds of entry: an existing file by its DOS alias, a relative name, and a full path to
    // a file that does not exist, with a trailing dot. The byte 0x1A is the DOS end-of-file mark
    // and must not reach the program.
    std::string list = d + "\r\nrel\\member.txt\r\n" + dos("") + "SUB\\NEW.TXT.\r\n\x1a";
    put_file("LIST.LST", list);
    // Drive paths turn into host paths, the relative name stays, the trailing dot goes and line
    // ends become plain newlines.
    std::string want = host("my file.txt") + "\nrel\\member.txt\n" + host("SUB/NEW.TXT") + "\n";
    for (const char* cmd : {"CATARG @D:\\LIST.LST > OUT.TXT", "CATARG !LIST.LST > OUT.TXT",
                            "CATIN -@ < D:\\LIST.LST > OUT.TXT"}) {
        std::filesystem::remove(host("OUT.TXT"));
        EXPECT_EQ(rt_system(cmd), 0) << cmd;
        EXPECT_EQ(slurp("OUT.TXT"), want) << cmd;
    }
    // Without -@ the input is passed as it is.
    rt_system("CATIN < LIST.LST > OUT.TXT");
    EXPECT_EQ(slurp("OUT.TXT"), list);
    // The conversion must work on a copy and leave the user's list unchanged.
    EXPECT_EQ(slurp("LIST.LST"), list);
    // The copy the program read is gone afterwards.
    script("bin/where", "printf '%s' \"$1\"");
    // WHERE prints its own argument, which reveals the path of the copy it was given; the part
    // after the @ is looked up once the command is over.
    rt_system("WHERE @LIST.LST > OUT.TXT");
    std::string copy = slurp("OUT.TXT");
    ASSERT_EQ(copy[0], '@');
    EXPECT_NE(copy.find("LIST.LST"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(copy.substr(1)));
}

TEST_F(CommandTest, BatchFilesRunLineByLine) {
    put_file("RUN.BAT",
             "@ECHO OFF\r\nREM nothing > REM.TXT\r\n:label\r\nRC 3\r\nARGS %1 %0 100%% %where% %NONE% >> OUT.TXT\r\nRC 5\r\n");
    rt_putenv("WHERE=D:\\BIN");
    terminates.clear();
    EXPECT_EQ(rt_system("RUN first"), 5);
    // RC 3, ARGS and RC 5 end with 3, 0 and 5, and the command processor then ends with the last
    // code, 5. ECHO, REM and the label start no program and so add no end.
    EXPECT_EQ(terminates, (std::vector<int>{3, 0, 5, 5}));
    // The variable is found although it is written in lower case, its DOS path arrives in host
    // form, a doubled percent sign gives one, and the unset name leaves no argument at all.
    EXPECT_EQ(slurp("OUT.TXT"), "[first]\n[RUN]\n[100%]\n[" + host("bin") + "]\n");
    EXPECT_FALSE(host_exists("REM.TXT"));
    EXPECT_EQ(console(), "");

    // Echo on shows each line behind the prompt; @ hides one; a batch file
    // named on a line takes over; EXIT ends it all.
    put_file("A.BAT", "ECHO from a\r\n@ECHO hidden\r\nB x\r\nECHO never\r\n");
    put_file("B.BAT", "ECHO from b %1\r\nEXIT\r\nECHO never\r\n");
    pc::headless()->console_output.clear();
    rt_putenv("PROMPT=$N$G");
    rt_system("A");
    EXPECT_EQ(console(), "D>ECHO from a\r\nfrom a\r\nhidden\r\nD>B x\r\nD>ECHO from b x\r\nfrom b x\r\nD>EXIT\r\n");
}

TEST_F(CommandTest, NestedCommandProcessorsAndTheirEnds) {
    terminates.clear();
    EXPECT_EQ(rt_system("COMMAND /C RC 4"), 4);
    // Ends come from the inside out: RC, the inner command processor and the outer one, each
    // passing on code 4.
    EXPECT_EQ(terminates, (std::vector<int>{4, 4, 4}));
    terminates.clear();
    EXPECT_EQ(rt_system("COMMAND /C NOSUCH"), 1);
    EXPECT_EQ(terminates, (std::vector<int>{1, 1}));
    // Each end is reported with the ending program's PSP current.
    EXPECT_NE(terminate_psps[0], terminate_psps[1]);
    EXPECT_NE(terminate_psps[1], pc::process().psp_seg);
    // A command processor running itself gives up when it nests too deep.
    put_file("LOOP.BAT", "COMMAND /C LOOP\r\n");
    // The failure at the deepest level comes back out through the nested processors as code 1.
    EXPECT_EQ(rt_system("LOOP"), 1);
    EXPECT_NE(console().find("Program too big to fit in memory"), std::string::npos);
}

TEST_F(CommandTest, RuntimeCallsAndTheirErrors) {
    // With no command, the call just asks whether a command processor can be found. It is asked
    // again below, once COMSPEC names a missing file, and must then give 0.
    EXPECT_NE(rt_system(nullptr), 0);
    EXPECT_EQ(rt_spawn("RC", "6"), 6);
    EXPECT_EQ(rt_spawn("D:\\BIN\\RC", "9"), 9);
    // -1 means that nothing was started, and rt_errno gives the reason; a program's own exit code
    // comes back as it is.
    EXPECT_EQ(rt_spawn("NOSUCH", ""), -1);
    EXPECT_EQ(rt_errno(), ENOENT);
    put_file("bin/TOOL.BAT", "@RC 2\r\n");
    EXPECT_EQ(rt_spawn("TOOL", ""), 2);
    uint16_t seg = 0;
    // Takes the largest free block but for 0x0200 paragraphs, 8 KB, too little to load a program.
    // It must be freed again, or the calls below would fail for lack of memory and not for the
    // reason they test.
    ASSERT_EQ(dos_alloc(static_cast<uint16_t>(dos_largest_free() - 0x0200), seg), 0);
    EXPECT_EQ(rt_spawn("RC", "1"), -1);
    EXPECT_EQ(rt_errno(), ENOMEM);
    EXPECT_EQ(dos_free(seg), 0);
    rt_putenv("COMSPEC=D:\\NONE\\COMMAND.COM");
    EXPECT_EQ(rt_system(nullptr), 0);
    // RC would have returned 1, so -1 shows that it was never reached.
    EXPECT_EQ(rt_system("RC 1"), -1);
    rt_putenv("COMSPEC=");
    EXPECT_EQ(rt_system("RC 1"), -1);
    EXPECT_EQ(rt_errno(), ENOENT);
}

TEST_F(CommandTest, InteractiveShellGetsThePromptAndEndsTheRun) {
    script("bin/fakesh", "printf '%s|%s|%s' \"$PS1\" \"$*\" \"$TRUX_SHELL_PROMPT\" > " + host("SHELL.OUT") + "; exit 3");
    rt_putenv(("SHELL=" + host("bin/fakesh")).c_str());
    rt_putenv("PROMPT=Type EXIT to return to TRUX$_$P$G");
    terminates.clear();
    EXPECT_EQ(rt_spawn("D:\\COMMAND.COM", ""), 3);
    // The shell gets the POSIX form of the prompt, where $PWD is left for the shell to expand, and
    // -i as its sole argument.
    EXPECT_EQ(slurp("SHELL.OUT"), "Type EXIT to return to TRUX\n$PWD>|-i|");
    EXPECT_EQ(terminates, (std::vector<int>{3, 3}));
}

// Bash has prompt escapes for the directory, time and date, so $P becomes \w and $t becomes \t.
// The POSIX form uses $PWD and leaves time and date out. It also drops backslashes, backquotes and
// literal dollar signs, which a shell could interpret when it expands the prompt. An unknown code
// and a lone $ at the end vanish in both.
TEST(ShellPrompt, DosPromptCodesBecomeTheShells) {
    struct Case {
        const char* dos;
        const char* bash;
        const char* posix;
    } cases[] = {
        {"Type EXIT to return to TRUX$_$P$G", "Type EXIT to return to TRUX\\n\\w>", "Type EXIT to return to TRUX\n$PWD>"},
        {"$$ $Q$L$B $t $D", "$ =<| \\t \\d", " =<|  "},
        {"back\\slash `x` $x$", "back\\\\slash `x` ", "backslash x "},
        {"$e[1m$h", "\\e[1m\\010", "[1m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::shell_prompt_bash(c.dos), c.bash) << c.dos;
        EXPECT_EQ(pc::shell_prompt_posix(c.dos), c.posix) << c.dos;
    }
}

TEST_F(CommandTest, BootNamesTheShippedCommandProcessor) {
    pc::Settings s;
    s.headless = true;
    pc::boot(s, {}, {"PATH=/usr/bin"});
    // An assertion that stops the test, because the next line builds a string from the pointer.
    ASSERT_NE(rt_getenv("COMSPEC"), nullptr);
    std::string cs = rt_getenv("COMSPEC");
    EXPECT_EQ(cs, pc::default_comspec());
    EXPECT_EQ(pc::host_path_of(cs.c_str()), pc::host_program_dir() + "/COMMAND.COM");
    std::vector<std::string> block;
    // The runtime's view is not enough: the environment block in the model's memory must hold the
    // same COMSPEC.
    ASSERT_TRUE(pc::environment_strings(pc::process().env_seg, block));
    EXPECT_NE(std::find(block.begin(), block.end(), "COMSPEC=" + cs), block.end());
    // A COMSPEC handed in at boot takes precedence over the default.
    pc::boot(s, {}, {"COMSPEC=C:\\DOS\\OTHER.COM"});
    EXPECT_STREQ(rt_getenv("COMSPEC"), "C:\\DOS\\OTHER.COM");
}

}  // namespace
