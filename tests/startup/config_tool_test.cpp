/*
 * Drives the truxcfg command through config_tool, passing arguments as a list and collecting its
 * output, error text and exit code without starting a process. The cases cover creating a file,
 * showing its fields and setting values, against a real file in a temporary directory. A common
 * thread is agreement with start-up: a value that is accepted must survive cfg_repair_block, and a
 * value the repair would replace is refused with the file left as it was. Exit code 0 means
 * success, 1 a bad file or value, and 2 a wrong command line.
 */
#include "startup/config_tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/config_fields.h"

namespace {

namespace fs = std::filesystem;

// Every test gets its own directory, and file names the configuration inside it. The file does not
// exist until a test writes it or runs init.
class ConfigToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/truxcfg-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir + "/trux.cfg";
    }
    void TearDown() override {
        // With an error code argument, a failed removal is reported there instead of being thrown
        // out of the tear-down.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int run(std::vector<std::string> args) {
        // Both texts are emptied first, so they hold the messages of the latest run alone.
        out.clear();
        err.clear();
        return config_tool(args, out, err);
    }
    std::string bytes() const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write(const ConfigBlock& c, const std::string& tail = "") const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the tool opens the file. The tail lets a test see what happens to data after
        // the block.
        std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(&c), sizeof c) << tail;
    }
    ConfigBlock block() const {
        ConfigBlock c;
        std::string b = bytes();
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_GE(b.size(), sizeof c);
        std::memcpy(&c, b.data(), sizeof c);
        return c;
    }
    // The value `truxcfg FILE` shows for a field.
    std::string shown(const std::string& name) {
        EXPECT_EQ(run({file}), 0) << err;
        // The newline in front ties the match to the start of a line, and the blank behind it
        // keeps "members" from matching "members-per-archive". Because out also gets a newline in
        // front for the search, the position found is where the name starts in out itself: the
        // first field is found at 0.
        std::string key = "\n" + name + " ";
        size_t at = ("\n" + out).find(key);
        if (at == std::string::npos) return "<missing>";
        size_t eq = out.find(" = ", at);
        size_t end = out.find('\n', eq);
        // Skips the three characters of " = " and takes the rest of the line, so blanks at the end
        // of a value are kept.
        return out.substr(eq + 3, end - eq - 3);
    }
    std::string dir, file, out, err;
};

// Each field has to start where the one before it ends, beginning at 0 and finishing at the size
// of the block, so a gap, an overlap or a wrong width fails here. Looking up a field's name must
// lead back to that same entry, which also catches a name used twice.
TEST_F(ConfigToolTest, TheFieldsCoverTheWholeBlockInOrderWithDistinctNames) {
    int count = 0;
    const ConfigField* f = cfg_fields(count);
    size_t next = 0;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(f[i].offset, next) << f[i].name;
        next = f[i].offset + f[i].width;
        EXPECT_EQ(cfg_field_named(f[i].name), &f[i]);
    }
    EXPECT_EQ(next, sizeof(ConfigBlock));
    // Lookup ignores case and treats an underscore as a hyphen, but it wants the whole name:
    // "members" finds nothing.
    EXPECT_EQ(cfg_field_named("Members_Per_Archive"), cfg_field_named("members-per-archive"));
    EXPECT_EQ(cfg_field_named("members"), nullptr);
}

TEST_F(ConfigToolTest, InitWritesTheShippedConfigurationAndShowNamesEveryField) {
    // Without a file argument the tool works on trux.cfg in the current directory, so the test has
    // to move there first. That is a setting of the whole process, which is why the last line
    // moves away again before the directory is deleted.
    fs::current_path(dir);
    ASSERT_EQ(run({"init"}), 0) << err;   // trux.cfg in the current directory
    ConfigBlock shipped = cfg_shipped_image();
    EXPECT_EQ(bytes(), std::string(reinterpret_cast<const char*>(&shipped), sizeof shipped));
    EXPECT_EQ(run({"init", dir + "/other.cfg"}), 0);
    EXPECT_TRUE(fs::exists(dir + "/other.cfg"));

    ASSERT_EQ(run({}), 0) << err;
    int count = 0;
    const ConfigField* f = cfg_fields(count);
    int lines = 0;
    // One line per field is expected, so the number of newlines must equal the number of fields.
    for (char ch : out) lines += ch == '\n';
    EXPECT_EQ(lines, count);
    for (int i = 0; i < count; ++i) EXPECT_NE(out.find(std::string(f[i].name) + " "), std::string::npos) << f[i].name;
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"opening-marker", "XXQOVXX"},     {"list-colour", "0x1F"},
        {"pkzip-program", "trux-zip"},     {"members-per-archive", "200"},
        {"directory-sort-key", "E"},       {"external-editor", "sensible-editor"},
        {"window-effect", "N"},            {"use-alternative-zip-programs", "Y"},
        {"scan-swap-threshold", "400000"}, {"memory-use", ""},
        {"member-sort-key", ""},           {"configuration-version", "108"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.name), c.value) << c.name;
    fs::current_path("/");
}

// Shows the spellings that are accepted and the form in which they are stored. Colours may be
// written 0x2e, 4Fh or in decimal, where 113 is 7 * 16 + 1 and so 0x71. Letters for choices,
// drives and extensions are raised to upper case, while a command such as "less#-R" keeps its
// case.
TEST_F(ConfigToolTest, SetTakesWhatTruxKeeps) {
    struct Case {
        const char* assignment;
        const char* name;
        const char* shown;
    } cases[] = {
        {"list-colour=0x2e", "list-colour", "0x2E"},
        {"clock-colour=4Fh", "clock-colour", "0x4F"},
        {"menu-colour=113", "menu-colour", "0x71"},
        {"members-per-archive=1000", "members-per-archive", "1000"},
        {"files-per-directory=8000", "files-per-directory", "8000"},
        {"screen-lines=43", "screen-lines", "43"},
        {"mouse=y", "mouse", "Y"},
        {"window-effect=Y", "window-effect", "Y"},
        {"pause-after-archiver=y", "pause-after-archiver", "Y"},
        {"directory-sort-key=", "directory-sort-key", " "},
        {"member-sort-key=p", "member-sort-key", "P"},
        {"member-sort-key=", "member-sort-key", ""},
        {"work-drive=d", "work-drive", "D"},
        {"archiver-work-drive=e", "archiver-work-drive", "E:"},
        {"archiver-work-drive=", "archiver-work-drive", ""},
        {"arj-compression-factor=9", "arj-compression-factor", "9"},
        {"memory-use=xe", "memory-use", "XE"},
        {"memory-use=E", "memory-use", "E"},
        {"archive-extensions=.zip,.7Z", "archive-extensions", ".ZIP,.7Z"},
        {"external-viewer=less#-R", "external-viewer", "less#-R"},
        {"extraction-directory=*", "extraction-directory", "*"},
        {"dos-window-colour=0x1F", "dos-window-colour", "0x1F"},
        {"pkunzip-version=90", "pkunzip-version", "90"},
        {"scan-swap-threshold=500000", "scan-swap-threshold", "500000"},
        {"directory-name-slots=10", "directory-name-slots", "10"},
        {"directory-picker-entries=500", "directory-picker-entries", "500"},
        {"printer-port=3", "printer-port", "3"},
        {"description-layout=1", "description-layout", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        // Starts each case from a fresh shipped file, so an earlier assignment cannot influence a
        // later one.
        write(cfg_shipped_image());
        ASSERT_EQ(run({"set", file, c.assignment}), 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(shown(c.name), c.shown);
        // What was set is what TRUX keeps when it loads the file.
        ConfigBlock loaded = block(), repaired = loaded;
        // Repairing a copy must change nothing. If it did, the tool would have accepted a value
        // that start-up silently replaces.
        cfg_repair_block(repaired);
        EXPECT_EQ(std::memcmp(&loaded, &repaired, sizeof loaded), 0);
    }
}

// Most cases lie just outside a limit, such as 2 where 3 is the least, or a name of 80 characters
// where the field holds 79 and a NUL. Assignments are judged together and not in turn: a ZIP
// factor of 4 is refused although the setting that shortens the list to 0 to 3 comes after it.
TEST_F(ConfigToolTest, SetRefusesWhatTruxWouldReplaceAndLeavesTheFileAsItWas) {
    struct Case {
        std::vector<std::string> assignments;
        const char* message;
    } cases[] = {
        {{"list-colour=0x100"}, "list-colour: \"0x100\" is not a colour, 0x00 to 0xFF"},
        {{"list-colour=blue"}, "list-colour: \"blue\" is not a colour"},
        {{"members-per-archive=2"}, "members-per-archive: \"2\" is not 3 to 32767"},
        {{"members-per-archive=-5"}, "is not 3 to 32767"},
        {{"files-per-directory=65535"}, "is not 3 to 8000"},
        {{"screen-lines=30"}, "screen-lines: \"30\" is not 25, 43 or 50"},
        {{"mouse=maybe"}, "mouse: \"maybe\" is not Y or N"},
        {{"release-idle-time=x"}, "is not Y or N"},
        {{"directory-sort-key=Q"}, "directory-sort-key: \"Q\" is not N (name)"},
        {{"virus-scan-scope="}, "virus-scan-scope: \"\" is not A (all files) or E"},
        {{"work-drive=1"}, "work-drive: \"1\" is not a drive letter"},
        {{"archiver-work-drive=CD"}, "is not a drive letter, or empty"},
        {{"uc2-compression-factor=5"}, "uc2-compression-factor: \"5\" is not 0 to 4"},
        // Without the alternative programs (set with it) the ZIP list is short.
        {{"zip-compression-factor=4", "use-alternative-zip-programs=N"}, "zip-compression-factor: \"4\" is not 0 to 3"},
        {{"memory-use=EE"}, "memory-use: \"EE\" is not up to two of E (EMS) and X (XMS)"},
        {{"archive-extensions=ZIP,ARJ"}, "archive-extensions: \"ZIP,ARJ\" is not extensions with their dot"},
        {{"dos-window-colour=0"}, "dos-window-colour: \"0\" is not a colour, 0x01 to 0xFF (0 stands for 0x70)"},
        {{"pkunzip-version=89"}, "below 90 the PKZIP version counts"},
        {{"scan-swap-threshold=199999"}, "is not 200000 to 500000 bytes"},
        {{"directory-name-slots=9"}, "is not 10 to 255"},
        {{"directory-picker-entries=99"}, "is not 100 to 500"},
        {{"description-length=501"}, "is not 20 to 500"},
        {{"printer-port=4"}, "is not 1, 2 or 3"},
        {{"pkzip-program=" + std::string(80, 'x')}, "pkzip-program: at most 79 characters"},
        {{"external-viewer=less\x1b[2J"}, "external-viewer: only printable ASCII characters are taken"},
        {{"configuration-version=200"}, "configuration-version is not a setting"},
        {{"reserved-1247=x"}, "reserved-1247 is not a setting"},
        {{"closing-marker=XXQOVXL"}, "closing-marker is not a setting"},
        {{"no-such-field=1"}, "no field is named \"no-such-field\""},
        // One bad value refuses them all.
        {{"members-per-archive=500", "mouse=what", "list-colour=0x2E"}, "mouse: \"what\" is not Y or N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The extra bytes would be missing if a refused command had rewritten the file with the
        // block alone.
        write(cfg_shipped_image(), "tail");
        std::string before = bytes();
        std::vector<std::string> args = {"set", file};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        EXPECT_EQ(run(args), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find(file + " is left as it was"), std::string::npos) << err;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two binary files.
        EXPECT_TRUE(bytes() == before);
    }
}

TEST_F(ConfigToolTest, SetRepairsTheRestAsStartUpWouldAndKeepsWhatFollowsTheBlock) {
    ConfigBlock c = cfg_shipped_image();
    // These faults are in the file already and are not named on the command line. A successful set
    // repairs them along the way instead of refusing them: 'x' becomes Y, colour 0 becomes 0x70
    // and the stray 'Z' becomes 0.
    c.release_idle_time = 'x';
    c.dos_window_colour = 0;
    c.memory_use_end = 'Z';
    std::memset(c.pkzip_program, 'A', sizeof c.pkzip_program);   // no NUL
    write(c, "what follows");
    // A compression digit follows the versions set with it.
    ASSERT_EQ(run({"set", file, "zip-compression-factor=9", "use-alternative-zip-programs=Y"}), 0) << err;
    ConfigBlock after = block();
    EXPECT_EQ(after.release_idle_time, 'Y');
    EXPECT_EQ(uint16_t(after.dos_window_colour), 0x70);
    EXPECT_EQ(after.memory_use_end, 0);
    // The unterminated name loses its last letter to the NUL, leaving 79 of 80.
    EXPECT_EQ(std::string(after.pkzip_program), std::string(79, 'A'));
    EXPECT_EQ(after.zip_compression, '9');
    EXPECT_EQ(bytes().substr(sizeof c), "what follows");
    // Off the alternative programs, the ZIP list is short again: the
    // digit falls back as it would at start-up.
    ASSERT_EQ(run({"set", file, "use-alternative-zip-programs=N"}), 0) << err;
    // A digit given in the command is refused when it is too large, but one that is merely stored
    // falls back to '0'. The 9 was valid for the ten entries of the alternative list and is beyond
    // the shorter one.
    EXPECT_EQ(block().zip_compression, '0');
}

TEST_F(ConfigToolTest, FilesThatAreNoConfigurationAndUsageErrors) {
    EXPECT_EQ(run({dir + "/none.cfg"}), 1);
    EXPECT_NE(err.find("none.cfg: No such file or directory"), std::string::npos) << err;
    EXPECT_EQ(run({"set", dir + "/none.cfg", "mouse=Y"}), 1);
    // set changes an existing file and must not create one; that is left to init.
    EXPECT_FALSE(fs::exists(dir + "/none.cfg"));

    ConfigBlock c = cfg_shipped_image();
    // Written directly, because the write helper puts out the whole block and this file must be
    // one byte short.
    std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(&c), 1761);
    EXPECT_EQ(run({file}), 1);
    EXPECT_NE(err.find("not a configuration file (1761 bytes, a configuration has 1762)"), std::string::npos) << err;
    std::memcpy(c.closing_marker, "XXQOVXZ", 8);
    write(c);
    EXPECT_EQ(run({file}), 1);
    EXPECT_NE(err.find("its markers are wrong"), std::string::npos) << err;
    // Restores the markers, so the version is the one thing wrong in the next file.
    c = cfg_shipped_image();
    c.config_version = 100;
    write(c);
    EXPECT_EQ(run({"set", file, "mouse=Y"}), 1);
    EXPECT_NE(err.find("configuration version 100); truxcfg init writes a new one"), std::string::npos) << err;

    // Names and values from outside are shown as text, never as controls.
    c = cfg_shipped_image();
    // The escape and bell characters must come out as the visible text \x1B and \x07, since
    // printed raw they could control the terminal. A backslash that was in the value is shown as
    // it is, not doubled.
    std::strcpy(c.virus_scanner, "scan\x1b]0;x\x07\\");
    write(c);
    EXPECT_EQ(shown("virus-scanner"), "scan\\x1B]0;x\\x07\\");

    // The wrong command lines are a set without file or assignment, a set without assignment, an
    // assignment lacking its "=", init with two files, two files to show, and an unknown option.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"set"}, {"set", file}, {"set", file, "mouse"}, {"init", "a", "b"}, {"a.cfg", "b.cfg"}, {"-x"}}) {
        EXPECT_EQ(run(args), 2) << args.size();
        EXPECT_NE(err.find("usage: truxcfg"), std::string::npos);
    }
    // Help that was asked for is a success and goes to the normal output, whereas the usage text
    // after a mistake goes to the error text.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.find("truxcfg set [FILE] FIELD=VALUE"), std::string::npos);
}

}  // namespace
