// trux-expand (installed also as expand.exe) over msexpand, and trux-view
// over less.
#include <sys/stat.h>

#include "adapters/adapter_fixture.h"

namespace {

class ExpandViewTest : public AdapterTest {};

TEST_F(ExpandViewTest, ExpandsAnSzddFileWholeOrNotAtAll) {
    put("SETUP.TXT", content("SETUP.TXT"));
    must({"mscompress", "SETUP.TXT"});
    std::filesystem::rename(p("SETUP.TXT_"), p("SETUP.TX_"));
    std::filesystem::create_directories(p("out"));
    for (const char* program : {"trux-expand", "expand.exe"}) {
        std::filesystem::remove(p("out/SETUP.TXT"));
        Ran r = line(program, "{D}/SETUP.TX_ {D}/out/SETUP.TXT");
        EXPECT_EQ(r.status, 0) << program << "\n" << r;
        EXPECT_EQ(get("out/SETUP.TXT"), content("SETUP.TXT")) << program;
    }
    // msexpand itself reports a cut-short file as expanded.
    std::string whole = get("SETUP.TX_");
    put("CUT.TX_", whole.substr(0, whole.size() / 2));
    Ran r = line("trux-expand", "{D}/CUT.TX_ {D}/out/CUT.TXT");
    EXPECT_NE(r.status, 0) << r;
    put("KWAJ.TX_", std::string("KWAJ\x88\xf0\x27\xd1", 8) + std::string(20, '\0'));
    EXPECT_NE(line("trux-expand", "{D}/KWAJ.TX_ {D}/out/KWAJ.TXT").status, 0);
    EXPECT_EQ(tree("out"), std::vector<std::string>{"SETUP.TXT"});
}

// Without a terminal less copies its input, which shows what it was given.
TEST_F(ExpandViewTest, ViewsFilesAndThePipeDroppingTheDosSwitch) {
    put("-rf", "a file named like a switch\n");
    put("A.TXT", "plain\n");
    Ran r = line("trux-view", "-rf /s");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.output, "a file named like a switch\n");
    r = line("trux-view", "{D}/A.TXT");
    EXPECT_EQ(r.output, "plain\n");
    r = line("trux-view", "/s", "", std::string("through the pipe\n"));
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.output, "through the pipe\n");
}

}  // namespace
