// The built-in archiver definitions: one ArchiverDef per archive type (and
// an alternative for some), holding the command and switch strings of one
// archiver, its command template and far pointers to its program names in
// the configuration block. Every command line is built from CurrentArchiver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

// 116 bytes: 27 far pointers (null = not supported by this archiver), three
// flag bytes, one unaligned far pointer and the type letter.
struct ArchiverDef {
    FarPtr sfx_program;            //   0 configured program that makes a self-extractor
    FarPtr sfx_command;            //   4 command given to it
    FarPtr extract_paths_switch;   //   8 extract with directories (ARJ, SQZ, RAR: the whole command)
    FarPtr add_paths_switch;       //  12 add with directory information
    FarPtr add_recursive_switch;   //  16 add with directory information, recursing
    FarPtr add_no_paths_switch;    //  20 add without directory information
    FarPtr member_comment_cmd;     //  24
    FarPtr verbose_list_cmd;       //  28 the archiver's own listing
    FarPtr add_cmd;                //  32
    FarPtr move_cmd;               //  36 add, then delete the sources
    FarPtr freshen_cmd;            //  40
    FarPtr update_cmd;             //  44
    FarPtr delete_cmd;             //  48
    FarPtr archive_comment_cmd;    //  52
    FarPtr print_cmd;              //  56 carried, never used
    FarPtr extract_cmd;            //  60
    FarPtr extract_overwrite_cmd;  //  64
    FarPtr extract_newer_cmd;      //  68
    FarPtr password_switch;        //  72 the password follows it directly
    FarPtr test_cmd;               //  76
    FarPtr work_switch;            //  80
    FarPtr work_value;             //  84 the archiver work drive field of the configuration
    FarPtr command_template;       //  88
    FarPtr add_program;            //  92 a program name in the configuration
    FarPtr extract_program;        //  96 a program name in the configuration
    FarPtr compression_switch;     // 100 the chosen compression-factor switch buffer
    FarPtr second_option;          // 104 null in every built-in record
    uint8_t one_call_extract;      // 108 1 = all tagged members in one command
    uint8_t one_call_delete;       // 109 1 = all tagged members in one command
    uint8_t list_file_add;         // 110 1 = add-type commands get a list file
    FarPtr alt_test_cmd;           // 111 the alternative test key's command (UC2 only)
    char type_letter;              // 115 'Z','A','L','O','K','R','S','U','H','W','Q'
};
static_assert(sizeof(ArchiverDef) == 116);
static_assert(offsetof(ArchiverDef, extract_cmd) == 60);
static_assert(offsetof(ArchiverDef, command_template) == 88);
static_assert(offsetof(ArchiverDef, second_option) == 104);
static_assert(offsetof(ArchiverDef, one_call_extract) == 108);
static_assert(offsetof(ArchiverDef, alt_test_cmd) == 111);
static_assert(offsetof(ArchiverDef, type_letter) == 115);

// The records of the built-in table, in table order. The alternatives are
// copied over their main record at load when the configured version asks
// for them.
enum ArcRecord : int {
    ARC_ZIP,
    ARC_ZIP_ALT,
    ARC_ARC,
    ARC_LZH,
    ARC_LZH_ALT,
    ARC_ZOO,
    ARC_ZOO_ALT,
    ARC_PAK,
    ARC_ARJ,
    ARC_SQZ,
    ARC_SQZ_ALT,
    ARC_UC2,
    ARC_HAP,
    ARC_WINDOWS,
    ARC_RAR,
    ARC_RECORD_COUNT
};

// The working definition every command is built from, and its one-deep
// save slot.
extern ArchiverDef CurrentArchiver;
extern ArchiverDef SavedArchiver;

// A record of the built-in table (in TRUX's data segment).
ArchiverDef& arc_record(int record);

// Copies the definition for a three-letter type name ("ZIP", "ARC", "LZH",
// "ZOO", "PAK", "ARJ", "SQZ", "UC2", "HAP", "RAR") into CurrentArchiver. A
// name that matches none leaves CurrentArchiver unchanged.
void arc_select_def(const char* type_name);
// The record arc_select_def picks for a type name, or -1.
int arc_record_for_type(const char* type_name);

// The buffer (80 bytes, in the data segment) holding the full path of
// EXPAND.EXE, which the Windows-compressed-file record uses as both of its
// programs; empty until start-up finds the program.
char* arc_expand_path();

// Load-time changes for the configured archiver versions (alternative
// records, changed command strings).
void arc_apply_versions();

// Builds the strings and the table in the data segment for this boot (the
// configuration block must exist already).
void arc_make_static();

// The text of a far string of a definition, or "" for a null pointer.
inline const char* arc_text(FarPtr p) { return p.is_null() ? "" : p.str(); }
