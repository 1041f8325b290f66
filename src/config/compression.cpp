/*
 * Holds the pick lists of compression factors and of target archive types in DOS memory, and turns
 * a chosen factor into the switch text put on archiver command lines. cmp_make_static allocates
 * and fills everything; cmp_use_zip_list may then swap the ZIP list, and cmp_apply_config selects
 * the configured entries, in that order, because a swap clears the marks. cmp_select writes into
 * buffers that the archiver records point to, so a choice takes effect without touching those
 * records.
 */
#include "config/compression.h"

#include <cstring>

#include "config/config_block.h"
#include "pc/machine.h"

namespace {

// First in each factor list, where cmp_select takes index 0 to mean no switch at all.
const char kDefaults[] = "[USE PROGRAM'S DEFAULTS]";

// In these tables the text before "[" is the switch itself and the rest is for the reader only;
// cmp_select cuts it there.
const char* const kZipPkzip[] = {kDefaults, "-ex [MAXIMAL COMPRESSION]", "-ei [IMPLODE ONLY]",
                                 "-es [SHRINK ONLY]", nullptr};
const char* const kZipPkzip193[] = {kDefaults,
                                    "-ex [MAXIMAL COMPRESSION]",
                                    "-en [NORMAL COMPRESSION]",
                                    "-ef [FAST COMPRESSION]",
                                    "-es [SUPER FAST COMPR]",
                                    "-e0 [ZERO COMPRESSION]",
                                    nullptr};
// The position is not the level: index 2 is "-1", and index 7 is "-7" because there is no "-6".
// With ten entries this list is full, as is the ARJ one; another entry needs a larger kMaxEntries.
const char* const kZipAlternative[] = {kDefaults,           "-0 [NO COMPRESSION]",  "-1 [FAST COMPRESSION]",
                                       "-2 [COMPRESSION2]", "-3 [COMPRESSION3]",    "-4 [COMPRESSION4]",
                                       "-5 [COMPRESSION5]", "-7 [COMPRESSION7]",    "-8 [COMPRESSION8]",
                                       "-9 [BEST COMPRESSION]", nullptr};
const char* const kArj[] = {kDefaults,
                            "-m0      [STORE ONLY]",
                            "-m1      [BEST COMPRESSION]",
                            "-m2      [LESS COMP,FAST]",
                            "-m3      [LESS COMP,FASTER]",
                            "-m4      [LESS COMP,FASTEST]",
                            "-m1 -jm  [BEST,MAX COMP MODE]",
                            "-m2 -jm  [LESS COMP,COMP MODE]",
                            "-m1 -jm1 [BEST,FASTER MAX COMP]",
                            "-m2 -jm1 [LESS COMP, FASTER]",
                            nullptr};
const char* const kUc2[] = {kDefaults, "-tf [FAST]", "-tn [NORMAL]", "-tt [TIGHT]", "-tst [SUPER TIGHT]", nullptr};
const char* const kRar[] = {kDefaults,   "-m0 [STORE]", "-m1 [FASTEST]", "-m2 [FAST]",          "-m3 [NORMAL]",
                            "-m4 [GOOD]", "-m5 [BEST]", "-m5 -s [BEST/SOLID]", nullptr};

constexpr int kMaxEntries = 10;   // the longest list; one more line ends it
constexpr int kTargetTypes = 10;
constexpr uint16_t kPoolSize = 1536;

FarPtr lists[CMP_KIND_COUNT];
FarPtr switches[CMP_KIND_COUNT];
FarPtr targets;
FarPtr pool;
uint16_t pool_used = 0;
// Texts of the three ZIP forms, made once per boot.
FarPtr zip_texts[3][kMaxEntries];
FarPtr target_texts[kTargetTypes];

// Null when the pool is full, and a null text ends a list, so kPoolSize has to hold all texts made
// at boot.
FarPtr pool_string(const char* s) {
    size_t n = std::strlen(s) + 1;
    if (pool_used + n > kPoolSize) return FarPtr();
    FarPtr p(pool.seg, static_cast<uint16_t>(pool.off + pool_used));
    std::memcpy(p.host(), s, n);
    pool_used = static_cast<uint16_t>(pool_used + n);
    return p;
}

CompressionChoice* entries_at(FarPtr p) { return dos_ref<CompressionChoice>(p); }

void fill(CmpKind kind, const char* const* texts) {
    CompressionChoice* e = entries_at(lists[kind]);
    int i = 0;
    for (; texts[i] && i < kMaxEntries; ++i) {
        e[i].selected = 0;
        e[i].text = pool_string(texts[i]);
    }
    for (; i <= kMaxEntries; ++i) {
        e[i].selected = 0;
        e[i].text = FarPtr();
    }
}

// Only points at texts made at boot, so swapping lists takes no pool space. The marks are cleared
// but the switch buffer keeps its old text until the next cmp_select.
void fill_zip(ZipList which) {
    CompressionChoice* e = entries_at(lists[CMP_ZIP]);
    for (int i = 0; i <= kMaxEntries; ++i) {
        e[i].selected = 0;
        e[i].text = i < kMaxEntries ? zip_texts[which][i] : FarPtr();
    }
}

}  // namespace

void cmp_make_static() {
    pool = pc::static_alloc(kPoolSize);
    pool_used = 0;
    for (int k = 0; k < CMP_KIND_COUNT; ++k) {
        lists[k] = pc::static_alloc(sizeof(CompressionChoice) * (kMaxEntries + 1));
        switches[k] = pc::static_alloc(kSwitchBufferSize);
    }
    targets = pc::static_alloc(sizeof(CompressionChoice) * (kTargetTypes + 1));
    // Must follow the values of ZipList, which fill_zip uses as the index into zip_texts.
    const char* const* zip_forms[3] = {kZipPkzip, kZipPkzip193, kZipAlternative};
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < kMaxEntries; ++i) {
            zip_texts[f][i] = FarPtr();
        }
        for (int i = 0; zip_forms[f][i] && i < kMaxEntries; ++i) zip_texts[f][i] = pool_string(zip_forms[f][i]);
    }
    // The order is shared with the programs array in cmp_build_target_types; change both together.
    const char* names[kTargetTypes] = {"ZIP", "ARC", "ARJ", "HAP", "LZH", "PAK", "SQZ", "UC2", "ZOO", "RAR"};
    for (int i = 0; i < kTargetTypes; ++i) target_texts[i] = pool_string(names[i]);
    fill_zip(ZIP_LIST_PKZIP);
    fill(CMP_ARJ, kArj);
    fill(CMP_UC2, kUc2);
    fill(CMP_RAR, kRar);
}

FarPtr cmp_list(CmpKind kind) {
    config_static_data();
    return lists[kind];
}

CompressionChoice* cmp_entries(CmpKind kind) { return entries_at(cmp_list(kind)); }

int cmp_count(CmpKind kind) {
    const CompressionChoice* e = cmp_entries(kind);
    int n = 0;
    while (n < kMaxEntries && !e[n].text.is_null()) ++n;
    return n;
}

// The live buffer, not a copy: the archiver records hold its address.
char* cmp_switch(CmpKind kind) {
    config_static_data();
    return switches[kind].str();
}

// Marks one entry and writes its switch. An index outside the current list changes neither the
// marks nor the switch.
void cmp_select(CmpKind kind, int index) {
    int n = cmp_count(kind);
    if (index < 0 || index >= n) return;
    CompressionChoice* e = cmp_entries(kind);
    for (int i = 0; i < n; ++i) e[i].selected = i == index ? 1 : 0;
    char* out = cmp_switch(kind);
    out[0] = 0;
    if (index == 0) return;
    const char* text = e[index].text.str();
    // For "-m1 -jm  [BEST,MAX COMP MODE]" the bracket is at offset 9, and dropping the two blanks
    // before it leaves the 7 characters "-m1 -jm"; the inner blank stays.
    const char* bracket = std::strchr(text, '[');
    size_t len = bracket ? static_cast<size_t>(bracket - text) : std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') --len;
    // Leaves room for the terminating zero.
    if (len > kSwitchBufferSize - 1) len = kSwitchBufferSize - 1;
    std::memcpy(out, text, len);
    out[len] = 0;
}

// Counts from the constant tables by the settings in c, not from the lists in use, so it also
// answers for a configuration that has not been applied. The ZIP choice must agree with
// arc_apply_versions.
int cmp_choice_count(CmpKind kind, const ConfigBlock& c) {
    const char* const* texts = kArj;
    switch (kind) {
    case CMP_ZIP:
        texts = c.use_alt_zip == 'Y' ? kZipAlternative : c.pkzip_version >= 193 ? kZipPkzip193 : kZipPkzip;
        break;
    case CMP_ARJ: texts = kArj; break;
    case CMP_UC2: texts = kUc2; break;
    case CMP_RAR: texts = kRar; break;
    default: return 0;
    }
    int n = 0;
    while (texts[n] && n < kMaxEntries) ++n;
    return n;
}

void cmp_use_zip_list(ZipList which) {
    config_static_data();
    fill_zip(which);
}

// Each setting is a digit character giving the list index: '2' selects entry 2. A blank gives -16,
// which cmp_select ignores.
void cmp_apply_config() {
    const ConfigBlock& c = cfg();
    cmp_select(CMP_ZIP, c.zip_compression - '0');
    cmp_select(CMP_UC2, c.uc2_compression - '0');
    cmp_select(CMP_ARJ, c.arj_compression - '0');
    cmp_select(CMP_RAR, c.rar_compression - '0');
}

// Lists only types whose program name is filled in. Rebuilding clears the marks but takes no pool
// space.
void cmp_build_target_types() {
    config_static_data();
    ConfigBlock& c = cfg();
    const char* programs[kTargetTypes] = {c.pkzip_program, c.pkunpak_program, c.arj_program, c.hap_program,
                                          c.lha_program,   c.pak_program,     c.sqz_program, c.uc_program,
                                          c.zoo_program,   c.rar_program};
    CompressionChoice* e = target_type_entries();
    int n = 0;
    for (int i = 0; i < kTargetTypes; ++i) {
        if (!programs[i][0]) continue;
        e[n].selected = 0;
        e[n].text = target_texts[i];
        ++n;
    }
    for (; n <= kTargetTypes; ++n) {
        e[n].selected = 0;
        e[n].text = FarPtr();
    }
}

FarPtr target_type_list() {
    config_static_data();
    return targets;
}

CompressionChoice* target_type_entries() { return entries_at(target_type_list()); }

int target_type_count() {
    const CompressionChoice* e = target_type_entries();
    int n = 0;
    while (n < kTargetTypes && !e[n].text.is_null()) ++n;
    return n;
}
