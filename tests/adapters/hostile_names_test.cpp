// Names from outside, with every adapter: a member or file named like a
// switch, a pipe or a redirection is handled as that one name, and nothing
// an archive holds is written outside the extraction directory, whatever
// its name says ("../x", "..\..\y", "C:\z", an absolute path) and whatever
// links it or the directory hold.
#include <sys/stat.h>

#include "adapters/adapter_fixture.h"
#include "adapters/handmade.h"

namespace {

struct Kind {
    const char* name;
    const char* archive;
    std::string (*build)(const NamedData&);
    const char* adapter;
    const char* extract_all;     // with directories, into the current directory
    const char* extract_one;     // %s: the member
    bool long_names;             // the format holds a long absolute path
};

const Kind kinds[] = {
    {"ZIP", "h.zip", zip_stored, "trux-unzip", "-C {D}/h.zip *.* ", "-C -j {D}/h.zip %s ", true},
    {"ARJ", "h.arj", arj_stored, "trux-arj", "x -jyco {D}/h.arj *.* ", "e {D}/h.arj %s ", true},
    {"LZH", "h.lzh", lzh_stored, "trux-lha", "x /c /x {D}/h.lzh *.*", "x /c {D}/h.lzh %s", true},
    {"ZOO", "h.zoo", zoo_stored, "trux-zoo", "xS {D}/h.zoo *", "xS {D}/h.zoo %s", false},
    {"RAR", "h.rar", rar_stored, "trux-rar", "x -y -std {D}/h.rar *.* ", "e -std {D}/h.rar %s ", true},
    {"ARC", "h.arc", arc_stored, "trux-pkunpak", " -x {D}/h.arc *.*", " -x {D}/h.arc %s", false},
};

class HostileNamesTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        std::filesystem::create_directories(p("outside"));
        std::filesystem::create_directories(p("t/u/out"));
    }
    // Everything in the scratch directory outside the extraction
    // directory and the archives.
    std::vector<std::string> stray() {
        std::vector<std::string> out;
        for (const auto& f : tree("")) {
            if (f == "outside/" || f == "t/" || f == "t/u/" || f.compare(0, 8, "t/u/out/") == 0) continue;
            if (f.find('/') == std::string::npos && f[0] == 'h' && f[1] == '.') continue;
            out.push_back(f);
        }
        return out;
    }
    std::string with(const char* pattern, const std::string& name) {
        std::string s = pattern;
        return s.replace(s.find("%s"), 2, name);
    }
};

TEST_F(HostileNamesTest, ExtractionStaysInsideAndNamesStayNames) {
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        NamedData named = {{"-rf", "switch-like\n"}, {"a|b", "pipe-like\n"}, {"x>y", "redirection-like\n"}};
        // ARC names are checked by arc itself, which refuses the whole
        // archive at a name with a directory in it: those names get an
        // archive of their own below.
        NamedData escaping = {{"../x", "up\n"}, {"..\\..\\y", "up twice\n"}, {"C:\\z", "drive\n"}};
        if (k.long_names) escaping.push_back({p("outside") + "/abs", "absolute\n"});
        std::string only_names = k.build(named);
        if (std::string(k.name) != "ARC") named.insert(named.end(), escaping.begin(), escaping.end());
        put(k.archive, k.build(named));

        Ran r = line(k.adapter, k.extract_all, "t/u/out");
        EXPECT_EQ(stray(), std::vector<std::string>{}) << r;
        EXPECT_EQ(tree("outside"), std::vector<std::string>{});
        EXPECT_EQ(get("t/u/out/-rf"), "switch-like\n") << r;
        EXPECT_EQ(get("t/u/out/a|b"), "pipe-like\n");
        EXPECT_EQ(get("t/u/out/x>y"), "redirection-like\n");

        if (std::string(k.name) == "ARC") {
            put(k.archive, arc_stored(escaping));
            r = line(k.adapter, k.extract_all, "t/u/out");
            EXPECT_NE(r.status, 0) << r;
            EXPECT_EQ(stray(), std::vector<std::string>{}) << r;
            put(k.archive, only_names);
        }

        // One member by name: as the builder guards it ("?rf") and as it is.
        for (const char* name : {"?rf", "-rf"}) {
            std::filesystem::remove_all(p("t/u/out"));
            std::filesystem::create_directories(p("t/u/out"));
            r = line(k.adapter, with(k.extract_one, name), "t/u/out");
            EXPECT_EQ(r.status, 0) << name << "\n" << r;
            EXPECT_EQ(tree("t/u/out"), std::vector<std::string>{"-rf"}) << name;
        }
        std::filesystem::remove_all(p("t/u/out"));
        std::filesystem::create_directories(p("t/u/out"));
    }
}

// Added and deleted by those names with every kind that can be written.
TEST_F(HostileNamesTest, FilesNamedLikeSyntaxAreAddedAndDeletedAsThemselves) {
    struct Writer {
        const char* adapter;
        const char* archive;
        const char* add;
        const char* remove;   // %s: the member
    } writers[] = {
        {"trux-zip", "d.zip", " -j {D}/d.zip {D}/src/*.* ", "-d -j {D}/d.zip %s "},
        {"trux-arj", "d.arj", "a -e {D}/d.arj {D}/src/*.* ", "d {D}/d.arj %s "},
        {"trux-lha", "d.lzh", "a {D}/d.lzh {D}/src/*.*", "d {D}/d.lzh %s"},
        {"trux-pkpak", "d.arc", " -a {D}/d.arc {D}/src/*.*", " -d {D}/d.arc %s"},
    };
    for (const char* f : {"-rf", "a|b", "x>y", "A.TXT"}) put(std::string("src/") + f, std::string(f) + "\n");
    for (const auto& w : writers) {
        SCOPED_TRACE(w.adapter);
        Ran r = line(w.adapter, w.add);
        EXPECT_EQ(r.status, 0) << r;
        EXPECT_EQ(names(w.archive), (std::vector<std::string>{"-rf", "A.TXT", "a|b", "x>y"}));
        EXPECT_EQ(member(w.archive, "-rf"), "-rf\n");
        for (const char* gone : {"-rf", "a|b"}) {
            std::string l = w.remove;
            r = line(w.adapter, l.replace(l.find("%s"), 2, gone));
            EXPECT_EQ(r.status, 0) << gone << "\n" << r;
        }
        EXPECT_EQ(names(w.archive), (std::vector<std::string>{"A.TXT", "x>y"}));
    }
    EXPECT_EQ(tree("src").size(), 4u);
}

TEST_F(HostileNamesTest, LinksAreNeverWrittenThrough) {
    // An archive that holds a link to a directory outside, then a file
    // "through" it.
    std::filesystem::create_directories(p("l1"));
    std::filesystem::create_directory_symlink(p("outside"), p("l1/lnk"));
    must({"zip", "-q", "-y", "../h.zip", "lnk"}, "l1");
    put("l2/lnk/evil", "evil\n");
    must({"zip", "-q", "../h.zip", "lnk/evil"}, "l2");
    Ran r = line("trux-unzip", "-C {D}/h.zip *.* ", "t/u/out");
    EXPECT_EQ(tree("outside"), std::vector<std::string>{}) << r;
    struct stat st;
    if (lstat(p("t/u/out/lnk").c_str(), &st) == 0) {
        EXPECT_FALSE(S_ISLNK(st.st_mode));
    }

    // A link already in the extraction directory.
    put("src/SUB/C.TXT", "c\n");
    must({"zip", "-q", "-r", "../c.zip", "SUB"}, "src");
    std::filesystem::create_directory_symlink(p("outside"), p("t/u/out/SUB"));
    for (const char* l : {"-C {D}/c.zip SUB/C.TXT ", "-o -C {D}/c.zip *.* "}) {
        r = line("trux-unzip", l, "t/u/out");
        EXPECT_NE(r.status, 0) << l << "\n" << r;
        EXPECT_EQ(tree("outside"), std::vector<std::string>{}) << l;
    }
    std::filesystem::remove(p("t/u/out/SUB"));
    std::filesystem::create_symlink(p("outside") + "/C.TXT", p("t/u/out/C.TXT"));
    r = line("trux-unzip", "-o -C -j {D}/c.zip SUB/C.TXT ", "t/u/out");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(tree("outside"), std::vector<std::string>{});
    ASSERT_EQ(lstat(p("t/u/out/C.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

}  // namespace
