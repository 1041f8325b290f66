// The resident half of the swapping executor: everything that runs from the
// moment the child starts until TRUX's image is back, the interrupt
// handlers that stand in while the child runs, and the fatal exit.
#include <cstring>

#include "exec/swap_state.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_console.h"
#include "pc/dos/dos_exec.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_kernel.h"
#include "pc/dos/dos_memory.h"
#include "pc/drivers/ems_driver.h"
#include "pc/interrupts.h"
#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "pc/bios/video.h"

SwapState swap_state;

namespace {

// The PSP the resident area was set up for; 0 = not set up (a boot clears
// the area with the rest of memory).
uint16_t area_psp = 0;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { area_psp = 0; });

constexpr uint8_t kShiftFlagsOff = 0x17;
constexpr uint8_t kInsertScan = 0x52;
constexpr uint8_t kEscScan = 0x01;

// A message for DOS function 09h: the text, then "$".
template <size_t N>
void put_text(char (&to)[N], const char* text) {
    size_t n = std::strlen(text);
    if (n > N - 1) n = N - 1;
    std::memcpy(to, text, n);
    to[n] = '$';
}

void chain(FarPtr to, Regs& r) {
    const CodeHandler* h = pc::code_at(to);
    if (!h || !*h) return;
    CodeHandler fn = *h;
    fn(r);
}

// INT 21h while the child runs: counts every terminate call and keeps the
// return codes of the last two, then passes the call on.
void terminate_counter(Regs& r) {
    SwapState& s = swap_state;
    if (r.ah() == 0x4C || r.ah() == 0x31) {
        if (s.terminations < 0xFFFF) ++s.terminations;
        s.previous_code = s.last_code;
        s.last_code = r.al();
    }
    if (s.saved_int21 == swap_code(CODE_TERMINATE_COUNTER)) return;
    chain(s.saved_int21, r);
}

// INT 09h while the child runs: Ctrl+Alt+Ins ends the running program with
// return code 0 when DOS is not busy; other keys go to the old handler.
void hot_key(Regs& r) {
    SwapState& s = swap_state;
    uint8_t flags = pc::rd8(pc::linear(pc::kBiosDataSeg, kShiftFlagsOff));
    uint8_t scan = io_in(0x60);
    if ((flags & (SHIFT_CTRL | SHIFT_ALT)) == (SHIFT_CTRL | SHIFT_ALT) && (scan & 0x7F) == kInsertScan) {
        uint8_t control = io_in(0x61);
        io_out(0x61, static_cast<uint8_t>(control | 0x80));
        io_out(0x61, control);
        io_out(0x20, 0x20);
        if (s.indos.is_null() || pc::rd8(s.indos.linear()) == 0) {
            Regs t;
            t.ax = 0x4C00;
            int21(t);
        }
        return;
    }
    if (s.saved_int09 == swap_code(CODE_HOT_KEY)) return;
    chain(s.saved_int09, r);
}

// Stands in for INT 24h: Ignore under DOS 2, Fail from DOS 3 on.
void critical_error_stub(Regs& r) { r.set_al(swap_state.dos_major < 3 ? 0 : 3); }

void print(const char* dollar_text) {
    Regs r;
    r.ax = 0x0900;
    FarPtr p = swap_area_far(dollar_text);
    r.ds = p.seg;
    r.dx = p.off;
    int21(r);
}

void set_mask_bit(uint8_t bit) {
    SwapState& s = swap_state;
    // Interrupts are off around the read-modify-write of the mask; the
    // model takes no interrupts between two port accesses.
    uint8_t mask = io_in(0x21);
    if (!s.irq_masked) {
        s.saved_pic_mask = mask;
        s.irq_masked = true;
    }
    io_out(0x21, static_cast<uint8_t>(mask | bit));
}

bool copy_xms_region(bool write, uint16_t seg, uint16_t paras) {
    SwapState& s = swap_state;
    SwapResidentArea* a = swap_area();
    uint32_t bytes = static_cast<uint32_t>(paras) * 16u;
    XmsMove& m = a->xms_move;
    m.length = bytes;
    uint32_t conventional = static_cast<uint32_t>(seg) << 16;
    if (write) {
        m.source_handle = 0;
        m.source_offset = conventional;
        m.dest_handle = s.xms_handle;
        m.dest_offset = s.xms_offset;
    } else {
        m.source_handle = s.xms_handle;
        m.source_offset = s.xms_offset;
        m.dest_handle = 0;
        m.dest_offset = conventional;
    }
    Regs r;
    FarPtr p = swap_area_far(&a->xms_move);
    r.ds = p.seg;
    r.si = p.off;
    if (!swap_xms_call(0x0B, r)) return false;
    s.xms_offset += bytes;
    return true;
}

// EMS function 44h on physical page 0.
bool map_page0(uint16_t logical) {
    Regs r;
    r.ax = 0x4400;
    r.bx = logical;
    r.dx = swap_state.ems_handle;
    return swap_ems_call(r) == 0;
}

bool copy_ems_region(bool write, uint16_t seg, uint16_t paras) {
    SwapState& s = swap_state;
    while (paras) {
        if (!map_page0(s.ems_page)) return false;
        uint16_t room = static_cast<uint16_t>(kEmsPageParas - s.ems_offset);
        uint16_t chunk = paras < room ? paras : room;
        uint8_t* frame = pc::at(s.ems_frame, static_cast<uint16_t>(s.ems_offset * 16u));
        uint8_t* mem = pc::at(seg, 0);
        size_t bytes = static_cast<size_t>(chunk) * 16u;
        if (write) std::memmove(frame, mem, bytes);
        else std::memmove(mem, frame, bytes);
        s.ems_offset = static_cast<uint16_t>(s.ems_offset + chunk);
        if (s.ems_offset == kEmsPageParas) {
            ++s.ems_page;
            s.ems_offset = 0;
        }
        seg = static_cast<uint16_t>(seg + chunk);
        paras = static_cast<uint16_t>(paras - chunk);
        if (!map_page0(0xFFFF)) return false;
    }
    return true;
}

// Writes the insert-disk prompt and reads the answer; false for ESC.
bool insert_disk_prompt() {
    SwapResidentArea* a = swap_area();
    char* colon = std::strchr(a->insert_disk, ':');
    if (colon && colon > a->insert_disk) colon[-1] = swap_state.memory_file_drive;
    print(a->insert_disk);
    uint16_t key = bios_read_key();
    print(a->crlf);
    return (key >> 8) != kEscScan;
}

void read_disk_image() {
    SwapState& s = swap_state;
    uint16_t handle = 0;
    while (dos_open(s.memory_file, OPEN_READ, handle) != 0) {
        if (!insert_disk_prompt()) {
            swap_release_storage();
            swap_fatal(SWAP_FATAL_FILE_MISSING);
        }
    }
    bool ok = swap_for_each_region([&](uint16_t seg, uint16_t paras) {
        while (paras) {
            uint16_t chunk = paras < kDiskChunkParas ? paras : kDiskChunkParas;
            uint16_t bytes = static_cast<uint16_t>(chunk * 16u), done = 0;
            if (dos_read(handle, pc::at(seg, 0), bytes, done) != 0 || done != bytes) return false;
            seg = static_cast<uint16_t>(seg + chunk);
            paras = static_cast<uint16_t>(paras - chunk);
        }
        return true;
    });
    if (dos_close(handle) != 0) ok = false;
    if (!ok) {
        swap_release_storage();
        swap_fatal(SWAP_FATAL_FILE_MISSING);
    }
}

void read_image_back() {
    SwapState& s = swap_state;
    if (!s.image_written) return;
    switch (s.storage) {
    case STORAGE_XMS:
        if (!swap_xms_transfer(false)) {
            swap_release_storage();
            swap_fatal(SWAP_FATAL_EMS);
        }
        break;
    case STORAGE_EMS:
        if (!swap_ems_transfer(false)) {
            swap_release_storage();
            swap_fatal(SWAP_FATAL_EMS);
        }
        break;
    case STORAGE_DISK:
        read_disk_image();
        break;
    }
}

// Frees TRUX's memory for the child: everything from the first written
// paragraph to the end of memory becomes one free block, with the child's
// environment block at its start when one is wanted.
void release_memory() {
    SwapState& s = swap_state;
    uint16_t start = 0;
    if (s.partial >= 0) {
        McbHeader* m = mcb_at(s.blocks[s.partial].segment);
        m->type = 'M';
        m->size = s.partial_kept;
        start = s.partial_start;
    } else {
        for (int i = 0; i < s.block_count && !start; ++i)
            if (s.blocks[i].disposition == BLOCK_WHOLE) start = s.blocks[i].segment;
    }
    s.environment_segment = 0;
    uint16_t paras = s.environment_paras;
    bool want_environment = s.custom_environment && paras >= 1 && paras <= kMaxEnvironmentParas;
    if (!start) {
        // Nothing written out: the environment goes into free memory like
        // any allocation, and the chain rebuild takes it away again.
        uint16_t seg = 0;
        if (want_environment && dos_alloc(paras, seg) == 0) {
            s.environment_segment = seg;
            std::memcpy(pc::at(seg, 0), s.environment, s.environment_bytes);
            pc::wr8(pc::linear(seg, 0) + s.environment_bytes, 0);
        }
        return;
    }
    uint32_t top = s.end_of_memory;
    if (want_environment && static_cast<uint32_t>(start) + 1u + paras < top) {
        McbHeader* m = mcb_at(start);
        std::memset(m, 0, sizeof *m);
        m->type = 'M';
        m->owner = s.psp;
        m->size = paras;
        uint16_t seg = static_cast<uint16_t>(start + 1);
        std::memcpy(pc::at(seg, 0), s.environment, s.environment_bytes);
        pc::wr8(pc::linear(seg, 0) + s.environment_bytes, 0);
        s.environment_segment = seg;
        start = static_cast<uint16_t>(start + 1 + paras);
    }
    McbHeader* z = mcb_at(start);
    std::memset(z, 0, sizeof *z);
    z->type = 'Z';
    z->owner = 0;
    z->size = static_cast<uint16_t>(top - start);
}

void rebuild_chain() {
    SwapState& s = swap_state;
    for (int i = 0; i < s.block_count; ++i) {
        const SwapBlock& b = s.blocks[i];
        McbHeader* m = mcb_at(b.segment);
        std::memcpy(m, b.header, sizeof *m);
        m->type = i + 1 == s.block_count ? 'Z' : 'M';
        m->owner = b.owner;
        m->size = b.size;
    }
}

void put_back_psp_fields() {
    SwapState& s = swap_state;
    if (s.dos_major < 3) return;
    std::memcpy(pc::at(s.psp, 0x2E), s.psp_fields, sizeof s.psp_fields);
    FarPtr table(pc::rd16(pc::linear(s.psp, 0x36)), pc::rd16(pc::linear(s.psp, 0x34)));
    if (s.job_file_table_size && table.linear() + s.job_file_table_size <= pc::kMemorySize)
        std::memcpy(table.host() ? table.host() : pc::at(0), s.job_file_table, s.job_file_table_size);
}

}  // namespace

SwapResidentArea* swap_area() {
    uint16_t psp = pc::process().psp_seg;
    auto* a = reinterpret_cast<SwapResidentArea*>(pc::at(static_cast<uint16_t>(psp + pc::kExecutorPara), 0));
    if (area_psp == psp) return a;
    area_psp = psp;
    std::memset(a, 0, sizeof *a);
    put_text(a->fatal_prefix, "\r\nFATAL ERROR: ");
    put_text(a->msg_file_missing, "The memory file is missing!");
    put_text(a->msg_chain_invalid, "Memory chain is invalid!");
    put_text(a->msg_ems, "Unable to read EMS!");
    put_text(a->msg_xms, "Unable to read XMS!");
    put_text(a->insert_disk,
             "\r\nPlease insert the disk with the memory file in drive  :\r\n"
             "Press ESCape to abort, or any other key to retry");
    put_text(a->crlf, "\r\n");
    pc::register_code(swap_code(CODE_HOT_KEY), hot_key);
    pc::register_code(swap_code(CODE_TERMINATE_COUNTER), terminate_counter);
    pc::register_code(swap_code(CODE_CRITICAL_ERROR), critical_error_stub);
    pc::register_code(swap_code(CODE_BARE_RETURN), [](Regs&) {});
    return a;
}

FarPtr swap_area_far(const void* field) { return far_of(field); }

FarPtr swap_code(SwapCodeSlot slot) {
    uint16_t seg = static_cast<uint16_t>(pc::process().psp_seg + pc::kExecutorPara);
    return FarPtr(seg, static_cast<uint16_t>(offsetof(SwapResidentArea, code) + slot * 16u));
}

void swap_redirect_vector(uint8_t v) {
    SwapState& s = swap_state;
    s.redirect_pending = true;
    s.policy[v] = static_cast<uint16_t>(s.policy[v] | POLICY_REDIRECTED);
    switch (v) {
    case 0x0B: set_mask_bit(0x08); break;
    case 0x0C: set_mask_bit(0x10); break;
    case 0x22:
        dos_set_vector(v, FarPtr(pc::rd16(pc::linear(s.psp, 0x0C)), pc::rd16(pc::linear(s.psp, 0x0A))));
        break;
    case 0x24: dos_set_vector(v, swap_code(CODE_CRITICAL_ERROR)); break;
    default: dos_set_vector(v, swap_code(CODE_BARE_RETURN)); break;
    }
}

void swap_restore_vectors() {
    SwapState& s = swap_state;
    for (int v = 0; v < 256; ++v)
        if (s.policy[v] & (POLICY_RESTORE | POLICY_REDIRECTED))
            dos_set_vector(static_cast<uint8_t>(v), s.saved_vectors[v]);
    if (s.irq_masked) {
        io_out(0x21, s.saved_pic_mask);
        s.irq_masked = false;
    }
    s.redirect_pending = false;
}

bool swap_xms_call(uint8_t function, Regs& r) {
    const CodeHandler* h = pc::code_at(swap_state.xms_entry);
    if (!h || !*h) return false;
    r.set_ah(function);
    CodeHandler fn = *h;
    fn(r);
    return r.ax == 1;
}

uint8_t swap_ems_call(Regs& r) {
    if (!pc::call_vector(0x67, r)) return EMSERR_SOFTWARE;
    return r.ah();
}

bool swap_xms_transfer(bool write) {
    swap_state.xms_offset = 0;
    return swap_for_each_region([write](uint16_t seg, uint16_t paras) { return copy_xms_region(write, seg, paras); });
}

bool swap_ems_transfer(bool write) {
    swap_state.ems_page = 0;
    swap_state.ems_offset = 0;
    return swap_for_each_region([write](uint16_t seg, uint16_t paras) { return copy_ems_region(write, seg, paras); });
}

void swap_release_storage() {
    SwapState& s = swap_state;
    if (!s.image_written) return;
    s.image_written = false;
    Regs r;
    switch (s.storage) {
    case STORAGE_XMS:
        r.dx = s.xms_handle;
        swap_xms_call(0x0A, r);
        break;
    case STORAGE_EMS: {
        r.ax = 0x4500;
        r.dx = s.ems_handle;
        swap_ems_call(r);
        Regs m;
        m.ax = 0x4E01;
        FarPtr map = swap_area_far(swap_area()->ems_map);
        m.ds = map.seg;
        m.si = map.off;
        swap_ems_call(m);
        break;
    }
    case STORAGE_DISK:
        // A memory file that cannot be deleted stays behind; the run is over either way.
        if (s.memory_file_created) (void)dos_delete(s.memory_file);
        s.memory_file_created = false;
        break;
    }
}

uint16_t swap_run_child() {
    SwapState& s = swap_state;
    SwapResidentArea* a = swap_area();

    release_memory();

    s.drive = dos_get_drive();
    s.directory[0] = '\\';
    if (dos_get_cwd(0, s.directory + 1) != 0) s.directory[1] = 0;

    s.saved_int21 = dos_get_vector(0x21);
    s.saved_int09 = dos_get_vector(0x09);
    dos_set_vector(0x21, swap_code(CODE_TERMINATE_COUNTER));
    dos_set_vector(0x09, swap_code(CODE_HOT_KEY));

    a->exec_block.env_seg = s.environment_segment;
    a->exec_block.tail = swap_area_far(a->tail);
    a->exec_block.fcb1 = FarPtr(s.psp, 0x5C);
    a->exec_block.fcb2 = FarPtr(s.psp, 0x6C);
    uint16_t error = dos_exec(s.comspec, swap_area_far(&a->exec_block));
    s.exec_result = static_cast<uint8_t>(error);

    dos_set_vector(0x09, s.saved_int09);
    dos_set_vector(0x21, s.saved_int21);
    s.exit_code = s.terminations >= 2 ? s.previous_code : 0xFFFF;

    // The child may have hooked what was redirected, or anything else.
    for (int v = 0; v < 256; ++v) {
        if (s.policy[v] & POLICY_REDIRECTED) swap_redirect_vector(static_cast<uint8_t>(v));
        else if (s.policy[v] & POLICY_RESTORE) dos_set_vector(static_cast<uint8_t>(v), s.saved_vectors[v]);
    }

    if (s.restore_directory) {
        dos_set_drive(s.drive);
        // A directory that is gone cannot be entered again; TRUX goes on where DOS is.
        (void)dos_chdir(s.directory);
    }
    put_back_psp_fields();
    rebuild_chain();
    dos_set_dta(s.saved_dta);
    read_image_back();
    swap_restore_vectors();
    swap_release_storage();

    uint16_t status = error == DOSERR_INSUFFICIENT_MEMORY ? uint16_t(SWAP_NO_MEMORY) : error;
    return swap_common_exit(status);
}

uint16_t swap_common_exit(uint16_t status) {
    SwapState& s = swap_state;
    uint8_t mode = 0, columns = 0, page = 0;
    bios_get_mode(mode, columns, page);
    if (mode != s.video_mode || columns != s.video_columns) bios_set_mode(s.video_mode);
    bios_set_page(s.video_page);
    bios_set_cursor_pos(s.video_page, s.cursor_row, s.cursor_col);
    bios_set_cursor_shape(s.cursor_start, s.cursor_end);
    if (s.redirect_pending) swap_restore_vectors();
    // Every early return has set the executor's own DTA; TRUX gets its own
    // back whichever way the run ends.
    dos_set_dta(s.saved_dta);
    return status;
}

void swap_fatal(uint16_t status) {
    SwapState& s = swap_state;
    SwapResidentArea* a = swap_area();
    // TRUX is ending: no vector may be left pointing into its memory.
    swap_restore_vectors();
    print(a->fatal_prefix);
    switch (status) {
    case SWAP_FATAL_CHAIN: print(a->msg_chain_invalid); break;
    case SWAP_FATAL_EMS: print(s.storage == STORAGE_XMS ? a->msg_xms : a->msg_ems); break;
    default: print(a->msg_file_missing); break;
    }
    // TRUX's memory cannot be trusted, so its exit handlers must not run:
    // the program ends as INT 21h 4Ch ends it.
    pc::runtime_clear_exit_handlers();
    Regs r;
    r.ax = static_cast<uint16_t>(0x4C00 | (status & 0xFF));
    int21(r);
    rt_exit(status);
}
