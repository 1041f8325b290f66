// Changing the archive from the keys: adding, freshening, updating and
// moving files named in the dialog or tagged in a directory list,
// deleting the highlighted and the tagged members, and what a failure
// leaves (nothing changed, the work directory empty); on archives made by
// zip, arj and jlha, through the adapters.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "browser/archive_ops.h"
#include "browser/ops_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEY_CTRL_D = 0x04;

class ChangeTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        made("a.txt", "first file\n");
        made("b.txt", "second file\n");
        made("sub/c.txt", "in a directory\n");
        put_file("src/new1.txt", "new one\n");
        put_file("src/new2.txt", "new two\n");
        put_file("src/other.dat", "not a text\n");
    }
    std::vector<std::string> src_files() {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(scratch + "/src")) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};

struct Kind {
    const char* name;
    const char* command;
};
const Kind kKinds[] = {
    {"p.zip", "zip -q p.zip a.txt b.txt sub/c.txt"},
    {"p.arj", "arj a -y -i p.arj a.txt b.txt sub/c.txt >/dev/null"},
    {"p.lzh", "jlha a p.lzh a.txt b.txt sub/c.txt >/dev/null 2>&1"},
};

// A with the files the dialog names: the archive is read again and shows
// them. D asks first; N keeps the member, Y deletes it.
TEST_F(ChangeTest, AddFromTheDialogAndDelete) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        make(kind.command, kind.name);
        std::vector<std::string> after_add, after_no, after_yes;
        std::string question;
        bool empty_after = false;
        KeyScript k;
        k.key('A').text("C:\\SRC\\*.TXT").key(KEY_ENTER).then([&] {
            after_add = shown_names();
            empty_after = work_dir_empty();
        })
            .key('D').then([&] { question = screen(); }).key('N').then([&] { after_no = shown_names(); })
            .key('D').key('Y').then([&] { after_yes = shown_names(); });
        open(kind.name, k);
        EXPECT_EQ(after_add.size(), 5u);
        EXPECT_NE(std::find(after_add.begin(), after_add.end(), "new1"), after_add.end());
        EXPECT_NE(std::find(after_add.begin(), after_add.end(), "new2"), after_add.end());
        EXPECT_TRUE(empty_after);
        EXPECT_NE(question.find("(Y or N)->"), std::string::npos) << question;
        EXPECT_NE(question.find("From COMPR file?"), std::string::npos);
        EXPECT_EQ(after_no, after_add);
        EXPECT_EQ(after_yes.size(), 4u);
        EXPECT_EQ(std::find(after_yes.begin(), after_yes.end(), after_add[0]), after_yes.end());
        fs::remove(scratch + "/here/" + kind.name);
    }
}

// Ctrl-D deletes the tagged members: through the list file (ARJ), one
// command each (the other two); the member in a directory goes too.
TEST_F(ChangeTest, DeleteTagged) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        make(kind.command, kind.name);
        std::vector<std::string> after;
        bool list_gone = false;
        KeyScript k;
        k.key(KEY_DOWN).key(' ').key(' ').key(KEY_CTRL_D).key('Y').then([&] {
            after = shown_names();
            list_gone = work_dir_empty();
        });
        open(kind.name, k);
        EXPECT_EQ(after.size(), 1u);
        if (!after.empty()) {
            EXPECT_EQ(after[0], "a");
        }
        EXPECT_TRUE(list_gone);
        fs::remove(scratch + "/here/" + kind.name);
    }
}

// Alt-A: the directory from the dialog, its files tagged in the list
// beside the member list (through the list file for ZIP and ARJ, one
// command each for LZH). Alt-M moves them: added, then gone from the disk.
TEST_F(ChangeTest, AddAndMoveFromADirectoryList) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        make(kind.command, kind.name);
        std::vector<std::string> after_add, after_move, src_after_move;
        KeyScript k;
        // The list shows NEW1.TXT, NEW2.TXT, OTHER.DAT: tag the first two.
        k.key(KEY_ALT_A).text("C:\\SRC").key(KEY_ENTER).key(' ').key(' ').key(KEY_ENTER)
            .then([&] { after_add = shown_names(); })
            .key(KEY_ALT_M).text("C:\\SRC").key(KEY_ENTER).key(KEY_DOWN).key(KEY_DOWN).key(' ').key(KEY_ENTER)
            .then([&] {
                after_move = shown_names();
                src_after_move = src_files();
            });
        open(kind.name, k);
        EXPECT_EQ(after_add.size(), 5u);
        EXPECT_NE(std::find(after_add.begin(), after_add.end(), "new2"), after_add.end());
        EXPECT_EQ(std::find(after_add.begin(), after_add.end(), "other"), after_add.end());
        EXPECT_EQ(after_move.size(), 6u);
        EXPECT_NE(std::find(after_move.begin(), after_move.end(), "other"), after_move.end());
        EXPECT_EQ(src_after_move, (std::vector<std::string>{"new1.txt", "new2.txt"}));
        fs::remove(scratch + "/here/" + kind.name);
        put_file("src/other.dat", "not a text\n");
    }
}

// F takes only the files the archive holds, newer ones; U adds the new
// ones as well.
TEST_F(ChangeTest, FreshenAndUpdate) {
    make("zip -q p.zip a.txt b.txt", "p.zip");
    put_file("src/a.txt", "a newer a\n");
    set_mtime(scratch + "/src/a.txt", mtime_of(scratch + "/made/a.txt") + 100000);
    std::vector<std::string> after_freshen, after_update;
    KeyScript k;
    k.key('F').text("C:\\SRC\\*.*").key(KEY_ENTER).then([&] { after_freshen = zip_names("p.zip"); })
        .key('U').text("C:\\SRC\\*.TXT").key(KEY_ENTER).then([&] { after_update = zip_names("p.zip"); });
    open("p.zip", k);
    EXPECT_EQ(after_freshen, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(shell(scratch + "/here", "unzip -p p.zip a.txt"), "a newer a\n");
    EXPECT_EQ(after_update, (std::vector<std::string>{"a.txt", "b.txt", "new1.txt", "new2.txt"}));
}

// Whatever fails leaves the archive and the files as they were and the
// work directory empty: Esc in a dialog, an archiver that is not there,
// an archiver that fails, a command of several runs failing at a later
// one.
TEST_F(ChangeTest, FailuresChangeNothing) {
    struct Case {
        const char* what;
        const char* archive;
        const char* command;
        std::function<void(ConfigBlock&)> edit;
        std::function<void(KeyScript&)> keys;
    };
    const Case cases[] = {
        {"Esc in the add dialog", "p.zip", "zip -q p.zip a.txt b.txt", nullptr,
         [](KeyScript& k) { k.key('A').text("C:\\SRC\\*.*").key(KEY_ESC); }},
        {"Esc in the tagging list", "p.zip", "zip -q p.zip a.txt b.txt", nullptr,
         [](KeyScript& k) { k.key(KEY_ALT_M).text("C:\\SRC").key(KEY_ENTER).key(' ').key(KEY_ESC); }},
        {"no archiver", "p.zip", "zip -q p.zip a.txt b.txt",
         [](ConfigBlock& c) { std::strcpy(c.pkzip_program, "nosuch"); },
         [](KeyScript& k) { k.key('M').text("C:\\SRC\\*.*").key(KEY_ENTER).key(KEY_ENTER); }},
        {"the archiver fails", "p.zip", "zip -q p.zip a.txt b.txt", nullptr,
         [](KeyScript& k) { k.key('A').text("C:\\SRC\\NOSUCH.*").key(KEY_ENTER).key(KEY_ENTER); }},
        {"Esc in the rename window", "p.zip", "zip -q p.zip a.txt b.txt", nullptr,
         [](KeyScript& k) { k.key(KEY_ALT_R).text("NEW.TXT").key(KEY_ESC); }},
        // One delete command per member: the second finds nothing, and the
        // first member comes back.
        {"the second of two deletes fails", "p.lzh", "jlha a p.lzh a.txt b.txt >/dev/null 2>&1",
         [](ConfigBlock& c) { std::strcpy(c.lha_program, "half-lha"); },
         [](KeyScript& k) { k.key(' ').key(' ').key(KEY_CTRL_D).key('Y').key(KEY_ENTER); }},
        // One move per file: the second fails, so none is moved.
        {"the second of two moves fails", "p.lzh", "jlha a p.lzh a.txt b.txt >/dev/null 2>&1",
         [](ConfigBlock& c) { std::strcpy(c.lha_program, "half-lha"); },
         [](KeyScript& k) {
             k.key(KEY_ALT_M).text("C:\\SRC").key(KEY_ENTER).key(' ').key(' ').key(KEY_ENTER).key(KEY_ENTER);
         }},
    };
    // An LZH archiver that does the first command and fails the second.
    const char* build = std::getenv("TRUX_BUILD_DIR");
    std::string half = put_file("bin/half-lha", std::string("#!/bin/sh\nif [ -e '") + scratch +
                                                    "/once' ]; then exit 3; fi\ntouch '" + scratch + "/once'\nexec '" +
                                                    build + "/adapters/trux-lha' \"$@\"\n");
    chmod(half.c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(scratch + "/once");
        make(c.command, c.archive);
        ConfigBlock saved = config;
        if (c.edit) c.edit(config);
        std::string before = here_bytes(c.archive);
        long long stamp = mtime_of(scratch + "/here/" + c.archive);
        std::vector<std::string> src_before = src_files();
        bool empty_after = false;
        KeyScript k;
        c.keys(k);
        k.then([&] { empty_after = work_dir_empty(); });
        open(c.archive, k);
        config = saved;
        EXPECT_TRUE(here_bytes(c.archive) == before);
        // An archive put back has its date and time to the two seconds of
        // a DOS time.
        EXPECT_LE(std::llabs(mtime_of(scratch + "/here/" + c.archive) - stamp), 1);
        EXPECT_EQ(src_files(), src_before);
        EXPECT_TRUE(empty_after);
        fs::remove(scratch + "/here/" + c.archive);
    }
}

// A full disk (files may grow no further than 4 KB): the archiver fails,
// the archive and the extracted files stay as they were.
TEST_F(ChangeTest, DiskFull) {
    made("big.bin", noise(64 << 10));
    make("zip -q p.zip a.txt big.bin", "p.zip");
    put_file("src/large.bin", noise(64 << 10, 7));
    put_file("out/big.bin", "the copy on disk\n");
    std::string before = here_bytes("p.zip");
    bool empty_after = false;
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    KeyScript k;
    k.then([&] {
         // The tools are started from here on with the limit, and get an
         // error for a write past it instead of the signal.
         signal(SIGXFSZ, SIG_IGN);
         struct rlimit small = old;
         small.rlim_cur = 4096;
         setrlimit(RLIMIT_FSIZE, &small);
     })
        .key('A').text("C:\\SRC\\LARGE.BIN").key(KEY_ENTER).key(KEY_ENTER)
        .key('O').key(KEY_DOWN).key('E').key(KEY_ENTER)
        .then([&] {
            setrlimit(RLIMIT_FSIZE, &old);
            signal(SIGXFSZ, SIG_DFL);
            empty_after = work_dir_empty();
        });
    open("p.zip", k);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(here_bytes("p.zip") == before);
    EXPECT_EQ(out_bytes("big.bin"), "the copy on disk\n");
    EXPECT_EQ(out_files(), (std::vector<std::string>{"big.bin"}));
    EXPECT_TRUE(empty_after);
}

}  // namespace

namespace {

// M moves the files the dialog names; Alt-F freshens and Alt-U updates
// from the files tagged in a directory list; Del with tagged members
// deletes the tagged ones.
TEST_F(ChangeTest, MoveFreshenUpdateFromTheKeysAndDelWithTags) {
    make("zip -q p.zip a.txt b.txt", "p.zip");
    put_file("src/a.txt", "a newer a\n");
    set_mtime(scratch + "/src/a.txt", mtime_of(scratch + "/made/a.txt") + 100000);
    std::vector<std::string> after_move, src_after_move, after_freshen, after_update, after_del;
    std::string question;
    KeyScript k;
    k.key('M').text("C:\\SRC\\NEW1.TXT").key(KEY_ENTER).then([&] {
         after_move = zip_names("p.zip");
         src_after_move = src_files();
     })
        // The list shows A.TXT, NEW2.TXT, OTHER.DAT.
        .key(KEY_ALT_F).text("C:\\SRC").key(KEY_ENTER).key(' ').key(' ').key(KEY_ENTER)
        .then([&] { after_freshen = zip_names("p.zip"); })
        .key(KEY_ALT_U).text("C:\\SRC").key(KEY_ENTER).key(KEY_DOWN).key(KEY_DOWN).key(' ').key(KEY_ENTER)
        .then([&] { after_update = zip_names("p.zip"); })
        // Shown: A, B, NEW1, OTHER: tag B and NEW1.
        .key(KEY_CTRL_HOME).key(KEY_DOWN).key(' ').key(' ').key(KEY_DEL).then([&] { question = screen(); })
        .key('Y').then([&] { after_del = zip_names("p.zip"); });
    open("p.zip", k);
    EXPECT_EQ(after_move, (std::vector<std::string>{"a.txt", "b.txt", "new1.txt"}));
    EXPECT_EQ(src_after_move, (std::vector<std::string>{"a.txt", "new2.txt", "other.dat"}));
    // NEW2.TXT was tagged too, but freshening takes only what the archive holds.
    EXPECT_EQ(after_freshen, (std::vector<std::string>{"a.txt", "b.txt", "new1.txt"}));
    EXPECT_EQ(after_update, (std::vector<std::string>{"a.txt", "b.txt", "new1.txt", "other.dat"}));
    EXPECT_EQ(shell(scratch + "/here", "unzip -p p.zip a.txt"), "a newer a\n");
    EXPECT_NE(question.find("Delete tagged files from COMPR file?"), std::string::npos) << question;
    EXPECT_EQ(after_del, (std::vector<std::string>{"a.txt", "other.dat"}));
}

// $ asks for a drive letter until it is one; the archivers here have no
// volume labels to take, and say so: the archive stays as it was.
TEST_F(ChangeTest, VolumeLabel) {
    for (const Kind& kind : {kKinds[0], kKinds[1]}) {
        SCOPED_TRACE(kind.name);
        make(kind.command, kind.name);
        std::string before = here_bytes(kind.name), question, refused, failed;
        KeyScript k;
        // The one-letter field takes its letter without Enter.
        k.key('$').then([&] { question = screen(); }).text("1").then([&] { refused = screen(); })
            .key(KEY_ENTER).text("c").then([&] { failed = screen(); }).key(KEY_ENTER);
        open(kind.name, k);
        EXPECT_NE(question.find("Enter Drive letter to obtain volume label from==>"), std::string::npos) << question;
        EXPECT_NE(refused.find("Drive letter must be a letter"), std::string::npos) << refused;
        EXPECT_NE(failed.find("ERROR CODE="), std::string::npos) << failed;
        EXPECT_TRUE(here_bytes(kind.name) == before);
        fs::remove(scratch + "/here/" + kind.name);
    }
}

}  // namespace

namespace {

// Ctrl-D with a definition that deletes in one call writes the list file:
// PAK takes bare member names (the archive is a hand-made one: no tool
// here writes PAK), ARJ the directory and the name as the archive spells
// them, and its argument is "!" and the list's path. The archiver here
// records what it was given.
TEST_F(ChangeTest, DeleteTaggedListFileLines) {
    std::string log = scratch + "/recorded.txt";
    // Its command line, then the file the list argument names.
    std::string recorder = put_file("bin/recorder", "#!/bin/sh\necho \"$@\" >> '" + log +
                                                        "'\nfor a; do case \"$a\" in [@!]/*) cat \"${a#?}\" >> '" + log +
                                                        "' ;; esac; done\n");
    chmod(recorder.c_str(), 0755);
    struct Case {
        const char* archive;
        char* program;
        const char* argument;   // how the list reaches the archiver
        std::vector<std::string> lines;
    };
    make("arj a -y -i p.arj a.txt sub/c.txt >/dev/null", "p.arj");
    fs::copy_file(std::string(TRUX_SOURCE_DIR) + "/tests/fuzz/corpus/pak-methods.pak", scratch + "/here/p.pak");
    const Case cases[] = {
        {"p.pak", config.pak_program, " @", {}},
        {"p.arj", config.arj_program, " !", {"a.txt", "sub/c.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        fs::remove(log);
        std::string saved = c.program;
        std::strcpy(c.program, "recorder");
        std::vector<std::string> names;
        KeyScript k;
        k.then([&] {
             for (int i = 0; i < 2 && i < members.count(); ++i) names.push_back(members[i].name);
         })
            .key(' ').key(' ').key(KEY_CTRL_D).key('Y');
        open(c.archive, k);
        std::strcpy(c.program, saved.c_str());
        std::string got = read_host(log);
        std::vector<std::string> want = c.lines.empty() ? names : c.lines;
        std::string rest = got.substr(got.find('\n') + 1);
        std::string expected;
        for (const std::string& l : want) expected += l + "\n";
        EXPECT_NE(got.substr(0, got.find('\n')).find(c.argument), std::string::npos) << got;
        EXPECT_EQ(rest, expected) << got;
    }
}

}  // namespace

namespace {

// A rename that fails at a step says which, and leaves the archive as it
// was and the work directory empty: the extract (no unzip program), the
// add (no zip program), the delete of the old member (an archiver that
// adds and then fails to delete).
TEST_F(ChangeTest, RenameFailsAtEachStep) {
    const char* build = std::getenv("TRUX_BUILD_DIR");
    std::string adds_only = put_file("bin/adds-only", std::string("#!/bin/sh\ncase \"$1\" in -d*) exit 12 ;; esac\nexec '") +
                                                           build + "/adapters/trux-zip' \"$@\"\n");
    chmod(adds_only.c_str(), 0755);
    struct Case {
        const char* what;
        std::function<void(ConfigBlock&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"extract", [](ConfigBlock& c) { std::strcpy(c.pkunzip_program, "nosuch"); }, "Error extracting file"},
        {"add", [](ConfigBlock& c) { std::strcpy(c.pkzip_program, "nosuch"); }, "Error adding renamed file"},
        {"delete", [](ConfigBlock& c) { std::strcpy(c.pkzip_program, "adds-only"); }, "Error deleting old file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make("zip -q p.zip a.txt b.txt", "p.zip");
        ConfigBlock saved = config;
        c.edit(config);
        std::string before = here_bytes("p.zip"), shown;
        bool empty_after = false;
        KeyScript k;
        auto look = [&] { shown += screen(); };
        k.key(KEY_ALT_R).text("NEW.TXT").key(KEY_ENTER).then(look).key(KEY_ENTER).then(look).key(KEY_ENTER).then(look)
            .then([&] { empty_after = work_dir_empty(); });
        open("p.zip", k);
        config = saved;
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        EXPECT_NE(shown.find("Rename terminating"), std::string::npos);
        EXPECT_TRUE(here_bytes("p.zip") == before);
        EXPECT_TRUE(empty_after);
        fs::remove(scratch + "/here/p.zip");
    }
}

}  // namespace
