// UUENCODE and UUDECODE: the encoded form of 0 and 45 bytes exactly, round
// trips of 0, 45 and 100,000 bytes through our decoder and through
// Debian's sharutils (uuencode / uudecode) both ways, invalid files that
// leave nothing behind, and "begin" names that try to leave the directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "config/config_block.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_clock.h"
#include "startup/config.h"
#include "tools/uuencode.h"
#include "ui/key_script.h"
#include "ui/paths.h"
#include "ui/screen_fixture.h"

namespace fs = std::filesystem;

namespace {

// Opened in binary so that CR LF pairs reach the comparison unchanged. A file that cannot be
// opened reads as an empty string.
std::string read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Bytes with long runs of zeros between random stretches.
std::string sample(size_t n) {
    // The length is the seed, so a given size has the same bytes on each run and a failure can be
    // repeated.
    std::mt19937 rng(static_cast<unsigned>(n));
    std::string s(n, '\0');
    // Blocks of 1000 bytes in a cycle of three: 0 to 999 random, 1000 to 1999 zeros, 2000 to 3999
    // random, 4000 to 4999 zeros. A sample of 45 bytes is therefore random throughout.
    for (size_t i = 0; i < n; ++i)
        s[i] = (i / 1000) % 3 == 1 ? '\0' : static_cast<char>(rng() & 0xFF);
    return s;
}

// The shell joins the two lookups with &&, so the status is 0 only when both programs are found.
bool have_sharutils() { return std::system("command -v uuencode >/dev/null && command -v uudecode >/dev/null") == 0; }

// Inputs are written to the top of the scratch tree and results go to its out directory, so a
// source and what is made from it never share a directory. The inner directory gives a second
// place to decode the same name.
class UuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        cfg() = cfg_default_image();
        // The boxes shown for a second go by on the model's clock.
        pc::clock_freeze(12, 0, 0, 0);
        fs::create_directories(scratch + "/out/inner");
        // A fatal failure here in SetUp makes gtest skip the test body, so no test runs from the
        // wrong directory.
        ASSERT_EQ(change_dir(dos().c_str()), 0);
        // The trailing backslash lets the tests form an expected path by adding the bare file
        // name.
        out_dir = dos("out") + "\\";
    }
    // The names in the scratch tree (relative), to see what an operation
    // left.
    std::set<std::string> tree() {
        // Directories are listed as well as files, so a stray directory would show up in a
        // comparison too.
        std::set<std::string> names;
        for (auto& e : fs::recursive_directory_iterator(scratch)) names.insert(fs::relative(e.path(), scratch).string());
        return names;
    }
    int encode(const std::string& name, const std::string& content, std::string& output) {
        put_file(name, content);
        return uu_encode(dos(name).c_str(), out_dir.c_str(), output);
    }
    // Each call overwrites the same in.uue, which then stays in the scratch tree. Tests that
    // compare trees have to leave that name out.
    int decode_text(const std::string& text, std::string& output) {
        put_file("in.uue", text);
        return uu_decode(dos("in.uue").c_str(), out_dir.c_str(), output);
    }
    void TearDown() override {
        pc::clock_thaw();
        ScreenTest::TearDown();
    }
    std::string out_dir;
};

TEST_F(UuTest, EncodedFormOfZeroAnd45Bytes) {
    std::string output;
    ASSERT_EQ(encode("EMPTY.BIN", "", output), UU_CREATED);
    EXPECT_EQ(output, out_dir + "EMPTY.UUE");
    // The encoder starts with an empty line and ends its lines with CR LF. The lone backquote is a
    // data line of length 0, which closes the data even when there was none before it.
    EXPECT_EQ(read_host(scratch + "/out/EMPTY.UUE"), "\r\nbegin 644 EMPTY.BIN\r\n`\r\nend\r\n");
    ASSERT_EQ(encode("F45.DAT", std::string(45, '\0'), output), UU_CREATED);
    // 45 bytes fill one line: the length character is 32 + 45 = 77, 'M', and 45 / 3 * 4 = 60
    // characters follow. A six-bit value of 0 is written as a backquote, not as a blank.
    EXPECT_EQ(read_host(scratch + "/out/F45.UUE"),
              "\r\nbegin 644 F45.DAT\r\nM" + std::string(60, '`') + "\r\n`\r\nend\r\n");
    ASSERT_EQ(encode("NOTE.TXT", "abc", output), UU_CREATED);
    EXPECT_EQ(output, out_dir + "NOTE.UUE");
    // Three bytes give the length character 32 + 3 = 35, '#'. The bits of "abc" split into 24, 22,
    // 9 and 35, and adding 32 to each gives "86)C".
    EXPECT_EQ(read_host(scratch + "/out/NOTE.UUE"), "\r\nbegin 644 NOTE.TXT\r\n#86)C\r\n`\r\nend\r\n");
}

TEST_F(UuTest, RoundTripsThroughOurDecoderAndSharutils) {
    bool peer = have_sharutils();
    // This failure is not fatal: the test is marked failed, but our own round trip still runs for
    // each size.
    if (!peer) ADD_FAILURE() << "sharutils (uuencode/uudecode) is not installed: scripts/setup.sh installs it";
    // The sizes give no data line, exactly one full line, and 2222 full lines (99,990 bytes) with
    // a short one of 10 bytes, which is not a multiple of three.
    for (size_t n : {size_t(0), size_t(45), size_t(100000)}) {
        std::string data = sample(n);
        std::string encoded, decoded;
        ASSERT_EQ(encode("DATA.BIN", data, encoded), UU_CREATED) << n;
        fs::remove(scratch + "/DATA.BIN");
        // Decoding into out\inner keeps our result apart from the one uudecode writes into out
        // under the same name.
        ASSERT_EQ(uu_decode(encoded.c_str(), dos("out\\inner").append("\\").c_str(), decoded), UU_CREATED) << n;
        EXPECT_EQ(decoded, dos("out\\inner") + "\\DATA.BIN");
        // Compared inside EXPECT_TRUE so that a mismatch does not print 100,000 bytes.
        EXPECT_TRUE(read_host(scratch + "/out/inner/DATA.BIN") == data) << n;
        if (!peer) continue;
        // Our encoding through their decoder.
        std::string cmd = "cd '" + scratch + "/out' && rm -f DATA.BIN && uudecode DATA.UUE";
        // uudecode writes to the name on the begin line, relative to the current directory, hence
        // the cd into out. The rm before it makes sure that the file read next was made by this
        // run.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << n;
        EXPECT_TRUE(read_host(scratch + "/out/DATA.BIN") == data) << n;
        // Their encoding through ours.
        std::ofstream(scratch + "/peer.bin", std::ios::binary) << data;
        // The second argument is the name uuencode puts on the begin line, so our decoder is
        // expected to create PEER.BIN, not peer.bin.
        cmd = "cd '" + scratch + "' && uuencode peer.bin PEER.BIN > PEER.UUE";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_EQ(uu_decode(dos("PEER.UUE").c_str(), out_dir.c_str(), decoded), UU_CREATED) << n;
        EXPECT_TRUE(read_host(scratch + "/out/PEER.BIN") == data) << n;
        fs::remove(scratch + "/out/PEER.BIN");
        fs::remove(scratch + "/out/inner/DATA.BIN");
    }
}

TEST_F(UuTest, TextBeforeBeginIsSkipped) {
    std::string output;
    // '#' announces three bytes. ":&D*" less 32 is 26, 6, 36, 10, which joins to 68h 69h 0Ah, "hi"
    // and a line feed. The lines here end in LF alone, so the decoder has to accept that as well
    // as CR LF.
    ASSERT_EQ(decode_text("From: someone\nSubject: a file\n\nbegin 600 hi.txt\n#:&D*\n`\nend\n", output), UU_CREATED);
    EXPECT_EQ(read_host(scratch + "/out/hi.txt"), "hi\n");
}

TEST_F(UuTest, InvalidFilesLeaveNothingAndKeepWhatWasThere) {
    // The begin lines below name this file, so a decoder that opened its output before checking
    // the whole input would destroy it.
    put_file("out/keep.txt", "the user's own file");
    const std::string good_body = "#:&D*\n`\n";
    struct Case {
        const char* why;
        std::string text;
    } cases[] = {
        {"no begin line", "hello\nworld\n"},
        {"data followed by something other than end", "begin 644 keep.txt\n" + good_body + "the end\n"},
        {"the file ends inside the data", "begin 644 keep.txt\nM" + std::string(60, '!') + "\n"},
        {"no end line", "begin 644 keep.txt\n" + good_body},
        {"an empty data line", "begin 644 keep.txt\n\nend\n"},
    };
    // Taken after keep.txt exists but before the first in.uue is written, which is why in.uue is
    // erased from the later listing. Any other difference, such as a leftover temporary file,
    // fails the case.
    std::set<std::string> before = tree();
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(decode_text(c.text, output), UU_INVALID) << c.why;
        EXPECT_EQ(read_host(scratch + "/out/keep.txt"), "the user's own file") << c.why;
        std::set<std::string> after = tree();
        after.erase("in.uue");
        EXPECT_EQ(after, before) << c.why;
    }
}

TEST_F(UuTest, HostileBeginNamesNeverWriteOutsideTheDirectory) {
    // The expected names show the rule: what follows the last slash, backslash or colon is used.
    // The name is refused when that leaves nothing, a dot name or a DOS device, in either case and
    // even with an extension.
    struct Case {
        const char* name;
        const char* written;   // the file made in out\, or null when refused
    } cases[] = {
        {"../x", "x"},
        {"/etc/evil", "evil"},
        {"..\\..\\up.txt", "up.txt"},
        {"C:\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"D:drive.txt", "drive.txt"},
        {"inner/../../y", "y"},
        {"..", nullptr},
        {".", nullptr},
        {"dir/", nullptr},
        {"NUL", nullptr},
        {"prn.txt", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string output;
        // Listed anew for each case, because in.uue stays behind from the case before.
        std::set<std::string> before = tree();
        int r = decode_text(std::string("begin 644 ") + c.name + "\n#:&D*\n`\nend\n", output);
        std::set<std::string> added;
        for (const std::string& n : tree())
            if (!before.count(n) && n != "in.uue") added.insert(n);
        if (c.written) {
            EXPECT_EQ(r, UU_CREATED) << c.name;
            // Comparing the whole set asks for one new file and for its place. A file that landed
            // above the scratch tree would not be listed, but the expected name in out would then
            // be absent.
            EXPECT_EQ(added, std::set<std::string>{std::string("out/") + c.written}) << c.name;
            fs::remove(scratch + "/out/" + c.written);
        } else {
            EXPECT_EQ(r, UU_INVALID) << c.name;
            EXPECT_TRUE(added.empty()) << c.name;
        }
    }
}

TEST_F(UuTest, ReportsAndTheDirectoryOfATaggedRun) {
    rt_putenv("PATH=");
    put_file("ONE.TXT", "1");
    put_file("TWO.TXT", "2");
    put_file("THREE.TXT", "3");
    std::string dialog;
    int asked = 0;
    // The script holds one answer for three files, so the second and third runs must take the
    // directory remembered from the first.
    KeyScript keys;
    // The extraction path dialog, once: the output directory typed.
    keys.then([&] {
        ++asked;
        for (int r = 0; r < 25; ++r) dialog += screen_text(r, 0, 80);
    });
    keys.text(dos("out")).key(KEY_ENTER);
    for (const char* f : {"ONE.TXT", "TWO.TXT", "THREE.TXT"}) EXPECT_EQ(uu_run(dos(f).c_str(), 'e'), UU_CREATED);
    // The directory was typed without a backslash and is kept with one.
    EXPECT_STREQ(uu_output_dir(), (dos("out") + "\\").c_str());
    uu_run(nullptr, 'Z');
    EXPECT_STREQ(uu_output_dir(), "");
    EXPECT_EQ(asked, 1);
    EXPECT_NE(dialog.find("OUTPUT DIR"), std::string::npos) << dialog;
    for (const char* f : {"ONE.UUE", "TWO.UUE", "THREE.UUE"}) EXPECT_TRUE(fs::exists(scratch + "/out/" + f)) << f;

    // A decode that fails is reported with the input's name.
    put_file("BAD.UUE", "nothing here\n");
    std::string shown;
    // The look at the screen sits between the Enter that accepts the path and the Enter that
    // closes the message, the time when the error box is up.
    KeyScript again;
    again.text(dos("out")).key(KEY_ENTER).then([&] {
        for (int r = 0; r < 25; ++r) shown += screen_text(r, 0, 80);
    }).key(KEY_ENTER);
    EXPECT_EQ(uu_run(dos("BAD.UUE").c_str(), 'D'), UU_INVALID);
    EXPECT_NE(shown.find("Invalid encoded file"), std::string::npos);
    EXPECT_NE(shown.find(dos("BAD.UUE")), std::string::npos);
    EXPECT_STREQ(uu_output_dir(), "");   // upper-case modes forget it
}

}  // namespace
