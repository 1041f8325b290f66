// FILE_ID.DIZ and the 4DOS description, from the directory browser with
// 4DOS as the command processor: Ctrl-F1 makes the description from the
// archive's FILE_ID.DIZ, Alt-F4 the FILE_ID.DIZ from the description,
// Alt-F1 shows it. The archives are made by zip and arj and checked with
// them afterwards.
#include "convert/file_id_diz.h"

#include <gtest/gtest.h>

#include "browser/ops_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEY_CTRL_F1 = 0x15E, KEY_ALT_F4 = 0x16B;

class DizTest : public OpsTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s = OpsTest::settings_for_test();
        s.four_dos = true;
        return s;
    }
    void SetUp() override {
        OpsTest::SetUp();
        config.description_length = 500;
        config.clean_description = 'Y';
        made("FILE_ID.DIZ", "\xDA\xC4\xBF My tool\r\n  does   things\r\n\xC0\xC4\xD9\r\n");
        made("a.txt", "payload\n");
        make("zip -q t.zip FILE_ID.DIZ a.txt", "t.zip");
        make("arj a t.arj FILE_ID.DIZ a.txt >/dev/null", "t.arj");
        make("zip -q u.zip a.txt", "u.zip");
    }
    // The directory browser on T:\HERE, sorted by name.
    RunEnd browse(KeyScript& k) {
        std::strcpy(config.startup_spec, "*.*");
        return run({"/E" + dos("out")}, k);
    }
    std::string descriptions() { return read_host(scratch + "/here/descript.ion"); }
};

// Ctrl-F1 on the tagged ZIP and ARJ: one line, box characters gone,
// single blanks.
TEST_F(DizTest, CtrlF1MakesTheDescriptionFromFileIdDiz) {
    KeyScript k;
    bool clean = false;
    k.text("t").key(' ').key(' ').key(KEY_CTRL_F1).text("t").then([&] { clean = work_dir_empty(); });
    browse(k);
    std::string d = descriptions();
    EXPECT_NE(d.find("t.arj My tool does things\r\n"), std::string::npos) << d;
    EXPECT_NE(d.find("t.zip My tool does things\r\n"), std::string::npos) << d;
    EXPECT_TRUE(clean);   // the files taken out are gone again
}

// Alt-F4 puts a FILE_ID.DIZ made from the description into the archive,
// wrapped below 45 columns; Ctrl-F1 then makes the same description of it.
TEST_F(DizTest, AltF4MakesFileIdDizAndCtrlF1ReadsItBack) {
    std::string text;
    for (int i = 0; text.size() < 100; ++i) text += (i ? " " : "") + std::string("word") + std::to_string(i % 10);
    text.resize(100);
    while (text.back() == ' ') text.pop_back();
    put_file("here/descript.ion", "u.zip " + text + "\r\n");
    KeyScript k;
    k.text("u").key(KEY_ALT_F4);
    browse(k);
    std::string names = shell(scratch + "/here", "unzip -Z1 u.zip");
    EXPECT_NE(names.find("a.txt"), std::string::npos) << names;
    std::string diz = shell(scratch + "/here", "unzip -C -p u.zip file_id.diz");
    std::vector<std::string> lines;
    for (size_t at = 0; at < diz.size();) {
        size_t end = diz.find("\r\n", at);
        if (end == std::string::npos) end = diz.size();
        lines.push_back(diz.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u) << diz;
    for (const std::string& l : lines) EXPECT_LT(l.size(), 45u) << l;
    // Back again, through a fresh description file.
    fs::remove(scratch + "/here/descript.ion");
    KeyScript back;
    back.text("u").key(KEY_CTRL_F1);
    browse(back);
    EXPECT_EQ(descriptions(), "u.zip " + text + "\r\n");
}

// Alt-F1 shows the FILE_ID.DIZ in the viewer; on an archive without one,
// the offer to write one can be declined, and nothing changes.
TEST_F(DizTest, AltF1ViewsItOrOffersToWriteOne) {
    std::string viewed, offer;
    KeyScript k;
    k.text("t").key(KEY_ALT_F1).then([&] { viewed = screen(); }).key(KEY_ESC);
    k.text("u").key(KEY_ALT_F1).then([&] { offer = screen(); }).text("n");
    browse(k);
    EXPECT_NE(viewed.find("FILE_ID.DIZ for T.ARJ"), std::string::npos) << viewed;
    EXPECT_NE(viewed.find("My tool"), std::string::npos) << viewed;
    EXPECT_NE(viewed.find("ENTER TO REMOVE | CTL-ENTER to VIEW"), std::string::npos) << viewed;
    EXPECT_NE(offer.find("FILE_ID.DIZ not in U.ZIP"), std::string::npos) << offer;
    EXPECT_EQ(shell(scratch + "/here", "unzip -Z1 u.zip"), "a.txt\n");
    EXPECT_FALSE(fs::exists(scratch + "/here/descript.ion"));
}

}  // namespace
