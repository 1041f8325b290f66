// Archive identification on small byte fixtures: every kind letter, the
// self-extractor probe rows, the three searches, the PKLITE and "$L" rules,
// the PAK extension, backup sets on floppies, and the type names.
#include <cstring>

#include "config/config_block.h"
#include "fixtures.h"
#include "pc/bios/keyboard.h"
#include "pc/host/backend.h"

namespace {

using IdentifyTest = ArchiveTest;

// Filler that matches no test and no signature.
std::string filler(size_t n) { return std::string(n, '\x90'); }

struct KindCase {
    const char* name;
    std::string bytes;
    int kind;
};

TEST_F(IdentifyTest, EveryKindAtTheFileStart) {
    const std::string pad = filler(60);
    const KindCase cases[] = {
        {"RAR", std::string("Rar!\x1A\x07\x00", 7) + pad, 'q'},
        {"SZDD", std::string("SZDD\x88\xF0\x27\x33", 8) + pad, 'w'},
        {"KWAJ", std::string("KWAJ\x88\xF0\x27\xD1", 8) + pad, 'w'},
        {"HAP", std::string("\x91\x33HF", 4) + pad, 'h'},
        {"UC2", std::string("UC2\x1A", 4) + pad, 'u'},
        {"PAK by its last two bytes", std::string("\x1A\x0A", 2) + pad + std::string("\xFE\x00", 2), 'k'},
        {"SQZ", "HLSQZ" + pad, 's'},
        {"LZH", "\x22\x10-lh5-" + pad, 'l'},
        {"ZIP", std::string("PK\3\4", 4) + pad, 'z'},
        {"ZIP backup set", std::string("PK\7\x08", 4) + pad, 'x'},
        {"ARC", std::string("\x1A\x08", 2) + pad, 'a'},
        {"ARC, method byte 15", std::string("\x1A\x0F", 2) + pad, 'a'},
        {"not ARC, method byte 16", std::string("\x1A\x10", 2) + pad, KIND_UNKNOWN},
        {"ZOO", "ZOO 2.10 Archive." + pad, 'o'},
        {"ARJ", arj_archive({arj_entry("A.TXT", "a")}), 'r'},
        {"empty ZIP", zip_end(0, 0, 0, ""), 'z'},
        {"nothing", pad, KIND_UNKNOWN},
        {"empty file", "", KIND_UNKNOWN},
        {"one byte", "P", KIND_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put_file("f.bin", c.bytes);
        EXPECT_EQ(identify("f.bin"), c.kind);
        EXPECT_EQ(data_offset, 0u);
        EXPECT_EQ(sfx_row, 0);
        EXPECT_EQ(spanned_zip, c.kind == 'x' ? 1 : 0);
        if (c.kind != 'r') {
            EXPECT_STREQ(sfx_name, "");
        }
    }
    EXPECT_EQ(identify_archive((dos() + "\\MISSING.ZIP").c_str()), KIND_OPEN_FAILED);
}

struct RowCase {
    const char* name;
    uint32_t offset;
    std::string bytes;        // put at the offset
    std::string tail;         // the file's last bytes
    int kind;
    int row;
    const char* sfx;
};

TEST_F(IdentifyTest, SelfExtractorProbeRows) {
    const std::string pad = filler(60);
    const RowCase cases[] = {
        {"LHarc stub", 1260, "\x22\x10-lh1-" + pad, "", 'l', 4, "[LHARC112 ]"},
        {"LHA large stub", 1946, "\x22\x10-lh5-" + pad, "", 'l', 18, "[LHA210-L ]"},
        {"PAK stub", 6744, std::string("\x1A\x0A", 2) + pad, std::string("\xFE\x00", 2), 'k', 19, "[PAK16    ]"},
        // At a PAK row the ARC test answers too, with the row's kind.
        {"PAK stub, ARC header", 6867, std::string("\x1A\x08", 2) + pad, "", 'k', 20, "[PAK250   ]"},
        {"ZIP stub", 7168, std::string("PK\3\4", 4) + pad, "", 'z', 21, "[CENTRALsx]"},
        {"ARC stub", 7716, std::string("\x1A\x08", 2) + pad, "", 'a', 22, "[ARC6     ]"},
        {"PKARC stub", 9758, std::string("\x1A\x02", 2) + pad, "", 'a', 25, "[PKARC35  ]"},
        {"SQZ stub", 20624, "HLSQZ" + pad, "", 's', 28, "[SQZ1082l ]"},
        // Only the row's own tests run there: a ZIP header at an LZH row is
        // found later by the ZIP search instead.
        {"ZIP at an LZH row", 1260, std::string("PK\3\4", 4) + pad, "", 'z', kSfxRowZip, "[ZIP      ]"},
        {"RAR at an LZH row", 1290, std::string("Rar!\x1A\x07\x00", 7) + pad, "", 'q', kSfxRowRar, "[RAR      ]"},
        // Row 3 stands at offset 1 and expects a ZIP.
        {"ZIP at offset 1", 1, std::string("PK\3\4", 4) + pad, "", 'z', 3, "[ZIP      ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = "MZ" + filler(c.offset - 2 + (c.offset < 2 ? 2 : 0));
        file.resize(c.offset);
        put_file("sfx.exe", file + c.bytes + filler(100) + c.tail);
        EXPECT_EQ(identify("sfx.exe"), c.kind);
        EXPECT_EQ(data_offset, c.offset);
        EXPECT_EQ(sfx_row, c.row);
        EXPECT_STREQ(sfx_name, c.sfx);
    }
}

TEST_F(IdentifyTest, SearchesAndTheirLimits) {
    const std::string rar("Rar!\x1A\x07\x00", 7);
    const std::string zip("PK\3\4", 4);
    struct Case {
        uint32_t offset;
        std::string sig;
        int kind;
    } cases[] = {
        // Start offsets run from 0 to limit + 49 - length.
        {5000, rar, 'q'},
        {10042, rar, 'q'},
        {10043, rar, KIND_UNKNOWN},
        {40000, zip, 'z'},
        {50045, zip, 'z'},
        {50046, zip, KIND_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        put_file("s.exe", filler(c.offset) + c.sig + filler(200));
        int kind = identify("s.exe");
        EXPECT_EQ(kind, c.kind);
        if (kind != KIND_UNKNOWN) {
            EXPECT_EQ(data_offset, c.offset);
            EXPECT_EQ(sfx_row, c.kind == 'q' ? kSfxRowRar : kSfxRowZip);
        }
    }
    // A signature split between two 50-byte blocks, and one at the very end.
    put_file("a.bin", filler(48) + zip);
    EXPECT_EQ(find_signature(dos("a.bin").c_str(), reinterpret_cast<const uint8_t*>(zip.data()), 4, 0), 48);
    put_file("b.bin", filler(123) + zip);
    EXPECT_EQ(find_signature(dos("b.bin").c_str(), reinterpret_cast<const uint8_t*>(zip.data()), 4, 0), 123);
    // A signature ending in NUL is not completed by bytes the file lacks.
    put_file("c.bin", filler(10) + rar.substr(0, 6));
    EXPECT_EQ(find_signature(dos("c.bin").c_str(), reinterpret_cast<const uint8_t*>(rar.data()), 7, 0), -1);
    EXPECT_EQ(find_signature(dos("missing").c_str(), reinterpret_cast<const uint8_t*>(zip.data()), 4, 0), -1);
}

TEST_F(IdentifyTest, CompressedProgramMarks) {
    // PKLITE's mark at offset 30: a 1A byte there is no ARC header.
    std::string pklite = std::string("\x1A\x08", 2) + filler(28) + "PKLITE Copr" + filler(60);
    put_file("p.exe", pklite);
    EXPECT_EQ(identify("p.exe"), KIND_UNKNOWN);
    std::string pklite_row = "MZ" + filler(28) + "PKLITE Copr" + filler(7716 - 41) + "\x1A\x08" + filler(60);
    put_file("q.exe", pklite_row);
    EXPECT_EQ(identify("q.exe"), KIND_UNKNOWN);
    // Without the mark the same stub is an ARC self-extractor.
    std::string plain_row = "MZ" + filler(7714) + "\x1A\x08" + filler(60);
    put_file("r.exe", plain_row);
    EXPECT_EQ(identify("r.exe"), 'a');
    // "$L" at bytes 5-6: never ARC or ZOO, at any probe.
    put_file("s.exe", std::string("\x1A\x08\x90\x90\x90$L", 7) + filler(60));
    EXPECT_EQ(identify("s.exe"), KIND_UNKNOWN);
    put_file("t.exe", "ZOO\x90\x90$L" + filler(60));
    EXPECT_EQ(identify("t.exe"), KIND_UNKNOWN);
    put_file("u.exe", "MZ\x90\x90\x90$L" + filler(7709) + "\x1A\x08" + filler(60));
    EXPECT_EQ(identify("u.exe"), KIND_UNKNOWN);
    // Other tests are not affected by "$L".
    put_file("v.exe", "MZ\x90\x90\x90$L" + filler(1253) + "\x22\x10-lh5-" + filler(60));
    EXPECT_EQ(identify("v.exe"), 'l');
}

TEST_F(IdentifyTest, PakExtensionWins) {
    put_file("X.PAK", std::string("PK\3\4", 4) + filler(60));
    EXPECT_EQ(identify("X.PAK"), 'k');
    EXPECT_EQ(identify("NOFILE.PAK"), 'k');
}

TEST_F(IdentifyTest, BackupSetOnAFloppy) {
    std::filesystem::create_directories(host("floppy"));
    pc::map_drive('A', host("floppy"));
    put_file("floppy/PKBACK#.002", filler(100));
    EXPECT_EQ(identify_archive("A:\\PKBACK#.002"), KIND_OPEN_FAILED);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].find("Insert first disk of backup set"), std::string::npos);
    EXPECT_NE(prompts[0].find("Press any key when ready.."), std::string::npos);
    std::filesystem::remove(host("floppy/PKBACK#.002"));
    put_file("floppy/PKBACK#.001", std::string("PK\7\x08", 4) + filler(60));
    EXPECT_EQ(identify_archive("A:\\PKBACK#.001"), 'x');
    EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(IdentifyTest, TypeNames) {
    put_file("A.ZIP", std::string("PK\3\4", 4) + filler(60));
    put_file("B.ARJ", arj_archive({arj_entry("A.TXT", "a")}));
    put_file("C.ZI_", std::string("SZDD\x88\xF0\x27\x33", 8) + filler(60));
    put_file("D.ZIP", std::string("PK\7\x08", 4) + filler(60));
    struct Case {
        std::string path;
        const char* name;   // null: none
        const char* extension;
    } cases[] = {
        {dos("A.ZIP"), "ZIP", "ZIP"},
        {dos("B.ARJ"), "ARJ", "ARJ"},
        {dos("C.ZI_"), nullptr, "ZI_"},
        {dos() + "\\MISSING.ZIP", nullptr, "ZIP"},
        {"C:\\NOWHERE\\E.TAR.GZ", nullptr, "GZ"},
        {"C:\\NOWHERE\\F.ARCHIVE", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const char* name = archive_type_name(c.path.c_str());
        if (c.name) {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        EXPECT_STREQ(last_extension, c.extension);
    }
    EXPECT_TRUE(prompts.empty());
    // A spanned ZIP is refused with a message.
    EXPECT_EQ(archive_type_name(dos("D.ZIP").c_str()), nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].find("Operation can not be performed on"), std::string::npos);
    EXPECT_NE(prompts[0].find("a spanned ZIP file."), std::string::npos);
    // Without the program the archiver is not configured.
    cfg().pkzip_program[0] = 0;
    EXPECT_EQ(archive_type_name(dos("A.ZIP").c_str()), nullptr);
}

}  // namespace
