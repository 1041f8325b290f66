// Commands on the whole archive from the keys: T on a sound and a damaged
// archive, removing comments (TRUX's own ZIP edit, ARJ through arj), the
// archive's date from its newest member, the verbose list into the viewer,
// and the commands a definition does not have.
#include <gtest/gtest.h>

#include "browser/archive_ops.h"
#include "browser/ops_fixture.h"
#include "browser/work_stage.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEY_CTRL_S = 0x13;
constexpr int KEY_CTRL_T = 0x14;

class InfoTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        made("a.txt", text_lines(200));
        made("b.txt", "second file\n");
    }
    // The comment length the end record of a ZIP file gives.
    static int zip_comment_length(const std::string& bytes) {
        for (size_t p = bytes.size() >= 22 ? bytes.size() - 22 + 1 : 0; p-- > 0;)
            if (bytes.compare(p, 4, "PK\x05\x06") == 0)
                return static_cast<unsigned char>(bytes[p + 20]) | static_cast<unsigned char>(bytes[p + 21]) << 8;
        return -1;
    }
};

// T tests the archive; a damaged one gives the archiver's error code in the
// error box.
TEST_F(InfoTest, TestSoundAndDamaged) {
    make("zip -q p.zip a.txt b.txt", "p.zip");
    std::string sound, damaged;
    KeyScript k1;
    k1.key('T').then([&] { sound = screen(); });
    open("p.zip", k1);
    EXPECT_EQ(sound.find("ERROR CODE"), std::string::npos) << sound;
    EXPECT_NE(sound.find("Pausing to view results"), std::string::npos) << sound;

    // A byte in the middle of a.txt's compressed data changed.
    std::string bytes = here_bytes("p.zip");
    bytes[200] = static_cast<char>(bytes[200] ^ 0x55);
    put_file("here/p.zip", bytes);
    KeyScript k2;
    k2.key('T').then([&] { damaged = screen(); });
    open("p.zip", k2);
    EXPECT_NE(damaged.find("ERROR CODE=2"), std::string::npos) << damaged;
}

// Ctrl-S on a ZIP: the file shrinks by the comment's length and keeps its
// date and time; without a comment it stays as it is and the same report
// comes.
TEST_F(InfoTest, RemoveZipComment) {
    struct Case {
        const char* what;
        std::string comment;   // empty: none
    };
    const Case cases[] = {
        {"a comment", "This archive was packed for the test.\n"},
        {"no comment", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make("zip -q p.zip a.txt b.txt", "p.zip");
        if (!c.comment.empty()) {
            put_file("made/comment.txt", c.comment);
            shell(scratch + "/here", "zip -q -z p.zip < ../made/comment.txt");
        }
        set_mtime(scratch + "/here/p.zip", 1700000000);
        std::string before = here_bytes("p.zip");
        int length = zip_comment_length(before);
        ASSERT_EQ(length > 0, !c.comment.empty());
        std::string report;
        KeyScript k;
        k.key(KEY_CTRL_S).then([&] { report = screen(); });
        open("p.zip", k);
        std::string after = here_bytes("p.zip");
        EXPECT_NE(report.find("Comments have been removed from:"), std::string::npos) << report;
        EXPECT_EQ(after.size(), before.size() - static_cast<size_t>(length));
        EXPECT_EQ(zip_comment_length(after), 0);
        EXPECT_TRUE(after.compare(0, after.size() - 2, before, 0, after.size() - 2) == 0);
        EXPECT_EQ(mtime_of(scratch + "/here/p.zip"), 1700000000);
        EXPECT_EQ(shell(scratch + "/here", "unzip -tq p.zip"), "No errors detected in compressed data of p.zip.\n");
    }
}

// The end record is the one whose comment reaches the end of the file: a
// signature inside the comment is passed over. A file without an end
// record is left alone.
TEST_F(InfoTest, ZipCommentHoldingTheSignature) {
    make("zip -q p.zip a.txt b.txt", "p.zip");
    std::string plain = here_bytes("p.zip");
    std::string comment = std::string("see PK\x05\x06") + std::string(18, 'x') + " end";
    put_file("made/comment.txt", comment);
    shell(scratch + "/here", "zip -q -z p.zip < ../made/comment.txt");
    put_file("here/text.zip", "PK\x05\x06 is not enough");
    EXPECT_EQ(zip_remove_comment(dos("here/p.zip").c_str()), 0);
    EXPECT_TRUE(here_bytes("p.zip") == plain);
    EXPECT_EQ(zip_remove_comment(dos("here/text.zip").c_str()), 1);
    EXPECT_EQ(here_bytes("text.zip"), "PK\x05\x06 is not enough");
}

// Ctrl-S on an ARJ archive removes its comment through arj; on another
// kind it says it can not.
TEST_F(InfoTest, RemoveArjCommentAndOtherKinds) {
    put_file("made/comment.txt", "An ARJ comment\n");
    make("arj a -y -i p.arj a.txt b.txt -zcomment.txt >/dev/null", "p.arj");
    ASSERT_NE(shell(scratch + "/here", "arj l p.arj").find("An ARJ comment"), std::string::npos);
    KeyScript k;
    std::string report;
    k.key(KEY_CTRL_S).then([&] { report = screen(); });
    open("p.arj", k);
    EXPECT_NE(report.find("Comments have been removed from:"), std::string::npos) << report;
    EXPECT_EQ(shell(scratch + "/here", "arj l p.arj").find("An ARJ comment"), std::string::npos);

    make("jlha a p.lzh a.txt >/dev/null 2>&1", "p.lzh");
    std::string before = here_bytes("p.lzh");
    KeyScript k2;
    k2.key(KEY_CTRL_S).then([&] { report = screen(); });
    open("p.lzh", k2);
    EXPECT_NE(report.find("is not a ZIP/ARJ file. Comments can not be removed."), std::string::npos) << report;
    EXPECT_TRUE(here_bytes("p.lzh") == before);
}

// Ctrl-T: the archive's date and time become those of its newest member.
TEST_F(InfoTest, ArchiveDateFromTheNewestMember) {
    set_mtime(scratch + "/made/a.txt", 1600000000);
    set_mtime(scratch + "/made/b.txt", 1650000000);
    make("zip -q p.zip a.txt b.txt", "p.zip");
    uint16_t newest_date = 0, newest_time = 0, file_date = 0, file_time = 0;
    KeyScript k;
    k.key(KEY_CTRL_T).then([&] {
        newest_member_stamp(newest_date, newest_time);
        file_stamp(archive_path, file_date, file_time);
    });
    open("p.zip", k);
    EXPECT_EQ(file_date, newest_date);
    EXPECT_EQ(file_time, newest_time);
    // b.txt's time, to the two seconds a DOS time holds.
    EXPECT_LE(std::llabs(mtime_of(scratch + "/here/p.zip") - 1650000000), 2);
}

// Alt-V pipes the archiver's own list into the configured viewer.
TEST_F(InfoTest, VerboseListIntoTheViewer) {
    make("arj a -y -i p.arj a.txt b.txt >/dev/null", "p.arj");
    std::string viewed = scratch + "/viewed.txt";
    std::string viewer = put_file("bin/myview", "#!/bin/sh\ncat > '" + viewed + "'\n");
    chmod(viewer.c_str(), 0755);
    std::strcpy(config.external_viewer, "myview");
    KeyScript k;
    k.key(KEY_ALT_V);
    open("p.arj", k);
    std::string list = read_host(viewed);
    EXPECT_NE(list.find("a.txt"), std::string::npos) << list;
    EXPECT_NE(list.find("b.txt"), std::string::npos);
}

// What a definition does not have is refused before anything runs.
TEST_F(InfoTest, CommandsTheDefinitionLacks) {
    make("zip -q p.zip a.txt", "p.zip");
    make("jlha a p.lzh a.txt >/dev/null 2>&1", "p.lzh");
    make("arj a -y -i p.arj a.txt >/dev/null", "p.arj");
    struct Case {
        const char* archive;
        int key;
        const char* message;
    };
    const Case cases[] = {
        {"p.zip", KEY_ALT_I, "Function not supported"},
        {"p.arj", KEY_ALT_I, "Function not supported"},
        {"p.lzh", KEY_ALT_V, "Function not supported"},
        {"p.lzh", KEY_ALT_C, "Function not supported"},
        {"p.lzh", '$', "This option is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string before = here_bytes(c.archive), shown;
        KeyScript k;
        k.key(c.key).then([&] { shown = screen(); });
        open(c.archive, k);
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        EXPECT_TRUE(here_bytes(c.archive) == before);
    }
}

}  // namespace
