// Compression-factor lists and the switch buffers the archiver definitions
// point at, and the pick list of target archive types for conversion and
// creation.
//
// The lists are built-in tables in TRUX's data segment, laid out as pick
// lists read them: each line a 16-bit selected flag and a far string, the
// list ended by a line with a null text.
#pragma once

#include <cstdint>

#include "pc/memory.h"

struct CompressionChoice {
    le16 selected;   // 1 = the entry currently chosen
    FarPtr text;     // the switch, then a bracketed description
};
static_assert(sizeof(CompressionChoice) == 6);

enum CmpKind : int { CMP_ZIP, CMP_ARJ, CMP_UC2, CMP_RAR, CMP_KIND_COUNT };

// What the ZIP list holds: the entries for PKZIP before 1.93, for 1.93 and
// later, or for the alternative ZIP programs.
enum ZipList : int { ZIP_LIST_PKZIP, ZIP_LIST_PKZIP_193, ZIP_LIST_ALTERNATIVE };

constexpr int kSwitchBufferSize = 21;   // 20 characters and the NUL

// The list of a kind (in the data segment) and its number of entries.
FarPtr cmp_list(CmpKind kind);
CompressionChoice* cmp_entries(CmpKind kind);
int cmp_count(CmpKind kind);
// The kind's switch buffer, which its ArchiverDef points at.
char* cmp_switch(CmpKind kind);
// Marks entry `index` as the chosen one (the others not) and copies its
// switch into the kind's buffer: the text before "[" without trailing
// blanks, empty for the first entry. An index outside the list does nothing.
void cmp_select(CmpKind kind, int index);
// How many entries the kind's list holds for the configuration `c` (the ZIP
// list by the PKZIP version and the alternative-programs switch), without
// changing the lists in use.
struct ConfigBlock;
int cmp_choice_count(CmpKind kind, const ConfigBlock& c);
// Overwrites the ZIP list's entries with one of its three forms.
void cmp_use_zip_list(ZipList which);
// Selects the entries the configured index digits of ZIP, UC2, ARJ and RAR
// name (in that order); cfg_repair_block (config/config_fields.h) has put a
// digit outside its list back to '0' first.
void cmp_apply_config();

// The pick list of target archive types offered by conversion and creation:
// "ZIP", "ARC", "ARJ", "HAP", "LZH", "PAK", "SQZ", "UC2", "ZOO", "RAR", each
// only when its program is configured.
FarPtr target_type_list();
CompressionChoice* target_type_entries();
int target_type_count();
void cmp_build_target_types();

// Builds the lists and buffers in the data segment for this boot.
void cmp_make_static();
