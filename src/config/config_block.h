// The configuration block: the 1762-byte record that is also the file
// trux.cfg, byte for byte. Strings are NUL-terminated inside fixed fields;
// Y/N fields hold the letters 'Y' and 'N'; colours are text attributes kept
// in words (only the low byte is used).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

// This memory is the file format: cfg_save writes it to disk in one piece, so the order and width
// of the fields, the reserved ones included, may not change. Inserting a field would shift what
// follows it and make existing files read wrongly. No padding may appear either, which needs le16
// and le32 to be byte-aligned: reserved_191 starts at an odd offset. A changed field also needs
// its row in the kFields table of config_fields.cpp, which holds the limits and the name it is set
// by.
struct ConfigBlock {
    // Seven characters and a NUL. The field table marks it fixed, so it can be read by name but
    // not set, and cfg_repair_block does not force a NUL into it.
    char opening_marker[8];            //    0 "XXQOVXX"
    // cfg_field_set takes colours up to 0xFF and so writes the high byte as 0, but a loaded file
    // may hold something else there. Read colours through colour_attr: 0x011F gives 0x1F.
    le16 list_colour;                  //    8
    le16 prompt_colour;                //   10
    le16 dos_screen_colour;            //   12
    le16 status_colour;                //   14
    le16 message_colour;               //   16
    le16 dialog_colour;                //   18
    le16 file_list_colour;             //   20
    le16 second_window_colour;         //   22
    le16 selection_colour;             //   24
    le16 pick_colour;                  //   26
    le16 pick_selection_colour;        //   28
    // Text fields keep one byte for the NUL, so 80 bytes hold 79 characters. An empty program name
    // leaves that program unconfigured.
    char pkzip_program[80];            //   30
    char pkunzip_program[80];          //  110
    // A bare letter with neither colon nor NUL, so it cannot be used as a string, unlike
    // archiver_work_drive.
    char work_drive;                   //  190
    le16 reserved_191;                 //  191
    le16 members_per_archive;          //  193
    le16 files_per_directory;          //  195
    // Unsorted is a blank here but 0 in member_sort_key, so the two need different tests.
    char dir_sort_key;                 //  197
    // This byte and dir_browser_flag are stored in the file but fixed in the field table:
    // cfg_field_set refuses both. The default image has them at 0.
    char dir_sort_key_save;            //  198
    uint8_t dir_browser_flag;          //  199
    char startup_spec[81];             //  200
    char external_editor[80];          //  281
    le16 screen_lines;                 //  361
    char external_viewer[80];          //  363
    char pkunpak_program[80];          //  443
    char pkpak_program[80];            //  523
    // This word and the next two are numeric switches: 0 is off, and cfg_field_set stores 1 for
    // on. Comparing them with 'Y' would never match what it stores.
    le16 window_effect;                //  603
    le16 cursor_preserving_output;     //  605
    le16 black_and_white;              //  607
    // A digit character, not a number: the list index is the character minus '0'. How many digits
    // are valid depends on pkzip_version and use_alt_zip, so a change to either can leave this
    // digit past the end of the list until cfg_repair_block puts it back to '0'.
    char zip_compression;              //  609
    char arj_compression;              //  610
    char enter_views_internally;       //  611
    // The version times 100, so 110 is 1.10 and 193 is 1.93.
    le16 pkzip_version;                //  612
    char page_for_shell;               //  614
    char mouse;                        //  615
    char lha_program[80];              //  616
    char dos_shell_allowed;            //  696
    // The default list has 11 entries of 4 characters and 10 commas, 54 of the 79 characters that
    // fit. cfg_field_set stores the list in capitals.
    char archive_extensions[80];       //  697
    le16 title_colour;                 //  777
    le16 reserved_779;                 //  779
    // Stored with its colon, as in "D:", or all zero for none.
    char archiver_work_drive[5];       //  781
    // One byte shorter than the usual 80, because 786 + 79 = 865 is where the next field must
    // start. Take the length from sizeof the field, not from a shared constant.
    char zoo_program[79];              //  786
    char page_for_dir_programs;        //  865
    char pak_program[80];              //  866
    char virus_scanner[80];            //  946
    // 0 stands for unsorted and is what the default image holds.
    char member_sort_key;              // 1026
    le16 reserved_1027;                // 1027
    le16 reserved_1029;                // 1029
    char reserved_1031;                // 1031
    char bright_backgrounds;           // 1032
    char extraction_dir[80];           // 1033
    // Fixed in the field table; the default image puts 108 here.
    le16 config_version;               // 1113
    le16 clock_colour;                 // 1115
    le16 lha_version;                  // 1117
    char arj_program[80];              // 1119
    le16 reserved_1199;                // 1199
    le16 pause_after_archiver;         // 1201
    char swap_dirs[41];                // 1203
    char keep_dos_screen;              // 1244
    char swap_to_ems;                  // 1245
    char confirm_overwrite;            // 1246
    // Fills the gap up to 1276 (1247 + 29). The bytes are not settable, and cfg_save writes them
    // back as they were loaded.
    char reserved_1247[29];            // 1247
    // A number, 0 or 1, although the switches around it hold letters.
    uint8_t no_authenticity_warning;   // 1276
    char mouse_soft_reset;             // 1277
    char scan_scope;                   // 1278
    le16 zoo_version;                  // 1279
    // Up to two of the letters E and X, in the order to try them, padded with blanks. The pair has
    // no NUL of its own and relies on memory_use_end right behind it.
    char memory_use[2];                // 1281
    // Ends memory_use when that is read as a string; cfg_repair_block writes 0 here whatever the
    // file held.
    char memory_use_end;               // 1283
    char swap_to_xms;                  // 1284
    uint8_t pause_after_scan;          // 1285
    char page_for_viewer;              // 1286
    // The character '1' or '2', not the number; cfg_repair_block turns anything else into '2'.
    char description_layout;           // 1287
    char keep_archive_date;            // 1288
    char pkzip_memory_1;               // 1289
    char pkzip_memory_2;               // 1290
    char pkzip_memory_3;               // 1291
    char zip_sfx_program[80];          // 1292
    char sqz_program[80];              // 1372
    // Times 1000, unlike the other versions: 1082 is 1.082.
    le16 sqz_version;                  // 1452
    // A count in one byte, not a digit: the default '2' is the character code 50.
    uint8_t dir_name_slots;            // 1454
    // 0 does not last here: cfg_repair_block replaces it with 0x70, and cfg_field_set takes 1 as
    // the lowest value.
    le16 dos_window_colour;            // 1455
    // Below 90 it counts as not given, and cfg_repair_block copies pkzip_version into it.
    le16 pkunzip_version;              // 1457
    char cursor_follows;               // 1459
    char ctrl_break_intercept;         // 1460
    char printer_port;                 // 1461
    char descriptions_with_details;    // 1462
    char view_through_4dos;            // 1463
    // The one 32-bit field: its default of 400000 would not fit in a le16.
    le32 scan_swap_threshold;          // 1464
    char release_idle_time;            // 1468
    char reserved_1469;                // 1469
    char initial_sort_direction;       // 1470
    char uc_program[80];               // 1471
    char esc_quits_dir_browser;        // 1551
    char uc2_compression;              // 1552
    // cfg_sort_direction picks one of these five by the sort key N, E, D, S or P.
    char name_sort_direction;          // 1553
    char ext_sort_direction;           // 1554
    char date_sort_direction;          // 1555
    char size_sort_direction;          // 1556
    char path_sort_direction;          // 1557
    char ask_save_edited;              // 1558
    // This field and pah_program are 60 bytes wide and so hold 59 characters.
    char hap_program[60];              // 1559
    char pah_program[60];              // 1619
    le16 hap_version;                  // 1679
    le16 uc2_version;                  // 1681
    // 'Y' alone chooses the alternative programs and their ZIP list; cfg_repair_block turns any
    // other value into 'N'.
    char use_alt_zip;                  // 1683
    char rar_program[62];              // 1684
    char rar_compression;              // 1746
    le16 dir_picker_entries;           // 1747
    le16 menu_colour;                  // 1749
    le16 description_length;           // 1751
    // The default image holds 0 here, which is neither letter, and cfg_repair_block makes it 'N'
    // only when a mouse is configured. Test for 'Y' instead of against 'N'.
    char clean_description;            // 1753
    char closing_marker[8];            // 1754 "XXQOVXX" or "XXQOVXL"
};
// Catches padding or a resized field at compile time, before a file of the wrong length can be
// written.
static_assert(sizeof(ConfigBlock) == 1762);
// The size alone would not notice two fields of equal width changing places, so each offset is
// pinned too. When one of these fails, correct the struct and not the number, since the numbers
// are the file format.
static_assert(offsetof(ConfigBlock, opening_marker) == 0);
static_assert(offsetof(ConfigBlock, list_colour) == 8);
static_assert(offsetof(ConfigBlock, prompt_colour) == 10);
static_assert(offsetof(ConfigBlock, dos_screen_colour) == 12);
static_assert(offsetof(ConfigBlock, status_colour) == 14);
static_assert(offsetof(ConfigBlock, message_colour) == 16);
static_assert(offsetof(ConfigBlock, dialog_colour) == 18);
static_assert(offsetof(ConfigBlock, file_list_colour) == 20);
static_assert(offsetof(ConfigBlock, second_window_colour) == 22);
static_assert(offsetof(ConfigBlock, selection_colour) == 24);
static_assert(offsetof(ConfigBlock, pick_colour) == 26);
static_assert(offsetof(ConfigBlock, pick_selection_colour) == 28);
static_assert(offsetof(ConfigBlock, pkzip_program) == 30);
static_assert(offsetof(ConfigBlock, pkunzip_program) == 110);
static_assert(offsetof(ConfigBlock, work_drive) == 190);
static_assert(offsetof(ConfigBlock, reserved_191) == 191);
static_assert(offsetof(ConfigBlock, members_per_archive) == 193);
static_assert(offsetof(ConfigBlock, files_per_directory) == 195);
static_assert(offsetof(ConfigBlock, dir_sort_key) == 197);
static_assert(offsetof(ConfigBlock, dir_sort_key_save) == 198);
static_assert(offsetof(ConfigBlock, dir_browser_flag) == 199);
static_assert(offsetof(ConfigBlock, startup_spec) == 200);
static_assert(offsetof(ConfigBlock, external_editor) == 281);
static_assert(offsetof(ConfigBlock, screen_lines) == 361);
static_assert(offsetof(ConfigBlock, external_viewer) == 363);
static_assert(offsetof(ConfigBlock, pkunpak_program) == 443);
static_assert(offsetof(ConfigBlock, pkpak_program) == 523);
static_assert(offsetof(ConfigBlock, window_effect) == 603);
static_assert(offsetof(ConfigBlock, cursor_preserving_output) == 605);
static_assert(offsetof(ConfigBlock, black_and_white) == 607);
static_assert(offsetof(ConfigBlock, zip_compression) == 609);
static_assert(offsetof(ConfigBlock, arj_compression) == 610);
static_assert(offsetof(ConfigBlock, enter_views_internally) == 611);
static_assert(offsetof(ConfigBlock, pkzip_version) == 612);
static_assert(offsetof(ConfigBlock, page_for_shell) == 614);
static_assert(offsetof(ConfigBlock, mouse) == 615);
static_assert(offsetof(ConfigBlock, lha_program) == 616);
static_assert(offsetof(ConfigBlock, dos_shell_allowed) == 696);
static_assert(offsetof(ConfigBlock, archive_extensions) == 697);
static_assert(offsetof(ConfigBlock, title_colour) == 777);
static_assert(offsetof(ConfigBlock, reserved_779) == 779);
static_assert(offsetof(ConfigBlock, archiver_work_drive) == 781);
static_assert(offsetof(ConfigBlock, zoo_program) == 786);
static_assert(offsetof(ConfigBlock, page_for_dir_programs) == 865);
static_assert(offsetof(ConfigBlock, pak_program) == 866);
static_assert(offsetof(ConfigBlock, virus_scanner) == 946);
static_assert(offsetof(ConfigBlock, member_sort_key) == 1026);
static_assert(offsetof(ConfigBlock, reserved_1027) == 1027);
static_assert(offsetof(ConfigBlock, reserved_1029) == 1029);
static_assert(offsetof(ConfigBlock, reserved_1031) == 1031);
static_assert(offsetof(ConfigBlock, bright_backgrounds) == 1032);
static_assert(offsetof(ConfigBlock, extraction_dir) == 1033);
static_assert(offsetof(ConfigBlock, config_version) == 1113);
static_assert(offsetof(ConfigBlock, clock_colour) == 1115);
static_assert(offsetof(ConfigBlock, lha_version) == 1117);
static_assert(offsetof(ConfigBlock, arj_program) == 1119);
static_assert(offsetof(ConfigBlock, reserved_1199) == 1199);
static_assert(offsetof(ConfigBlock, pause_after_archiver) == 1201);
static_assert(offsetof(ConfigBlock, swap_dirs) == 1203);
static_assert(offsetof(ConfigBlock, keep_dos_screen) == 1244);
static_assert(offsetof(ConfigBlock, swap_to_ems) == 1245);
static_assert(offsetof(ConfigBlock, confirm_overwrite) == 1246);
static_assert(offsetof(ConfigBlock, reserved_1247) == 1247);
static_assert(offsetof(ConfigBlock, no_authenticity_warning) == 1276);
static_assert(offsetof(ConfigBlock, mouse_soft_reset) == 1277);
static_assert(offsetof(ConfigBlock, scan_scope) == 1278);
static_assert(offsetof(ConfigBlock, zoo_version) == 1279);
static_assert(offsetof(ConfigBlock, memory_use) == 1281);
static_assert(offsetof(ConfigBlock, memory_use_end) == 1283);
static_assert(offsetof(ConfigBlock, swap_to_xms) == 1284);
static_assert(offsetof(ConfigBlock, pause_after_scan) == 1285);
static_assert(offsetof(ConfigBlock, page_for_viewer) == 1286);
static_assert(offsetof(ConfigBlock, description_layout) == 1287);
static_assert(offsetof(ConfigBlock, keep_archive_date) == 1288);
static_assert(offsetof(ConfigBlock, pkzip_memory_1) == 1289);
static_assert(offsetof(ConfigBlock, pkzip_memory_2) == 1290);
static_assert(offsetof(ConfigBlock, pkzip_memory_3) == 1291);
static_assert(offsetof(ConfigBlock, zip_sfx_program) == 1292);
static_assert(offsetof(ConfigBlock, sqz_program) == 1372);
static_assert(offsetof(ConfigBlock, sqz_version) == 1452);
static_assert(offsetof(ConfigBlock, dir_name_slots) == 1454);
static_assert(offsetof(ConfigBlock, dos_window_colour) == 1455);
static_assert(offsetof(ConfigBlock, pkunzip_version) == 1457);
static_assert(offsetof(ConfigBlock, cursor_follows) == 1459);
static_assert(offsetof(ConfigBlock, ctrl_break_intercept) == 1460);
static_assert(offsetof(ConfigBlock, printer_port) == 1461);
static_assert(offsetof(ConfigBlock, descriptions_with_details) == 1462);
static_assert(offsetof(ConfigBlock, view_through_4dos) == 1463);
static_assert(offsetof(ConfigBlock, scan_swap_threshold) == 1464);
static_assert(offsetof(ConfigBlock, release_idle_time) == 1468);
static_assert(offsetof(ConfigBlock, reserved_1469) == 1469);
static_assert(offsetof(ConfigBlock, initial_sort_direction) == 1470);
static_assert(offsetof(ConfigBlock, uc_program) == 1471);
static_assert(offsetof(ConfigBlock, esc_quits_dir_browser) == 1551);
static_assert(offsetof(ConfigBlock, uc2_compression) == 1552);
static_assert(offsetof(ConfigBlock, name_sort_direction) == 1553);
static_assert(offsetof(ConfigBlock, ext_sort_direction) == 1554);
static_assert(offsetof(ConfigBlock, date_sort_direction) == 1555);
static_assert(offsetof(ConfigBlock, size_sort_direction) == 1556);
static_assert(offsetof(ConfigBlock, path_sort_direction) == 1557);
static_assert(offsetof(ConfigBlock, ask_save_edited) == 1558);
static_assert(offsetof(ConfigBlock, hap_program) == 1559);
static_assert(offsetof(ConfigBlock, pah_program) == 1619);
static_assert(offsetof(ConfigBlock, hap_version) == 1679);
static_assert(offsetof(ConfigBlock, uc2_version) == 1681);
static_assert(offsetof(ConfigBlock, use_alt_zip) == 1683);
static_assert(offsetof(ConfigBlock, rar_program) == 1684);
static_assert(offsetof(ConfigBlock, rar_compression) == 1746);
static_assert(offsetof(ConfigBlock, dir_picker_entries) == 1747);
static_assert(offsetof(ConfigBlock, menu_colour) == 1749);
static_assert(offsetof(ConfigBlock, description_length) == 1751);
static_assert(offsetof(ConfigBlock, clean_description) == 1753);
static_assert(offsetof(ConfigBlock, closing_marker) == 1754);

// A colour field's text attribute: colours are kept in words of which only
// the low byte counts.
constexpr int colour_attr(const le16& field) { return field & 0xFF; }

// The block in memory (in TRUX's data segment, so the archiver definitions
// can point into it). Holds the built-in defaults until a file is loaded
// (startup/config.h loads, checks and repairs it).
ConfigBlock& cfg();

// The built-in defaults, byte for byte as a shipped trux.cfg would hold them.
const ConfigBlock& cfg_default_image();

// Makes the configuration's records in TRUX's data segment (the block with
// the default image, the archiver strings and table, the compression lists)
// when the current boot has none yet. cfg() calls it.
void config_static_data();

// The direction the configuration gives a sort key ('A' or 'D'): the
// per-key direction for N, E, D, S and P; 'D' for T, so that tagged entries
// come first; 'A' for any other key.
char cfg_sort_direction(char key);

// Writes cfg() to "trux.cfg" in the current directory (created or
// truncated). 0 on success, 1 when the file cannot be created.
int cfg_save();
