// trux-scan: ClamAV's clamscan with the scanner's command line (target,
// then options) and statuses (0 clean, anything else a finding), the
// shipped one-signature database by default, and a report that carries no
// control character of a scanned name to the terminal.
#include <gtest/gtest.h>

#include <string>

#include "adapter_fixture.h"

namespace {

std::string eicar() { return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR") + "-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*"; }

class ScanAdapterTest : public AdapterTest {};

TEST_F(ScanAdapterTest, StatusesForCleanInfectedAndUnreadable) {
    put("clean/A.TXT", "nothing here\n");
    put("clean/SUB/B.EXE", "a program\n");
    put("dirty/SUB/DEEP/EICAR.COM", eicar());
    put("dirty/OK.TXT", "fine\n");
    EXPECT_EQ(line("trux-scan", "{D}/clean").status, 0);
    Ran found = line("trux-scan", "{D}/dirty --no-summary");
    EXPECT_EQ(found.status, 1) << found;
    EXPECT_NE(found.output.find("/dirty/SUB/DEEP/EICAR.COM: Eicar-Test-Signature.UNOFFICIAL FOUND"), std::string::npos)
        << found;
    EXPECT_EQ(found.output.find("SCAN SUMMARY"), std::string::npos);
    // A single file is a target too.
    EXPECT_EQ(line("trux-scan", "{D}/dirty/SUB/DEEP/EICAR.COM").status, 1);
    EXPECT_EQ(line("trux-scan", "{D}/missing").status, 2);
    EXPECT_NE(line("trux-scan", "").status, 0);
}

TEST_F(ScanAdapterTest, AnotherDatabaseReplacesTheShippedOne) {
    put("dirty/EICAR.COM", eicar());
    put("empty.ndb", "Other-Signature:0:0:00112233445566778899aabbccddeeff\n");
    EXPECT_EQ(line("trux-scan", "{D}/dirty --database={D}/empty.ndb").status, 0);
    EXPECT_EQ(line("trux-scan", "{D}/dirty -d {D}/empty.ndb").status, 0);
    setenv("TRUX_SCAN_DATABASE", p("empty.ndb").c_str(), 1);
    EXPECT_EQ(line("trux-scan", "{D}/dirty").status, 0);
    unsetenv("TRUX_SCAN_DATABASE");
    EXPECT_EQ(line("trux-scan", "{D}/dirty").status, 1);
}

TEST_F(ScanAdapterTest, ControlCharactersOfNamesShowAsGlyphs) {
    put(std::string("names/a\x1b[2Jb.com"), eicar());
    put(std::string("names/bell\x07.exe"), "fine\n");
    Ran r = line("trux-scan", "{D}/names");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r;
    EXPECT_EQ(r.output.find('\x07'), std::string::npos) << r;
    EXPECT_NE(r.output.find("a\u2190[2Jb.com: Eicar-Test-Signature.UNOFFICIAL FOUND"), std::string::npos) << r;
    EXPECT_NE(r.output.find("bell\u2022.exe: OK"), std::string::npos) << r;
}

// Names that look like options reach clamscan as names.
TEST_F(ScanAdapterTest, ATargetThatLooksLikeAnOption) {
    put("-r/EICAR.COM", eicar());
    EXPECT_EQ(line("trux-scan", "-r", "").status, 1);
}

}  // namespace
