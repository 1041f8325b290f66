// Handing members to other programs in the archive browser, with the
// shipped configuration, Debian's zip behind its adapter and the trux.ini
// of the test: the viewer of a member's extension (Ctrl-Enter), the user
// menu's programs with their "$" codes, and the external editor with the
// changed member put back after "File was changed Save it back?". The
// archive is made by zip and checked with unzip afterwards.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/real_archivers_fixture.h"

namespace fs = std::filesystem;

namespace {

class MemberProgramsTest : public RealArchiverTest {
protected:
    void SetUp() override {
        RealArchiverTest::SetUp();
        // NOTES.TXT, README.DOC and INNER.ZIP, dated 2001 so that a copy a
        // program touches is later.
        std::string made = scratch + "/made";
        fs::create_directories(made);
        put_file("made/deep.txt", "deep\n");
        put_file("made/notes.txt", "the notes\n");
        put_file("made/readme.doc", "read me first\n");
        shell(made, "zip -q inner.zip deep.txt && touch -d 2001-02-03T04:05:06 notes.txt readme.doc inner.zip && "
                    "zip -q p.zip notes.txt readme.doc inner.zip");
        fs::copy_file(made + "/p.zip", scratch + "/here/p.zip");
        archive = read_host(scratch + "/here/p.zip");
        ASSERT_FALSE(archive.empty());
        // What the programs saw goes to the scratch directory.
        script("bin/SHOW.EXE", "cat \"$1\" > '" + scratch + "/shown'; echo \"$@\" > '" + scratch + "/shown-args'");
        script("bin/ARGS.EXE", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" + scratch +
                                   "/args'; pwd >> '" + scratch + "/args'");
        script("bin/EDIT.EXE", "echo edited >> \"$1\"");
        script("bin/TOUCH.EXE", "touch \"$1\"");
    }
    void script(const std::string& rel, const std::string& body) {
        std::string p = put_file(rel, "#!/bin/sh\n" + body + "\n");
        chmod(p.c_str(), 0755);
    }
    void ini(const std::string& text) { put_file("bin/trux.ini", text); }
    std::string seen(const char* name) { return read_host(scratch + "/" + name); }
    std::string member(const char* name) { return shell(scratch, "unzip -p here/p.zip " + std::string(name)); }

    std::string archive;
};

TEST_F(MemberProgramsTest, CtrlEnterViewsAMemberWithTheViewerOfItsExtension) {
    ini("[External Viewers]\ntxt = ~show.exe $F\nzip = show.exe $F\n");
    KeyScript k;
    std::string paused, internal, still;
    bool empty_after_txt = false, empty_after_doc = false;
    // NOTES.TXT: its viewer, with the pause of "~".
    k.key(KEY_CTRL_ENTER).then([&] { paused = row_text(0); }).key(' ');
    k.then([&] { empty_after_txt = work_dir_empty(); });
    // README.DOC: no viewer for .DOC and no generic one: the internal viewer.
    k.key(KEY_DOWN).key(KEY_CTRL_ENTER).then([&] { internal = row_text(1); }).key(KEY_ESC);
    k.then([&] { empty_after_doc = work_dir_empty(); });
    // INNER.ZIP: an archive, but Ctrl-Enter views it and opens nothing.
    k.key(KEY_DOWN).key(KEY_CTRL_ENTER).then([&] { still = archive_path; });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    EXPECT_EQ(paused.substr(0, 51), "Pausing to view results - Press any key to continue");
    EXPECT_TRUE(empty_after_txt);
    EXPECT_NE(internal.find("read me first"), std::string::npos) << internal;
    EXPECT_TRUE(empty_after_doc);
    EXPECT_EQ(seen("shown"), read_host(scratch + "/made/inner.zip"));
    EXPECT_NE(seen("shown-args").find("/inner.zip"), std::string::npos) << seen("shown-args");
    EXPECT_EQ(still, dos("here") + "\\P.ZIP");
}

TEST_F(MemberProgramsTest, AUserProgramGetsItsCodesReplaced) {
    ini("[User-menu]\nname = Args\nprogram = args.exe $f $A $M $CD$CP $ED$EP|T:\\MADE\\\n");
    KeyScript k;
    bool empty_after = false;
    // uSer, its first entry, on NOTES.TXT.
    k.key('/').text("S").key(KEY_ENTER).then([&] { empty_after = work_dir_empty(); });
    RunEnd e = run({"p.zip"}, k);
    EXPECT_TRUE(e.script_done);
    std::vector<std::string> lines;
    std::string all = seen("args");
    for (size_t at = 0, nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(all.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 6u) << all;
    // The programs of this machine see host paths.
    EXPECT_EQ(lines[0], "[" + work_host() + "/NEST5/notes.txt]") << all;   // the extracted copy
    EXPECT_EQ(lines[1], "[" + scratch + "/here/p.zip]") << all;
    EXPECT_EQ(lines[2], "[notes.txt]");
    EXPECT_EQ(lines[3], "[" + scratch + "/here/]") << all;   // the list's drive and directory
    EXPECT_EQ(lines[4], "[" + scratch + "/here]") << all;    // the extraction directory's
    EXPECT_EQ(lines[5], scratch + "/made") << "made current for the program";
    EXPECT_TRUE(empty_after);
    EXPECT_EQ(read_host(scratch + "/here/p.zip"), archive) << "an untouched copy is not put back";
}

// A user program that changes the copy, and the editor: after the
// question the copy goes back into the archive, or (N) the archive stays
// as it was.
TEST_F(MemberProgramsTest, AChangedMemberGoesBackAfterTheQuestion) {
    ini("[User-menu]\nname = Touch\nprogram = touch.exe $F\n");
    struct Case {
        const char* what;
        std::function<void(KeyScript&)> start;
        char answer;   // 0: saved without asking
        bool changed_text;
    } cases[] = {
        {"the editor, N", [](KeyScript& k) { k.key(KEY_F8); }, 'N', true},
        {"the editor, Y", [](KeyScript& k) { k.key(KEY_F8); }, 'Y', true},
        {"the editor, without asking", [](KeyScript& k) { k.key(KEY_F8); }, 0, true},
        {"a user program, Y", [](KeyScript& k) { k.key('/').text("S").key(KEY_ENTER); }, 'Y', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(scratch + "/made/p.zip", scratch + "/here/p.zip", fs::copy_options::overwrite_existing);
        std::strcpy(config.external_editor, "edit.exe");
        config.ask_save_edited = c.answer ? 'Y' : 'N';
        KeyScript k;
        std::string question;
        bool empty_after = false;
        c.start(k);
        k.then([&] {
            for (int r = 0; r < 25; ++r) question += row_text(r);
        });
        if (c.answer) k.word(char_word(c.answer));
        k.then([&] { empty_after = work_dir_empty(); });
        RunEnd e = run({"p.zip"}, k);
        EXPECT_TRUE(e.script_done);
        EXPECT_EQ(question.find("File was changed Save it back?") != std::string::npos, c.answer != 0) << question;
        if (c.answer) {
            EXPECT_NE(question.find("Enter Y or N==>"), std::string::npos) << question;
        }
        if (c.answer == 'N') {
            EXPECT_EQ(read_host(scratch + "/here/p.zip"), archive);
        } else {
            EXPECT_EQ(member("notes.txt"), c.changed_text ? "the notes\nedited\n" : "the notes\n");
            EXPECT_EQ(member("readme.doc"), "read me first\n");
            std::string names = listing(scratch + "/here/p.zip");
            EXPECT_EQ(names.find("notes.txt"), names.rfind("notes.txt")) << "back under its own name, once: " << names;
            EXPECT_NE(names.find("notes.txt"), std::string::npos) << names;
            EXPECT_NE(read_host(scratch + "/here/p.zip"), archive);
        }
        EXPECT_TRUE(empty_after);
    }
}

}  // namespace
