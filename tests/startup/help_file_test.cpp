// The shipped help file against the program: every help topic a screen of
// TRUX sets has its text in share/TRUX.hlp. The names are collected where
// the program sets them: the literals given to current_help_topic in the
// sources, the topic fields of both browsers' key tables, and the topics
// of the menu bars' titles and items. A new screen with a topic the help
// file does not have fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "browser/key_table.h"
#include "dirbrowse/dir_view.h"
#include "pc_fixture.h"
#include "ui/help.h"
#include "ui/menu.h"

namespace fs = std::filesystem;

namespace {

std::string source_dir() {
    const char* s = std::getenv("TRUX_SOURCE_DIR");
    return s ? s : TRUX_SOURCE_DIR;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// topic -> where it was found.
using Topics = std::map<std::string, std::string>;

// The literals in what the sources give current_help_topic, and in the
// help topic constants they give it through ("kDirHelpTopic[] = ...").
void scan_sources(Topics& out) {
    const std::regex assignment(R"(current_help_topic\s*=\s*([^;]*);)");
    const std::regex constant(R"(HelpTopic\[\]\s*=\s*([^;]*);)");
    const std::regex shown(R"(help_show\(\s*("[^"]*")\s*\))");
    const std::regex literal(R"re("([^"\\]*)")re");
    for (const auto& e : fs::recursive_directory_iterator(fs::path(source_dir()) / "src")) {
        std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = read_file(e.path());
        std::string where = fs::relative(e.path(), source_dir()).string();
        for (const std::regex* re : {&assignment, &constant, &shown}) {
            for (std::sregex_iterator m(text.begin(), text.end(), *re), end; m != end; ++m) {
                std::string rhs = (*m)[1];
                for (std::sregex_iterator l(rhs.begin(), rhs.end(), literal); l != end; ++l)
                    out.emplace((*l)[1], where);
            }
        }
    }
}

void scan_tables(Topics& out) {
    for (const KeyTableRow* r = browser_keys; r->key; ++r)
        if (r->topic) out.emplace(r->topic, "archive browser key table");
    for (int key = 1; key < 0x200; ++key)
        if (const DirKey* k = dir_find_key(key); k && k->topic) out.emplace(k->topic, "directory browser key table");
    for (FarPtr bar : {archive_menu_bar(), file_menu_bar()}) {
        ASSERT_FALSE(bar.is_null());
        for (const MenuTitle* t = dos_ref<MenuTitle>(bar); !t->text.is_null(); ++t) {
            if (!t->help_topic.is_null()) out.emplace(t->help_topic.str(), std::string("menu ") + t->text.str());
            for (const MenuItem* i = dos_ref<MenuItem>(t->items); i && !i->text.is_null(); ++i)
                if (!i->help_topic.is_null()) out.emplace(i->help_topic.str(), std::string("menu item ") + i->text.str());
        }
    }
}

class HelpFileTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        pc::map_drive('S', source_dir() + "/share");
        help_install("S:\\TRUX.HLP", 0);
    }
};

TEST_F(HelpFileTest, EveryTopicTheProgramSetsHasItsText) {
    Topics used;
    scan_sources(used);
    // The scan still sees the places that set topics.
    for (const char* known : {"nomatch", "pagd", "file", "altb"}) EXPECT_TRUE(used.count(known)) << known;
    scan_tables(used);
    for (const char* known : {"mf4", "ctlx", "pmenu1", "pmenu2", "user", "macro"}) EXPECT_TRUE(used.count(known)) << known;
    for (const auto& [name, where] : used) {
        int lines = 0, longest = 0;
        EXPECT_EQ(help_lookup(name.c_str(), lines, longest), 0)
            << "TRUX.hlp has no topic \"" << name << "\" (set in " << where << ")";
        // A heading and something under it.
        EXPECT_GE(lines, 2) << name;
    }
}

TEST_F(HelpFileTest, TopicsAreUniqueAndFitTheirWindow) {
    std::istringstream in(read_file(fs::path(source_dir()) / "share" / "TRUX.hlp"));
    std::string line;
    std::set<std::string> names;
    bool ended = false;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        EXPECT_EQ(line.find('\r'), std::string::npos) << "line " << number;
        EXPECT_LE(line.size(), 78u) << "line " << number << " is cut in the window";
        if (line.rfind("*end", 0) == 0) {
            ended = true;
            break;
        }
        if (line[0] != '*') continue;
        std::string name = line.substr(1, line.find_first_of(" \t") - 1).substr(0, 8);
        EXPECT_TRUE(names.insert(name).second) << "topic " << name << " twice";
    }
    EXPECT_TRUE(ended);
}

}  // namespace
