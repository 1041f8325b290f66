// What TRUX opens for the specification typed on its command line in host
// terms (as pc::dos_argument hands it over): a wildcard, a DOS path and a
// host wildcard open the directory browser on their mask; a host path to a
// file that is not there is reported as a missing archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_fixture.h"
#include "pc/host/host_arguments.h"

namespace {

class CommandLineSpecTest : public BrowserTest {};

TEST_F(CommandLineSpecTest, WildcardsDosPathsAndHostPathsOpenWhatTheyName) {
    put_file(here("one.txt"), "1");
    put_file(here("other.txt"), "2");
    put_file(here("a.zip"), zip_archive({zip_entry("X.TXT", "x")}));
    std::memcpy(config.startup_spec, "$.$", 4);
    const std::string cwd = scratch + "/here";
    struct Case {
        std::string arg;
        std::string spec;                 // the specification the browser works on
        std::vector<std::string> shown;   // list lines (name and extension) on the screen
        std::vector<std::string> absent;
        std::string message;              // or the message the screen shows
    } cases[] = {
        {"*.*", "T:\\HERE\\*.*", {"ONE      TXT", "OTHER    TXT", "A        ZIP"}, {}, ""},
        {"*", "T:\\HERE\\*.$", {"A        ZIP"}, {"ONE      TXT"}, ""},
        {"T:\\HERE\\*.*", "T:\\HERE\\*.*", {"ONE      TXT", "A        ZIP"}, {}, ""},
        {scratch + "/here/o*.txt", "T:\\HERE\\O*.TXT", {"ONE      TXT", "OTHER    TXT"}, {"A        ZIP"}, ""},
        {scratch + "/here/nope.zip", "", {}, {}, "T:\\HERE\\NOPE.ZIP not found."},
        {scratch + "/nodir/x.zip", "", {}, {}, "T:\\NODIR\\X.ZIP not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        KeyScript k;
        std::string spec;
        std::vector<bool> seen, unseen;
        bool message = false, no_match = false;
        k.then([&] {
            spec = browser_spec;
            for (const auto& s : c.shown) seen.push_back(screen_has(s));
            for (const auto& s : c.absent) unseen.push_back(!screen_has(s));
            message = !c.message.empty() && screen_has(c.message);
            no_match = screen_has("No matching files");
        });
        run({pc::dos_argument(c.arg, cwd)}, k);
        EXPECT_FALSE(no_match);
        if (!c.message.empty()) {
            EXPECT_TRUE(message) << c.message;
            continue;
        }
        EXPECT_EQ(spec, c.spec);
        EXPECT_EQ(seen, std::vector<bool>(c.shown.size(), true));
        EXPECT_EQ(unseen, std::vector<bool>(c.absent.size(), true));
    }
}

}  // namespace
