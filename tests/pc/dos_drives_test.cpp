// Drives: the drive map, current directories, path forms, the mapping of
// host paths both ways, free space, and the critical-error path of a drive
// that is not ready.
#include "dos_fixture.h"
#include "pc/interrupts.h"

namespace {

class DosDrivesTest : public DosTest {};

// The host directory the program starts in decides the current drive and directory. D: holds E:'s
// root here, so e/deep/er lies under both, and the longer root wins: E: with DEEP\ER. From "/"
// neither fits, which leaves C:.
TEST_F(DosDrivesTest, StartUpTakesTheDriveWithTheLongestRoot) {
    make_dir("e/deep/er");
    make_dir("other");
    // The drive table counts from 0 for A:, so 3 is D: and 4 is E:.
    pc::settings().drives[3] = scratch;
    pc::settings().drives[4] = host("e");
    char cwd[64];
    struct Case {
        std::string host_cwd;
        uint8_t drive;
        const char* cwd;
    } cases[] = {
        {host("e/deep/er"), 4, "DEEP\\ER"},
        {host("other"), 3, "OTHER"},
        {host("e"), 4, ""},
        {"/", 2, ""},
    };
    for (const auto& c : cases) {
        pc::files_init(c.host_cwd);
        EXPECT_EQ(dos_get_drive(), c.drive) << c.host_cwd;
        // Here 0 means the current drive and 1 is A:, unlike dos_get_drive, where 0 is A:. The
        // answer carries no drive letter and no leading backslash, so a root gives an empty
        // string.
        ASSERT_EQ(dos_get_cwd(0, cwd), 0);
        EXPECT_STREQ(cwd, c.cwd) << c.host_cwd;
    }
}

TEST_F(DosDrivesTest, PathFormsResolveLikeDos) {
    make_dir("SUB/DEEP");
    make_dir("Long Directory Name");
    // Changing directory on C: afterwards does not make C: current, so the paths below without a
    // drive letter still start from D:\SUB\DEEP.
    ASSERT_EQ(dos_chdir("D:\\SUB\\DEEP"), 0);
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    char out[128];
    // Either slash separates, "." disappears and ".." takes away the name before it:
    // /sub/./deep/../x loses DEEP and becomes D:\SUB\X. A star is spread out into question marks,
    // eight for the name and three for the extension. A long name that exists on disk comes back
    // as its short alias.
    struct Case {
        const char* path;
        const char* truename;
    } cases[] = {
        {"x.txt", "D:\\SUB\\DEEP\\X.TXT"},
        {"..\\x.txt", "D:\\SUB\\X.TXT"},
        {"/sub/./deep/../x", "D:\\SUB\\X"},
        {"D:x", "D:\\SUB\\DEEP\\X"},
        {"d:", "D:\\SUB\\DEEP"},
        {"C:x", "C:\\X"},
        {"D:\\Long Directory Name\\file", "D:\\LONGDI~1\\FILE"},
        {"d:\\sub\\deep\\*.*", "D:\\SUB\\DEEP\\????????.???"},
        {"Q:\\a\\b", "Q:\\A\\B"},   // names only: no disk is read
        {"D:\\", "D:\\"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(dos_truename(c.path, out), 0) << c.path;
        EXPECT_STREQ(out, c.truename) << c.path;
    }
    // Climbing above the root is an error and does not stop at the root.
    EXPECT_EQ(dos_truename("D:\\..\\x", out), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_truename("1:\\x", out), DOSERR_INVALID_DRIVE);
    EXPECT_EQ(dos_truename(std::string(300, 'a').c_str(), out), DOSERR_PATH_NOT_FOUND);
}

TEST_F(DosDrivesTest, EachDriveKeepsItsOwnCurrentDirectory) {
    make_dir("SUB/DEEP");
    put_file("SUB/FILE", "");
    // Drive 2 is C:, so each D: path below works on a drive that is not the current one.
    dos_set_drive(2);
    ASSERT_EQ(dos_chdir("D:\\SUB"), 0);
    EXPECT_EQ(dos_get_drive(), 2);   // 3Bh does not change the drive
    char cwd[64];
    ASSERT_EQ(dos_get_cwd(4, cwd), 0);
    EXPECT_STREQ(cwd, "SUB");
    // A path with a drive letter but no leading backslash starts from that drive's own directory,
    // so DEEP is looked up under SUB.
    ASSERT_EQ(dos_chdir("D:DEEP"), 0);
    ASSERT_EQ(dos_get_cwd(4, cwd), 0);
    EXPECT_STREQ(cwd, "SUB\\DEEP");
    EXPECT_EQ(dos_chdir("D:\\SUB\\FILE"), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_chdir("D:\\.."), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_chdir("D:\\SUB\\*"), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_get_cwd(28, cwd), DOSERR_INVALID_DRIVE);
    ASSERT_EQ(dos_get_cwd(4, cwd), 0);
    EXPECT_STREQ(cwd, "SUB\\DEEP");   // failures change nothing
    // The return value is the number of drive letters, not the previous drive.
    EXPECT_EQ(dos_set_drive(3), 26);
    EXPECT_EQ(dos_get_drive(), 3);

    // A current directory never outgrows the 64 bytes 47h returns.
    std::string rel, dos_path = "D:";
    // Each round adds a backslash and eight letters, nine characters, so seven give 63. Without
    // the leading backslash that is 62, which fits in 64 bytes with its terminator. An eighth
    // level would make 71. That directory is created on the host too, so only its length can be
    // the reason for the refusal.
    for (int i = 0; i < 7; ++i) {
        rel += "ABCDEFGH/";
        dos_path += "\\ABCDEFGH";
    }
    make_dir(rel + "ABCDEFGH");
    ASSERT_EQ(dos_chdir(dos_path.c_str()), 0);   // 62 characters
    EXPECT_EQ(dos_chdir((dos_path + "\\ABCDEFGH").c_str()), DOSERR_PATH_NOT_FOUND);
}

TEST_F(DosDrivesTest, HostPathsBothWays) {
    put_file("Long Directory Name/inner.txt", "");
    // Parts that exist are found through their DOS names and given back as the host spells them,
    // while a name not there yet keeps the spelling it was passed. A trailing dot is dropped, so
    // X. means X. A device name such as nul counts in a directory too, and a drive without a
    // mapping gives an empty string.
    struct Case {
        const char* dos;
        std::string host;
    } cases[] = {
        {"D:\\LONGDI~1\\INNER.TXT", host("Long Directory Name/inner.txt")},
        {"D:\\longdi~1\\new file.txt", host("Long Directory Name/new file.txt")},
        {"D:\\NEWDIR\\NEW", host("NEWDIR/NEW")},
        {"D:\\LONGDI~1\\..\\X.", host("X")},
        {"D:\\LONGDI~1\\nul", "/dev/null"},
        {"Q:\\X", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::host_path_of(c.dos), c.host) << c.dos;
    EXPECT_EQ(pc::dos_path_of_host(host("Long Directory Name/inner.txt")), "D:\\LONGDI~1\\INNER.TXT");
    EXPECT_EQ(pc::dos_path_of_host(scratch + "/"), "D:\\");
    // The name does not exist, so there is no short alias to give and it stays as written once the
    // ".." is resolved.
    EXPECT_EQ(pc::dos_path_of_host(host("Long Directory Name/../Not There")), "D:\\Not There");
    EXPECT_EQ(pc::dos_path_of_host("/"), "C:\\");
    // With C: gone no remaining root contains /usr, and the answer is empty rather than a path on
    // some other drive.
    pc::map_drive('C', "");
    EXPECT_EQ(pc::dos_path_of_host("/usr"), "");
}

TEST_F(DosDrivesTest, FreeSpaceFitsSixteenBitFields) {
    uint16_t spc = 0, free_c = 0, bps = 0, total = 0;
    dos_free_space(4, spc, free_c, bps, total);
    ASSERT_NE(spc, 0xFFFF);
    EXPECT_EQ(bps, 512);
    EXPECT_TRUE(spc == 1 || spc == 2 || spc == 4 || spc == 8 || spc == 16 || spc == 32 || spc == 64);
    EXPECT_LE(free_c, total);
    EXPECT_GT(total, 0);
    // The byte count has to fit in 32 bits, because callers multiply the fields in that width.
    EXPECT_LE(uint64_t(bps) * spc * free_c, 0xFFFFFFFFull);
    dos_free_space(0, spc, free_c, bps, total);   // the current drive, D:
    EXPECT_EQ(spc == 0xFFFF, false);
    // This call has no error code: 0xFFFF as sectors per cluster is how a bad drive is reported.
    dos_free_space(30, spc, free_c, bps, total);
    EXPECT_EQ(spc, 0xFFFF);
}

TEST_F(DosDrivesTest, ExtendedFreeSpaceGivesBigDisksAsTheyAre) {
    // A disk of 100 GB with 80 GB free: 36h can only say "2 GB of 2 GB free".
    pc::set_drive_size('D', 100ull << 30, 80ull << 30);
    uint16_t spc = 0, free_c = 0, bps = 0, total = 0;
    dos_free_space(4, spc, free_c, bps, total);
    // The 16-bit fields stop at 65535 clusters of 32768 bytes, 2147450880 bytes or just under 2
    // GB. Total and free space both exceed that, so they come out equal.
    EXPECT_EQ(uint32_t(spc) * bps * total, 65535u * 32768u);
    EXPECT_EQ(free_c, total);
    DosDiskSpace x;
    ASSERT_TRUE(dos_disk_space(4, x));
    uint64_t cluster = uint64_t(x.sectors_per_cluster) * x.bytes_per_sector;
    // The extended call keeps clusters of 4096 bytes and lets the counts grow: 100 GB is 26214400
    // clusters, far more than 16 bits hold.
    EXPECT_EQ(cluster, 4096u);
    EXPECT_EQ(x.total_clusters * cluster, 100ull << 30);
    EXPECT_EQ(x.free_clusters * cluster, 80ull << 30);
    // More free than there is counts as all of it; mapping again forgets the size.
    pc::set_drive_size('D', 1ull << 20, 2ull << 20);
    ASSERT_TRUE(dos_disk_space(0, x));
    EXPECT_EQ(x.free_clusters, x.total_clusters);
    pc::map_drive('D', scratch);
    ASSERT_TRUE(dos_disk_space(4, x));
    EXPECT_NE(uint64_t(x.total_clusters) * 4096u, 1ull << 20);
    EXPECT_FALSE(dos_disk_space(30, x));
}

// Puts a recording handler on INT 24h, the critical-error interrupt. It stores the registers
// before writing its answer to AL, so calls keeps the drive number DOS passed in. on_call, when
// set, runs before the handler returns and can change the drive while DOS is still waiting. The
// default answer, 3, means fail.
class CriticalErrorTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        FarPtr h = pc::trux_code_address();
        pc::register_code(h, [this](Regs& r) {
            calls.push_back(r);
            if (on_call) on_call();
            r.set_al(answer);
        });
        dos_set_vector(0x24, h);
    }
    std::vector<Regs> calls;
    uint8_t answer = 3;
    std::function<void()> on_call;
};

TEST_F(CriticalErrorTest, EveryServiceOnADriveThatIsNotReadyAsksTheHandler) {
    pc::map_drive('E', host("gone"));   // a directory that does not exist
    char cwd[64];
    uint16_t h = 0, spc = 0, a = 0, b = 0, c = 0;
    uint8_t attr = 0;
    struct Case {
        // The drive reported in AL counts from 0, so Q: is 16, while the current directory and
        // free space calls count from 1 and are given 17. Free space returns no error, so its
        // lambda turns the 0xFFFF marker into the code the loop expects.
        const char* what;
        std::function<uint16_t()> call;
        uint8_t drive;
    } cases[] = {
        {"find", [] { return dos_find_first("Q:\\*.*", 0x16); }, 16},
        {"find A", [] { return dos_find_first("A:\\*.*", 0x16); }, 0},
        {"find B", [] { return dos_find_first("B:*.*", 0); }, 1},
        {"missing dir", [] { return dos_find_first("E:\\*.*", 0); }, 4},
        {"open", [&] { return dos_open("Q:\\X", OPEN_READ, h); }, 16},
        {"create", [&] { return dos_create("Q:X", 0, h); }, 16},
        {"chdir", [] { return dos_chdir("Q:\\"); }, 16},
        {"mkdir", [] { return dos_mkdir("Q:\\N"); }, 16},
        {"delete", [] { return dos_delete("Q:\\N"); }, 16},
        {"attr", [&] { return dos_get_attr("Q:\\N", attr); }, 16},
        {"cwd", [&] { return dos_get_cwd(17, cwd); }, 16},
        {"free", [&] { dos_free_space(17, spc, a, b, c); return static_cast<uint16_t>(spc == 0xFFFF ? DOSERR_FAIL_INT24 : 0); }, 16},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        calls.clear();
        EXPECT_EQ(k.call(), DOSERR_FAIL_INT24);
        EXPECT_EQ(dos_extended_error(), DOSERR_NOT_READY);
        // One request asks exactly once when the answer is fail, however many steps the service
        // takes inside.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].al(), k.drive);
        EXPECT_EQ(calls[0].ah() & 0x80, 0);      // a disk error
        EXPECT_EQ(calls[0].ah() & 0x38, 0x38);   // fail, retry and ignore allowed
        EXPECT_EQ(calls[0].di & 0xFF, 2);        // drive not ready
    }
    // Not even the create or mkdir style of access may bring a missing root into being.
    EXPECT_FALSE(host_exists("gone"));
}

TEST_F(CriticalErrorTest, TheHandlersAnswerDecides) {
    put_file("later/F.TXT", "ready");
    struct Case {
        uint8_t answer;
        bool map_on_call;
        uint16_t result;
        size_t calls;
    } cases[] = {
        {3, false, DOSERR_FAIL_INT24, 1},
        {2, false, DOSERR_FAIL_INT24, 1},   // abort is taken as fail
        {0, false, DOSERR_NOT_READY, 1},    // ignore
        {1, false, DOSERR_FAIL_INT24, 4},   // retry, but the drive never comes
        {1, true, 0, 1},                    // retry after the disk went in
    };
    uint16_t h = 0;
    for (const auto& c : cases) {
        // Each case has to start with Q: missing, whatever an earlier on_call mapped.
        pc::map_drive('Q', "");
        calls.clear();
        answer = c.answer;
        on_call = c.map_on_call ? std::function<void()>([this] { pc::map_drive('Q', host("later")); }) : nullptr;
        EXPECT_EQ(dos_open("Q:\\F.TXT", OPEN_READ, h), c.result) << int(c.answer);
        EXPECT_EQ(calls.size(), c.calls) << int(c.answer);
        if (c.result == 0) {
            EXPECT_EQ(dos_close(h), 0);
        }
    }
}

TEST_F(CriticalErrorTest, TheDefaultHandlerAnswersFail) {
    // Starting the machine again replaces the vector set in SetUp, so the recording handler must
    // stay silent and the built-in one answers.
    boot(pc::Settings{});
    EXPECT_EQ(dos_find_first("Q:\\*.*", 0), DOSERR_FAIL_INT24);
    EXPECT_EQ(dos_extended_error(), DOSERR_NOT_READY);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
