// Virus scans with ClamAV behind the scanner adapter and the one-signature
// database the project ships: the archive is tested first, its programs
// (or all its files) are extracted into the work directory and scanned,
// nested archives level by level; the findings reach the screen or the
// scan log; a damaged archive is reported and nothing of it extracted; the
// work directories are gone afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adapters/handmade.h"
#include "convert_fixture.h"
#include "ui/kbd.h"

namespace {

class ScanTest : public ConvertTest {
protected:
    void SetUp() override {
        ConvertTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(cfg().virus_scanner, "trux-scan");
        cfg().scan_scope = 'E';
        // Every scanner run is noted (its target), then the adapter runs.
        script("bin/scanspy", "echo \"$1\" >> " + shell_quote(host("runs.txt")) + "\nexec trux-scan \"$@\"");
        std::filesystem::create_directories(host("arc"));
    }
    // The scanner configured with clamscan's options after "#".
    void scanner(const std::string& options) {
        std::string field = "scanspy" + (options.empty() ? "" : "#" + options);
        std::strcpy(cfg().virus_scanner, field.c_str());
    }
    void log_to(const char* name) { std::strcpy(scan_log_name, (std::string("T:\\") + name).c_str()); }
    std::string log_text() { return read_file("SCAN.LOG"); }
    int scanner_runs() {
        std::string runs = read_file("runs.txt");
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }
    // The scan directories (and nothing else a scan makes) are gone.
    void expect_work_clean() {
        EXPECT_TRUE(work_left().empty());
        EXPECT_FALSE(exists("Z#/Z##"));
        EXPECT_FALSE(exists("Z#/Z###"));
    }
    int scan(const std::string& rel, int setup = 0) { return scan_archive(dos(rel).c_str(), nullptr, setup); }

    // OUTER.ZIP: a clean program, a note and INNER.ZIP, which holds the
    // test file as a program.
    void make_nested(const std::string& inner_payload) {
        make_tree("inner", {{"EICAR.COM", inner_payload}, {"README.TXT", "inner readme\n"}});
        make_tree("outer", {{"SETUP.EXE", noise(4000)}, {"NOTE.TXT", "note\n"}});
        must("inner", "zip -q ../outer/INNER.ZIP EICAR.COM README.TXT");
        must("outer", "zip -q ../arc/OUTER.ZIP SETUP.EXE NOTE.TXT INNER.ZIP");
    }
};

// The scanner told not to look into archives itself: what it finds inside
// INNER.ZIP it finds because TRUX opened it.
TEST_F(ScanTest, TheTestFileInANestedArchiveIsFoundAtTheSecondLevel) {
    make_nested(eicar_test_file());
    scanner("--scan-archive=no");
    log_to("SCAN.LOG");
    open_scan_log(nullptr);
    EXPECT_EQ(scan("arc/OUTER.ZIP"), SCAN_FINDING);
    close_scan_log();
    std::string log = log_text();
    size_t level0 = log.find("**CHECKING " + dos("arc/OUTER.ZIP") + " Nest-level=0\r\n");
    size_t level1 = log.find("**CHECKING T:\\Z#\\Z##\\INNER.ZIP Nest-level=1\r\n");
    ASSERT_NE(level0, std::string::npos) << log;
    ASSERT_NE(level1, std::string::npos) << log;
    EXPECT_NE(log.find("Virus log open on "), std::string::npos);
    EXPECT_NE(log.find("  Testing file\r\n"), std::string::npos);
    EXPECT_NE(log.find("  Extracting from " + dos("arc/OUTER.ZIP") + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("  SETUP.EXE     will virus checked.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  EICAR.COM     will virus checked.\r\n", level1), std::string::npos) << log;
    // Programs only: the notes were never extracted.
    EXPECT_EQ(log.find("NOTE.TXT"), std::string::npos);
    EXPECT_EQ(log.find("README.TXT"), std::string::npos);
    size_t finding = log.find("NON ZERO RETURN CODE FROM VIRUS SCAN PROGRAM\r\nONE OR MORE PROGRAM MAY BE INFECTED\r\n");
    ASSERT_NE(finding, std::string::npos) << log;
    EXPECT_GT(finding, level1);
    EXPECT_EQ(scanner_runs(), 2);
    // With a log open no box was shown.
    EXPECT_FALSE(saw("ERROR CODE"));
    expect_work_clean();
}

// Without a log, the scanner's report is on the terminal (the scanner has
// it while it runs) and its status in the error box.
TEST_F(ScanTest, WithoutALogTheFindingIsShown) {
    make_nested(eicar_test_file());
    scanner("--scan-archive=no");
    std::string shown = terminal_output([&] { EXPECT_EQ(scan("arc/OUTER.ZIP", 100), SCAN_FINDING); });
    EXPECT_NE(shown.find("/Z##/1/EICAR.COM: Eicar-Test-Signature.UNOFFICIAL FOUND"), std::string::npos) << shown;
    EXPECT_TRUE(saw("ERROR CODE=1")) << all_screens();
    expect_work_clean();
}

TEST_F(ScanTest, ACleanArchiveScansClean) {
    make_nested("just a program\n");
    scanner("");
    log_to("SCAN.LOG");
    open_scan_log(nullptr);
    EXPECT_EQ(scan("arc/OUTER.ZIP"), SCAN_CLEAN);
    close_scan_log();
    EXPECT_EQ(log_text().find("NON ZERO"), std::string::npos) << log_text();
    EXPECT_NE(log_text().find("Nest-level=1"), std::string::npos);
    // Without a log, the pause box after a clean run.
    screens.clear();
    scan_log_name[0] = 0;
    EXPECT_EQ(scan("arc/OUTER.ZIP", 100), SCAN_CLEAN);
    EXPECT_TRUE(saw("Pausing TRUX to")) << all_screens();
    EXPECT_TRUE(saw("View results"));
    expect_work_clean();
}

// A damaged archive fails its test: it is reported, nothing of it is
// extracted and the scanner never runs.
struct Damaged {
    const char* name;
    const char* file;
};

class DamagedScanTest : public ScanTest, public ::testing::WithParamInterface<Damaged> {
protected:
    void make_damaged() {
        std::string bytes;
        std::string file = std::string("arc/") + GetParam().file;
        if (file.ends_with(".RAR")) {
            // No tool here writes RAR: the test of it is lsar's.
            bytes = rar_stored({{"EICAR.COM", eicar_test_file()}, {"OTHER.EXE", "another program\n"}});
        } else {
            make_tree("mk", {{"EICAR.COM", eicar_test_file()}, {"OTHER.EXE", "another program\n"}});
            must("mk", "zip -q -0 ../arc/BAD.ZIP EICAR.COM OTHER.EXE");
            bytes = read_file("arc/BAD.ZIP");
        }
        size_t at = bytes.find("another program");
        ASSERT_NE(at, std::string::npos);
        bytes[at] ^= 0x20;
        put_file(file, bytes);
    }
};

TEST_P(DamagedScanTest, ReportedAndNothingExtracted) {
    make_damaged();
    scanner("");
    std::string file = std::string("arc/") + GetParam().file;
    EXPECT_EQ(scan(file), SCAN_FINDING);
    EXPECT_TRUE(saw("***FAILED INTEGRITY CHECK***")) << all_screens();
    EXPECT_TRUE(saw("ABORTING"));
    EXPECT_EQ(scanner_runs(), 0);
    // Into the log instead.
    screens.clear();
    log_to("SCAN.LOG");
    open_scan_log(nullptr);
    EXPECT_EQ(scan(file), SCAN_FINDING);
    close_scan_log();
    EXPECT_NE(log_text().find("  ***FAILED INTEGRITY CHECK - BYPASSING\r\n"), std::string::npos) << log_text();
    EXPECT_EQ(log_text().find("Extracting"), std::string::npos);
    EXPECT_FALSE(saw("***FAILED INTEGRITY CHECK***"));
    EXPECT_EQ(scanner_runs(), 0);
    expect_work_clean();
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedScanTest,
                         ::testing::Values(Damaged{"Zip", "BAD.ZIP"}, Damaged{"Rar", "BAD.RAR"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScanTest, AllFilesWhenTheScopeSaysSo) {
    make_nested("clean\n");
    cfg().scan_scope = 'A';
    scanner("");
    log_to("SCAN.LOG");
    open_scan_log(nullptr);
    EXPECT_EQ(scan("arc/OUTER.ZIP"), SCAN_CLEAN);
    close_scan_log();
    EXPECT_NE(log_text().find("  NOTE.TXT      will virus checked."), std::string::npos) << log_text();
    EXPECT_NE(log_text().find("  README.TXT    will virus checked."), std::string::npos) << log_text();
}

// The archive browser's tagged members are the only ones scanned, and
// nested archives are not opened.
TEST_F(ScanTest, TaggedMembersOnly) {
    make_nested(eicar_test_file());
    ASSERT_EQ(read("arc/OUTER.ZIP"), 0);
    for (int i = 0; i < members.count(); ++i)
        if (std::string(members[i].name) == "SETUP.EXE") members[i].tag = 1;
    scanner("--scan-archive=no");
    log_to("SCAN.LOG");
    open_scan_log(nullptr);
    EXPECT_EQ(scan("arc/OUTER.ZIP"), SCAN_CLEAN);
    close_scan_log();
    std::string log = log_text();
    EXPECT_NE(log.find("SETUP.EXE     will virus checked."), std::string::npos) << log;
    EXPECT_EQ(log.find("INNER.ZIP"), std::string::npos) << log;
    EXPECT_EQ(log.find("Nest-level=1"), std::string::npos);
    members_begin_read();
}

TEST_F(ScanTest, EscapeCancelsAndTheWorkDirectoriesGo) {
    make_nested(eicar_test_file());
    scanner("");
    pc::key_stuff(0x011B);
    EXPECT_EQ(scan("arc/OUTER.ZIP"), SCAN_CANCELLED);
    EXPECT_EQ(scanner_runs(), 0);
    expect_work_clean();
}

TEST_F(ScanTest, WithoutAScannerNothingRuns) {
    make_nested("x");
    cfg().virus_scanner[0] = 0;
    EXPECT_EQ(scan("arc/OUTER.ZIP"), SCAN_FINDING);
    EXPECT_TRUE(saw("TRUX has not been told where")) << all_screens();
    EXPECT_TRUE(saw("to find the scan.exe pgm"));
    expect_work_clean();
}

// An archive holding an archive holding an archive ... is opened only so
// deep.
TEST_F(ScanTest, NestingEndsAtItsLimit) {
    std::filesystem::create_directories(host("deep"));
    put_file("deep/L0.COM", "bottom\n");
    std::string inner = "L0.COM";
    for (int i = 1; i <= 18; ++i) {
        std::string name = "L" + std::to_string(i) + ".ZIP";
        must("deep", "zip -q -m " + name + " " + inner);
        inner = name;
    }
    must("deep", "mv " + inner + " ../arc/DEEP.ZIP");
    scanner("");
    log_to("SCAN.LOG");
    open_scan_log(nullptr);
    EXPECT_EQ(scan("arc/DEEP.ZIP"), SCAN_FINDING);
    close_scan_log();
    EXPECT_NE(log_text().find("Nest-level=16"), std::string::npos) << log_text();
    EXPECT_EQ(log_text().find("Nest-level=17"), std::string::npos);
    EXPECT_NE(log_text().find("***ARCHIVES NESTED TOO DEEP - BYPASSING"), std::string::npos);
    expect_work_clean();
}

// ---- The directory browser's scans ----

TEST_F(ScanTest, APlainProgramIsCopiedAndScanned) {
    put_file("arc/EICAR.COM", eicar_test_file());
    put_file("arc/CLEAN.EXE", "clean program");
    scanner("");
    log_to("SCAN.LOG");
    open_scan_log(nullptr);
    EXPECT_EQ(scan_file(dos("arc/EICAR.COM").c_str(), KEY_ALT_Z), 0);
    EXPECT_EQ(scan_file(dos("arc/CLEAN.EXE").c_str(), KEY_ALT_Z), 0);
    close_scan_log();
    std::string log = log_text();
    EXPECT_NE(log.find("  File " + dos("arc/EICAR.COM") + " not a compressed file.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("NON ZERO RETURN CODE FROM VIRUS SCAN PROGRAM"), std::string::npos);
    EXPECT_NE(log.find("NON-ZERO RETURN CODE FROM VIRUS SCAN.\r\n"), std::string::npos);
    EXPECT_NE(log.find("  CLEAN.EXE     will virus checked."), std::string::npos);
    // The files themselves stay where they were.
    EXPECT_EQ(read_file("arc/EICAR.COM"), eicar_test_file());
    expect_work_clean();
}

TEST_F(ScanTest, CleanZipLosesItsCommentWithCtrlZAndAnInfectedOneKeepsIt) {
    make_nested("clean\n");
    must("arc", "cp OUTER.ZIP CLEAN.ZIP && echo 'a comment' | zip -q -z CLEAN.ZIP");
    make_tree("bad", {{"EICAR.COM", eicar_test_file()}});
    must("bad", "zip -q ../arc/BAD.ZIP EICAR.COM && echo 'bad comment' | zip -q -z ../arc/BAD.ZIP");
    scanner("");
    log_to("SCAN.LOG");
    open_scan_log(nullptr);
    EXPECT_EQ(scan_file(dos("arc/CLEAN.ZIP").c_str(), kScanAndStripComments), 0);
    EXPECT_EQ(scan_file(dos("arc/BAD.ZIP").c_str(), kScanAndStripComments), 0);
    close_scan_log();
    EXPECT_EQ(must("arc", "unzip -z CLEAN.ZIP").find("a comment"), std::string::npos);
    EXPECT_NE(must("arc", "unzip -z BAD.ZIP").find("bad comment"), std::string::npos);
    std::string log = log_text();
    EXPECT_NE(log.find("Stripping Comments from " + dos("arc/CLEAN.ZIP") + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("COMMENTS WILL NOT BE STRIPPED FROM " + dos("arc/BAD.ZIP") + "\r\n"), std::string::npos) << log;
    must("arc", "unzip -tq CLEAN.ZIP");
}

TEST_F(ScanTest, ADirectoryIsScannedAsItIs) {
    put_file("tree/SUB/EICAR.COM", eicar_test_file());
    put_file("tree/OK.TXT", "fine");
    scanner("");
    log_to("SCAN.LOG");
    EXPECT_EQ(scan_directory(dos("tree").c_str()), SCAN_FINDING);
    EXPECT_NE(log_text().find("Running virus check on dir " + dos("tree") + "\r\n"), std::string::npos) << log_text();
    EXPECT_NE(log_text().find("ONE OR MORE PROGRAM MAY BE INFECTED"), std::string::npos);
    EXPECT_TRUE(exists("tree/SUB/EICAR.COM"));
}

// Member names that climb out, hold control characters or escape
// sequences: nothing lands outside the work directory, and what the
// scanner prints of them shows no control character on the screen.
TEST_F(ScanTest, HostileNamesStayInsideAndShowNoControls) {
    put_file("arc/HOSTILE.ZIP", zip_stored({{"../../OUT1.COM", "climbing one\n"},
                                            {"../OUT2.EXE", eicar_test_file()},
                                            {"/ABS.COM", "absolute\n"},
                                            {"esc\x1b[2J.com", eicar_test_file()},
                                            {"bell\x07\x01.exe", "controls\n"}}));
    scanner("");
    std::string shown = terminal_output([&] { EXPECT_EQ(scan("arc/HOSTILE.ZIP", 100), SCAN_FINDING); });
    for (const char* outside : {"OUT1.COM", "OUT2.EXE", "ABS.COM", "Z#/OUT1.COM", "Z#/OUT2.EXE"})
        EXPECT_FALSE(exists(outside)) << outside;
    EXPECT_FALSE(std::filesystem::exists("/ABS.COM"));
    // What the scanner printed reached the terminal without a control
    // character: the escape shows as its glyph.
    EXPECT_NE(shown.find("FOUND"), std::string::npos) << shown;
    size_t scan_report = shown.find("SCAN SUMMARY");
    ASSERT_NE(scan_report, std::string::npos);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x07'), std::string::npos) << shown;
    expect_work_clean();
}

}  // namespace
