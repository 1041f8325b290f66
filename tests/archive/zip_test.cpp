// The ZIP readers on archives made by Info-ZIP zip (checked against zipinfo)
// and on byte fixtures for what zip cannot write: backup sets on floppies,
// volume labels, authenticity blocks, damaged directories.
#include <algorithm>
#include <cstring>

#include "fixtures.h"
#include "pc/host/backend.h"
#include "pc/bios/keyboard.h"
#include "pc/memory.h"

namespace {

class ZipTest : public ArchiveTest {
protected:
    void expect_as_zipinfo(const std::string& rel, int expected_result = READ_OK) {
        int kind = 0;
        EXPECT_EQ(read(rel, &kind), expected_result) << rel;
        EXPECT_EQ(table(static_cast<char>(kind)), zipinfo(rel)) << rel;
    }
};

struct ToolCase {
    const char* name;
    const char* command;   // run in scratch/in, writing ../NAME.zip
    const char* marks;     // the marks every member shows
    int members;
};

TEST_F(ZipTest, InfoZipArchivesListAsZipinfoListsThem) {
    make_inputs();
    const ToolCase cases[] = {
        {"plain", "zip -q -r ../plain.zip .", "", 4},
        // Encrypted members carry a data descriptor (flag bit 3): "#", never "v".
        {"crypt", "zip -q -r -P secret ../crypt.zip .", "#", 4},
        // Written to a pipe, every member has a data descriptor.
        {"pipe", "zip -q -r - . | cat > ../pipe.zip", "", 4},
        {"stored", "zip -q -0 -r ../stored.zip readme.txt docs", "", 3},
        // bzip2 is outside the ZIP method table: a blank method.
        {"bzip2", "zip -q -Z bzip2 ../bzip2.zip readme.txt docs/guide.txt", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        must("in", c.command);
        std::string rel = std::string(c.name) + ".zip";
        expect_as_zipinfo(rel);
        EXPECT_EQ(members.count(), c.members);
        for (const auto& m : table('z')) EXPECT_EQ(m.marks, c.marks) << m.path;
        EXPECT_EQ(sfx_row, 0);
        EXPECT_EQ(data_offset, 0u);
        EXPECT_EQ(not_dos_names, 0);
    }
    // The pipe really did write data descriptors, and the bzip2 method is 12.
    std::string pipe = read_file("pipe.zip");
    size_t central = pipe.find("PK\1\2");
    ASSERT_NE(central, std::string::npos);
    EXPECT_TRUE(pipe[central + 8] & 8);
    read("bzip2.zip");
    EXPECT_EQ(uint16_t(members[0].method), 12);
    EXPECT_EQ(table('z')[0].method, "");
}

TEST_F(ZipTest, ArchiveCommentIsShownOnOneLine) {
    make_inputs();
    must("in", "zip -q ../c.zip readme.txt");
    must(".", "printf 'First   line\\r\\nsecond  line\\n' | zip -q -z c.zip");
    EXPECT_EQ(read("c.zip"), READ_OK);
    EXPECT_STREQ(archive_comment, "First linesecond line");
    // A comment of more than 256 bytes is not shown; the members still are.
    must(".", "cp c.zip long.zip && head -c 300 /dev/zero | tr '\\0' x | zip -q -z long.zip");
    EXPECT_EQ(read("long.zip"), READ_OK);
    EXPECT_STREQ(archive_comment, "");
    EXPECT_EQ(members.count(), 1);
}

TEST_F(ZipTest, NamesThatAreNotDosNamesBecomeNotdos) {
    make_tree("in", {{"a_really_long_file_name.txt", "x"}, {"docs/readme.first", "y"}, {"docs/ok.txt", "z"}});
    must("in", "zip -q -r ../n.zip a_really_long_file_name.txt docs");
    EXPECT_EQ(read("n.zip"), READ_OK);
    std::vector<std::string> paths;
    for (const auto& m : table('z')) paths.push_back(m.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"NOTDOS.$$$", "docs/NOTDOS.$$$", "docs/ok.txt"}));
    EXPECT_EQ(not_dos_names, 1);
}

TEST_F(ZipTest, AbsoluteNamesKeepTheirDirectoriesWithoutTheRoot) {
    put_file("abs.zip", zip_archive({zip_entry("/etc/x.txt", "x"), zip_entry("/top.txt", "t")}));
    EXPECT_EQ(read("abs.zip"), READ_OK);
    auto t = table('z');
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].path, "etc/x.txt");
    EXPECT_STREQ(members[0].dir_name.str(), "etc");
    EXPECT_EQ(t[1].path, "top.txt");
    EXPECT_TRUE(members[1].dir_name.is_null());
}

TEST_F(ZipTest, EmptyArchiveHasNoMembers) {
    make_tree("in", {{"x", "x"}});
    must("in", "zip -q ../e.zip x && zip -q -d ../e.zip x; true");
    ASSERT_EQ(read_file("e.zip").size(), 22u);
    int kind = 0;
    EXPECT_EQ(read("e.zip", &kind), READ_OK);
    EXPECT_EQ(kind, 'z');
    EXPECT_EQ(members.last_index, -1);
}

TEST_F(ZipTest, SelfExtractorWithAdjustedOffsets) {
    make_inputs();
    // A stub the probe table does not know, without any ZIP signature.
    std::string stub = "MZ" + std::string(2998, '\x90');
    put_file("stub.bin", stub);
    must("in", "zip -q -r ../a.zip .");
    must(".", "cat stub.bin a.zip > sfx.exe && zip -q -A sfx.exe");
    int kind = 0;
    EXPECT_EQ(read("sfx.exe", &kind), READ_OK);
    EXPECT_EQ(kind, 'z');
    EXPECT_EQ(data_offset, 3000u);
    EXPECT_EQ(sfx_row, kSfxRowZip);
    EXPECT_STREQ(sfx_name, "[ZIP      ]");
    EXPECT_EQ(table('z'), zipinfo("sfx.exe"));
    // Without the adjustment the directory offset points into the stub.
    must(".", "cat stub.bin a.zip > raw.exe");
    EXPECT_EQ(read("raw.exe"), READ_SEEK);
}

TEST_F(ZipTest, SplitSetReadsFromEitherEnd) {
    make_tree("in", {{"one.bin", noise(40000, 1)},
                     {"two.bin", noise(40000, 2)},
                     {"sub/three.txt", text_lines(2000)},
                     {"four.bin", noise(30000, 4)},
                     {"five.bin", noise(50000, 5)}});
    must("in", "zip -q -r -s 64k ../s.zip .");
    must("in", "zip -q -r -s 64k -P pw ../p.zip .");
    for (const char* set : {"s", "p"}) {
        SCOPED_TRACE(set);
        std::string name = set;
        ASSERT_TRUE(std::filesystem::exists(host(name + ".z01")));
        std::vector<Listed> expected = zipinfo(name + ".zip");
        ASSERT_EQ(expected.size(), 5u);
        ASSERT_TRUE(std::filesystem::exists(host(name + ".z02")));
        for (const std::string& part : {name + ".z01", name + ".zip"}) {
            int kind = 0;
            EXPECT_EQ(read(part, &kind), READ_OK) << part;
            EXPECT_EQ(kind, 'x') << part;
            EXPECT_EQ(spanned_zip, 1);
            EXPECT_EQ(table('x'), expected) << part;
        }
    }
    // A missing middle part ends the walk with result 1.
    std::filesystem::remove(host("s.z02"));
    EXPECT_EQ(read("s.z01"), READ_STRUCTURE);
}

// ---- byte fixtures ----

TEST_F(ZipTest, VolumeLabelAndAuthenticityMarks) {
    ZipEntry label = zip_entry("MYDISK", "");
    label.external = 0x08;
    ZipEntry verified = zip_entry("SIGNED.EXE", "abc");
    verified.extra = std::string("\x07\x00\x04\x00", 4) + "sign";
    ZipEntry tagged = zip_entry("TAGGED.DOC", "def");
    tagged.flags = 0x2000;
    ZipEntry plain = zip_entry("PLAIN.TXT", "ghi");
    put_file("m.zip", zip_archive({plain, label, tagged}));
    EXPECT_EQ(read("m.zip"), READ_OK);
    auto t = table('z');
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].marks, "");
    EXPECT_EQ(t[1].marks, "v");
    EXPECT_EQ(t[2].marks, "A");
    EXPECT_EQ(archive_notice, 1);
    archive_notice = 0;
    put_file("v.zip", zip_archive({plain, verified}));
    EXPECT_EQ(read("v.zip"), READ_OK);
    EXPECT_EQ(archive_notice, 1);
    EXPECT_EQ(members.count(), 2);
}

TEST_F(ZipTest, EndRecordFoundAcrossWindowBoundaries) {
    // The comment after the end record moves it around the 200-byte windows
    // of the backward search; comments longer than 256 bytes are not shown.
    ZipEntry e = zip_entry("A.TXT", "hello");
    for (size_t len : {0, 1, 150, 175, 176, 177, 178, 179, 180, 200, 256, 257, 380, 1000, 20000, 64900}) {
        SCOPED_TRACE(len);
        std::string comment(len, 'c');
        put_file("w.zip", zip_archive({e}, comment));
        EXPECT_EQ(read("w.zip"), READ_OK);
        EXPECT_EQ(members.count(), 1);
        EXPECT_EQ(std::strlen(archive_comment), len <= 256 ? len : 0);
    }
    // Beyond about 65 KB of trailing bytes the end record is not found.
    put_file("far.zip", zip_archive({e}) + std::string(66000, 'j'));
    EXPECT_EQ(read("far.zip"), READ_SEEK);
}

TEST_F(ZipTest, DamagedDirectories) {
    ZipEntry a = zip_entry("A.TXT", "aaaa");
    ZipEntry b = zip_entry("B.TXT", "bbbb");
    std::string good = zip_archive({a, b});
    size_t central = good.find("PK\1\2");
    size_t end = good.find("PK\5\6");
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        int members;
    } cases[] = {
        {"directory beyond the end", good.substr(0, end + 16) + le32s(100000) + good.substr(end + 20), READ_SEEK, 0},
        {"directory offset misses", good.substr(0, end + 16) + le32s(3) + good.substr(end + 20), READ_SEEK, 0},
        {"name longer than 150",
         good.substr(0, central + 28) + le16s(151) + good.substr(central + 30), READ_SEEK, 0},
        {"second header broken", good.substr(0, good.find("PK\1\2", central + 4)) + "XXXX" +
                                     good.substr(good.find("PK\1\2", central + 4) + 4),
         READ_SEEK, 1},
        {"no end record", good.substr(0, end), READ_SEEK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put_file("d.zip", c.bytes);
        EXPECT_EQ(read_zip(dos("d.zip").c_str(), 0), c.result);
        EXPECT_EQ(members.count(), c.members);
    }
}

TEST_F(ZipTest, TableLimitMaskAndDirectorySlots) {
    std::vector<ZipEntry> many;
    for (int i = 0; i < 600; ++i) many.push_back(zip_entry("F" + std::to_string(i) + (i % 2 ? ".TXT" : ".BIN"), "x"));
    put_file("many.zip", zip_archive(many));
    // Capacity 500: at most 499 records, then the table is full.
    EXPECT_EQ(read("many.zip"), READ_OK);
    EXPECT_EQ(members.count(), 499);
    EXPECT_EQ(members.table_full, 1);
    std::strcpy(file_mask, "*.TXT");
    EXPECT_EQ(read("many.zip"), READ_OK);
    EXPECT_EQ(members.count(), 300);
    EXPECT_EQ(members.table_full, 0);
    EXPECT_STREQ(members[299].name, "F599.TXT");
    file_mask[0] = 0;

    // 50 directory slots: the 51st directory ends the read with result 4.
    std::vector<ZipEntry> dirs;
    for (int i = 0; i < 52; ++i) dirs.push_back(zip_entry("D" + std::to_string(i % 51) + "/F.TXT", "x"));
    put_file("dirs.zip", zip_archive(dirs));
    EXPECT_EQ(read("dirs.zip"), READ_DIR_FULL);
    EXPECT_EQ(members.count(), 50);
    // Two members of one directory share its slot.
    put_file("two.zip", zip_archive({zip_entry("SUB/A.TXT", "a"), zip_entry("SUB/B.TXT", "b")}));
    EXPECT_EQ(read("two.zip"), READ_OK);
    EXPECT_EQ(members[0].dir_name, members[1].dir_name);
    EXPECT_STREQ(members[0].dir_name.str(), "SUB");
}

// ---- ZIP64 records ----

TEST_F(ZipTest, Zip64ArchivesListAsZipinfoListsThem) {
    make_inputs();
    // zip -fz puts all ones in the sizes and offsets and the real values in
    // the ZIP64 extra blocks and end record.
    must("in", "zip -q -fz -r ../z64.zip .");
    std::string bytes = read_file("z64.zip");
    ASSERT_NE(bytes.find("PK\6\6"), std::string::npos);
    expect_as_zipinfo("z64.zip");
    EXPECT_EQ(members.count(), 4);
    // Python's zipfile, the ZIP64 form forced, one small member and one of
    // a few MB.
    must(".", "python3 -c 'import zipfile\n"
              "with zipfile.ZipFile(\"py64.zip\", \"w\", zipfile.ZIP_DEFLATED) as z:\n"
              "    with z.open(\"small.txt\", \"w\", force_zip64=True) as f: f.write(b\"hello\")\n"
              "    with z.open(\"dir/big.bin\", \"w\", force_zip64=True) as f: f.write(bytes(range(256)) * 12000)\n'");
    expect_as_zipinfo("py64.zip");
    auto t = table('z');
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].expanded, 5u);
    EXPECT_EQ(t[1].expanded, 3072000u);
    // A split set made that way has the ZIP64 blocks in its local headers.
    make_tree("big", {{"noise.bin", noise(150000)}, {"x.txt", "x"}});
    must("big", "zip -q -fz -r -s 64k ../s64.zip .");
    ASSERT_TRUE(std::filesystem::exists(host("s64.z02")));
    int kind = 0;
    EXPECT_EQ(read("s64.z01", &kind), READ_OK);
    EXPECT_EQ(kind, 'x');
    EXPECT_EQ(table('x'), zipinfo("s64.zip"));
}

TEST_F(ZipTest, Zip64FieldsOfEveryWidth) {
    // A member of 5 GB (shown as the largest DOS size), one whose sizes and
    // local offset all come from its extra block, and an ordinary one.
    auto zip64_block = [](std::initializer_list<uint64_t> values) {
        std::string d;
        for (uint64_t v : values) d += le32s(static_cast<uint32_t>(v)) + le32s(static_cast<uint32_t>(v >> 32));
        return le16s(1) + le16s(static_cast<uint16_t>(d.size())) + d;
    };
    ZipEntry huge = zip_entry("HUGE.ISO", "h");
    ZipEntry small = zip_entry("SMALL.TXT", "hello");
    ZipEntry plain = zip_entry("PLAIN.TXT", "abc");
    std::string locals = zip_local(huge) + zip_local(small);
    uint32_t plain_offset = static_cast<uint32_t>(locals.size());
    locals += zip_local(plain);
    auto all_ones = [](std::string central) {
        central.replace(20, 8, std::string(8, '\xff'));   // both sizes
        return central;
    };
    // An extra block of another kind first: the ZIP64 block is looked for.
    std::string huge_extra = le16s(0x5455) + le16s(1) + "x" + zip64_block({5ull << 30, 1});
    std::string central = all_ones(zip_central(huge, 0)).replace(30, 2, le16s(static_cast<uint16_t>(huge_extra.size()))) + huge_extra;
    // Local offset too.
    ZipEntry s2 = small;
    s2.extra = zip64_block({5, 5, zip_local(huge).size()});
    std::string c2 = all_ones(zip_central(s2, 0));
    c2.replace(42, 4, std::string(4, '\xff'));
    central += c2 + zip_central(plain, plain_offset);
    std::string end64 = std::string("PK\6\6") + le32s(44) + le32s(0) + le16s(45) + le16s(45) + le32s(0) + le32s(0) +
                        le32s(3) + le32s(0) + le32s(3) + le32s(0) + le32s(static_cast<uint32_t>(central.size())) +
                        le32s(0) + le32s(static_cast<uint32_t>(locals.size())) + le32s(0);
    std::string locator = std::string("PK\6\7") + le32s(0) + le32s(static_cast<uint32_t>(locals.size() + central.size())) +
                          le32s(0) + le32s(1);
    std::string end = std::string("PK\5\6") + le16s(0) + le16s(0) + le16s(0xFFFF) + le16s(0xFFFF) +
                      le32s(0xFFFFFFFF) + le32s(0xFFFFFFFF) + le16s(0);
    put_file("w.zip", locals + central + end64 + locator + end);
    EXPECT_EQ(read("w.zip"), READ_OK);
    auto t = table('z');
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].expanded, 0xFFFFFFFFu);
    EXPECT_EQ(t[0].packed, 1u);
    EXPECT_EQ(t[1].expanded, 5u);
    EXPECT_EQ(t[1].packed, 5u);
    EXPECT_EQ(t[2].path, "PLAIN.TXT");
    EXPECT_EQ(t[2].expanded, 3u);
    // Without its ZIP64 records the end record's all-ones offset lies
    // beyond the file.
    put_file("n.zip", locals + central + end);
    EXPECT_EQ(read("n.zip"), READ_SEEK);
}

TEST_F(ZipTest, Zip64ArchiveOf70000Members) {
    must(".", "python3 -c 'import zipfile\n"
              "with zipfile.ZipFile(\"many.zip\", \"w\") as z:\n"
              "    for i in range(70000): z.writestr(\"D%d/F%d.TXT\" % (i // 5000, i), \"\")\n'");
    std::string bytes = read_file("many.zip");
    ASSERT_NE(bytes.find("PK\6\6"), std::string::npos);
    // The first members up to the table's limit.
    EXPECT_EQ(read("many.zip"), READ_OK);
    EXPECT_EQ(members.count(), member_capacity() - 1);
    EXPECT_EQ(members.table_full, 1);
    EXPECT_EQ(table('z')[0].path, "D0/F0.TXT");
    // The whole directory walked (the mask lets nothing in) to its ZIP64
    // end record and the end record after it.
    std::strcpy(file_mask, "*.NO");
    EXPECT_EQ(read("many.zip"), READ_OK);
    EXPECT_EQ(members.count(), 0);
    file_mask[0] = 0;
}

// ---- self-extractors with a large stub ----

TEST_F(ZipTest, SelfExtractorWithTheUnzipsfxStub) {
    make_inputs();
    std::string stub_path = must(".", "command -v unzipsfx");
    while (!stub_path.empty() && stub_path.back() == '\n') stub_path.pop_back();
    ASSERT_FALSE(stub_path.empty()) << "unzipsfx is not installed (scripts/setup.sh installs unzip)";
    uint32_t stub = static_cast<uint32_t>(std::filesystem::file_size(stub_path));
    ASSERT_GT(stub, 50000u);   // beyond the search from the front
    must("in", "zip -q -r ../a.zip .");
    must(".", "cat " + shell_quote(stub_path) + " a.zip > a.exe && zip -q -A a.exe");
    int kind = 0;
    EXPECT_EQ(read("a.exe", &kind), READ_OK);
    EXPECT_EQ(kind, 'z');
    EXPECT_EQ(data_offset, stub);
    EXPECT_EQ(sfx_row, kSfxRowZip);
    EXPECT_STREQ(sfx_name, "[ZIP      ]");
    EXPECT_EQ(table('z'), zipinfo("a.exe"));
    // With ZIP64 records (which zip -A does not adjust), and offsets not
    // adjusted: recognised where the archive starts, and read with the
    // result of any such self-extractor.
    must("in", "zip -q -fz -r ../b.zip .");
    must(".", "cat " + shell_quote(stub_path) + " b.zip > b.exe");
    EXPECT_EQ(read("b.exe", &kind), READ_SEEK);
    EXPECT_EQ(kind, 'z');
    EXPECT_EQ(data_offset, stub);
    must(".", "cat " + shell_quote(stub_path) + " a.zip > raw.exe");
    EXPECT_EQ(read("raw.exe", &kind), READ_SEEK);
    EXPECT_EQ(kind, 'z');
    EXPECT_EQ(data_offset, stub);
    // A large program with a stray local header signature and no directory
    // at its end is no archive.
    put_file("prog.exe", "MZ" + noise(90000) + "PK\3\4" + noise(100) + "PK\5\6" + noise(30));
    EXPECT_EQ(identify("prog.exe"), KIND_UNKNOWN);
    // Nor is a file ending in an end record whose directory is not there.
    put_file("fake.exe", "MZ" + noise(90000) + zip_end(1, 46, 1000, ""));
    EXPECT_EQ(identify("fake.exe"), KIND_UNKNOWN);
}

// ---- backup sets on floppies ----

class ZipBackupTest : public ZipTest {
protected:
    void SetUp() override {
        ZipTest::SetUp();
        std::filesystem::create_directories(host("floppy"));
        pc::map_drive('A', host("floppy"));
    }
    // Splits `set` (a spanning marker, local headers and data, a central
    // directory) into volumes of the given sizes on drive A.
    void write_volumes(const std::string& set, const std::vector<size_t>& sizes) {
        size_t at = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "floppy/PKBACK#.%03d", static_cast<int>(i + 1) % 1000);
            put_file(name, set.substr(at, i + 1 == sizes.size() ? std::string::npos : sizes[i]));
            at += sizes[i];
        }
    }
};

std::string backup_set(const std::vector<ZipEntry>& entries) {
    std::string locals = "PK\7\x08", central;
    std::vector<uint32_t> offsets;
    for (const auto& e : entries) {
        offsets.push_back(static_cast<uint32_t>(locals.size()));
        locals += zip_local(e);
    }
    for (size_t i = 0; i < entries.size(); ++i) central += zip_central(entries[i], offsets[i]);
    return locals + central + zip_end(static_cast<uint16_t>(entries.size()), static_cast<uint32_t>(central.size()),
                                      static_cast<uint32_t>(locals.size()), "");
}

TEST_F(ZipBackupTest, MemberSpanningThreeDisksPromptsTwice) {
    ZipEntry small = zip_entry("SMALL.TXT", "tiny");
    ZipEntry big = zip_entry("DIR/BIG.DAT", noise(5000));
    ZipEntry last = zip_entry("LAST.TXT", "end");
    std::string set = backup_set({small, big, last});
    // Disk 1 ends inside BIG.DAT's data, disk 2 holds only more of it.
    write_volumes(set, {1000, 2000, 0});
    int kind = 0;
    EXPECT_EQ(read_path("A:\\PKBACK#.001", &kind), READ_OK);
    EXPECT_EQ(kind, 'x');
    EXPECT_EQ(spanned_zip, 1);
    auto t = table('x');
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].path, "DIR/BIG.DAT");
    EXPECT_EQ(t[1].packed, 5000u);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_NE(prompts[0].find("Insert next backup disk"), std::string::npos) << prompts[0];
    EXPECT_NE(prompts[0].find("A:\\PKBACK#.002"), std::string::npos) << prompts[0];
    EXPECT_NE(prompts[1].find("A:\\PKBACK#.003"), std::string::npos) << prompts[1];
}

TEST_F(ZipBackupTest, VolumesEndingAtAHeaderAndMissingDisks) {
    ZipEntry a = zip_entry("A.TXT", noise(700));
    ZipEntry b = zip_entry("B.TXT", noise(300));
    std::string set = backup_set({a, b});
    size_t end_of_a = zip_local(a).size() + 4;
    // Disk 1 ends exactly after A's data: B's header opens disk 2.
    write_volumes(set, {end_of_a, 0});
    EXPECT_EQ(read_path("A:\\PKBACK#.001"), READ_OK);
    EXPECT_EQ(members.count(), 2);
    // The second name form, "PKBACK# 002", is tried too.
    std::filesystem::rename(host("floppy/PKBACK#.002"), host("floppy/PKBACK# 002"));
    EXPECT_EQ(read_path("A:\\PKBACK#.001"), READ_OK);
    EXPECT_EQ(members.count(), 2);
    // Without the next disk the result is 1; the members before it stay.
    std::filesystem::remove(host("floppy/PKBACK# 002"));
    put_file("floppy/PKBACK#.001", set.substr(0, 600));
    EXPECT_EQ(read_zip_backup("A:\\PKBACK#.001", 0), READ_STRUCTURE);
    EXPECT_EQ(members.count(), 1);
    // A first volume without the spanning marker.
    put_file("floppy/PKBACK#.001", zip_archive({a}));
    EXPECT_EQ(read_zip_backup("A:\\PKBACK#.001", 0), READ_SEEK);
}

}  // namespace
