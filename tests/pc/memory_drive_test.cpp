// A drive held in memory (PC_DRIVE_x=:memory:) answers every file service
// as a drive on a host directory does, and touches no host file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "pc/dos/dos_files.h"

namespace {

// Puts M: in memory beside the fixture's D: on a host directory, so that one script of work can be
// run on both and the answers compared.
class MemoryDriveTest : public DosTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s;
        // Drives are indexed from A, so M: is entry 12.
        s.drives['M' - 'A'] = ":memory:";
        return s;
    }

    // The answers of the file services to one script of work on `drive`,
    // a line each.
    std::vector<std::string> transcript(char drive) {
        // The lines must never contain the drive letter, or the two transcripts could not be
        // equal; errors are recorded and not asserted, so the script runs on to its end.
        std::vector<std::string> out;
        const std::string d(1, drive);
        auto path = [&](const std::string& p) { return d + ":\\" + p; };
        auto say = [&](const std::string& what, uint16_t e) { out.push_back(what + " " + std::to_string(e)); };
        auto put = [&](const std::string& p, const std::string& text) {
            uint16_t h = 0;
            uint16_t e = dos_create(path(p).c_str(), 0, h);
            say("create " + p, e);
            // A failed create leaves no handle to write to or close, so NODIR\X.TXT adds a single
            // line.
            if (e) return;
            uint16_t done = 0;
            say("write", dos_write(h, text.data(), static_cast<uint16_t>(text.size()), done));
            out.push_back("wrote " + std::to_string(done));
            say("close", dos_close(h));
        };
        auto listing = [&](const std::string& spec) {
            std::string s = "find " + spec + ":";
            uint16_t e = 0;
            // The link attribute is masked out, so that a drive reporting it does not differ from
            // one that does not.
            for (const Hit& h : find_all(path(spec), ATTR_DIRECTORY | ATTR_HIDDEN, &e))
                s += " " + h.name + "/" + std::to_string(h.attr & ~ATTR_LINK);
            // The search's last error is part of the answer; 18, no more files, is the normal end.
            out.push_back(s + " end " + std::to_string(e));
        };

        say("mkdir SUB", dos_mkdir(path("SUB").c_str()));
        say("mkdir SUB again", dos_mkdir(path("SUB").c_str()));
        put("SUB\\A.TXT", "hello, world");
        put("Long Name.txt", "long");
        // 70000 % 65536 is 4464 bytes, which fits the 16-bit count of one write.
        put("B.DAT", std::string(70000 % 65536, 'b'));
        put("NODIR\\X.TXT", "x");
        listing("*.*");
        listing("SUB\\*.*");
        out.push_back("read " + read_all(path("SUB\\a.txt")));
        out.push_back("read alias " + read_all(path("LONGNA~1.TXT")));
        out.push_back("read missing " + read_all(path("NOPE.TXT")));

        // Seeking, a short read at the end, truncation by a write of nothing.
        uint16_t h = 0;
        say("open", dos_open(path("SUB\\A.TXT").c_str(), OPEN_READWRITE, h));
        uint32_t pos = 0;
        // "hello, world" is 12 bytes, so 5 back from its end is position 7, and the 16-byte read
        // that follows gets only "world".
        say("seek end", dos_seek(h, -5, SEEK_FROM_END, pos));
        out.push_back("at " + std::to_string(pos));
        char buf[16] = {};
        uint16_t got = 0;
        say("read", dos_read(h, buf, sizeof buf, got));
        out.push_back(std::string(buf, got));
        say("seek before start", dos_seek(h, -1, SEEK_FROM_START, pos));
        say("seek", dos_seek(h, 5, SEEK_FROM_START, pos));
        // Writing zero bytes cuts the file at the current position, here 5, and leaves "hello".
        say("truncate", dos_write(h, buf, 0, got));
        say("close", dos_close(h));
        out.push_back("now " + read_all(path("SUB\\A.TXT")));

        // Names: rename (also a change of case), delete, attributes.
        say("rename", dos_rename(path("B.DAT").c_str(), path("SUB\\C.DAT").c_str()));
        say("rename onto a file", dos_rename(path("SUB\\C.DAT").c_str(), path("SUB\\A.TXT").c_str()));
        // The directory is renamed with its files in it; the paths below reach them through SUB2.
        say("rename dir", dos_rename(path("SUB").c_str(), path("SUB2").c_str()));
        uint8_t attr = 0;
        say("attr", dos_get_attr(path("SUB2\\C.DAT").c_str(), attr));
        out.push_back("attr " + std::to_string(attr));
        say("read-only", dos_set_attr(path("SUB2\\C.DAT").c_str(), ATTR_READONLY));
        say("attr", dos_get_attr(path("SUB2\\C.DAT").c_str(), attr));
        // Now 33: read-only (1) was set, and archive (32) is reported with it.
        out.push_back("attr " + std::to_string(attr));
        say("open read-only for writing", dos_open(path("SUB2\\C.DAT").c_str(), OPEN_WRITE, h));
        say("delete read-only", dos_delete(path("SUB2\\C.DAT").c_str()));
        // Clears read-only, so that the delete after it is not refused for that reason.
        say("writable", dos_set_attr(path("SUB2\\C.DAT").c_str(), 0));
        say("delete", dos_delete(path("SUB2\\C.DAT").c_str()));
        say("delete again", dos_delete(path("SUB2\\C.DAT").c_str()));
        // A.TXT is still inside, so this must fail with error 5, access denied.
        say("rmdir full", dos_rmdir(path("SUB2").c_str()));
        say("create new over a file", dos_create_new(path("SUB2\\A.TXT").c_str(), 0, h));

        // Current directory and canonical names.
        say("chdir", dos_chdir(path("SUB2").c_str()));
        char cwd[64] = {};
        // DOS numbers drives from 1 here, with 0 for the current one: D: is 4 and M: is 13.
        say("cwd", dos_get_cwd(static_cast<uint8_t>(drive - 'A' + 1), cwd));
        out.push_back(cwd);
        char full[128] = {};
        say("truename", dos_truename((d + ":a.txt").c_str(), full));
        // Drops the drive letter, the one part that has to differ between the drives.
        out.push_back(std::string(full).substr(1));
        say("rmdir current", dos_rmdir(path("SUB2").c_str()));
        // Leaves SUB2 before it is removed for good; the attempt just above was made while it was
        // current.
        say("chdir root", dos_chdir(path("").c_str()));
        say("delete in", dos_delete(path("SUB2\\A.TXT").c_str()));
        say("rmdir", dos_rmdir(path("SUB2").c_str()));
        listing("*.*");
        DosDiskSpace space;
        // Only whether the call succeeds is compared, since the amounts of space may differ.
        out.push_back(dos_disk_space(static_cast<uint8_t>(drive - 'A' + 1), space) ? "space" : "no space");
        return out;
    }
};

TEST_F(MemoryDriveTest, AnswersAsAHostDirectoryDoes) {
    std::vector<std::string> on_host = transcript('D');
    std::vector<std::string> in_memory = transcript('M');
    EXPECT_EQ(in_memory, on_host);
    // A sample of what both said, so that two equal wrong answers fail too.
    auto has = [&](const std::string& line) {
        return std::find(in_memory.begin(), in_memory.end(), line) != in_memory.end();
    };
    EXPECT_TRUE(has("find *.*: B.DAT/32 LONGNA~1.TXT/32 SUB/16 end 18"));
    EXPECT_TRUE(has("read alias long"));
    EXPECT_TRUE(has("read missing <error 2>"));
    EXPECT_TRUE(has("now hello"));
    EXPECT_TRUE(has("rmdir full 5"));
    EXPECT_TRUE(has("attr 33"));
    // The current directory comes back without a drive or a leading backslash.
    EXPECT_TRUE(has("SUB2"));
    EXPECT_TRUE(has("find *.*: LONGNA~1.TXT/32 end 18"));
}

TEST_F(MemoryDriveTest, TouchesNoHostFileAndStartsEmptyEachBoot) {
    std::string host_m = pc::host_path_of("M:\\A.TXT");
    uint16_t h = 0;
    ASSERT_EQ(dos_create("M:\\A.TXT", 0, h), 0);
    ASSERT_EQ(dos_close(h), 0);
    ASSERT_EQ(dos_mkdir("M:\\DIR"), 0);
    // An empty string means the file was opened and has no bytes; a failure would read as "<error
    // N>".
    EXPECT_EQ(read_all("M:\\A.TXT"), "");
    // Its host path names nothing on the host, and nothing can be made there.
    struct stat st;
    // lstat does not follow links, so even a dangling link at that path would be noticed.
    EXPECT_NE(lstat(host_m.c_str(), &st), 0);
    EXPECT_NE(lstat(pc::host_path_of("M:\\DIR").c_str(), &st), 0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
    // The host path maps back, as any drive's does.
    EXPECT_EQ(pc::dos_path_of_host(host_m), "M:\\A.TXT");
    // C: cannot reach the memory drive's host paths.
    EXPECT_NE(dos_open(("C:" + host_m).c_str(), OPEN_READ, h), 0);

    reboot();
    // Directories are asked for too, so a surviving DIR would show up as well as A.TXT.
    EXPECT_EQ(names("M:\\*.*", ATTR_DIRECTORY), std::vector<std::string>{});
    EXPECT_EQ(read_all("M:\\A.TXT"), "<error 2>");
}

TEST_F(MemoryDriveTest, SetFromTheEnvironment) {
    // The variable is removed as soon as the settings are read, so that it cannot reach later
    // tests in this process; the boot below works from the settings alone.
    setenv("PC_DRIVE_N", ":memory:", 1);
    pc::Settings s = pc::settings_from_environment();
    unsetenv("PC_DRIVE_N");
    EXPECT_EQ(s.drives['N' - 'A'], ":memory:");
    boot(s);
    uint16_t h = 0;
    EXPECT_EQ(dos_create("N:\\X", 0, h), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(names("N:\\*.*"), std::vector<std::string>{"X"});
}

}  // namespace
