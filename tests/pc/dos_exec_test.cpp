/*
 * Runs programs through dos_exec() with a DOS path and a parameter block built in DOS memory, then
 * checks what is left behind: the return code, the ends recorded in terminates, the current PSP,
 * the free memory and the files a child wrote. Other tests take the steps around EXEC singly,
 * turning DOS words, lists and environment strings into host form and searching for a program by
 * name. The last test enters the kernel through INT 21h with registers, as a DOS program would.
 */
#include "pc/dos/dos_exec.h"

#include <cstdlib>
#include <cstring>

#include "exec_fixture.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_kernel.h"
#include "pc/host/host_arguments.h"
#include "pc/machine.h"
#include "pc/dos/program_search.h"

namespace {

class DosExecTest : public ExecTest {
protected:
    // An EXEC parameter block with this tail and environment segment.
    FarPtr block(const std::string& tail, uint16_t env_seg = 0) {
        // One allocation holds the parameter block and, right behind it, 128 bytes for the tail: a
        // length byte, the text and a carriage return. The text can thus have at most 126
        // characters.
        FarPtr b = dos_farcalloc(sizeof(ExecParamBlock) + 128);
        auto* p = dos_ref<ExecParamBlock>(b);
        p->env_seg = env_seg;
        FarPtr t(b.seg, static_cast<uint16_t>(b.off + sizeof(ExecParamBlock)));
        p->tail = t;
        // The length byte does not count the carriage return: " 9" is stored as 2, ' ', '9', CR.
        t.host()[0] = static_cast<uint8_t>(tail.size());
        std::memcpy(t.host() + 1, tail.data(), tail.size());
        t.host()[1 + tail.size()] = '\r';
        return b;
    }
    // Lays the strings end to end, each with its zero, and ends them with one more zero. That last
    // byte is the 1 that n starts from, and the zeroed allocation already holds it: {"A=1"} takes
    // 1 + 4 = 5 bytes. Only the segment is returned, since a parameter block names an environment
    // by segment alone.
    uint16_t environment(const std::vector<std::string>& strings) {
        size_t n = 1;
        for (const auto& s : strings) n += s.size() + 1;
        FarPtr e = dos_farcalloc(static_cast<uint32_t>(n));
        uint8_t* p = e.host();
        for (const auto& s : strings) {
            std::memcpy(p, s.c_str(), s.size() + 1);
            p += s.size() + 1;
        }
        return e.seg;
    }
};

TEST_F(DosExecTest, ExecRunsAHostProgramAndReportsItsEnd) {
    FarPtr b = block(" 9");
    // Taken after block() has allocated, so the comparison below sees only what the child used.
    uint16_t before = dos_largest_free();
    EXPECT_EQ(dos_exec("D:\\BIN\\RC", b), 0);
    EXPECT_EQ(dos_get_return_code(), 9);
    EXPECT_EQ(terminates, std::vector<int>{9});
    EXPECT_NE(terminate_psps[0], pc::process().psp_seg);   // the child's PSP was current
    EXPECT_EQ(dos_get_psp(), pc::process().psp_seg);
    EXPECT_EQ(dos_largest_free(), before);                 // all its memory is back
    Regs r;
    // Function 4Dh gives the exit code in AL and the kind of end in AH, 0 for a normal one, so AX
    // is plain 9. The direct call above has not used the code up.
    r.ax = 0x4D00;
    int21(r);
    EXPECT_EQ(r.ax, 9);
}

TEST_F(DosExecTest, ExecErrors) {
    put_file("PLAIN.TXT", "text");
    // Made by script() and then overwritten without an interpreter line, so this case fails for
    // its format; PLAIN.TXT, which put_file() alone made, is refused with access denied instead.
    script("bin/nohashbang", "");
    put_file("bin/nohashbang", "echo no interpreter line\n");
    struct Case {
        const char* program;
        uint16_t error;
    } cases[] = {
        {"D:\\BIN\\NOPE", DOSERR_FILE_NOT_FOUND},
        {"D:\\NODIR\\RC", DOSERR_PATH_NOT_FOUND},
        {"D:\\PLAIN.TXT", DOSERR_ACCESS_DENIED},
        {"D:\\BIN", DOSERR_ACCESS_DENIED},
        {"D:\\BIN\\NOHASHBANG", DOSERR_BAD_FORMAT},
        {"Q:\\X.EXE", DOSERR_PATH_NOT_FOUND},
        {"", DOSERR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_exec(c.program, block("")), c.error) << c.program;
    // A failed EXEC must not leave the trace of a child that ended.
    EXPECT_TRUE(terminates.empty());
    EXPECT_EQ(dos_exec("D:\\BIN\\RC", FarPtr()), DOSERR_INVALID_FUNCTION);
    // An environment with no end is refused.
    FarPtr env = dos_farmalloc(0x8100);
    // 0x8100 bytes are 33,024, which is 256 more than 32 KB, and none of them is zero, so the
    // search for the end of the environment finds nothing.
    std::memset(env.host(), 'x', 0x8100);
    EXPECT_EQ(dos_exec("D:\\BIN\\RC", block("", env.seg)), DOSERR_BAD_ENVIRONMENT);
}

TEST_F(DosExecTest, TooLittleMemoryFailsWithError8) {
    // Built before the memory is taken away, since it needs an allocation too.
    uint16_t env = environment({"PATH=D:\\BIN;C:\\USR\\BIN;C:\\BIN"});
    uint16_t seg = 0;
    // With L paragraphs free, taking L - kProgramParas + 0x10 leaves at most kProgramParas - 0x10,
    // so a program is short by at least 16 paragraphs, or 256 bytes.
    ASSERT_EQ(dos_alloc(static_cast<uint16_t>(dos_largest_free() - pc::kProgramParas + 0x10), seg), 0);
    EXPECT_EQ(dos_exec("D:\\BIN\\RC", block(" 1", env)), DOSERR_INSUFFICIENT_MEMORY);
    // The command processor needs less, but its program still does not fit.
    EXPECT_EQ(dos_exec("D:\\COMMAND.COM", block(" /c RC 1", env)), 0);
    // EXEC itself succeeded, as the command processor did start. The failure inside it shows as
    // exit code 1 and a message, and the one recorded end is its own.
    EXPECT_EQ(dos_get_return_code(), 1);
    EXPECT_EQ(terminates, std::vector<int>{1});
    EXPECT_NE(console().find("Program too big to fit in memory"), std::string::npos);
    EXPECT_EQ(dos_free(seg), 0);
    terminates.clear();
    EXPECT_EQ(dos_exec("D:\\COMMAND.COM", block(" /c RC 1", env)), 0);
    // With the memory back there are two ends: the program's with 1, and the command processor's,
    // which passes that code on.
    EXPECT_EQ(terminates, (std::vector<int>{1, 1}));
}

TEST_F(DosExecTest, ChildEnvironmentIsTheBlockGivenInHostForm) {
    // ${HOME:+home} prints the word "home" in place of the value, so the expected text does not
    // depend on the machine.
    script("bin/env", "printf '%s|%s|%s|%s' \"$FOO\" \"$PATH\" \"$WORK\" \"${HOME:+home}\" > " + host("ENV.OUT"));
    uint16_t env = environment({"FOO=bar baz", "PATH=D:\\BIN;Q:\\GONE", "WORK=D:\\SUB\\"});
    EXPECT_EQ(dos_exec("D:\\BIN\\ENV", block("", env)), 0);
    std::string home = std::getenv("HOME") ? "home" : "";
    // The unmapped Q:\GONE drops out of PATH, and WORK keeps its final separator as a slash.
    EXPECT_EQ(slurp("ENV.OUT"), "bar baz|" + host("bin") + "|" + host("SUB/") + "|" + home);
    // Without a block the child has TRUX's environment.
    rt_putenv("FOO=ignored");
    EXPECT_EQ(dos_exec("D:\\BIN\\ENV", block("")), 0);
    // A leading separator means that $FOO was empty, so the string set with rt_putenv() did not
    // reach the child.
    EXPECT_EQ(slurp("ENV.OUT").substr(0, 1), "|");
}

TEST_F(DosExecTest, HostArguments) {
    put_file("readme", "x");
    pc::ListCopies lists;
    // Device names are replaced also behind option letters, and paths on a mapped drive become
    // host paths: D:\README. loses its dot and finds the lower-case readme. An unmapped drive, a
    // relative path, a bare pattern or a missing list comes back unchanged.
    struct Case {
        std::string word, want;
    } cases[] = {
        {"NUL", "/dev/null"},
        {"nul:", "/dev/null"},
        {"-zNUL", "-z/dev/null"},
        {"-jzNUL", "-jz/dev/null"},
        {"-manual", "-manual"},
        {"CON", "/dev/tty"},
        {"D:\\README.", host("readme")},
        {"D:\\NEW\\", host("NEW/")},
        {"-oD:\\X\\*.*", "-o" + host("X/*.*")},
        {"D:\\", scratch + "/"},
        {"Q:\\UNMAPPED", "Q:\\UNMAPPED"},
        {"SUB\\MEMBER.TXT", "SUB\\MEMBER.TXT"},
        {"*.*", "*.*"},
        {"@MISSING.LST", "@MISSING.LST"},
        {"/x", "/x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::host_argument(c.word, lists), c.want) << c.word;
}

TEST_F(DosExecTest, ListAndEnvironmentTranslation) {
    put_file("a b.txt", "x");
    std::string d = dos("a b.txt");
    // Each CR LF becomes LF, blanks at a line's end go while the one inside the name stays, and
    // the 1Ah byte ends the list, so the line behind it is dropped.
    EXPECT_EQ(pc::translate_list(d + "\r\nrel\\x\r\n\r\nC:\r\n" + d + "  \n\x1a" + "D:\\IGNORED\r\n"),
              host("a b.txt") + "\nrel\\x\n\nC:\n" + host("a b.txt") + "\n");
    EXPECT_EQ(pc::translate_list(""), "");
    // A directory line behind "@", as ARC's lists begin.
    std::filesystem::create_directories(scratch + "/lst");
    EXPECT_EQ(pc::translate_list("@" + dos("lst") + "\r\nA.TXT\r\n@\r\n"), "@" + host("lst") + "\nA.TXT\n@\n");
    // Empty and unmapped PATH elements are left out, while X is mapped as one path in spite of its
    // blank.
    std::vector<std::string> env = pc::host_environment({"PATH=D:\\BIN;;Q:\\NO", "X=D:\\A B", "Y=plain", "Y=second"});
    EXPECT_EQ(env[0], "PATH=" + host("bin"));
    EXPECT_EQ(env[1], "X=" + scratch + "/A B");
    EXPECT_EQ(env[2], "Y=plain");
    bool home = false;
    // HOME is looked for by name, because its place in the result is not fixed here.
    for (const auto& e : env) home = home || e.compare(0, 5, "HOME=") == 0;
    EXPECT_EQ(home, std::getenv("HOME") != nullptr);
    // A PATH that maps nowhere leaves programs the host's own.
    std::vector<std::string> bare = pc::host_environment({"PATH="});
    EXPECT_EQ(bare[0], std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
}

TEST_F(DosExecTest, ProgramSearchTable) {
    script("bin/expand", "");
    script("bin/zip", "");
    script("bin/x", "");
    put_file("bin/X.BAT", "");
    put_file("bin/plain", "");
    put_file("bin/TOOL.BAT", "");
    put_file("bin/OLD.COM", "");
    script("zip", "");
    // "zip" exists in two places: the bare name finds the one in the current directory before the
    // path is tried, and a full path finds the other. Without an extension "x" takes the program
    // before X.BAT. EXPAND.EXE fails because an extension that was given is not dropped.
    struct Case {
        const char* name;
        bool found;
        std::string host;
        pc::ProgramKind kind;
    } cases[] = {
        {"EXPAND.EXE", false, "", pc::ProgramKind::host},
        {"expand", true, host("bin/expand"), pc::ProgramKind::host},
        {"Expand", true, host("bin/expand"), pc::ProgramKind::host},
        {"zip", true, host("zip"), pc::ProgramKind::host},
        {"D:\\BIN\\ZIP", true, host("bin/zip"), pc::ProgramKind::host},
        {"x", true, host("bin/x"), pc::ProgramKind::host},
        {"X.BAT", true, host("bin/X.BAT"), pc::ProgramKind::batch},
        {"tool", true, host("bin/TOOL.BAT"), pc::ProgramKind::batch},
        {"old", true, host("bin/OLD.COM"), pc::ProgramKind::host},
        {"plain", false, "", pc::ProgramKind::host},
        {"command", true, host("COMMAND.COM"), pc::ProgramKind::command_processor},
        {"D:\\NOPE\\ZIP", false, "", pc::ProgramKind::host},
        {"*.EXE", false, "", pc::ProgramKind::host},
        {"D:\\BIN\\", false, "", pc::ProgramKind::host},
    };
    for (const auto& c : cases) {
        pc::FoundProgram f;
        bool found = pc::program_search(c.name, "D:\\BIN;Q:\\NONE", f);
        EXPECT_EQ(found, c.found) << c.name;
        // The fields of f mean something only after a find that was also expected; a mismatch has
        // been reported above.
        if (!found || !c.found) continue;
        EXPECT_EQ(f.host_path, c.host) << c.name;
        EXPECT_EQ(f.kind, c.kind) << c.name;
    }
}

TEST_F(DosExecTest, KernelEntryThroughTheVector) {
    std::string out;
    FarPtr h = pc::trux_code_address();
    // INT 29h is DOS's fast console output with the character in AL, so this handler collects what
    // the two calls below print.
    pc::register_code(h, [&](Regs& r) { out += static_cast<char>(r.al()); });
    dos_set_vector(0x29, h);
    FarPtr s = dos_farcalloc(16);
    std::memcpy(s.host(), "hi$there", 9);
    Regs r;
    r.ax = 0x0900;
    r.ds = s.seg;
    r.dx = s.off;
    int21(r);
    // DS:DX still points at the string. Function 09h stopped at the '$' and printed "hi"; 40h
    // writes CX = 5 bytes whatever they are, "hi$th", which makes "hihi$th" together.
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = 5;
    int21(r);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.ax, 5);
    EXPECT_EQ(out, "hihi$th");
    Regs q;
    // Function 34h returns the address of the InDOS flag in ES:BX; the flag must be back at 0 once
    // no call is running.
    q.ax = 0x3400;
    int21(q);
    EXPECT_EQ(FarPtr(q.es, q.bx), dos_indos_address());
    EXPECT_EQ(pc::rd8(dos_indos_address().linear()), 0);
    Regs v;
    v.ax = 0x3000;
    int21(v);
    EXPECT_EQ(v.ax, dos_version());
    Regs bad;
    bad.ax = 0xEE00;
    int21(bad);
    EXPECT_TRUE(bad.carry);
    EXPECT_EQ(bad.ax, DOSERR_INVALID_FUNCTION);
    // TRUX's handle table is in its PSP from the start.
    EXPECT_NE(pc::rd32(pc::linear(pc::process().psp_seg, 0x34)), 0u);
}

}  // namespace
