// The ARJ reader on archives made by arj (checked against arj's own verbose
// listing) and on byte fixtures for DOS-made archives and damage.
#include <algorithm>
#include <cstring>
#include <map>

#include "fixtures.h"

namespace {

// Feeds the ARJ reader archives made by the arj program, and others assembled byte by byte for
// fields and damage that arj would not readily produce. read() identifies a file and reads it,
// leaving its results in shared variables such as members, archive_comment, archive_notice and
// data_offset, which tests inspect directly or through table('r'). Those hold the latest read, so
// each check must come before the next one. Some tests call read_arj itself, whose offset argument
// selects between searching and reading.
class ArjTest : public ArchiveTest {};

TEST_F(ArjTest, ArjArchivesListAsArjListsThem) {
    make_inputs();
    struct Case {
        const char* name;
        const char* switches;
        const char* marks;
    } cases[] = {
        {"m0", "-m0", ""}, {"m1", "-m1", ""}, {"m2", "-m2", ""}, {"m3", "-m3", ""}, {"m4", "-m4", ""},
        // With directory entries (file type 3), which are not members.
        {"dirs", "-a1", ""},
        {"garbled", "-gsecret", "#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rel = std::string(c.name) + ".arj";
        // arj runs inside in and writes one level up, so the archive cannot pack itself.
        must("in", std::string("arj a -r -y ") + c.switches + " ../" + rel + " >/dev/null");
        int kind = 0;
        EXPECT_EQ(read(rel, &kind), READ_OK);
        EXPECT_EQ(kind, 'r');
        EXPECT_EQ(sfx_row, 0);
        EXPECT_STREQ(sfx_name, "[ARJ      ]");
        auto t = table('r');
        EXPECT_EQ(t, arj_list(rel));
        // Two empty lists would compare equal above, so the count is checked too. It also shows
        // that the directory entries of the dirs case are left out.
        EXPECT_EQ(t.size(), 4u);
        for (const auto& m : t) EXPECT_EQ(m.marks, c.marks) << m.path;
    }
    // Made on a Unix host, paths keep "/" and the dates are Unix times:
    // shown split into directories and as the DOS date of that moment.
    read("m1.arj");
    // The loop skips other names, so without this flag it would pass even if deep.txt were
    // missing.
    bool deep = false;
    // last_index is the index of the last member, not the count, hence <=.
    for (int i = 0; i <= members.last_index; ++i) {
        if (std::strcmp(members[i].name, "deep.txt") != 0) continue;
        deep = true;
        EXPECT_STREQ(members[i].dir_name.str(), "docs\\more");
        EXPECT_EQ(uint16_t(members[i].date), dos_date(2021, 3, 4));
        // DOS times store seconds in steps of two; the even 8 survives unchanged.
        EXPECT_EQ(uint16_t(members[i].time), dos_time(5, 6, 8));
    }
    EXPECT_TRUE(deep);
}

// The header of the member whose path is `path` in an archive's bytes:
// host system and flags.
std::pair<int, int> host_and_flags(const std::string& bytes, const std::string& path) {
    // The terminating zero is part of the search, so a path that is only the beginning of a longer
    // name does not match.
    size_t at = bytes.find(path + std::string(1, '\0'));
    // The header ID stands before the name, so the search runs backwards from it. A path that was
    // not found passes npos on and gives -1, -1 below.
    size_t id = at == std::string::npos ? at : bytes.rfind("\x60\xEA", at);
    if (id == std::string::npos) return {-1, -1};
    // The ID and the size take two bytes each, so the header proper starts at offset 4 and these
    // are its bytes 3 and 4. The casts keep values from 0x80 up from turning negative.
    return {static_cast<uint8_t>(bytes[id + 7]), static_cast<uint8_t>(bytes[id + 8])};
}

TEST_F(ArjTest, DosHostArchivesSplitAtSlashes) {
    make_tree("in", {{"docs/manual.txt", text_lines(3)}, {"src/deep/path/main.c", "int main;\n"}, {"top.txt", "t"}});
    must("in", "arj a -2d -r -y ../d.arj >/dev/null");
    // What arj writes with -2d: a DOS host, "/" between directories, and no
    // flag saying so.
    EXPECT_EQ(host_and_flags(read_file("d.arj"), "docs/manual.txt"), std::make_pair(0, 0));
    ASSERT_EQ(read("d.arj"), READ_OK);
    EXPECT_EQ(table('r'), arj_list("d.arj"));
    std::map<std::string, std::string> dirs;
    // A member at the top level has a null directory, shown as - because a std::string must not be
    // built from a null pointer.
    for (int i = 0; i < members.count(); ++i)
        dirs[members[i].name] = members[i].dir_name.is_null() ? "-" : members[i].dir_name.str();
    EXPECT_EQ(dirs, (std::map<std::string, std::string>{
                        {"manual.txt", "docs"}, {"main.c", "src\\deep\\path"}, {"top.txt", "-"}}));
    EXPECT_EQ(not_dos_names, 0);
}

TEST_F(ArjTest, LongNamesBecomeNotdos) {
    make_tree("in", {{"long filename.txt", "l"}, {"docs/readme.first", "r"}, {"docs/ok.txt", "o"}});
    for (const char* switches : {"", "-2d"}) {
        SCOPED_TRACE(switches);
        // arj a adds to an archive that exists, so the second round would otherwise start from the
        // first round's file.
        std::filesystem::remove(host("n.arj"));
        must("in", std::string("arj a -r -y ") + switches + " ../n.arj >/dev/null");
        not_dos_names = 0;
        ASSERT_EQ(read("n.arj"), READ_OK);
        std::vector<std::string> paths;
        for (const auto& m : table('r')) paths.push_back(m.path);
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, (std::vector<std::string>{"NOTDOS.$$$", "docs/NOTDOS.$$$", "docs/ok.txt"}));
        // Two names were replaced but the value is 1: it is a flag, not a count. It is cleared
        // before the read so that the first round cannot satisfy the second.
        EXPECT_EQ(not_dos_names, 1);
    }
}

TEST_F(ArjTest, ArchiveCommentFromArj) {
    make_inputs();
    put_file("cmt.txt", "An archive\ncomment\n");
    must("in", "arj a -y -z../cmt.txt ../c.arj readme.txt >/dev/null");
    EXPECT_EQ(read("c.arj"), READ_OK);
    // Each line break of the comment file becomes a space, including the last one.
    EXPECT_STREQ(archive_comment, "An archive comment ");
    EXPECT_EQ(members.count(), 1);
}

TEST_F(ArjTest, DosArchiveFields) {
    // The path has slashes and flag 0x10 set; the archives made with -2d split at slashes without
    // any flag.
    ArjEntry slashes = arj_entry("SUB/DIR/A.TXT", "aaaa");
    slashes.flags = 0x10;
    ArjEntry label = arj_entry("VOLUME", "");
    label.file_type = 4;
    // Also file type 4, like the label before it, but with the encryption flag: the mark has to be
    // # and not v.
    ArjEntry garbled_label = arj_entry("SECRET", "x");
    garbled_label.file_type = 4;
    garbled_label.flags = 0x01;
    ArjEntry with_ext = arj_entry("SUB\\DIR\\EXT.DAT", "12345");
    with_ext.method = 3;
    // The extension has to be skipped at its full length, or the next member, deep, would not be
    // found. The sizes 5 and 900 differ so that swapped columns show.
    with_ext.extension = "extension data";
    with_ext.expanded = 900;
    // A path longer than 80 characters keeps its real name.
    ArjEntry deep = arj_entry(std::string(90, 'D') + "\\DEEP.TXT", "d");
    put_file("d.arj", arj_archive({slashes, label, garbled_label, with_ext, deep}));
    int kind = 0;
    EXPECT_EQ(read("d.arj", &kind), READ_OK);
    EXPECT_EQ(kind, 'r');
    auto t = table('r');
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].path, "SUB/DIR/A.TXT");
    EXPECT_STREQ(members[0].dir_name.str(), "SUB\\DIR");
    // One path was written with slashes and the other with backslashes, yet both directories must
    // compare equal.
    EXPECT_EQ(members[3].dir_name, members[0].dir_name);
    EXPECT_EQ(t[0].date, "1994-02-03");
    EXPECT_EQ(t[0].time, "10:20:30");
    EXPECT_EQ(t[1].marks, "v");
    EXPECT_EQ(t[2].marks, "#");   // garbled: exactly the encryption flag
    EXPECT_EQ(uint16_t(members[2].flags), 1);
    EXPECT_EQ(t[3].method, "COMP3");
    EXPECT_EQ(t[3].packed, 5u);
    EXPECT_EQ(t[3].expanded, 900u);
    EXPECT_STREQ(members[4].name, "DEEP.TXT");
    // The directory of 90 characters is shown as two dots and its last 48, 50 in all.
    EXPECT_EQ(std::string(members[4].dir_name.str()), ".." + std::string(48, 'D'));
    EXPECT_EQ(archive_notice, 0);
}

TEST_F(ArjTest, CommentsAndSecurityEnvelope) {
    ArjEntry a = arj_entry("A.TXT", "a", "member\r\ncomment");
    // The archive's own comment, cut to 256 characters.
    put_file("long.arj", arj_archive({a}, std::string(600, 'k')));
    EXPECT_EQ(read("long.arj"), READ_OK);
    // 600 characters go in and 256 come out. The member has a comment as well, but the archive's
    // own wins.
    EXPECT_EQ(std::string(archive_comment), std::string(256, 'k'));
    // Without one, the first member comment takes its place.
    put_file("member.arj", arj_archive({a}));
    EXPECT_EQ(read("member.arj"), READ_OK);
    // Carriage return and line feed each become a space, hence two between the words.
    EXPECT_STREQ(archive_comment, "member  comment");
    put_file("secured.arj", arj_archive({a}, "", 0x40));
    EXPECT_EQ(read("secured.arj"), READ_OK);
    EXPECT_EQ(archive_notice, 3);
}

TEST_F(ArjTest, SelfExtractorsAndStrayHeaderIds) {
    std::string archive = arj_archive({arj_entry("ONE.TXT", "1"), arj_entry("TWO.TXT", "22")});
    // Program bytes with header IDs whose size is too big or whose CRC is wrong.
    std::string stub = "MZ" + std::string(100, '\x90') + "\x60\xEA\xFF\x7F" + std::string(50, '\x90') +
                       "\x60\xEA\x10\x00" + std::string(40, 'z');
    // Pads the stub to exactly 5000 bytes, the offset at which the real archive has to be found.
    stub += std::string(5000 - stub.size(), '\x90');
    put_file("sfx.exe", stub + archive);
    int kind = 0;
    EXPECT_EQ(read("sfx.exe", &kind), READ_OK);
    EXPECT_EQ(kind, 'r');
    EXPECT_EQ(data_offset, 5000u);
    EXPECT_EQ(sfx_row, kSfxRowArj);
    EXPECT_STREQ(sfx_name, "[ARJ      ]");
    EXPECT_EQ(members.count(), 2);
    // The search looks at the first 25000 bytes only.
    put_file("late.exe", "MZ" + std::string(25000, '\x90') + archive);
    EXPECT_EQ(identify("late.exe"), KIND_UNKNOWN);
    // The search mode itself: 0 and the offset, or 1.
    uint32_t offset = 1;
    EXPECT_EQ(read_arj(dos("sfx.exe").c_str(), offset), READ_OK);
    EXPECT_EQ(offset, 5000u);
    offset = 1;
    EXPECT_EQ(read_arj(dos("late.exe").c_str(), offset), READ_STRUCTURE);
    EXPECT_EQ(offset, 0u);
    offset = 1;
    EXPECT_EQ(read_arj((dos() + "\\MISSING.ARJ").c_str(), offset), READ_STRUCTURE);
    offset = 0;
    EXPECT_EQ(read_arj((dos() + "\\MISSING.ARJ").c_str(), offset), READ_OPEN);
}

TEST_F(ArjTest, DamagedArchives) {
    ArjEntry a = arj_entry("A.TXT", "aaaa");
    ArjEntry b = arj_entry("B.TXT", "bbbb");
    std::string head = arj_archive({});
    // The end mark is four bytes. With it gone, the cases can append whole, cut or altered members
    // to a valid main header.
    head.resize(head.size() - 4);   // without the end mark
    std::string ha = arj_header(a), hb = arj_header(b);
    std::string bad_crc = hb;
    // Flipping one bit inside the header makes its stored CRC wrong while its length stays the
    // same.
    bad_crc[10] ^= 1;
    struct Case {
        const char* name;
        std::string bytes;
        int members;
    } cases[] = {
        {"no end mark", head + ha + hb, 2},
        {"second header has a wrong CRC", head + ha + bad_crc + std::string("\x60\xEA\0\0", 4), 1},
        {"data runs past the end", head + ha.substr(0, ha.size() - 2), 1},
        {"only an end mark", std::string("\x60\xEA\0\0", 4), 0},
        {"garbage instead of a header", head + ha + "garbage!garbage!", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put_file("bad.arj", c.bytes);
        uint32_t offset = 0;
        EXPECT_EQ(read_arj(dos("bad.arj").c_str(), offset), READ_STRUCTURE);
        // Members read before the damage are kept. A member whose data is cut by two bytes still
        // counts, since its header was whole.
        EXPECT_EQ(members.count(), c.members);
    }
}

}  // namespace
