// The swapping executor's state and the routines its two halves share.
//
// The resident half (swap_resident.cpp) is everything that runs from the
// moment the child starts until TRUX's image is back: memory release and
// chain rebuild, the handlers, reading the image back, releasing the
// storage, the vector passes, the fatal exit and the insert-disk prompt.
// The transient half (swap_transient.cpp) only prepares a run; once the
// image is written nothing of it is needed again.
//
// What DOS, the BIOS and the drivers must reach through a far pointer (the
// handlers' entry points, the DTA, the command tail, the EXEC block, the XMS
// move structure, the EMS page map and the messages printed with function
// 09h) lives in the resident area: the executor's own paragraphs in TRUX's
// image, from kExecutorPara up to the split point, which are never written
// out. The rest is held by the executor's code itself (SwapState).
#pragma once

#include <cstddef>
#include <cstdint>

#include "exec/swap.h"
#include "pc/dos/dos_exec.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/drivers/xms_driver.h"

// Vector policy bits: one flag word per vector.
enum SwapPolicy : uint16_t {
    POLICY_REDIRECT_INSIDE = 0x01,   // redirect when the handler lies in memory written out
    POLICY_ALWAYS_REDIRECT = 0x04,   // redirect before every child
    POLICY_RESTORE = 0x10,           // put the saved value back after the child
    POLICY_REFUSE = 0x20,            // a redirect demanded by bit 01h fails the run instead
    POLICY_REDIRECTED = 0x80,        // run time: this vector was redirected
    POLICY_RUN_TIME_BITS = 0xFFC0,   // cleared at the start of each run
};

// What happens to a memory block while the child runs.
enum SwapDisposition : uint16_t {
    BLOCK_KEPT = 0,
    BLOCK_FREE = 1,      // free: counts towards the space, is not written
    BLOCK_WHOLE = 2,     // written out whole
    BLOCK_PARTIAL = 4,   // only its top part is written out
};

// Where the image went.
enum SwapStorage : uint8_t {
    STORAGE_DISK = 0,
    STORAGE_XMS = 1,
    STORAGE_EMS = 2,
};

constexpr int kSwapMaxBlocks = 80;
constexpr uint16_t kDiskChunkParas = 0x0FC0;      // 64,512 bytes per DOS call
constexpr uint16_t kEmsPageParas = 0x0400;        // 16 KB
constexpr uint16_t kMaxEnvironmentParas = 0x0800;
constexpr size_t kEnvironmentStringLimit = 4096;
constexpr size_t kDirectoryListChars = 255;
constexpr size_t kMaxPathAfterDrive = 64;
constexpr size_t kComspecBytes = 80;

// One record per memory control block, from TRUX's own up to the last.
struct SwapBlock {
    uint16_t segment;       // the control block's own segment
    uint16_t owner;         // 0 = free
    uint16_t size;          // paragraphs of data
    uint16_t disposition;   // SwapDisposition
    uint8_t header[16];     // the control block as found, put back as it was
};

// The executor's paragraphs in TRUX's image (PSP + kExecutorPara).
struct SwapResidentArea {
    uint8_t code[4][16];          // entry points: hot key, terminate counter, critical-error stub, bare return
    DosFindData dta;              // the executor's own disk transfer area
    uint8_t tail[128];            // length byte, up to 126 characters, CR
    ExecParamBlock exec_block;
    XmsMove xms_move;
    uint8_t ems_map[256];         // filled by EMS function 4E00h
    char fatal_prefix[16];        // "\r\nFATAL ERROR: $"
    char msg_file_missing[32];
    char msg_chain_invalid[32];
    char msg_ems[24];
    char msg_xms[24];
    char insert_disk[120];        // the drive letter goes before the colon
    char crlf[4];
};
static_assert(sizeof(SwapResidentArea) <= (pc::kSplitPara - pc::kExecutorPara) * 16u,
              "the resident half must end below the split point");
static_assert(offsetof(SwapResidentArea, dta) == 64 && sizeof(DosFindData) == 43);

enum SwapCodeSlot { CODE_HOT_KEY = 0, CODE_TERMINATE_COUNTER = 1, CODE_CRITICAL_ERROR = 2, CODE_BARE_RETURN = 3 };

struct SwapState {
    // Options, kept from run to run.
    bool ems_allowed = true;
    bool xms_allowed = true;
    bool restore_directory = false;
    uint16_t exit_code = 0xFFFF;

    // The child's environment: the strings one after another, each with its
    // zero (a copy of what swap_set_environment was given).
    bool custom_environment = false;
    char environment[kMaxEnvironmentParas * 16];
    uint32_t environment_bytes = 0;    // what the strings take, zeros included
    uint16_t environment_paras = 0;    // 0 = none
    uint16_t environment_segment = 0;  // data segment of the built block, 0 = none

    uint8_t dos_major = 0;
    FarPtr saved_vectors[256];
    uint16_t policy[256];
    bool redirect_pending = false;
    bool irq_masked = false;
    uint8_t saved_pic_mask = 0;

    SwapBlock blocks[kSwapMaxBlocks];
    uint16_t block_count = 0;
    int partial = -1;                  // index of the partial block, -1 = none
    uint16_t partial_kept = 0;
    uint16_t partial_start = 0;
    uint16_t partial_length = 0;
    uint16_t total_paras = 0;
    uint16_t end_of_memory = 0;
    uint16_t psp = 0;

    char comspec[kComspecBytes];
    uint8_t exec_result = 0;

    char directory_list[kDirectoryListChars + 1];
    char memory_file[131];
    char memory_file_drive = 0;
    bool memory_file_created = false;  // only a file the executor made is ever deleted

    bool image_written = false;
    SwapStorage storage = STORAGE_DISK;
    FarPtr xms_entry;
    uint16_t xms_handle = 0;
    uint32_t xms_offset = 0;
    uint16_t ems_handle = 0;
    uint16_t ems_frame = 0;
    uint16_t ems_page = 0;
    uint16_t ems_offset = 0;           // paragraphs into the current page

    uint8_t drive = 0;
    char directory[66];                // "\" and the directory

    FarPtr indos;
    FarPtr saved_dta;
    uint8_t video_mode = 0, video_columns = 0, video_page = 0;
    uint8_t cursor_row = 0, cursor_col = 0, cursor_start = 0, cursor_end = 0;
    FarPtr saved_int09, saved_int21;

    uint8_t psp_fields[10];            // PSP 2Eh-37h
    uint8_t job_file_table[255];
    uint16_t job_file_table_size = 0;

    uint16_t terminations = 0;
    uint8_t last_code = 0, previous_code = 0;
};

extern SwapState swap_state;

// The resident area of the current boot, with its messages written and its
// handlers registered.
SwapResidentArea* swap_area();
FarPtr swap_area_far(const void* field);
FarPtr swap_code(SwapCodeSlot slot);

// ---- resident half ----

// Redirects one vector before the child (or again after it).
void swap_redirect_vector(uint8_t vector);
// Puts back every vector with bit 10h or 80h and the interrupt-controller
// mask; clears the redirect-pending flag.
void swap_restore_vectors();
// Frees the storage the image went to, once.
void swap_release_storage();
// Runs the child and brings TRUX back; returns the run's status.
uint16_t swap_run_child();
// Returns to the caller: video state, DTA, vectors left redirected.
uint16_t swap_common_exit(uint16_t status);
// Prints "FATAL ERROR: " and the message for `status` and ends TRUX.
[[noreturn]] void swap_fatal(uint16_t status);

// Paragraph copies between conventional memory and the storage.
bool swap_xms_call(uint8_t function, Regs& r);
uint8_t swap_ems_call(Regs& r);
// The EMS walk over the written regions, shared by writing and reading:
// `write` copies memory into the pages. Returns false on a mapping error.
bool swap_ems_transfer(bool write);
bool swap_xms_transfer(bool write);

// Calls `fn` for every written region in image order (partial block first,
// then the whole blocks upwards): segment of its first paragraph, length.
template <typename Fn>
bool swap_for_each_region(Fn fn) {
    SwapState& s = swap_state;
    if (s.partial >= 0 && !fn(s.partial_start, s.partial_length)) return false;
    for (int i = 0; i < s.block_count; ++i) {
        const SwapBlock& b = s.blocks[i];
        if (b.disposition == BLOCK_WHOLE && !fn(static_cast<uint16_t>(b.segment + 1), b.size)) return false;
    }
    return true;
}
