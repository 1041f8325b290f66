// Batch files through the command processor: parameters, labels, GOTO,
// CALL, SHIFT, IF, FOR, and the question after Ctrl-C.
#include "shell_fixture.h"

namespace {

class BatchFiles : public ShellTest {
protected:
    // Runs a batch file made of these lines (ECHO off) with its
    // parameters; what it showed.
    std::string batch(const std::string& lines, const std::string& params = "") {
        put_file("T.BAT", "@ECHO OFF\r\n" + lines);
        return run("T" + (params.empty() ? std::string() : " " + params));
    }
};

TEST_F(BatchFiles, Conditions) {
    put_file("HERE.TXT", "x");
    make_dir("SUB");
    struct Case {
        const char* line;
        const char* shown;
    } cases[] = {
        {"IF EXIST HERE.TXT ECHO yes", "yes\r\n"},
        {"IF EXIST H*.TXT ECHO yes", "yes\r\n"},
        {"IF EXIST NOPE.TXT ECHO yes", ""},
        {"IF NOT EXIST NOPE.TXT ECHO no", "no\r\n"},
        {"IF EXIST SUB ECHO dir", ""},               // EXIST finds files
        {"IF EXIST SUB\\NUL ECHO dir", "dir\r\n"},    // and dir\NUL the directory
        {"IF EXIST NOPE\\NUL ECHO dir", ""},
        {"RC 4\r\nIF ERRORLEVEL 4 ECHO 4", "4\r\n"},
        {"RC 4\r\nIF ERRORLEVEL 5 ECHO 5", ""},
        {"RC 4\r\nIF NOT ERRORLEVEL 5 ECHO below", "below\r\n"},
        {"IF %1==\"a b\" ECHO same", "same\r\n"},
        {"IF \"%3\"==\"\" ECHO none", "none\r\n"},
        {"IF %2==c ECHO c", "c\r\n"},
        {"IF %2 == c ECHO spaced", "spaced\r\n"},
        {"IF C==c ECHO case", ""},
        {"IF NOT %2==d ECHO not d", "not d\r\n"},
        {"IF ==c ECHO x", "Syntax error\r\n"},
        {"IF ERRORLEVEL x ECHO x", "Syntax error\r\n"},
        {"IF EXIST HERE.TXT", "Syntax error\r\n"},
        {"IF EXIST HERE.TXT IF NOT EXIST NOPE ECHO both", "both\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(batch(std::string(c.line) + "\r\n", "\"a b\" c"), c.shown) << c.line;
}

TEST_F(BatchFiles, ParametersShiftAndGoto) {
    EXPECT_EQ(batch(":loop\r\nIF \"%1\"==\"\" GOTO end\r\nECHO [%1]\r\nSHIFT\r\ngoto LOOP\r\n:end\r\nECHO %0 done\r\n",
                    "one two three"),
              "[one]\r\n[two]\r\n[three]\r\nthree done\r\n");
    // SHIFT moves %0 too; past %9 through it.
    EXPECT_EQ(batch("SHIFT\r\nSHIFT\r\nECHO %8 %9\r\n", "1 2 3 4 5 6 7 8 9 10 11"), "10 11\r\n");
    // A label's first eight characters count; a missing one ends the file.
    EXPECT_EQ(batch("GOTO :LONGLABEL1\r\nECHO skipped\r\n:LONGLABEL2\r\nECHO here\r\n"), "here\r\n");
    EXPECT_EQ(batch("GOTO nowhere\r\nECHO never\r\n"), "Label not found\r\n");
    // Percent signs.
    rt_putenv("WHO=you");
    EXPECT_EQ(batch("ECHO 100%% %WHO% %NONE%. %1\r\n", "p"), "100% you . p\r\n");
}

TEST_F(BatchFiles, CallComesBackAChainedBatchDoesNot) {
    put_file("SUBR.BAT", "@ECHO in subr %1\r\n");
    put_file("NEXT.BAT", "@ECHO in next %1\r\n");
    EXPECT_EQ(batch("CALL SUBR x\r\nECHO back\r\nNEXT y\r\nECHO never\r\n"), "in subr x\r\nback\r\nin next y\r\n");
    // CALL of a program runs it; ECHO's state is shared.
    EXPECT_EQ(batch("CALL RC 6\r\nIF ERRORLEVEL 6 ECHO six\r\n"), "six\r\n");
    put_file("ON.BAT", "@ECHO ON\r\n");
    rt_putenv("PROMPT=$N$G");
    EXPECT_EQ(batch("CALL ON\r\nREM now shown\r\n"), "D>REM now shown\r\n");
    // A batch file that calls itself for ever stops.
    put_file("SELF.BAT", "@CALL SELF\r\n");
    EXPECT_EQ(run("SELF"), "Insufficient memory\r\n");
    EXPECT_EQ(last_code, 1);
}

TEST_F(BatchFiles, ForOverASet) {
    put_file("A.TXT", "a");
    put_file("B.TXT", "b");
    put_file("SUB/C.TXT", "c");
    struct Case {
        const char* line;
        const char* shown;
    } cases[] = {
        {"FOR %%V IN (one two,three) DO ECHO [%%V]", "[one]\r\n[two]\r\n[three]\r\n"},
        {"FOR %%F IN (*.TXT SUB\\*.TXT) DO TYPE %%F", "abc"},
        {"FOR %%F IN (*.TXT) DO ECHO %%F", "A.TXT\r\nB.TXT\r\n"},
        {"FOR %%F IN (NONE*.TXT) DO ECHO %%F", ""},
        {"FOR %%Q IN (\"a b\" c) DO ECHO %%Q", "\"a b\"\r\nc\r\n"},
        {"FOR %%V IN (x) DO FOR %%W IN (y) DO ECHO z", "FOR cannot be nested\r\n"},
        {"FOR %%V IN x DO ECHO x", "Syntax error\r\n"},
        {"FOR %%V IN (x) ECHO x", "Syntax error\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(batch(std::string(c.line) + "\r\n"), c.shown) << c.line;
    // A quoted member stays one word where it is put (a word is quoted
    // when it begins with the quote, so a blank after the parenthesis).
    batch("FOR %%Q IN ( \"a|b c\" d) DO ARGS %%Q >> OUT.TXT\r\n");
    EXPECT_EQ(slurp("OUT.TXT"), "[a|b c]\n[d]\n");
    // At the command line the variable has one percent sign.
    EXPECT_EQ(run("FOR %X IN (1 2) DO ECHO %X"), "1\r\n2\r\n");
}

TEST_F(BatchFiles, RedirectionOfABatchLineAndOfTheWholeFile) {
    EXPECT_EQ(batch("ECHO one> OUT.TXT\r\nIF EXIST OUT.TXT TYPE OUT.TXT\r\nDIR /B *.TXT >> OUT.TXT\r\n"), "one\r\n");
    EXPECT_EQ(slurp("OUT.TXT"), "one\r\nOUT.TXT\r\n");
    put_file("ALL.BAT", "@ECHO OFF\r\nECHO first\r\nECHO second\r\n");
    EXPECT_EQ(rt_system("ALL > ALL.TXT"), 0);
    EXPECT_EQ(slurp("ALL.TXT"), "first\r\nsecond\r\n");
    EXPECT_EQ(batch("ECHO piped | UP\r\n"), "");
}

TEST_F(BatchFiles, CtrlCBetweenLinesAsksWhetherToEnd) {
    put_file("LONG.BAT", "@ECHO round\r\n@PAUSE\r\n@ECHO never\r\n");
    // Ctrl-C and N before the first line; the key PAUSE waits for; Ctrl-C
    // and Y before the third.
    pc::key_stuff(0x2E03);
    type("np");
    pc::key_stuff(0x2E03);
    type("y");
    EXPECT_EQ(run("LONG"), "Terminate batch job (Y/N)?N\r\nround\r\nPress any key to continue . . .\r\n"
                           "Terminate batch job (Y/N)?Y\r\n");
    EXPECT_EQ(pc::keys_waiting(), 0);
}

}  // namespace
