// Handles: open modes, create and create-new, reads through the read-ahead
// window, writes, seeks, truncation, dup, devices and file times.
#include <sys/stat.h>

#include "dos_fixture.h"
#include "pc/host/backend.h"
#include "pc/dos/dos_clock.h"

namespace {

class DosHandlesTest : public DosTest {
protected:
    uint16_t open(const char* path, uint8_t mode) {
        // Starts as FFFFh, which is no usable handle, so a failed open that leaves h alone cannot
        // be taken for handle 0.
        uint16_t h = 0xFFFF;
        EXPECT_EQ(dos_open(path, mode, h), 0) << path;
        return h;
    }
    std::string read(uint16_t h, uint16_t n) {
        std::string s(n, '\0');
        uint16_t got = 0;
        EXPECT_EQ(dos_read(h, s.data(), n, got), 0);
        // Cut to what was delivered, so a short read gives a shorter string and the end of the
        // file an empty one.
        s.resize(got);
        return s;
    }
    // Returns 0 when everything was written, the DOS error if there was one, and FFFFh for a short
    // write without an error. The length must fit in 16 bits, and an empty string makes the write
    // of nothing that sets the file's size.
    uint16_t write(uint16_t h, const std::string& s) {
        uint16_t done = 0;
        uint16_t e = dos_write(h, s.data(), static_cast<uint16_t>(s.size()), done);
        return e ? e : (done == s.size() ? 0 : 0xFFFF);
    }
    uint32_t seek(uint16_t h, int32_t off, uint8_t whence) {
        // The odd start value shows up in the caller's check if the seek does not set a position.
        uint32_t pos = 0xDEAD;
        EXPECT_EQ(dos_seek(h, off, whence, pos), 0);
        return pos;
    }
};

TEST_F(DosHandlesTest, OpenModesAllowOnlyTheirDirection) {
    put_file("F.TXT", "hello");
    put_file("RO.TXT", "locked");
    chmod(host("RO.TXT").c_str(), 0444);
    uint16_t h = 0, done = 0;
    char ch;
    // When open_error is not 0 the other two codes are not looked at.
    struct Case {
        const char* path;
        uint8_t mode;
        uint16_t open_error, read_error, write_error;
    } cases[] = {
        {"D:\\F.TXT", OPEN_READ, 0, 0, DOSERR_ACCESS_DENIED},
        {"D:\\F.TXT", OPEN_WRITE, 0, DOSERR_ACCESS_DENIED, 0},
        {"D:\\F.TXT", OPEN_READWRITE, 0, 0, 0},
        {"D:\\F.TXT", 0x40 | OPEN_READ, 0, 0, DOSERR_ACCESS_DENIED},   // sharing bits are ignored
        {"D:\\F.TXT", 3, DOSERR_INVALID_ACCESS, 0, 0},
        {"D:\\RO.TXT", OPEN_READ, 0, 0, DOSERR_ACCESS_DENIED},
        {"D:\\RO.TXT", OPEN_WRITE, DOSERR_ACCESS_DENIED, 0, 0},
        {"D:\\NONE.TXT", OPEN_READ, DOSERR_FILE_NOT_FOUND, 0, 0},
        {"D:\\NODIR\\F.TXT", OPEN_READ, DOSERR_PATH_NOT_FOUND, 0, 0},
        {"D:\\*.TXT", OPEN_READ, DOSERR_FILE_NOT_FOUND, 0, 0},
        {"D:\\", OPEN_READ, DOSERR_PATH_NOT_FOUND, 0, 0},
    };
    make_dir("DIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " mode " + std::to_string(c.mode));
        ASSERT_EQ(dos_open(c.path, c.mode, h), c.open_error);
        if (c.open_error) continue;
        EXPECT_EQ(dos_read(h, &ch, 1, done), c.read_error);
        EXPECT_EQ(dos_write(h, "w", 1, done), c.write_error);
        EXPECT_EQ(dos_close(h), 0);
    }
    EXPECT_EQ(dos_open("D:\\DIR", OPEN_READ, h), DOSERR_ACCESS_DENIED);
    // Every handle the loop got has been closed and the open above failed, so h must not name an
    // open file.
    EXPECT_EQ(dos_close(h), DOSERR_INVALID_HANDLE);
}

TEST_F(DosHandlesTest, CreateTruncatesAndCreateNewRefusesAnExistingFile) {
    put_file("OLD.TXT", "old contents");
    put_file("RO.TXT", "locked");
    chmod(host("RO.TXT").c_str(), 0444);
    uint16_t h = 0;
    ASSERT_EQ(dos_create("D:\\OLD.TXT", 0, h), 0);
    EXPECT_EQ(write(h, "new"), 0);
    EXPECT_EQ(dos_close(h), 0);
    // Three letters over a longer text: any rest of "old contents" would show if create had not
    // cut the file.
    EXPECT_EQ(read_all("D:\\OLD.TXT"), "new");
    EXPECT_EQ(dos_create_new("D:\\OLD.TXT", 0, h), DOSERR_FILE_EXISTS);
    EXPECT_EQ(dos_create("D:\\RO.TXT", 0, h), DOSERR_ACCESS_DENIED);
    // The refused create must not have emptied the file before it failed.
    EXPECT_EQ(read_all("D:\\RO.TXT"), "locked");
    EXPECT_EQ(dos_create("D:\\X.TXT", ATTR_DIRECTORY, h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_create("D:\\NODIR\\X.TXT", 0, h), DOSERR_PATH_NOT_FOUND);

    // A file created read-only is still written through its handle.
    ASSERT_EQ(dos_create_new("D:\\NEW.TXT", ATTR_READONLY, h), 0);
    EXPECT_EQ(write(h, "data"), 0);
    EXPECT_EQ(dos_close(h), 0);
    uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("D:\\NEW.TXT", attr), 0);
    // The archive bit is added to the attribute asked for, 01h + 20h = 21h.
    EXPECT_EQ(attr, ATTR_READONLY | ATTR_ARCHIVE);
    EXPECT_EQ(read_all("D:\\NEW.TXT"), "data");
}

TEST_F(DosHandlesTest, SeeksAndTheWriteOfNothing) {
    uint16_t h = 0;
    ASSERT_EQ(dos_create("D:\\S.BIN", 0, h), 0);
    EXPECT_EQ(write(h, "0123456789"), 0);
    EXPECT_EQ(seek(h, 2, SEEK_FROM_START), 2u);
    EXPECT_EQ(read(h, 3), "234");
    // The read of 3 from 2 left the position at 5, so one back is 4.
    EXPECT_EQ(seek(h, -1, SEEK_FROM_CURRENT), 4u);
    EXPECT_EQ(read(h, 2), "45");
    EXPECT_EQ(seek(h, -3, SEEK_FROM_END), 7u);
    EXPECT_EQ(read(h, 10), "789");
    EXPECT_EQ(read(h, 10), "");   // end of file

    // Before the start is an error and leaves the position alone.
    uint32_t pos = 0;
    const uint16_t kSeekError = 25;
    // The file has 10 bytes, so 11 back from its end would be -1.
    EXPECT_EQ(dos_seek(h, -11, SEEK_FROM_END, pos), kSeekError);
    EXPECT_EQ(dos_seek(h, -1, SEEK_FROM_START, pos), kSeekError);
    EXPECT_EQ(dos_seek(h, -11, SEEK_FROM_CURRENT, pos), kSeekError);
    EXPECT_EQ(dos_seek(h, 0, 3, pos), DOSERR_INVALID_FUNCTION);
    // Still 10, where the reads ended, after three refused seeks and an unknown origin.
    EXPECT_EQ(seek(h, 0, SEEK_FROM_CURRENT), 10u);

    // Past the end a write leaves zeros in the gap.
    seek(h, 12, SEEK_FROM_START);
    EXPECT_EQ(write(h, "X"), 0);
    // Bytes 10 and 11 are the gap and "X" is byte 12, which makes 13.
    EXPECT_EQ(seek(h, 0, SEEK_FROM_END), 13u);
    // Writing nothing cuts the file at the position, or extends it there.
    seek(h, 5, SEEK_FROM_START);
    EXPECT_EQ(write(h, ""), 0);
    EXPECT_EQ(seek(h, 0, SEEK_FROM_END), 5u);
    seek(h, 8, SEEK_FROM_START);
    EXPECT_EQ(write(h, ""), 0);
    EXPECT_EQ(dos_close(h), 0);
    // Cut at 5 and extended to 8, so three zeros follow "01234". The explicit length keeps them,
    // as a plain literal would end at the first.
    EXPECT_EQ(read_all("D:\\S.BIN"), std::string("01234\0\0\0", 8));
}

TEST_F(DosHandlesTest, SmallReadsAnywhereMatchTheFile) {
    std::string data(300000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) >> 3);
    put_file("BIG.BIN", data);
    uint16_t h = open("D:\\BIG.BIN", OPEN_READ);
    // Forward, backward, across window edges, and one read larger than a window.
    struct Case {
        // Reads from 65530 and 131069 cross a multiple of 64 KB, 299990 has only 10 of its 46
        // bytes left, and 65535 is the largest count a call can take.
        uint32_t at;
        uint16_t n;
    } cases[] = {{0, 46}, {65530, 46}, {131072 - 3, 7}, {299990, 46}, {65536 * 4 + 17, 40000},
                 {200000, 60000}, {199950, 46}, {100, 65535}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        seek(h, static_cast<int32_t>(c.at), SEEK_FROM_START);
        size_t want = std::min<size_t>(c.n, data.size() - c.at);
        EXPECT_EQ(read(h, c.n), data.substr(c.at, want));
        // The position must move by what the caller got, not by what was read ahead.
        EXPECT_EQ(seek(h, 0, SEEK_FROM_CURRENT), c.at + want);
    }
    // A backward scan in small steps.
    std::string back;
    // Goes down from 299000 in steps of 22. The test at >= 22 keeps the unsigned value from
    // wrapping below zero.
    for (uint32_t at = 299000; at >= 22 && at > 150000; at -= 22) {
        seek(h, static_cast<int32_t>(at), SEEK_FROM_START);
        EXPECT_EQ(read(h, 22), data.substr(at, 22)) << at;
    }
    EXPECT_EQ(dos_close(h), 0);
}

TEST_F(DosHandlesTest, AHandleSeesWhatAnotherWrote) {
    put_file("SHARED.TXT", "aaaaaaaaaa");
    uint16_t r = open("D:\\SHARED.TXT", OPEN_READ);
    uint16_t w = open("D:\\SHARED.TXT", OPEN_WRITE);
    // This read comes before the write on purpose: it lets r read ahead, and the second read must
    // then show the new bytes and not the ones kept from before.
    EXPECT_EQ(read(r, 4), "aaaa");
    seek(w, 2, SEEK_FROM_START);
    EXPECT_EQ(write(w, "BB"), 0);
    seek(r, 0, SEEK_FROM_START);
    EXPECT_EQ(read(r, 10), "aaBBaaaaaa");
    EXPECT_EQ(dos_close(r), 0);
    EXPECT_EQ(dos_close(w), 0);
}

TEST_F(DosHandlesTest, DupSharesThePositionAndDup2ReplacesTheTarget) {
    put_file("D.TXT", "abcdef");
    put_file("E.TXT", "uvwxyz");
    uint16_t a = open("D:\\D.TXT", OPEN_READ);
    uint16_t b = 0;
    ASSERT_EQ(dos_dup(a, b), 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(read(a, 2), "ab");
    // The copy goes on where the original stopped, as both have one position.
    EXPECT_EQ(read(b, 2), "cd");
    EXPECT_EQ(dos_close(a), 0);
    EXPECT_EQ(read(b, 2), "ef");   // still open through the copy

    uint16_t e = open("D:\\E.TXT", OPEN_READ);
    // E.TXT is dropped from e, which now shares D.TXT and its position with b; the seek through b
    // therefore moves e too.
    ASSERT_EQ(dos_dup2(b, e), 0);
    seek(b, 0, SEEK_FROM_START);
    EXPECT_EQ(read(e, 3), "abc");
    EXPECT_EQ(dos_dup2(b, 200), DOSERR_INVALID_HANDLE);
    // A failed dup must leave b as it was, since the close below still uses it.
    EXPECT_EQ(dos_dup(77, b), DOSERR_INVALID_HANDLE);
    EXPECT_EQ(dos_close(b), 0);
    EXPECT_EQ(dos_close(e), 0);
}

TEST_F(DosHandlesTest, TwentyHandlesAtMost) {
    put_file("H.TXT", "");
    std::vector<uint16_t> open_handles;
    uint16_t h = 0, e = 0;
    while ((e = dos_open("D:\\H.TXT", OPEN_READ, h)) == 0) open_handles.push_back(h);
    EXPECT_EQ(e, DOSERR_TOO_MANY_OPEN);
    EXPECT_EQ(open_handles.size(), 15u);   // five are the standard handles
    EXPECT_EQ(open_handles.front(), 5);
    EXPECT_EQ(open_handles.back(), 19);
    for (uint16_t k : open_handles) EXPECT_EQ(dos_close(k), 0);
    EXPECT_EQ(dos_open("D:\\H.TXT", OPEN_READ, h), 0);
    // All fifteen are free again, and the lowest free number is given out first.
    EXPECT_EQ(h, 5);
}

TEST_F(DosHandlesTest, Devices) {
    make_dir("SUB");
    // done starts at 9 so that the 4 and the 0 below can only come from the calls.
    uint16_t h = 0, info = 0, done = 9;
    char buf[4];
    // NUL is the device in any case, with any extension and behind any directory that exists. It
    // takes every byte written and is at its end when read.
    for (const char* nul : {"NUL", "D:\\SUB\\nul.txt", "nul"}) {
        ASSERT_EQ(dos_open(nul, OPEN_READWRITE, h), 0) << nul;
        EXPECT_EQ(dos_write(h, "gone", 4, done), 0);
        EXPECT_EQ(done, 4);
        EXPECT_EQ(dos_read(h, buf, 4, done), 0);
        EXPECT_EQ(done, 0);
        ASSERT_EQ(dos_device_info(h, info), 0);
        // Bit 7 (80h) marks a device and bit 2 (04h) the NUL device.
        EXPECT_EQ(info, 0x8084);
        EXPECT_EQ(dos_close(h), 0);
    }
    EXPECT_EQ(dos_open("D:\\NODIR\\NUL", OPEN_READ, h), DOSERR_PATH_NOT_FOUND);
    EXPECT_FALSE(host_exists("SUB/nul.txt"));

    // The standard output is the console.
    ASSERT_EQ(dos_device_info(1, info), 0);
    EXPECT_EQ(info & 0x80, 0x80);
    pc::headless()->taken = false;
    // Emptied so that only the output of the next two writes is compared. They use handle 1 and a
    // newly created CON, and both must arrive at the same console in order.
    pc::headless()->console_output.clear();
    EXPECT_EQ(dos_write(1, "to screen", 9, done), 0);
    ASSERT_EQ(dos_create("D:\\CON", 0, h), 0);
    EXPECT_EQ(dos_write(h, "!", 1, done), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(pc::headless()->console_output, "to screen!");

    put_file("FILE.TXT", "");
    h = open("D:\\FILE.TXT", OPEN_READWRITE);
    ASSERT_EQ(dos_device_info(h, info), 0);
    // For a file the low bits hold the drive, counted from 0 for A, and 40h stays set until the
    // first write: 43h here, then 3.
    EXPECT_EQ(info, 0x40 | 3);   // drive D, not written yet
    write(h, "x");
    EXPECT_EQ(dos_device_info(h, info), 0);
    EXPECT_EQ(info, 3);
    EXPECT_EQ(dos_close(h), 0);
}

TEST_F(DosHandlesTest, FileTimeSetStaysThroughLaterWrites) {
    uint16_t h = 0;
    ASSERT_EQ(dos_create("D:\\T.TXT", 0, h), 0);
    // 9 March 1993 is 6656 + 96 + 9 = 6761, and 08:30:20 is 16384 + 960 + 10 = 17354, with the
    // seconds in units of two.
    const uint16_t date = ((1993 - 1980) << 9) | (3 << 5) | 9, time = (8 << 11) | (30 << 5) | 10;
    ASSERT_EQ(dos_set_file_time(h, time, date), 0);
    // A host write sets the file's time to now, so the time that was set has to outlast both this
    // write and the close.
    EXPECT_EQ(write(h, "later"), 0);
    EXPECT_EQ(dos_close(h), 0);
    // Opened anew, so the time comes from the file and not from anything the first handle
    // remembered.
    h = open("D:\\T.TXT", OPEN_READ);
    uint16_t t = 0, d = 0;
    ASSERT_EQ(dos_get_file_time(h, t, d), 0);
    EXPECT_EQ(d, date);
    EXPECT_EQ(t, time);
    EXPECT_EQ(dos_close(h), 0);
}

TEST_F(DosHandlesTest, AHostFifoIsNotOpened) {
    // Opening a FIFO that has no writer can block on the host, so it must be refused without
    // waiting, for create as well as for open.
    ASSERT_EQ(mkfifo(host("PIPE").c_str(), 0666), 0);
    uint16_t h = 0;
    EXPECT_EQ(dos_open("D:\\PIPE", OPEN_READ, h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_create("D:\\PIPE", 0, h), DOSERR_ACCESS_DENIED);
}

}  // namespace
