#include "config/configured_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "pc/clib/runtime.h"
#include "pc/dos/program_search.h"
#include "pc_fixture.h"
#include "config/startup_state.h"
#include "ui/paths.h"

namespace {

class ConfiguredProgramTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        std::strcpy(program_dir, "T:\\PROG\\");
        rt_putenv("PATH=T:\\BIN;HERE;.");
        put_file("here/x", "");
        exe("here/tool");
        put_file("here/TOOL.BAT", "@echo planted\r\n");
        put_file("here/ONLY.BAT", "@echo planted\r\n");
        exe("bin/tool");
        exe("prog/mine");
        exe("bin/mine");
        put_file("bin/EXPAND.EXE", "");
        ASSERT_EQ(change_dir("T:\\HERE"), 0);
    }
    void exe(const std::string& rel) {
        chmod(put_file(rel, "#!/bin/sh\n").c_str(), 0755);
    }
    static std::string found(const char* name) {
        std::string p;
        return find_configured_program(name, p) ? p : "none";
    }
};

// Looked up in TRUX's own directory and the PATH's absolute directories,
// never in the current one, whatever it holds under the name.
TEST_F(ConfiguredProgramTest, NeverTheCurrentDirectory) {
    EXPECT_EQ(found("tool"), "T:\\BIN\\tool");
    EXPECT_EQ(found("TOOL.BAT"), "none");
    EXPECT_EQ(found("only"), "none");
    EXPECT_EQ(found("mine"), "T:\\PROG\\mine");
    EXPECT_EQ(found("expand.exe"), "T:\\BIN\\expand.exe");
    EXPECT_EQ(found(""), "none");
    // A name with a directory is taken where it says.
    EXPECT_EQ(found("T:\\HERE\\ONLY.BAT"), "T:\\HERE\\ONLY.BAT");
    EXPECT_EQ(found(".\\tool"), ".\\tool");
    // The DOS search order itself still starts in the current directory.
    pc::FoundProgram f;
    ASSERT_TRUE(pc::program_search("tool", "T:\\BIN", f));
    EXPECT_EQ(f.dos_path, ".\\tool");
}

}  // namespace
