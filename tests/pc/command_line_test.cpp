// TRUX's own command line, typed in host terms, as DOS sees it: host paths
// become DOS paths (also when what they name is not there, with their
// wildcards); DOS paths, bare names and options pass as typed.
#include <gtest/gtest.h>

#include <string>

#include "pc/host/host_arguments.h"
#include "pc_fixture.h"

namespace {

class CommandLineTest : public PcTest {};

TEST_F(CommandLineTest, HostPathsBecomeDosPathsAndTheRestPassesAsTyped) {
    put_file("here/one.txt", "");
    put_file("here/Long Name.zip", "");
    put_file("fm/other.txt", "");
    put_file("out/keep", "");
    const std::string cwd = scratch + "/here";
    const std::string s = scratch;
    struct Case {
        std::string arg, want;
    } cases[] = {
        // As typed: DOS paths, bare names, wildcards, options.
        {"*.*", "*.*"},
        {"*", "*"},
        {"T:\\FM\\*.*", "T:\\FM\\*.*"},
        {"C:\\TMP\\FM\\*.*", "C:\\TMP\\FM\\*.*"},
        {"T:NOPE.ZIP", "T:NOPE.ZIP"},
        {"nope.zip", "nope.zip"},
        {"SUB\\X.ZIP", "SUB\\X.ZIP"},
        {"/L/4", "/L/4"},
        {"/D", "/D"},
        {"/nope.zip", "/nope.zip"},   // one part: an option (ignored)
        // Host paths that exist, relative or not.
        {"one.txt", "T:\\HERE\\ONE.TXT"},
        {"Long Name.zip", "T:\\HERE\\LONGNA~1.ZIP"},
        {"../fm", "T:\\FM"},
        {s + "/fm/other.txt", "T:\\FM\\OTHER.TXT"},
        // Host paths that do not, and host wildcards.
        {s + "/nope.zip", "T:\\NOPE.ZIP"},
        {s + "/fm/o*.txt", "T:\\FM\\O*.TXT"},
        {s + "/no dir/x.zip", "T:\\NO DIR\\X.ZIP"},
        {"sub/x.zip", "T:\\HERE\\SUB\\X.ZIP"},
        {"./o*.txt", "T:\\HERE\\O*.TXT"},
        // The host paths of options.
        {"/E" + s + "/out", "/ET:\\OUT"},
        {"/E" + s + "/new", "/ET:\\NEW"},
        {"/C./one.txt", "/CT:\\HERE\\ONE.TXT"},
        {"/PLAY=one.txt", "/PLAY=T:\\HERE\\ONE.TXT"},
        {"/PLAY=macro.key", "/PLAY=macro.key"},   // looked for in TRUX's own directory
        {"/EC:\\OUT", "/EC:\\OUT"},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::dos_argument(c.arg, cwd), c.want) << c.arg;
}

}  // namespace
