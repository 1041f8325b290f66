// The command processor's own commands on a model drive: what each shows,
// what it leaves on disk, and its messages.
#include <filesystem>

#include "pc/bios/video.h"
#include "pc/dos/dos_files.h"
#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;

// Moves the command processor into BIN, so the root holds no programs to show up in the listings
// or match a wildcard. BIN itself stays visible, which is why the DIR tests expect it.
class ShellCommands : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // No programs in the directory listed.
        fs::remove(host("COMMAND.COM"));
        // COMSPEC has to follow the file to its new place; the environment test also expects this
        // exact value in the output of SET.
        rt_putenv("COMSPEC=D:\\BIN\\COMMAND.COM");
        put_file("bin/COMMAND.COM", "the model's command processor\r\n");
    }
    struct Step {
        std::string command;
        std::string shown;   // on the console
    };
    // Runs the steps in order (the current directory carries over).
    void steps(const std::vector<Step>& list) {
        // The comparison is exact, line ends included. A mismatch does not stop the loop, so later
        // steps may fail merely because an earlier one left the wrong state.
        for (const auto& s : list) EXPECT_EQ(run(s.command), s.shown) << s.command;
    }
};

// One session in which the steps build on each other: CD.. climbs from D:\NEW\DEEP to D:\NEW, and
// RD NEW succeeds only because DEEP went just before it. The refused change to Q: must leave T:
// current, as the CD after it shows.
TEST_F(ShellCommands, DirectoriesAndDrives) {
    // The file inside makes FULL a directory that RD has to refuse.
    put_file("FULL/X.TXT", "x");
    steps({
        {"MD NEW", ""},
        {"MD NEW", "Unable to create directory\r\n"},
        {"MKDIR NEW\\DEEP", ""},
        {"MD", "Required parameter missing\r\n"},
        {"CD NEW", ""},
        {"CD", "D:\\NEW\r\n"},
        {"CHDIR DEEP", ""},
        {"CD..", ""},
        {"CD", "D:\\NEW\r\n"},
        {"CD\\", ""},
        {"CD D:", "D:\\\r\n"},
        {"CD \\NOPE", "Invalid directory\r\n"},
        {"CD a b", "Too many parameters - b\r\n"},
        {"CD /X", "Invalid switch - /X\r\n"},
        {"CD Q:\\", "Invalid drive specification\r\n"},
        {"RD FULL", "Invalid path, not directory,\r\nor directory not empty\r\n"},
        {"RD NOPE", "Invalid path, not directory,\r\nor directory not empty\r\n"},
        {"RMDIR NEW\\DEEP", ""},
        {"RD NEW", ""},
        {"T:", ""},
        {"CD", "T:\\\r\n"},
        {"Q:", "Invalid drive specification\r\n"},
        {"CD", "T:\\\r\n"},
        {"D:", ""},
    });
    EXPECT_FALSE(exists("NEW"));
    EXPECT_TRUE(exists("FULL/X.TXT"));
}

TEST_F(ShellCommands, TypeShowsATextFileUpToItsEnd) {
    // A ^Z ends the text for TYPE, so the words after it must not appear. The literal is split
    // because a hex escape takes every hex digit that follows, and the "a" of "after" would become
    // part of it.
    put_file("A.TXT", "line 1\r\nline 2\r\n\x1A" "after the end");
    make_dir("SUB");
    steps({
        {"TYPE A.TXT", "line 1\r\nline 2\r\n"},
        {"TYPE NOSUCH.TXT", "File not found - NOSUCH.TXT\r\n"},
        {"TYPE *.TXT", "Invalid filename or file not found\r\n"},
        {"TYPE", "Required parameter missing\r\n"},
        {"TYPE SUB", "Access denied - SUB\r\n"},
    });
    // Redirection must not change the result: the file gets the same text, again without the ^Z.
    EXPECT_EQ(rt_system("TYPE A.TXT > OUT.TXT"), 0);
    EXPECT_EQ(slurp("OUT.TXT"), "line 1\r\nline 2\r\n");
}

TEST_F(ShellCommands, EnvironmentPathPromptAndVersion) {
    // SET ONE= removes the variable, so ONE is in neither listing. The spaces around the equals
    // sign count: "set two = x y " creates a variable named "TWO " with the value " x y ". PATH ;
    // empties the path, which then shows as "No Path" and is missing from the second SET.
    put_file("ENV.BAT",
             "@ECHO OFF\r\nSET ONE=1\r\nset two = x y \r\nSET ONE=\r\nSET\r\nPATH\r\nPATH d:\\bin;C:\\DOS\r\nPATH\r\n"
             "PATH ;\r\nPATH\r\nPROMPT $N$G\r\nECHO ON\r\nREM shown\r\n@ECHO OFF\r\nSET\r\nSET BAD\r\nVER\r\n");
    rt_putenv("PATH=D:\\BIN");
    // With echo on, only the REM line is shown, after the prompt D> that $N$G produces; the @
    // keeps the next line hidden. Names and the path given to PATH come out in capitals, other
    // values as typed.
    EXPECT_EQ(run("ENV"),
              "PATH=D:\\BIN\r\nCOMSPEC=D:\\BIN\\COMMAND.COM\r\nTWO = x y \r\n"
              "PATH=D:\\BIN\r\nPATH=D:\\BIN;C:\\DOS\r\nNo Path\r\n"
              "D>REM shown\r\n"
              "COMSPEC=D:\\BIN\\COMMAND.COM\r\nTWO = x y \r\nPROMPT=$N$G\r\n"
              "Syntax error\r\n"
              "\r\nDOS Version 6.22\r\n\r\n");
    // A command processor's environment is its own.
    EXPECT_STREQ(rt_getenv("PATH"), "D:\\BIN");
    // The name is looked up with its trailing space, as the batch file created it; without the
    // space the check would pass whatever happened.
    EXPECT_EQ(rt_getenv("TWO "), nullptr);
}

// ON is a switch only when it is the whole argument, so "ECHO on the line" prints its text. A
// point or colon directly after the word is dropped, and the double space inside a message is
// kept.
TEST_F(ShellCommands, EchoForms) {
    steps({
        {"ECHO", "ECHO is on\r\n"},
        {"ECHO.", "\r\n"},
        {"ECHO hello  world", "hello  world\r\n"},
        {"ECHO.done", "done\r\n"},
        {"ECHO:x", "x\r\n"},
        {"ECHO on the line", "on the line\r\n"},
        {"@ECHO quiet", "quiet\r\n"},
    });
}

TEST_F(ShellCommands, DelWithWildcardsAndTheQuestionForAll) {
    for (const char* f : {"A.TXT", "B.TXT", "C.DAT", "SUB/D.TXT", "SUB/E.TXT"}) put_file(f, f);
    put_file("RO.TXT", "ro");
    // The refusal must come from the file's mode: a POSIX host lets a read-only file be removed if
    // its directory is writable.
    chmod(host("RO.TXT").c_str(), 0444);
    steps({
        {"DEL A.TXT", ""},
        {"DEL NOSUCH.TXT", "File not found\r\n"},
        {"ERASE", "Required parameter missing\r\n"},
        {"DEL A.TXT B.TXT", "Too many parameters - B.TXT\r\n"},
        {"DEL RO.TXT", "Access denied\r\n"},
    });
    EXPECT_FALSE(exists("A.TXT"));
    EXPECT_TRUE(exists("B.TXT"));
    // Every file of a directory: asked first; N leaves them.
    type("xn");
    // The x is no valid answer and is passed over without an echo; the n is then taken and shown
    // as a capital.
    EXPECT_EQ(run("DEL SUB\\*.*"), "All files in directory will be deleted!\r\nAre you sure (Y/N)?N\r\n");
    EXPECT_TRUE(exists("SUB/D.TXT"));
    type("Y");
    // A directory name alone means all of its files, so the same question comes up. The files go,
    // but the directory stays.
    EXPECT_EQ(run("DEL SUB"), "All files in directory will be deleted!\r\nAre you sure (Y/N)?Y\r\n");
    EXPECT_FALSE(exists("SUB/D.TXT"));
    EXPECT_FALSE(exists("SUB/E.TXT"));
    EXPECT_TRUE(exists("SUB"));
    // RO.TXT is refused, yet B.TXT, which the same pattern matches, is still deleted.
    EXPECT_EQ(run("ERASE *.TXT"), "Access denied\r\n");
    EXPECT_FALSE(exists("B.TXT"));
    EXPECT_TRUE(exists("RO.TXT"));
    EXPECT_TRUE(exists("C.DAT"));
    // /P asks for each file.
    put_file("P1.TXT", "1");
    put_file("P2.TXT", "2");
    type("ny");
    // Keys are used up in file order, n for P1.TXT and y for P2.TXT.
    EXPECT_EQ(run("DEL P?.TXT /P"), "D:\\P1.TXT,    Delete (Y/N)?N\r\nD:\\P2.TXT,    Delete (Y/N)?Y\r\n");
    EXPECT_TRUE(exists("P1.TXT"));
    EXPECT_FALSE(exists("P2.TXT"));
}

TEST_F(ShellCommands, RenWithWildcards) {
    // Each file holds its own original name, so its content tells later which file ended up under
    // a new name.
    for (const char* f : {"A.TXT", "B.TXT", "KEEP.DOC", "SUB/X.TXT"}) put_file(f, f);
    // The steps depend on their order, as FIRST.BAK exists only after the first two. In the last
    // one the four question marks keep K, E, E and P, the 1 is added and the star keeps the
    // extension, which gives KEEP1.DOC. A new name applies in the source's directory and may not
    // carry a path.
    steps({
        {"REN A.TXT FIRST.TXT", ""},
        {"RENAME *.TXT *.BAK", ""},
        {"REN NOSUCH.TXT X.TXT", "Duplicate file name or file not found\r\n"},
        {"REN FIRST.BAK KEEP.DOC", "Duplicate file name or file not found\r\n"},
        {"REN SUB\\X.TXT Y.TXT", ""},
        {"REN KEEP.DOC SUB\\KEEP.DOC", "Invalid parameter - SUB\\KEEP.DOC\r\n"},
        {"REN KEEP.DOC", "Required parameter missing\r\n"},
        {"REN K*.DOC ????1.*", ""},
    });
    for (const char* f : {"FIRST.BAK", "B.BAK", "KEEP1.DOC", "SUB/Y.TXT"}) EXPECT_TRUE(exists(f)) << f;
    // A.TXT became FIRST.TXT and then FIRST.BAK, with its content untouched.
    EXPECT_EQ(slurp("FIRST.BAK"), "A.TXT");
}

// Text mode (/A) reads a source up to its ^Z and ends a destination with one; binary mode (/B)
// takes all bytes as they are. A switch after a name applies to that file: "B.TXT /A CUT.TXT /B"
// cuts the source at its ^Z but writes none, leaving "beta\r\n". A plain copy is binary, a joined
// one text.
TEST_F(ShellCommands, CopyFilesToFilesAndDirectories) {
    put_file("A.TXT", "alpha\r\n");
    put_file("B.TXT", "beta\r\n\x1A" "after");
    // The length is given because the data contains a zero byte, at which a string made from the
    // bare literal would end: 3 + 1 + 1 + 3 = 8 bytes.
    put_file("C.DAT", std::string("bin\x1A\0ary", 8));
    make_dir("OUT");
    // An old date, so that a copy stamped with the present time would fail the comparison at the
    // end.
    set_time("A.TXT", 1994, 5, 31, 6, 22);
    // The cases share one disk and must run in this order. NEW.TXT from the first makes *.TXT
    // match three files in the third, while ?.TXT later matches just A and B. When NEW.TXT is both
    // second source and destination, its old content is gone before it can be read, so only
    // A.TXT's text remains.
    struct Case {
        std::string command;
        std::string shown;
        std::vector<std::pair<std::string, std::string>> files;   // afterwards
    } cases[] = {
        {"COPY A.TXT NEW.TXT", "        1 file(s) copied\r\n", {{"NEW.TXT", "alpha\r\n"}}},
        {"COPY C.DAT OUT", "        1 file(s) copied\r\n", {{"OUT/C.DAT", std::string("bin\x1A\0ary", 8)}}},
        {"COPY *.TXT OUT\\", "A.TXT\r\nB.TXT\r\nNEW.TXT\r\n        3 file(s) copied\r\n",
         {{"OUT/B.TXT", "beta\r\n\x1A" "after"}}},
        {"COPY OUT\\C.DAT", "        1 file(s) copied\r\n", {}},
        {"COPY *.TXT *.BAK", "A.TXT\r\nB.TXT\r\nNEW.TXT\r\n        3 file(s) copied\r\n",
         {{"A.BAK", "alpha\r\n"}}},
        // Joined: as text by default, each up to its ^Z, one ^Z after all.
        {"COPY A.TXT+B.TXT JOINED.TXT", "A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n",
         {{"JOINED.TXT", "alpha\r\nbeta\r\n\x1A"}}},
        {"COPY /B A.TXT + B.TXT JOINED.BIN", "A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n",
         {{"JOINED.BIN", "alpha\r\nbeta\r\n\x1A" "after"}}},
        {"COPY A.TXT /A ASCII.TXT", "        1 file(s) copied\r\n", {{"ASCII.TXT", "alpha\r\n\x1A"}}},
        {"COPY B.TXT /A CUT.TXT /B", "        1 file(s) copied\r\n", {{"CUT.TXT", "beta\r\n"}}},
        // Many files to one name are joined into it.
        {"COPY ?.TXT BOTH.TXT", "A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n",
         {{"BOTH.TXT", "alpha\r\nbeta\r\n\x1A"}}},
        // Without a destination the first file takes the others.
        {"COPY NEW.TXT+A.BAK", "NEW.TXT\r\nA.BAK\r\n        1 file(s) copied\r\n",
         {{"NEW.TXT", "alpha\r\nalpha\r\n\x1A"}}},
        {"COPY A.TXT+NEW.TXT NEW.TXT",
         "Content of destination lost before copy\r\nA.TXT\r\n        1 file(s) copied\r\n",
         {{"NEW.TXT", "alpha\r\n\x1A"}}},
        {"COPY A.TXT A.TXT", "File cannot be copied onto itself\r\n        0 file(s) copied\r\n", {}},
        {"COPY NOSUCH.TXT X.TXT", "File not found - NOSUCH.TXT\r\n        0 file(s) copied\r\n", {}},
        {"COPY A.TXT Q:\\X.TXT", "Invalid drive specification\r\n        0 file(s) copied\r\n", {}},
        {"COPY", "Required parameter missing\r\n", {}},
        {"COPY A.TXT B.TXT C.TXT", "Too many parameters - C.TXT\r\n", {}},
        {"COPY A.TXT X /Q", "Invalid switch - /Q\r\n", {}},
    };
    for (const auto& c : cases) {
        // /Y keeps COPY from asking about existing files, as no keys are typed here to answer it.
        EXPECT_EQ(run(c.command + " /Y"), c.shown) << c.command;
        for (const auto& [file, content] : c.files) {
            EXPECT_TRUE(exists(file)) << c.command << ": " << file;
            // A missing file has already been reported above, so its content is not compared as
            // well.
            if (exists(file)) {
                EXPECT_EQ(slurp(file), content) << c.command << ": " << file;
            }
        }
    }
    // These were the destinations of the commands with a missing source and a bad switch; neither
    // may leave a file behind.
    EXPECT_FALSE(exists("X.TXT"));
    EXPECT_FALSE(exists("X"));
    // A plain copy keeps the source's date and time.
    EXPECT_EQ(fs::last_write_time(host("OUT/A.TXT")), fs::last_write_time(host("A.TXT")));
}

TEST_F(ShellCommands, CopyAsksBeforeOverwritingOutsideBatchFiles) {
    put_file("A.TXT", "new");
    put_file("B.TXT", "new b");
    put_file("OUT/A.TXT", "old");
    put_file("OUT/B.TXT", "old b");
    type("n");
    // After a No the file counts as not copied, and its name is not listed.
    EXPECT_EQ(run("COPY A.TXT OUT"), "Overwrite OUT\\A.TXT (Yes/No/All)?N\r\n        0 file(s) copied\r\n");
    EXPECT_EQ(slurp("OUT/A.TXT"), "old");
    type("a");
    // The a answers for the rest of the command too: OUT\B.TXT is replaced without a second
    // question, although only one key was typed.
    EXPECT_EQ(run("COPY ?.TXT OUT"),
              "Overwrite OUT\\A.TXT (Yes/No/All)?A\r\nA.TXT\r\nB.TXT\r\n        2 file(s) copied\r\n");
    EXPECT_EQ(slurp("OUT/B.TXT"), "new b");
    // In a batch file, or with COPYCMD=/Y, it does not ask.
    put_file("A.TXT", "newer");
    put_file("CP.BAT", "@COPY A.TXT OUT\r\n");
    EXPECT_EQ(run("CP"), "        1 file(s) copied\r\n");
    EXPECT_EQ(slurp("OUT/A.TXT"), "newer");
    rt_putenv("COPYCMD=/Y");
    put_file("A.TXT", "newest");
    EXPECT_EQ(run("COPY A.TXT OUT"), "        1 file(s) copied\r\n");
    EXPECT_EQ(slurp("OUT/A.TXT"), "newest");
}

TEST_F(ShellCommands, CopyPairsFilesByAWildcardDestination) {
    put_file("ONE.TXT", "1t");
    put_file("ONE.REF", "1r");
    put_file("TWO.TXT", "2t");
    // The first pattern drives the pairing: ONE.TXT joins ONE.REF into ONE.DOC, while TWO.TXT has
    // no .REF partner and goes into TWO.DOC alone. The count is of files written, so three sources
    // give 2.
    EXPECT_EQ(run("COPY *.TXT + *.REF *.DOC"),
              "ONE.TXT\r\nONE.REF\r\nTWO.TXT\r\n        2 file(s) copied\r\n");
    EXPECT_EQ(slurp("ONE.DOC"), "1t1r\x1A");
    // Even with a single source this is still a join, so the text mode's ^Z is added.
    EXPECT_EQ(slurp("TWO.DOC"), "2t\x1A");
}

TEST_F(ShellCommands, AFailedCopyLeavesTheDestinationAsItWas) {
    put_file("A.TXT", "data");
    put_file("RO/A.TXT", "old");
    // Read-only for the write to fail on; /Y in the command gets it past the question about
    // overwriting.
    chmod(host("RO/A.TXT").c_str(), 0444);
    EXPECT_EQ(run("COPY A.TXT RO /Y"), "Access denied\r\n        0 file(s) copied\r\n");
    EXPECT_EQ(slurp("RO/A.TXT"), "old");
}

TEST_F(ShellCommands, DirListsAsDos) {
    // Four digits, so that the size column has to show its thousands separator.
    put_file("ALPHA.TXT", std::string(1234, 'a'));
    put_file("B.DAT", "bb");
    put_file("NOEXT", "");
    // A name with a leading dot is listed as a hidden file under a short name: it appears with
    // /A:H or /A-D but not in a plain DIR.
    put_file(".hidden", "h");
    make_dir("SUB");
    put_file("SUB/DEEP.TXT", "ddd");
    set_time("ALPHA.TXT", 1994, 5, 31, 6, 22);
    set_time("B.DAT", 2001, 12, 24, 12, 5);
    set_time("NOEXT", 1999, 1, 2, 0, 30);
    set_time(".hidden", 2000, 2, 3, 23, 59);
    // Set only after DEEP.TXT exists, because creating a file in a directory changes the
    // directory's own time.
    set_time("SUB", 2002, 3, 4, 13, 0);
    set_time("SUB/DEEP.TXT", 2003, 4, 5, 9, 9);
    std::string vol = "\r\n" + volume_d();
    std::string alpha = "ALPHA    TXT         1,234 05-31-94   6:22a\r\n";
    std::string bdat = "B        DAT             2 12-24-01  12:05p\r\n";
    std::string noext = "NOEXT                    0 01-02-99  12:30a\r\n";
    std::string sub = "SUB          <DIR>         03-04-02   1:00p\r\n";
    std::string hidden = "HIDDEN~1                 1 02-03-00  11:59p\r\n";
    set_time("bin", 2002, 3, 4, 13, 0);
    set_time(".", 2002, 3, 4, 13, 0);   // ".." of SUB
    std::string bin = "BIN          <DIR>         03-04-02   1:00p\r\n";
    // Stands for the line as without_free_figure leaves it, since the real figure varies from run
    // to run.
    std::string free = "# bytes free\r\n";
    // The "file(s)" figure includes directories: DIR /O counts BIN, SUB and three files as 5, with
    // 1,234 + 2 + 0 = 1,236 bytes. /A-D drops the two directories but takes in the hidden file,
    // giving 4 files and 1,237 bytes. With /S, directories without a match are left out, so BIN
    // has no section.
    struct Case {
        std::string command;
        std::string shown;
    } cases[] = {
        {"DIR /O", vol + " Directory of D:\\\r\n\r\n" + bin + sub + alpha + bdat + noext +
                       "        5 file(s)          1,236 bytes\r\n" + free},
        {"DIR *.TXT", vol + " Directory of D:\\\r\n\r\n" + alpha + "        1 file(s)          1,234 bytes\r\n" + free},
        {"DIR ALPHA", vol + " Directory of D:\\\r\n\r\n" + alpha + "        1 file(s)          1,234 bytes\r\n" + free},
        {"DIR /A:H", vol + " Directory of D:\\\r\n\r\n" + hidden + "        1 file(s)              1 bytes\r\n" + free},
        {"DIR /A-D /O-S", vol + " Directory of D:\\\r\n\r\n" + alpha + bdat + hidden + noext +
                              "        4 file(s)          1,237 bytes\r\n" + free},
        {"DIR /W /O:GN", vol + " Directory of D:\\\r\n\r\n[BIN]           [SUB]           ALPHA.TXT       B.DAT           NOEXT\r\n"
                                "        5 file(s)          1,236 bytes\r\n" + free},
        {"DIR /B /ON", "ALPHA.TXT\r\nB.DAT\r\nBIN\r\nNOEXT\r\nSUB\r\n"},
        {"DIR /B /L *.TXT", "alpha.txt\r\n"},
        {"DIR /B /O:E", "NOEXT\r\nSUB\r\nBIN\r\nB.DAT\r\nALPHA.TXT\r\n"},
        {"DIR /B /O-D", "SUB\r\nBIN\r\nB.DAT\r\nNOEXT\r\nALPHA.TXT\r\n"},
        {"DIR /S /B *.TXT", "D:\\ALPHA.TXT\r\nD:\\SUB\\DEEP.TXT\r\n"},
        {"DIR /S *.TXT", vol + "\r\n Directory of D:\\\r\n\r\n" + alpha + "        1 file(s)          1,234 bytes\r\n"
                             "\r\n Directory of D:\\SUB\r\n\r\n"
                             "DEEP     TXT             3 04-05-03   9:09a\r\n"
                             "        1 file(s)              3 bytes\r\n\r\n     Total files listed:\r\n"
                             "        2 file(s)          1,237 bytes\r\n" + free},
        {"DIR SUB", vol + " Directory of D:\\SUB\r\n\r\n.            <DIR>         03-04-02   1:00p\r\n"
                          "..           <DIR>         03-04-02   1:00p\r\nDEEP     TXT             3 04-05-03   9:09a\r\n"
                          "        3 file(s)              3 bytes\r\n" + free},
        {"DIR NOSUCH.*", vol + " Directory of D:\\\r\n\r\nFile not found\r\n"},
        {"DIR /B NOSUCH", "File not found\r\n"},
        {"DIR Q:", "Invalid drive specification\r\n"},
        {"DIR /Z", "Invalid switch - /Z\r\n"},
        {"DIR /A:Q", "Parameter format not correct - /A:Q\r\n"},
        {"DIR A B", "Too many parameters - B\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(without_free_figure(run(c.command)), c.shown) << c.command;
    // DIRCMD's switches come first; the command's own win.
    rt_putenv("DIRCMD=/B /ON");
    EXPECT_EQ(run("DIR *.TXT"), "ALPHA.TXT\r\n");
    // /-B cancels the /B from DIRCMD, so the full listing with its header returns.
    EXPECT_EQ(without_free_figure(run("DIR /-B *.DAT")),
              vol + " Directory of D:\\\r\n\r\n" + bdat + "        1 file(s)              2 bytes\r\n" + free);
}

TEST_F(ShellCommands, DirIsTheCommandProcessorsOwnNeverAHostProgram) {
    // Both host scripts write a marker file if they run, so its absence shows that the built-in
    // command was used, whatever the case of the letters typed.
    script("bin/dir", "echo host > " + host("HOSTDIR"));
    script("bin/type", "echo host > " + host("HOSTTYPE"));
    put_file("A.TXT", "a");
    EXPECT_NE(run("DIR /B").find("A.TXT"), std::string::npos);
    run("type A.TXT");
    run("dir");
    EXPECT_FALSE(exists("HOSTDIR"));
    EXPECT_FALSE(exists("HOSTTYPE"));
    // A quoted name is a program's.
    run("\"dir\"");
    EXPECT_TRUE(exists("HOSTDIR"));
}

TEST_F(ShellCommands, DirPagesAScreenAtATime) {
    // With BIN the bare listing has 31 lines: 23 on the first page and 8 on the second, which
    // needs no further prompt.
    for (int i = 0; i < 30; ++i) put_file("F" + std::to_string(i) + ".TXT", "x");
    type("  ");
    std::string out = run("DIR /P /B");
    size_t first = out.find("Press any key to continue . . .\r\n\r\n(continuing D:\\)\r\n");
    // Has to stop the test on failure, as the position is used as an offset into the output below.
    ASSERT_NE(first, std::string::npos) << out;
    // A screen of 25 lines holds 23 before the prompt.
    EXPECT_EQ(std::count(out.begin(), out.begin() + static_cast<long>(first), '\n'), 23);
    // Two spaces were typed and the single prompt took one.
    EXPECT_EQ(pc::keys_waiting(), 1);
}

TEST_F(ShellCommands, VolPausesAndClearsTheScreen) {
    EXPECT_EQ(run("VOL"), "\r\n" + volume_d());
    EXPECT_EQ(run("VOL D:"), "\r\n" + volume_d());
    EXPECT_EQ(run("VOL Q:"), "Invalid drive specification\r\n");
    type("x");
    EXPECT_EQ(run("PAUSE"), "Press any key to continue . . .\r\n");
    // PAUSE must take the key it waited for, or the next command to read the keyboard would get
    // it.
    EXPECT_EQ(pc::keys_waiting(), 0);
    // CLS clears the screen and puts the cursor home; redirected, it is
    // the sequence a console driver would act on.
    bios_set_cursor_pos(0, 5, 5);
    // Puts a visible character at row 5, column 5, so that finding a blank there later proves the
    // screen was cleared.
    bios_teletype('Z');
    run("CLS");
    // The 9s differ from the expected 0, so the position must really have been filled in by the
    // call.
    uint8_t row = 9, col = 9, s = 0, e = 0, ch = 0, attr = 0;
    bios_get_cursor(0, row, col, s, e);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    // The character is read at the cursor, which CLS has just moved home, so it goes back to the
    // marked cell first.
    bios_set_cursor_pos(0, 5, 5);
    bios_read_char_attr(0, ch, attr);
    EXPECT_EQ(ch, ' ');
    EXPECT_EQ(rt_system("CLS > OUT.TXT"), 0);
    // ESC [2J is the ANSI sequence for clearing the screen.
    EXPECT_EQ(slurp("OUT.TXT"), "\x1B[2J");
}

TEST_F(ShellCommands, InternalCommandsLeaveErrorlevelToProgramsUnlessTheyFail) {
    // IF ERRORLEVEL n holds for codes of n or more. The 3 survives the successful ECHO, so "kept"
    // appears; the failing DEL replaces it with 1, which is below 2, so "failed" appears. Had DEL
    // left the 3 alone, the last line would print nothing.
    put_file("EL.BAT", "@RC 3\r\n@ECHO x > NUL\r\n@IF ERRORLEVEL 3 ECHO kept\r\n@DEL NOSUCH\r\n@IF NOT ERRORLEVEL 2 ECHO failed\r\n");
    EXPECT_EQ(run("EL"), "kept\r\nFile not found\r\nfailed\r\n");
    // Run directly, the same failing DEL hands its 1 to the caller, and a command that succeeds
    // gives 0.
    EXPECT_EQ(rt_system("DEL NOSUCH"), 1);
    EXPECT_EQ(rt_system("MD X"), 0);
}

}  // namespace
