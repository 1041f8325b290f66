/*
 * Checks how descriptions are looked up in a directory's descript.ion file, how FILE_ID.DIZ text
 * is squeezed into one line, and how a description is broken into lines for display. desc_load
 * reads the file belonging to a path's directory, and desc_find then searches the buffer it
 * returned. Loading depends on the global four_dos_present flag, so the fixture sets that flag
 * before each test and clears it afterwards. diz_text, desc_wrap and desc_box_lines are tested on
 * plain strings, while diz_to_text goes from file to file and follows the configuration.
 */
#include "filemgmt/descriptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/interrupts.h"
#include "pc_fixture.h"

namespace {

class Descriptions : public PcTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.four_dos = true;
        return s;
    }
    void SetUp() override {
        PcTest::SetUp();
        four_dos_present = true;
        // The call with a null path, made here and again in TearDown, keeps a directory loaded by
        // one test from reaching the next.
        desc_load(nullptr);
    }
    void TearDown() override {
        desc_load(nullptr);
        four_dos_present = false;
        PcTest::TearDown();
    }
    // Reads in binary so that CR LF pairs can be compared exactly. A file that cannot be opened
    // gives an empty string.
    std::string slurp(const std::string& rel) {
        std::ifstream in(scratch + "/" + rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Turns the null for "no description" into a visible word, since a std::string cannot be built
    // from a null pointer.
    static std::string found(const char* name, const char* buffer, int max = 200) {
        const char* d = desc_find(name, buffer, max);
        return d ? d : "<none>";
    }
};

TEST_F(Descriptions, FourDosIsFoundThroughTheMultiplexInterrupt) {
    EXPECT_EQ(is_4dos(), 1);
    // The default settings boot without 4DOS, so the answer has to follow the machine and not the
    // earlier result.
    boot(pc::Settings{});
    EXPECT_EQ(is_4dos(), 0);
    // A vector that only returns, or none, is not asked.
    boot(settings_for_test());
    dos_set_vector(0x2F, FarPtr());
    EXPECT_EQ(is_4dos(), 0);
}

TEST_F(Descriptions, FindMatchesOnlyALinesFirstField) {
    // The ctl.txt literal is split after \x04 because the hex escape would otherwise take in the
    // "af" of "after".
    put_file("D/descript.ion",
             "a.zip first archive\r\n"
             "a.zip.bak not this\r\n"
             "b.txt mentions c.txt in its text\r\n"
             "EMPTY.TXT   \r\n"
             "bare.txt\r\n"
             "  sp.txt   spaced   out  \r\n"
             "long.txt " + std::string(600, 'x') + "\r\n"
             "ctl.txt before\x04" "after\r\n"
             "last.doc no line end");
    // A.ZIP itself does not exist here; the path's directory part decides which descript.ion is
    // read.
    const char* buffer = desc_load("T:\\D\\A.ZIP");
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(desc_loaded_dir(), "T:\\D\\");
    struct Case {
        const char* name;
        std::string want;
    } cases[] = {
        {"A.ZIP", "first archive"},   // either case
        {"a.zip", "first archive"},
        {"A", "<none>"},              // a name that only begins a longer one
        {"C.TXT", "<none>"},          // named inside a description
        {"EMPTY.TXT", "<none>"},      // nothing after the blanks
        {"BARE.TXT", "<none>"},       // no blank after the name
        {"SP.TXT", "<none>"},         // not at the line's start
        {"LONG.TXT", std::string(200, 'x')},
        {"CTL.TXT", "before"},
        {"LAST.DOC", "no line end"},
        {"MISSING.TXT", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.name, buffer), c.want) << c.name;
    // The line holds 600 characters and 9999 are allowed, but desc_find has its own ceiling of
    // 500.
    EXPECT_EQ(found("LONG.TXT", buffer, 9999).size(), 500u);
    EXPECT_EQ(found("A.ZIP", nullptr), "<none>");
}

TEST_F(Descriptions, LoadNeedsFourDosAndAFileWithText) {
    put_file("E/descript.ion", "");
    put_file("F/descript.ion", "x.txt y\r\n");
    EXPECT_EQ(desc_load("T:\\NONE\\X.TXT"), nullptr);
    // An empty descript.ion gives null, the same as a missing one.
    EXPECT_EQ(desc_load("T:\\E\\"), nullptr);
    EXPECT_NE(desc_load("T:\\F\\"), nullptr);
    // Only what fits the buffer is read.
    put_file("G/descript.ion", std::string(40000, 'z'));
    const char* big = desc_load("T:\\G\\X");
    ASSERT_NE(big, nullptr);
    // The buffer needs room for these kDescReadMax + 1 characters and a terminating zero after
    // them.
    EXPECT_EQ(std::string(big).size(), static_cast<size_t>(kDescReadMax) + 1);
    // The flag is looked at on each load: the directory that loaded a moment ago now gives null.
    four_dos_present = false;
    EXPECT_EQ(desc_load("T:\\F\\"), nullptr);
}

TEST_F(Descriptions, DizTextIsOneCleanLine) {
    // Line ends and runs of blanks collapse into one blank, a single tab stays, and 0x1A ends the
    // text. A limit of 650 still yields 600, the function's own ceiling.
    struct Case {
        std::string raw;
        int max;
        // When set, box-drawing bytes are dropped before blanks are collapsed. The first such case
        // fixes the upper edge: "~" (0x7E) goes, "}" (0x7D) stays.
        bool clean;
        std::string want;
    } cases[] = {
        {"Line one\r\nLine two\r\n\r\nthree\r\n", 100, false, "Line one Line two three"},
        {"a    b\tc", 100, false, "a b\tc"},
        {"\xC9\xCD\xBB Box \xC8\xBC\r\n~tilde}", 100, true, "Box tilde}"},
        {"\xC9\xCD\xBB Box", 100, false, "\xC9\xCD\xBB Box"},
        {"0123456789abcdef", 10, false, "0123456789"},
        {"before\x1A" "after", 100, false, "before"},
        {std::string(700, 'q'), 650, false, std::string(600, 'q')},
    };
    for (const Case& c : cases) EXPECT_EQ(diz_text(c.raw, c.max, c.clean), c.want) << c.raw;
}

TEST_F(Descriptions, DizToTextWritesTheLineWithTheSettings) {
    put_file("W/FILE_ID.DIZ", "\xDA\xC4\xBF  My tool\r\n  does   things extra\r\n");
    cfg().clean_description = 'Y';
    // Cleaning gives "My tool does things extra". Twenty characters of it end with the blank after
    // "things", and that blank is not written.
    ASSERT_EQ(diz_to_text("T:\\W\\FILE_ID.DIZ", "T:\\W\\XYZ.DIZ", 20), 0);
    EXPECT_EQ(slurp("W/XYZ.DIZ"), "My tool does things\r\n");
    cfg().clean_description = 'N';
    EXPECT_EQ(diz_to_text("T:\\W\\NONE.DIZ", "T:\\W\\OUT.DIZ", 20), 1);
    EXPECT_EQ(diz_to_text("T:\\W\\FILE_ID.DIZ", "T:\\NODIR\\OUT.DIZ", 20), 1);
    // Lengths from 20 to 500 are taken as they are. Anything outside falls back to 20, so 501
    // gives 20 and not 500.
    cfg().description_length = 19;
    EXPECT_EQ(desc_length_setting(), 20);
    cfg().description_length = 500;
    EXPECT_EQ(desc_length_setting(), 500);
    cfg().description_length = 501;
    EXPECT_EQ(desc_length_setting(), 20);
}

TEST_F(Descriptions, WrapKeepsLinesBelowTheWidthAndBreaksAtBlanks) {
    std::string text;
    for (int i = 0; text.size() < 100; ++i) text += (i ? " " : "") + std::string("word") + std::to_string(i % 10);
    // The loop ends at 101 characters, so this cuts the digit off the seventeenth word. Seven
    // words with their blanks take 41 characters and an eighth would make 47, so lines below 45
    // need three rows for seventeen words.
    text.resize(100);
    std::string wrapped = desc_wrap(text);
    std::vector<std::string> lines;
    std::stringstream s(wrapped);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& l : lines) EXPECT_LT(l.size(), 45u) << l;
    // Only blanks became line ends.
    std::string joined = wrapped;
    for (char& c : joined)
        if (c == '\n') c = ' ';
    EXPECT_EQ(joined, text);
    // A word too long for a line stands alone; tabs count as blanks.
    EXPECT_EQ(desc_wrap("short " + std::string(50, 'L') + " end"), "short\n" + std::string(50, 'L') + "\nend");
    EXPECT_EQ(desc_wrap("a\tb"), "a b");
}

TEST_F(Descriptions, BoxLinesMoveAWordThatWouldPassTheEdge) {
    // Unlike desc_wrap, this keeps inner blanks and works to an exact width, here 10. A row whose
    // last word moved down is padded to the edge: "aaaa" gets six blanks. The last row is not
    // padded.
    struct Case {
        std::string text;
        std::vector<std::string> want;
    } cases[] = {
        {"one two", {"one two"}},
        {"aaaa bbbb cc", {"aaaa bbbb ", "cc"}},   // "cc" starts the next line
        {"aaaa bbbbbbb", {"aaaa      ", "bbbbbbb"}},  // the word moves whole
        {"abcdefghijklm", {"abcdefghij", "klm"}},     // a word from the left edge breaks
        {"aaaaaaaaa bb", {"aaaaaaaaa ", "bb"}},      // the blank fills the edge
        {"aaaaaaaaaa bb", {"aaaaaaaaaa", "bb"}},     // the blank after the edge is dropped
        {" lead", {"lead"}},
        {"   indent", {"   indent"}},               // three blanks stay
    };
    for (const Case& c : cases) EXPECT_EQ(desc_box_lines(c.text, 10), c.want) << c.text;
}

}  // namespace
