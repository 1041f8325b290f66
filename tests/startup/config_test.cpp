/*
 * Checks how a TRUX configuration file is loaded, checked, repaired and saved, and how the
 * repaired values reach the archiver definitions, the compression lists and the globals beside
 * them. A test usually edits a copy of the default block, writes it to the scratch disk, loads it
 * with cfg_load and then runs cfg_repair, after which it reads the results through cfg() and the
 * globals. Loading, checking and repairing are separate calls, so a bad value can be loaded first
 * and judged later. The repairs also change shared state such as the archiver records, so tests
 * that compare several setups boot a fresh machine between them.
 */
#include "startup/config.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/archivers.h"
#include "config/compression.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "pc/host/backend.h"
#include "pc/interrupts.h"
#include "pc_fixture.h"
#include "startup/startup.h"
#include "ui/paths.h"
#include "ui/strings.h"
#include "ui/video_state.h"

namespace {

// Takes the raw bytes with an explicit length, so zero bytes inside the block are kept and two
// images compare equal only when the whole block matches, reserved fields included.
std::string image_bytes(const ConfigBlock& c) {
    return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

class ConfigTest : public PcTest {
protected:
    // The base set-up runs first, then the state these tests depend on gets known values. An /E
    // directory left in option_extract_dir would override the configured one, and cpu_type decides
    // which HAP commands the repair picks.
    void SetUp() override {
        PcTest::SetUp();
        pc::headless()->console_output.clear();
        option_extract_dir[0] = 0;
        cpu_type = 486;
    }
    // A configuration file made from the defaults, changed by `edit`.
    template <typename Edit>
    std::string write_cfg(const std::string& rel, Edit edit) {
        // Works on a copy, so an edit cannot leak into the default image that later tests start
        // from.
        ConfigBlock c = cfg_default_image();
        edit(c);
        put_file(rel, image_bytes(c));
        return dos(rel);
    }
    std::string write_cfg(const std::string& rel) {
        return write_cfg(rel, [](ConfigBlock&) {});
    }
    // Loads `edit`ed defaults and runs the repairs.
    template <typename Edit>
    void load_and_repair(Edit edit) {
        // cfg_check is not called here, so a test sees the repairs alone. A failed ASSERT leaves
        // just this helper: the repair is skipped, but the calling test carries on with its own
        // expectations.
        std::string p = write_cfg("t.cfg", edit);
        ASSERT_EQ(cfg_load(p.c_str()), 0);
        cfg_repair();
    }
    // Runs `f`, expecting the program to end; returns the exit code.
    template <typename F>
    int exit_code_of(F f) {
        // The emulated program ends by throwing ProcessExit, which is what lets a test outlive it.
        // A normal return gives -1, the value the case table in ChecksRejectOldAndCorruptFiles
        // uses for an accepted file.
        try {
            f();
        } catch (const pc::ProcessExit& e) {
            return e.code;
        }
        return -1;
    }
    std::string console() { return pc::headless()->console_output; }
};

TEST_F(ConfigTest, DefaultImageHasTheDocumentedValues) {
    const ConfigBlock& c = cfg_default_image();
    // Comparing eight bytes covers the seven letters and the closing NUL, which is part of the
    // marker.
    EXPECT_EQ(std::memcmp(c.opening_marker, "XXQOVXX", 8), 0);
    EXPECT_EQ(std::memcmp(c.closing_marker, "XXQOVXX", 8), 0);
    EXPECT_EQ(c.list_colour, 0x1F);
    EXPECT_EQ(c.pick_selection_colour, 0x71);
    EXPECT_STREQ(c.pkunpak_program, "PKunpak.exe");
    EXPECT_STREQ(c.archive_extensions, ".ZIP,.ARC,.LZH,.ZOO,.PAK,.SDN,.ARJ,.SQZ,.UC2,.HAP,.RAR");
    EXPECT_STREQ(c.startup_spec, "$.$");
    EXPECT_STREQ(c.swap_dirs, "C:\\");
    EXPECT_EQ(c.members_per_archive, 200);
    EXPECT_EQ(c.config_version, 108);
    EXPECT_EQ(c.lha_version, 211);
    EXPECT_EQ(c.sqz_version, 1082);
    EXPECT_EQ(c.dir_name_slots, 50);
    EXPECT_EQ(c.scan_swap_threshold, 400000u);
    EXPECT_EQ(c.memory_use[0], ' ');
    EXPECT_EQ(c.memory_use[1], ' ');
    EXPECT_EQ(c.reserved_1027, 50);
    EXPECT_EQ(c.reserved_1199, 212);
    EXPECT_EQ(c.reserved_1031, 'Y');
    EXPECT_EQ(c.reserved_1469, 'D');
    // Until a file is loaded the block in memory is the default image.
    EXPECT_EQ(image_bytes(cfg()), image_bytes(c));
    // The archiver definitions hold far pointers to strings inside this block, so it has to lie in
    // the emulated PC memory.
    EXPECT_TRUE(in_pc_memory(&cfg()));
}

// The size limit is tested from both sides. A file of 1761 bytes, one short, is refused with 1, as
// is a missing file, while a longer one loads and its tail is ignored.
TEST_F(ConfigTest, LoadNeedsTheWholeBlockAndUsesOnlyItsFirst1762Bytes) {
    std::string full = image_bytes(cfg_default_image());
    put_file("short.cfg", full.substr(0, 1761));
    std::string longer = full;
    // Offset 8 is the first byte after the eight-byte opening marker, so the change shows up as
    // list_colour once the file is loaded.
    longer[8] = 0x42;   // list colour
    longer += "trailing bytes";
    put_file("long.cfg", longer);
    EXPECT_EQ(cfg_load(dos("short.cfg").c_str()), 1);
    EXPECT_EQ(cfg_load(dos("missing.cfg").c_str()), 1);
    // Both failed loads must leave the block in memory untouched. A loader that read the short
    // file straight into cfg() and then reported the error could pass the return value checks, so
    // the contents are compared as well.
    EXPECT_EQ(image_bytes(cfg()), full);
    EXPECT_EQ(cfg_load(dos("long.cfg").c_str()), 0);
    EXPECT_EQ(cfg().list_colour, 0x42);
    EXPECT_EQ(image_bytes(cfg()), longer.substr(0, 1762));
}

// Finds the edges of what cfg_check accepts: version 100 ends the program with code 1 and 101
// passes. The closing marker may end in X or L, the opening one in X but not L, and the NUL after
// the letters counts too.
TEST_F(ConfigTest, ChecksRejectOldAndCorruptFiles) {
    struct Case {
        const char* name;
        void (*edit)(ConfigBlock&);
        int code;          // -1 = accepted
        const char* text;  // expected console output (%s = the path)
    };
    const Case cases[] = {
        {"version 100", [](ConfigBlock& c) { c.config_version = 100; }, 1,
         "TRUX.CFG has not been updated for this version of TRUX.\n"
         "Run the truxcfg program to write a new one (truxcfg init)\nand to set any options again (truxcfg set).\n"},
        {"version 101", [](ConfigBlock& c) { c.config_version = 101; }, -1, ""},
        {"closing XXQOVXL", [](ConfigBlock& c) { std::memcpy(c.closing_marker, "XXQOVXL", 8); }, -1, ""},
        {"closing XXQOVXY", [](ConfigBlock& c) { std::memcpy(c.closing_marker, "XXQOVXY", 8); }, 1,
         "Configuration file %s is corrupt\n"},
        {"opening XXQOVXL", [](ConfigBlock& c) { std::memcpy(c.opening_marker, "XXQOVXL", 8); }, 1,
         "Configuration file %s is corrupt\n"},
        {"marker without NUL", [](ConfigBlock& c) { c.opening_marker[7] = 'X'; }, 1,
         "Configuration file %s is corrupt\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        pc::headless()->console_output.clear();
        std::string p = write_cfg("c.cfg", k.edit);
        // Loading succeeds even for the corrupt cases, because cfg_load looks at the size and
        // leaves markers and version to cfg_check.
        ASSERT_EQ(cfg_load(p.c_str()), 0);
        EXPECT_EQ(exit_code_of([&] { cfg_check(p.c_str()); }), k.code);
        std::string want = k.text;
        // The expected text has to name the file exactly as it was handed to cfg_check, so the
        // placeholder is filled with the same DOS path.
        if (size_t at = want.find("%s"); at != std::string::npos) want.replace(at, 2, p);
        EXPECT_EQ(console(), want);
    }
}

TEST_F(ConfigTest, ScanThresholdOutsideItsRangeBecomesTenTimesTheDefault) {
    // Both ends of the range are included: 200000 and 500000 stay, while 199999 and 500001 are
    // replaced. The replacement is 4000000, not the 400000 of the default image, and so lies
    // outside the accepted range itself.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {199999, 4000000}, {200000, 200000}, {500000, 500000}, {500001, 4000000}, {0, 4000000},
    };
    for (auto [given, want] : cases) {
        load_and_repair([&](ConfigBlock& c) { c.scan_swap_threshold = given; });
        EXPECT_EQ(cfg().scan_swap_threshold, want) << given;
    }
}

TEST_F(ConfigTest, RepairsReplaceOnlyValuesThatAreNeitherYNorN) {
    // The fallback differs by field: a bad release_idle_time becomes Y, a bad
    // descriptions_with_details N. Lower case does not count for ctrl_break_intercept, whose 'y'
    // turns into N. Numbers are replaced rather than clamped, so 501 picker entries become 100 and
    // not 500.
    load_and_repair([](ConfigBlock& c) {
        c.release_idle_time = 'x';
        c.view_through_4dos = 'Y';
        c.descriptions_with_details = 0;
        c.ctrl_break_intercept = 'y';
        c.enter_views_internally = 'N';
        c.description_layout = '3';
        c.keep_archive_date = '?';
        c.dir_picker_entries = 501;
        c.dos_window_colour = 0;
        c.memory_use_end = 'Q';
        c.cursor_follows = 'Y';
    });
    const ConfigBlock& c = cfg();
    EXPECT_EQ(c.release_idle_time, 'Y');
    EXPECT_EQ(c.view_through_4dos, 'Y');
    EXPECT_EQ(c.descriptions_with_details, 'N');
    EXPECT_EQ(c.ctrl_break_intercept, 'N');
    EXPECT_EQ(c.enter_views_internally, 'N');
    EXPECT_EQ(c.description_layout, '2');
    EXPECT_EQ(c.keep_archive_date, 'Y');
    EXPECT_EQ(c.dir_picker_entries, 100);
    EXPECT_EQ(c.dos_window_colour, 0x70);
    EXPECT_EQ(c.memory_use_end, 0);
    EXPECT_EQ(cursor_tracking, 1);
}

// Runs the repair three times in one machine: mouse off, mouse on without a driver, mouse on with
// one. The order matters, since the interrupt vector is set just before the third run and would
// make the second one find a driver.
TEST_F(ConfigTest, MouseFieldDecidesWhetherTheMouseFieldsAreRepaired) {
    // No mouse wanted: the two fields are left as they are.
    load_and_repair([](ConfigBlock& c) {
        c.mouse = 'N';
        c.page_for_dir_programs = 'x';
        c.clean_description = 'x';
    });
    EXPECT_EQ(cfg().page_for_dir_programs, 'x');
    EXPECT_EQ(cfg().clean_description, 'x');
    EXPECT_FALSE(mouse_init_wanted);

    // A mouse wanted but no driver: repaired, and the mouse is switched off.
    load_and_repair([](ConfigBlock& c) {
        c.mouse = 'Y';
        c.page_for_dir_programs = 'x';
        c.clean_description = 'x';
    });
    EXPECT_EQ(cfg().page_for_dir_programs, 'Y');
    EXPECT_EQ(cfg().clean_description, 'N');
    EXPECT_EQ(cfg().mouse, 'N');
    // The execution type follows the repaired page_for_dir_programs: 'x' becomes Y and gives 3,
    // while the N in the last run gives 2.
    EXPECT_EQ(dir_program_exec_type, 3);
    EXPECT_FALSE(mouse_init_wanted);

    // With a driver on INT 33h the mouse is to be initialised.
    dos_set_vector(0x33, pc::rom_code_address());
    // INT 33h now points at ROM code, which is enough for the repair to see a driver. Unlike the
    // Y/N fields tested above, mouse and mouse_soft_reset accept a lower-case 'y', and mouse keeps
    // it unchanged.
    load_and_repair([](ConfigBlock& c) {
        c.mouse = 'y';
        c.mouse_soft_reset = 'y';
        c.page_for_dir_programs = 'N';
    });
    EXPECT_EQ(cfg().mouse, 'y');
    EXPECT_TRUE(mouse_init_wanted);
    EXPECT_TRUE(mouse_use_soft_reset);
    EXPECT_EQ(dir_program_exec_type, 2);
}

// The stored character is '0' plus an index into the archiver's list, and the repair marks that
// entry as selected and fills in its switch. UC2 has five entries, so '9' is past the end, and '/'
// lies one below '0'. Both fall back to entry 0, whereas '5' selects the sixth ARJ entry, "-m4".
TEST_F(ConfigTest, CompressionDigitsOutsideTheirListFallBackToTheDefaultEntry) {
    load_and_repair([](ConfigBlock& c) {
        c.uc2_compression = '9';   // five entries
        c.arj_compression = '5';
        c.rar_compression = '/';   // below '0'
        c.zip_compression = '3';
    });
    EXPECT_EQ(cfg().uc2_compression, '0');
    EXPECT_EQ(cmp_entries(CMP_UC2)[0].selected, 1);
    EXPECT_STREQ(cmp_switch(CMP_UC2), "");
    EXPECT_EQ(cfg().arj_compression, '5');
    EXPECT_STREQ(cmp_switch(CMP_ARJ), "-m4");
    EXPECT_EQ(cmp_entries(CMP_ARJ)[5].selected, 1);
    EXPECT_EQ(cmp_entries(CMP_ARJ)[0].selected, 0);
    EXPECT_EQ(cfg().rar_compression, '0');
    EXPECT_STREQ(cmp_switch(CMP_ZIP), "-es");
    EXPECT_EQ(cmp_count(CMP_UC2), 5);
    EXPECT_EQ(cmp_count(CMP_ZIP), 4);
    EXPECT_EQ(cmp_count(CMP_ARJ), 10);
    EXPECT_EQ(cmp_count(CMP_RAR), 8);
    // An entry's text is the switch followed by a note in brackets. The note is for the reader of
    // the list and must not end up in the switch passed to the archiver.
    EXPECT_STREQ(cmp_entries(CMP_RAR)[7].text.str(), "-m5 -s [BEST/SOLID]");
    EXPECT_STREQ(cmp_entries(CMP_ZIP)[0].text.str(), "[USE PROGRAM'S DEFAULTS]");

    // A switch with an inner blank keeps it; trailing blanks go.
    cmp_select(CMP_ARJ, 8);
    EXPECT_STREQ(cmp_switch(CMP_ARJ), "-m1 -jm1");
    cmp_select(CMP_ARJ, 42);   // outside: nothing changes
    EXPECT_STREQ(cmp_switch(CMP_ARJ), "-m1 -jm1");
    // The definitions point at the buffers.
    EXPECT_EQ(arc_record(ARC_ARJ).compression_switch, far_of(cmp_switch(CMP_ARJ)));
}

// The same stored digit '3' means different switches, because the version and the alternative
// setting choose the list first. The table brackets each change: the extract command differs
// between 100 and 110, the list length between 110 and 193, and the move command between 193 and
// 204.
TEST_F(ConfigTest, ZipVersionsAndAlternativeProgramsPickCommandsAndLists) {
    struct Case {
        uint16_t pkzip;
        char alt;
        const char* move;
        const char* extract;
        int list_count;
        const char* digit3_switch;
    };
    const Case cases[] = {
        {204, 'N', "-m-", "-e", 6, "-ef"},
        {204, 'Y', "-m ", "-C", 10, "-2"},
        {110, 'N', "-m ", "-e", 4, "-es"},
        {100, 'N', "-m ", "-x", 4, "-es"},
        {193, 'N', "-m ", "-e", 6, "-ef"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pkzip);
        // The repair writes into the archiver records themselves, so a case without this boot
        // could inherit commands chosen by the case before it.
        boot(pc::Settings{});
        load_and_repair([&](ConfigBlock& c) {
            c.pkzip_version = k.pkzip;
            c.use_alt_zip = k.alt;
            c.zip_compression = '3';
        });
        EXPECT_STREQ(arc_text(arc_record(ARC_ZIP).move_cmd), k.move);
        EXPECT_STREQ(arc_text(arc_record(ARC_ZIP).extract_cmd), k.extract);
        EXPECT_EQ(cmp_count(CMP_ZIP), k.list_count);
        EXPECT_STREQ(cmp_switch(CMP_ZIP), k.digit3_switch);
    }
    // Anything but Y or N is repaired to N, after the alternative was
    // decided on.
    boot(pc::Settings{});
    load_and_repair([](ConfigBlock& c) { c.use_alt_zip = 'y'; });
    EXPECT_EQ(cfg().use_alt_zip, 'N');
    EXPECT_STREQ(arc_text(arc_record(ARC_ZIP).move_cmd), "-m ");
}

// Each version is tried at its threshold and then just below: LHA 205 and 204, ZOO 201 and 200,
// UC2 200 and 199. HAP stays at 314 in both halves, so there the processor alone makes the
// difference between "a3" and "a ".
TEST_F(ConfigTest, OtherArchiverVersionsSelectTheirAlternatives) {
    load_and_repair([](ConfigBlock& c) {
        c.lha_version = 205;
        c.zoo_version = 201;
        c.sqz_version = 1083;
        c.hap_version = 314;
        c.uc2_version = 200;
        c.pkunzip_version = 89;
        c.pkzip_version = 150;
    });
    const ArchiverDef& lzh = arc_record(ARC_LZH);
    EXPECT_STREQ(arc_text(lzh.extract_cmd), "e /c");
    EXPECT_TRUE(lzh.extract_paths_switch.is_null());
    EXPECT_EQ(lzh.one_call_extract, 1);
    EXPECT_STREQ(arc_text(arc_record(ARC_ZOO).add_cmd), "ahP:");
    EXPECT_STREQ(arc_text(arc_record(ARC_SQZ).move_cmd), "am");
    EXPECT_STREQ(arc_text(arc_record(ARC_SQZ).work_switch), "/w");
    EXPECT_STREQ(arc_text(arc_record(ARC_HAP).add_cmd), "a3");
    EXPECT_STREQ(arc_text(arc_record(ARC_HAP).move_cmd), "m3");
    const ArchiverDef& uc2 = arc_record(ARC_UC2);
    EXPECT_STREQ(arc_text(uc2.move_cmd), "am ");
    EXPECT_STREQ(arc_text(uc2.freshen_cmd), "$FRE ");
    EXPECT_STREQ(arc_text(uc2.update_cmd), "a !NEWER ");
    EXPECT_STREQ(arc_text(uc2.extract_newer_cmd), "e !NEWER ");
    // A PKUNZIP version of 89 is replaced by the PKZIP version from the same file, here 150.
    EXPECT_EQ(cfg().pkunzip_version, 150);

    // Below the thresholds nothing changes; HAP on a 286 keeps "a ".
    boot(pc::Settings{});
    cpu_type = 286;
    load_and_repair([](ConfigBlock& c) {
        c.lha_version = 204;
        c.zoo_version = 200;
        c.hap_version = 314;
        c.uc2_version = 199;
    });
    EXPECT_STREQ(arc_text(arc_record(ARC_LZH).extract_cmd), "x /c");
    EXPECT_STREQ(arc_text(arc_record(ARC_ZOO).add_cmd), "-a");
    EXPECT_STREQ(arc_text(arc_record(ARC_HAP).add_cmd), "a ");
    EXPECT_STREQ(arc_text(arc_record(ARC_HAP).move_cmd), "m ");
    // Before version 200 UC2 has no move command, which the record expresses as a null pointer
    // rather than an empty string.
    EXPECT_TRUE(arc_record(ARC_UC2).move_cmd.is_null());
}

TEST_F(ConfigTest, WorkDriveAndExtractionDirectoryAndSwapDirectories) {
    // Feeds the repair from the environment: TRUXEX stands in for an extraction directory
    // configured as "*", and TMP and TEMP are candidates for the swap list. The list starts as
    // "C:\", and adding ";C:\T" makes eight characters. TEMP has 39 more, which is too long for
    // the 41-byte field.
    rt_putenv("TRUXEX=C:\\FROMENV");
    rt_putenv("TMP=C:\\T");
    rt_putenv("TEMP=C:\\A-VERY-LONG-TEMPORARY-DIRECTORY-NAME");
    load_and_repair([](ConfigBlock& c) {
        // Copying two bytes brings the NUL along. The repair then adds the colon and hands the
        // result to the archivers as PKTMP.
        std::memcpy(c.archiver_work_drive, "C", 2);
        c.work_drive = 'Q';   // not a drive of this machine
        std::memcpy(c.extraction_dir, "*", 2);
    });
    EXPECT_STREQ(cfg().archiver_work_drive, "C:");
    EXPECT_STREQ(rt_getenv("PKTMP"), "C:");
    EXPECT_EQ(work_drive_letter, 0);
    EXPECT_STREQ(extraction_dir, "C:\\FROMENV\\");
    // The "*" stays in the block even though a real directory is in use, so the configuration does
    // not take on the value from the environment.
    EXPECT_STREQ(cfg().extraction_dir, "*");
    // TMP fits; TEMP would make the list 40 characters or longer.
    EXPECT_STREQ(cfg().swap_dirs, "C:\\;C:\\T");

    // A configured directory overrides TRUXEX; /E (when it exists)
    // overrides both and clears a configured "*".
    std::filesystem::create_directories(scratch + "/out");
    // The directory was created first because /E counts only when its directory exists. The repair
    // adds the closing backslash, so the option is given without one.
    copy_text(option_extract_dir, sizeof option_extract_dir, dos("out").c_str());
    load_and_repair([](ConfigBlock& c) {
        std::memcpy(c.archiver_work_drive, "Q", 2);
        c.work_drive = 'C';
        std::memcpy(c.extraction_dir, "*", 2);
    });
    // A drive this machine lacks empties the field instead of being replaced by another drive.
    EXPECT_STREQ(cfg().archiver_work_drive, "");
    EXPECT_STREQ(rt_getenv("PKTMP"), "C:");   // set once, left alone
    EXPECT_EQ(work_drive_letter, 'C');
    EXPECT_EQ(std::string(extraction_dir), dos("out") + "\\");
    EXPECT_STREQ(cfg().extraction_dir, "");
    option_extract_dir[0] = 0;
    // Seven bytes are the six characters of the path and its NUL. TRUXEX is still set at this
    // point, so the result shows that a configured directory goes before it.
    load_and_repair([](ConfigBlock& c) { std::memcpy(c.extraction_dir, "C:\\OUT", 7); });
    EXPECT_STREQ(extraction_dir, "C:\\OUT\\");
}

// A type is offered when the programs it needs are named in the configuration. ARC stays out
// although pkpak_program is filled, because pkunpak_program is empty.
TEST_F(ConfigTest, TargetTypesListOnlyConfiguredArchivers) {
    load_and_repair([](ConfigBlock& c) {
        c.pak_program[0] = 0;
        c.hap_program[0] = 0;
        c.uc_program[0] = 0;
        c.pkunpak_program[0] = 0;
        c.pkpak_program[0] = 'x';   // ARC needs the extract program
    });
    std::string types;
    for (int i = 0; i < target_type_count(); ++i) types += std::string(target_type_entries()[i].text.str()) + " ";
    EXPECT_EQ(types, "ZIP ARJ LZH SQZ ZOO RAR ");
    // The list ends with an entry whose text is null, one place after the counted ones, so this
    // element must exist even when the count is at its highest.
    EXPECT_TRUE(target_type_entries()[target_type_count()].text.is_null());
}

TEST_F(ConfigTest, SortKeysAndScanScope) {
    // N and P are kept as member sort keys, while X, U and zero all end as 0. The directory key
    // and the scan scope are set in the same block and must come through whatever happens to the
    // member key.
    const std::pair<char, char> keys[] = {{0, 0}, {'X', 0}, {'U', 0}, {'N', 'N'}, {'P', 'P'}};
    for (auto [given, want] : keys) {
        load_and_repair([&](ConfigBlock& c) {
            c.member_sort_key = given;
            c.dir_sort_key = 'D';
            c.scan_scope = 'A';
        });
        EXPECT_EQ(member_sort_key, want);
        EXPECT_EQ(dir_sort_key, 'D');
        EXPECT_EQ(scan_scope_preselect, 'A');
    }
    load_and_repair([](ConfigBlock& c) { c.scan_scope = 'Z'; });
    EXPECT_EQ(scan_scope_preselect, 0);
}

TEST_F(ConfigTest, SaveWritesTruxCfgInTheCurrentDirectoryByteForByte) {
    // Fills the reserved fields with unusual values and uses the other accepted closing marker.
    // Neither cfg_check nor cfg_repair runs before the save, so any byte that changes was changed
    // by loading or saving.
    std::string p = write_cfg("elsewhere/odd.cfg", [](ConfigBlock& c) {
        c.reserved_191 = 0xBEEF;
        c.reserved_779 = 0x1234;
        c.reserved_1027 = 7;
        c.reserved_1029 = 0xFFFF;
        c.reserved_1031 = 'q';
        c.reserved_1199 = 9;
        c.reserved_1469 = 0;
        std::memset(c.reserved_1247, 0xA5, sizeof c.reserved_1247);
        std::memcpy(c.closing_marker, "XXQOVXL", 8);
    });
    // The file is loaded from another directory, so finding trux.cfg here proves that saving goes
    // by the current directory and the fixed name, not by the path that was loaded.
    ASSERT_EQ(change_dir(dos().c_str()), 0);
    ASSERT_EQ(cfg_load(p.c_str()), 0);
    std::string loaded = image_bytes(cfg());
    ASSERT_EQ(cfg_save(), 0);
    std::ifstream in(scratch + "/trux.cfg", std::ios::binary);
    ASSERT_TRUE(in) << "trux.cfg not written in the current directory";
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, loaded);
}

// A field's width includes its NUL, so a full field loses its last character: 80 letters in
// pkzip_program become 79. Without the cut, reading one name would run on into the next field.
TEST_F(ConfigTest, StringFieldsWithoutTerminatorAreCutAtTheirWidth) {
    load_and_repair([](ConfigBlock& c) {
        // Every string field full of letters, including its last byte.
        char* fields[] = {c.pkzip_program, c.startup_spec, c.archiver_work_drive, c.zoo_program,
                          c.swap_dirs,     c.hap_program,  c.rar_program,         c.extraction_dir};
        // The widths stand in the same order as the fields above, and both lists must be changed
        // together, since a width that is too large would overwrite the neighbouring field.
        size_t widths[] = {80, 81, 5, 79, 41, 60, 62, 80};
        for (size_t i = 0; i < 8; ++i) std::memset(fields[i], 'C', widths[i]);
    });
    const ConfigBlock& c = cfg();
    EXPECT_EQ(strnlen(c.pkzip_program, 80), 79u);
    EXPECT_EQ(strnlen(c.startup_spec, 81), 80u);
    EXPECT_EQ(strnlen(c.zoo_program, 79), 78u);
    EXPECT_EQ(strnlen(c.hap_program, 60), 59u);
    EXPECT_EQ(strnlen(c.rar_program, 62), 61u);
    EXPECT_STREQ(c.archiver_work_drive, "C:");
    EXPECT_EQ(strnlen(c.swap_dirs, 41), 40u);
    EXPECT_EQ(strnlen(extraction_dir, 80), 79u);
    EXPECT_EQ(c.closing_marker[0], 'X');
}

// The name is not compared as a whole: "SIT" selects the Z record and "LZS" the L one. The type
// letter is not simply the first letter either, as ZOO gives O, PAK gives K, ARJ gives R and RAR
// gives Q.
TEST_F(ConfigTest, SelectionByTypeNameTestsSingleLetters) {
    const std::pair<const char*, char> cases[] = {
        {"ZIP", 'Z'}, {"ARC", 'A'}, {"LZH", 'L'}, {"ZOO", 'O'}, {"PAK", 'K'}, {"ARJ", 'R'},
        {"SQZ", 'S'}, {"UC2", 'U'}, {"HAP", 'H'}, {"RAR", 'Q'}, {"SIT", 'Z'}, {"LZS", 'L'},
    };
    for (auto [name, letter] : cases) {
        // No record uses '-' as its letter, so a value left over from the previous name cannot
        // pass for a fresh selection.
        CurrentArchiver.type_letter = '-';
        arc_select_def(name);
        EXPECT_EQ(CurrentArchiver.type_letter, letter) << name;
    }
    // SQZ ends as SQZ (not PAK), with its own definition.
    arc_select_def("SQZ");
    // Comparing the whole structure shows that selecting copies the complete record and not just
    // its letter.
    EXPECT_EQ(std::memcmp(&CurrentArchiver, &arc_record(ARC_SQZ), sizeof(ArchiverDef)), 0);
    // No test matches: CurrentArchiver stays as it was.
    for (const char* none : {"XYZ", "", "Z", "TAR"}) {
        CurrentArchiver.type_letter = '-';
        arc_select_def(none);
        EXPECT_EQ(CurrentArchiver.type_letter, '-') << none;
    }
}

TEST_F(ConfigTest, BuiltInDefinitionsHoldTheirStringsAndPointIntoTheConfiguration) {
    const ArchiverDef& zip = arc_record(ARC_ZIP);
    // Blanks at the end of a command are part of it, so these strings must not be trimmed.
    EXPECT_STREQ(arc_text(zip.print_cmd), "-p   ");
    EXPECT_STREQ(arc_text(zip.command_template), "9 3 CX EF AB 1 2 $ I P WZ");
    // The records point at the fields of the live block instead of holding copies, so a program
    // name that is loaded or repaired later is seen without updating them.
    EXPECT_EQ(zip.add_program, far_of(cfg().pkzip_program));
    EXPECT_EQ(zip.extract_program, far_of(cfg().pkunzip_program));
    EXPECT_EQ(zip.sfx_program, far_of(cfg().zip_sfx_program));
    EXPECT_EQ(zip.work_value, far_of(cfg().archiver_work_drive));
    EXPECT_STREQ(arc_text(arc_record(ARC_ZIP_ALT).add_recursive_switch), "-r ");
    EXPECT_STREQ(arc_text(arc_record(ARC_ZIP_ALT).work_switch), "-b ");
    EXPECT_STREQ(arc_text(arc_record(ARC_HAP).add_cmd), "a ");
    EXPECT_EQ(arc_record(ARC_HAP).extract_program, far_of(cfg().pah_program));
    EXPECT_STREQ(arc_text(arc_record(ARC_UC2).alt_test_cmd), "O");
    EXPECT_STREQ(arc_text(arc_record(ARC_RAR).extract_overwrite_cmd), "x -o+");
    EXPECT_STREQ(arc_text(arc_record(ARC_PAK).password_switch), "/G=");
    EXPECT_EQ(arc_record(ARC_WINDOWS).add_program, far_of(arc_expand_path()));
    EXPECT_STREQ(arc_expand_path(), "");
    // Both tables are indexed by record number and need a new entry, in the same place, whenever a
    // record is added. Letters repeat because some types have a second record, as ZIP and its
    // alternative share Z. The flags are one_call_extract, one_call_delete and list_file_add, in
    // that order.
    const char letters[] = "ZZALLOOKRSSUHWQ";
    const uint8_t flags[][3] = {{1, 1, 1}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0}, {1, 1, 1},
                                {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1},
                                {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
    for (int i = 0; i < ARC_RECORD_COUNT; ++i) {
        const ArchiverDef& d = arc_record(i);
        EXPECT_EQ(d.type_letter, letters[i]) << i;
        EXPECT_EQ(d.one_call_extract, flags[i][0]) << i;
        EXPECT_EQ(d.one_call_delete, flags[i][1]) << i;
        EXPECT_EQ(d.list_file_add, flags[i][2]) << i;
        EXPECT_TRUE(d.second_option.is_null()) << i;
        EXPECT_FALSE(d.command_template.is_null()) << i;
    }
}

TEST_F(ConfigTest, MonoPaletteReplacesTheColours) {
    cfg_use_mono_palette();
    const ConfigBlock& c = cfg();
    for (uint16_t colour : {uint16_t(c.list_colour), uint16_t(c.selection_colour), uint16_t(c.title_colour),
                            uint16_t(c.message_colour), uint16_t(c.pick_colour)}) {
        // Only black, white and intensity: no colour bits other than 7/0/F.
        uint8_t fg = colour & 0x0F, bg = (colour >> 4) & 0x07;
        // The low four bits are the foreground and bits 4 to 6 the background. 0x70 passes with
        // foreground 0 and background 7, while the default list colour 0x1F would fail because its
        // background is 1.
        EXPECT_TRUE(fg == 0 || fg == 7 || fg == 0x0F) << colour;
        EXPECT_TRUE(bg == 0 || bg == 7) << colour;
    }
}

}  // namespace
