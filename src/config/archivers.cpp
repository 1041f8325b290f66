/*
 * Turns a compact text table into ArchiverDef records in DOS memory, adapts them to the configured
 * archiver versions and copies the one for a type name into CurrentArchiver. Records hold far
 * pointers, either to strings in a private pool or straight to configuration fields and
 * compression switch buffers, so those must exist before arc_make_static runs. arc_apply_versions
 * has to come before arc_select_def, because the selection is a copy that later record changes do
 * not reach.
 */
#include "config/archivers.h"

#include <cstring>

#include "config/compression.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/machine.h"

ArchiverDef CurrentArchiver;
ArchiverDef SavedArchiver;

namespace {

// A field of the built-in table: a literal string, null, or (starting with
// '@') a reference to a configuration field or a buffer.
struct RecordText {
    // Same order as the 27 leading pointers of ArchiverDef, since arc_make_static copies them by
    // position: entry 15 lands at offset 60, which is extract_cmd. Moving an entry here means
    // moving the field there, and the reverse.
    const char* f[27];
    uint8_t one_call_extract, one_call_delete, list_file_add;
    // Kept apart from f because its pointer lies behind the three flag bytes, at offset 111,
    // outside the run of 27.
    const char* alt_test;
    char type;
};

// Becomes a null far pointer in the record, which marks the command as not supported by that
// archiver.
#define N nullptr
// Fields in record order: sfx program, sfx command, extract-paths, add-paths,
// add-recursive, add-no-paths, member comment, verbose list, add, move,
// freshen, update, delete, archive comment, print, extract, extract-overwrite,
// extract-newer, password, test, work switch, work value, template, add
// program, extract program, compression switch, second option.
const RecordText kTable[ARC_RECORD_COUNT] = {
    // ZIP
    {{"@ZIPSFX", N, "-d", "-P", "-Pr", N, "-c", "-vc", "-a", "-m ", "-f", "-u", "-d", "-z", "-p   ",
      "-e", "-o", "-n", "-s", "-t", "-b", "@WORK", "9 3 CX EF AB 1 2 $ I P WZ", "@PKZIP", "@PKUNZIP",
      "@SWZIP", N},
     1, 1, 1, N, 'Z'},
    // ZIP alternative (the self-extractor maker is a program of its own,
    // the same whichever programs add and extract)
    {{"@ZIPSFX", N, " ", " ", "-r ", "-j", "-l", "-v", " ", "-m ", "-f", "-u", "-d", "-z", N, "-C", "-o -C",
      "-u -C", N, "-t", "-b ", "@WORK", "C 1 3 AB I WZ P", "@PKZIP", "@PKUNZIP", "@SWZIP", N},
     0, 0, 1, N, 'Z'},
    // ARC
    {{N, N, N, N, N, N, "-c", "-vc", "-a", "-m", "-f", "-u", "-d", "-x", "-p", "-x", "-r", "-n", "g",
      "-t", "-b", "@WORK", "3 CEF I P Z", "@PKPAK", "@PKUNPAK", N, N},
     1, 0, 1, N, 'A'},
    // LZH (no program here makes LZH self-extractors, so neither LZH
    // record names one, and making one says so instead of failing in the
    // archiver; the same goes for RAR)
    {{N, "s /x", "/x", "/x", "/x /r", N, N, N, "a", "m", "f", "u", "d", N, "p", "x /c", "x /c /m",
      "x /m", N, "t", "/w", "@WORK", "CEF AB 3 X I P WZ", "@LHA", "@LHA", N, N},
     0, 0, 0, N, 'L'},
    // LZH alternative
    {{N, "s /x", N, "/x", "/x /r", N, N, N, "a", "m", "f", "u", "d", N, "p", "e /c", "e /c /m",
      "e /m", N, "t", "/w", "@WORK", "CEF AB 3 X I P WZ", "@LHA", "@LHA", N, N},
     1, 1, 1, N, 'L'},
    // ZOO
    {{N, N, N, N, N, N, "c", "V", "-a", "-m", "-f", "-u", "-d", "cA", "-p", "xS", "xOS", "xO", N, "xNd",
      N, N, "CEF 3 I P Z", "@ZOO", "@ZOO", N, N},
     0, 0, 0, N, 'O'},
    // ZOO alternative
    {{N, N, N, N, N, N, "c", "V", "ahP:", "ahMP:", "ahuP:", "ahunP:", "-d", "cA", "-p", "xS", "xOS", "xO",
      N, "xNd", N, N, "CEF 3 I P Z", "@ZOO", "@ZOO", N, N},
     0, 0, 0, N, 'O'},
    // PAK
    {{"@PAK", "c /exe", N, N, "/I ", N, "R", "V /R", "A", "M /WO", "F", "U", "D", "H", "P", "E", "E /WA",
      "E /WO", "/G=", "T", "/T=", "@WORK", "C AB EF 1 2 3 X I P Z", "@PAK", "@PAK", N, N},
     1, 1, 1, N, 'K'},
    // ARJ
    {{"@ARJ", "f -je", "x -jyco", "-e-", "-e- -r", N, "c", "v", "a -e", "m -e", "f -e", "u -e", "d", "c",
      "p", "e", "e -y", "e -u", "-g", "t", "-w", "@WORK", "C EF 1 2 3 AX I P WZ $", "@ARJ", "@ARJ",
      "@SWARJ", N},
     1, 1, 1, N, 'R'},
    // SQZ
    {{"@SQZ", "S", "x", "/p0", "/p0 /s", "/p3", N, "v", "a", "a", N, "u", "d", N, N, "e /o2", "e /o1", N,
      N, "t", N, N, "C 1 2 3 A X I P Z", "@SQZ", "@SQZ", N, N},
     1, 1, 1, N, 'S'},
    // SQZ alternative
    {{"@SQZ", "S", "x", "/p0", "/p0 /s", "/p3", N, "v", "a", "am", N, "u", "d", N, N, "e /o2", "e /o1", N,
      N, "t", "/w", "@WORK", "C 1 2 3 A X I P Z", "@SQZ", "@SQZ", N, N},
     1, 1, 1, N, 'S'},
    // UC2
    {{N, N, N, "Y", "-S", N, N, N, "a", N, N, N, "d", "R", N, "e", "e -F", N, N, "t", N, N,
      "C AB 1 2 P # I WZ", "@UC", "@UC", "@SWUC2", N},
     1, 1, 1, "O", 'U'},
    // HAP
    {{N, N, N, N, N, N, N, N, "a ", N, N, N, "d", N, N, "e", "e", N, N, "l", N, N, "P C I Z", "@HAP",
      "@PAH", N, N},
     0, 0, 0, N, 'H'},
    // Windows-compressed files
    {{N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, "C 1 2 3 A X I P Z", "@EXPAND",
      "@EXPAND", N, N},
     0, 0, 0, N, 'W'},
    // RAR
    {{N, "s -std", "x -y", " ", "-r", "-ep", "cf", "v", "a", "m", "f", "u", "d", "c", N, "e",
      "x -o+", "x -u", "-p", "t", "-w", "@WORK", "C EF 1 2 3 AX I P WZ $", "@RAR", "@RAR", "@SWRAR", N},
     1, 1, 1, N, 'Q'},
};
#undef N

constexpr uint16_t kPoolSize = 1536;
FarPtr table_ptr;
FarPtr pool_ptr;
// Only grows until the next arc_make_static; strings that arc_apply_versions replaces keep their
// room.
uint16_t pool_used = 0;
FarPtr expand_ptr;

// A copy of `s` in the data segment's string pool.
FarPtr pool_string(const char* s) {
    size_t n = std::strlen(s) + 1;
    // A string is stored whole or not at all. The null returned for a full pool would read as "not
    // supported" in a record, so kPoolSize must cover the table's strings and those
    // arc_apply_versions adds.
    if (pool_used + n > kPoolSize) return FarPtr();
    FarPtr p(pool_ptr.seg, static_cast<uint16_t>(pool_ptr.off + pool_used));
    std::memcpy(p.host(), s, n);
    pool_used = static_cast<uint16_t>(pool_used + n);
    return p;
}

// Gives the address of the live field instead of a copy, so a program name or compression switch
// changed later shows up in the records without rebuilding them. An unknown name gives null.
FarPtr reference(const char* name) {
    ConfigBlock& c = cfg();
    struct Ref {
        const char* name;
        void* where;
    };
    // Built anew at each call, because the addresses belong to the current boot's memory.
    const Ref refs[] = {
        {"ZIPSFX", c.zip_sfx_program}, {"PKZIP", c.pkzip_program}, {"PKUNZIP", c.pkunzip_program},
        {"PKPAK", c.pkpak_program},    {"PKUNPAK", c.pkunpak_program}, {"LHA", c.lha_program},
        {"ZOO", c.zoo_program},        {"PAK", c.pak_program},     {"ARJ", c.arj_program},
        {"SQZ", c.sqz_program},        {"UC", c.uc_program},       {"HAP", c.hap_program},
        {"PAH", c.pah_program},        {"RAR", c.rar_program},     {"WORK", c.archiver_work_drive},
        {"EXPAND", expand_ptr.host()}, {"SWZIP", cmp_switch(CMP_ZIP)}, {"SWARJ", cmp_switch(CMP_ARJ)},
        {"SWUC2", cmp_switch(CMP_UC2)}, {"SWRAR", cmp_switch(CMP_RAR)},
    };
    for (const Ref& r : refs) {
        if (std::strcmp(r.name, name) == 0) return far_of(r.where);
    }
    return FarPtr();
}

// Null stays null, "@PKZIP" becomes the address of the configured program name, and other text
// such as "-e" is copied into the pool.
FarPtr field_value(const char* text) {
    if (!text) return FarPtr();
    if (text[0] == '@') return reference(text + 1);
    return pool_string(text);
}

// Usable only once arc_make_static has allocated the block behind table_ptr.
ArchiverDef* table() { return dos_ref<ArchiverDef>(table_ptr); }

}  // namespace

// The pool and the EXPAND path buffer are allocated before the loop, because field_value stores
// into the one and the Windows record points at the other.
void arc_make_static() {
    table_ptr = pc::static_alloc(sizeof(ArchiverDef) * ARC_RECORD_COUNT);
    pool_ptr = pc::static_alloc(kPoolSize);
    pool_used = 0;
    expand_ptr = pc::static_alloc(80);
    for (int i = 0; i < ARC_RECORD_COUNT; ++i) {
        const RecordText& t = kTable[i];
        ArchiverDef& d = table()[i];
        // The 27 pointers lie back to back from offset 0.
        for (int k = 0; k < 27; ++k) {
            FarPtr v = field_value(t.f[k]);
            // Copied as bytes into slot k, 4 bytes each; this relies on the layout the header's
            // static_asserts pin down.
            std::memcpy(reinterpret_cast<uint8_t*>(&d) + 4 * k, &v, sizeof v);
        }
        d.one_call_extract = t.one_call_extract;
        d.one_call_delete = t.one_call_delete;
        d.list_file_add = t.list_file_add;
        d.alt_test_cmd = field_value(t.alt_test);
        d.type_letter = t.type;
    }
    // Cleared so that neither copy keeps far pointers into an earlier boot's memory.
    std::memset(&CurrentArchiver, 0, sizeof CurrentArchiver);
    std::memset(&SavedArchiver, 0, sizeof SavedArchiver);
}

// An index outside the table falls back to the ZIP record, so the reference is valid but a wrong
// index goes unnoticed by the caller. Changes made through it alter the table itself.
ArchiverDef& arc_record(int record) {
    config_static_data();
    if (record < 0 || record >= ARC_RECORD_COUNT) record = ARC_ZIP;
    return table()[record];
}

char* arc_expand_path() {
    config_static_data();
    return expand_ptr.str();
}

// Upper case only, and the order of the tests matters: "SQZ" first gives ARC_PAK for its S, then
// ARC_SQZ for its Q. The alternative records and ARC_WINDOWS are never returned; an alternative
// takes effect by being copied over its main record.
int arc_record_for_type(const char* type_name) {
    if (!type_name) return -1;
    // Single letters decide, each later test overriding an earlier one.
    size_t n = strnlen(type_name, 3);
    // Letters past the end of a short name count as 0 and match no test.
    char c0 = n > 0 ? type_name[0] : 0;
    char c1 = n > 1 ? type_name[1] : 0;
    char c2 = n > 2 ? type_name[2] : 0;
    int r = -1;
    if (c2 == 'C') r = ARC_ARC;
    if (c2 == 'J') r = ARC_ARJ;
    if (c0 == 'L') r = ARC_LZH;
    if (c0 == 'P') r = ARC_PAK;
    if (c0 == 'S') r = ARC_PAK;
    if (c0 == 'R') r = ARC_RAR;
    if (c1 == 'Q') r = ARC_SQZ;
    if (c0 == 'U') r = ARC_UC2;
    if (c1 == 'I') r = ARC_ZIP;
    if (c2 == 'O') r = ARC_ZOO;
    if (c0 == 'H') r = ARC_HAP;
    return r;
}

// Copies the whole record, pointers included: the copy shares its strings with the table, but a
// pointer replaced in the table afterwards does not reach it.
void arc_select_def(const char* type_name) {
    int r = arc_record_for_type(type_name);
    if (r >= 0) CurrentArchiver = arc_record(r);
}

// Whole-record copies wipe out earlier changes to the same record, so the order of these steps
// counts. Swapping the ZIP list also clears its selection marks, so cmp_apply_config belongs after
// this.
void arc_apply_versions() {
    ConfigBlock& c = cfg();
    ArchiverDef* t = &arc_record(0);
    if (c.lha_version >= 205) t[ARC_LZH] = t[ARC_LZH_ALT];
    if (c.zoo_version >= 201) t[ARC_ZOO] = t[ARC_ZOO_ALT];
    // Lasts only without the alternative ZIP programs, whose record replaces this one below.
    if (c.pkzip_version < 110) t[ARC_ZIP].extract_cmd = pool_string("-x");
    if (c.pkzip_version >= 193) cmp_use_zip_list(ZIP_LIST_PKZIP_193);
    // The alternative comes after the version test, so its list wins over the one for 193 and
    // later.
    bool alt_zip = c.use_alt_zip == 'Y';
    if (alt_zip) {
        cmp_use_zip_list(ZIP_LIST_ALTERNATIVE);
        t[ARC_ZIP] = t[ARC_ZIP_ALT];
    }
    // Left out for the alternative, which must keep the "-m " of its own record.
    if (c.pkzip_version >= 204 && !alt_zip) t[ARC_ZIP].move_cmd = pool_string("-m-");
    // The alternative moves with "am" in place of "a" and adds a work directory switch.
    if (c.sqz_version >= 1083) t[ARC_SQZ] = t[ARC_SQZ_ALT];
    // The table gives HAP no move command, so moving stays unsupported below 314. From there a 386
    // or better gets "a3" and "m3", while a lesser processor keeps "a " and gets "m ".
    if (c.hap_version >= 314) {
        t[ARC_HAP].move_cmd = pool_string("m ");
        if (cpu_type >= 386) {
            t[ARC_HAP].add_cmd = pool_string("a3");
            t[ARC_HAP].move_cmd = pool_string("m3");
        }
    }
    // These four are null in the table, so older versions offer none of them.
    if (c.uc2_version >= 200) {
        t[ARC_UC2].move_cmd = pool_string("am ");
        t[ARC_UC2].freshen_cmd = pool_string("$FRE ");
        t[ARC_UC2].update_cmd = pool_string("a !NEWER ");
        t[ARC_UC2].extract_newer_cmd = pool_string("e !NEWER ");
    }
}
