// The transient half of the swapping executor: preparing a run. The memory
// chain walk, the choice of what to write out, the vector check, finding
// the storage, writing the image and naming the memory file. None of it is
// needed once the image is written, so it is written out with the rest.
#include <cctype>
#include <cstring>

#include "exec/swap_state.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_kernel.h"
#include "pc/dos/dos_memory.h"
#include "pc/drivers/ems_driver.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/multiplex.h"
#include "pc/bios/video.h"

namespace {

// An inclusive span of vectors sharing one flag word. 0x31 combines redirect-inside, restore and
// refuse, 0x11 is the same without refuse, and 0x14 is redirect-always plus restore.
struct PolicyRange {
    uint8_t first, last;
    uint16_t policy;
};

// Vectors whose handlers must stay where they are (the timer, keyboard,
// disk, DOS and multiplex entries ...) refuse the run when they point into
// memory that would be written out; others are quietly redirected.
constexpr PolicyRange kDefaultPolicy[] = {
    {0x04, 0x07, 0x11}, {0x08, 0x09, 0x31}, {0x0B, 0x0C, 0x11}, {0x0D, 0x14, 0x31}, {0x16, 0x17, 0x31},
    {0x19, 0x1A, 0x31}, {0x1B, 0x1B, 0x14}, {0x1C, 0x1C, 0x11}, {0x21, 0x21, 0x31}, {0x22, 0x22, 0x11},
    {0x23, 0x24, 0x14}, {0x25, 0x2A, 0x31}, {0x2B, 0x2D, 0x11}, {0x2E, 0x2F, 0x31}, {0x30, 0x30, 0x11},
    {0x33, 0x3F, 0x11}, {0x40, 0x46, 0x31}, {0x48, 0x4A, 0x31}, {0x59, 0x5D, 0x31}, {0x68, 0x68, 0x31},
};

// Decides how create_memory_file treats a list entry: a directory gets a generated name, a named
// file must not exist yet, and a new name goes straight to creation. A failed creation moves on to
// the next entry only for CLASS_NAMED.
enum EntryClass { CLASS_DIRECTORY, CLASS_NAMED, CLASS_NEW };

void reset_state() {
    SwapState& s = swap_state;
    s = SwapState{};
    // Vectors outside the table keep this default: put back after the child, never redirected. The
    // loop must come first because the ranges below replace the whole word.
    for (auto& p : s.policy) p = POLICY_RESTORE;
    for (const auto& r : kDefaultPolicy)
        for (int v = r.first; v <= r.last; ++v) s.policy[v] = r.policy;
}

// A new machine (boot) starts from the default options and policy table.
[[maybe_unused]] const bool reset_registered = pc::on_boot(reset_state);

// Compares in 32 bits before narrowing, so at least one argument must fit 16 bits or the result is
// cut.
uint16_t min16(uint32_t a, uint32_t b) { return static_cast<uint16_t>(a < b ? a : b); }

// Failures before the image is written: nothing of TRUX's memory has been
// touched, and whatever storage was taken is given back.
uint16_t give_up(uint16_t status) {
    // Does nothing while image_written is clear, as after a failed disk write, which has already
    // removed its own file. When save_psp_fields fails the image is already stored, and this frees
    // it.
    swap_release_storage();
    return swap_common_exit(status);
}

bool find_comspec() {
    SwapState& s = swap_state;
    std::strcpy(s.comspec, "C:\\COMMAND.COM");
    uint16_t env = pc::rd16(pc::linear(s.psp, 0x2C));
    uint32_t lin = pc::linear(env, 0);
    // Bounds the scan to 32 KB or the end of memory, so an environment without its closing empty
    // string cannot lead it further.
    uint32_t end = lin + 0x8000 < pc::kMemorySize ? lin + 0x8000 : pc::kMemorySize;
    if (env) {
        while (lin < end && pc::memory[lin] != 0) {
            uint32_t str = lin;
            while (lin < end && pc::memory[lin] != 0) ++lin;
            if (lin >= end) break;
            size_t len = lin - str;
            if (len >= 8 && std::memcmp(pc::memory + str, "COMSPEC=", 8) == 0) {
                // A path that does not fit the buffer is no command processor.
                if (len - 8 >= kComspecBytes) return false;
                std::memcpy(s.comspec, pc::memory + str + 8, len - 8);
                s.comspec[len - 8] = 0;
                break;
            }
            // Steps over the string's zero; if another zero follows, the outer loop ends, because
            // an empty string closes the environment.
            ++lin;
        }
    }
    return s.comspec[0] && dos_find_first(s.comspec, 0x27) == 0;
}

// A command longer than a DOS tail holds is marked with the length 7Fh,
// as later DOS versions do; the whole line is then in the child's CMDLINE
// variable (run_program puts it there).
void build_tail(const char* command) {
    uint8_t* tail = swap_area()->tail;
    size_t n = 0;
    bool longer = false;
    // Without a command the tail is just length 0 and CR, so the command processor starts without
    // /c. The command "dir" becomes "/c dir" with length 6.
    if (command && *command && *command != '\r' && *command != '\n') {
        const char* head = "/c ";
        for (; *head; ++head) tail[1 + n++] = static_cast<uint8_t>(*head);
        for (const char* c = command; *c && *c != '\r'; ++c) {
            if (*c == '\n') continue;
            // Tested only when another character is waiting, so a tail of exactly 126 characters
            // keeps its true length. With "/c " taking three, 123 characters of the command fit,
            // and the CR then lands in the last byte of the 128-byte buffer.
            if (n == 126) {
                longer = true;
                break;
            }
            tail[1 + n++] = static_cast<uint8_t>(*c);
        }
    }
    tail[0] = static_cast<uint8_t>(longer ? 0x7F : n);
    tail[1 + n] = '\r';
}

// 0, or SWAP_TOO_MANY_BLOCKS; a bad control block is fatal.
uint16_t walk_chain() {
    SwapState& s = swap_state;
    // A control block lies one paragraph below the memory it describes, so TRUX's own is at PSP -
    // 1 and becomes blocks[0], which select_blocks relies on.
    uint32_t seg = static_cast<uint16_t>(s.psp - 1);
    s.block_count = 0;
    for (;;) {
        const McbHeader* m = mcb_at(static_cast<uint16_t>(seg));
        if (m->type != 'M' && m->type != 'Z') swap_fatal(SWAP_FATAL_CHAIN);
        if (s.block_count == kSwapMaxBlocks) return SWAP_TOO_MANY_BLOCKS;
        SwapBlock& b = s.blocks[s.block_count++];
        b.segment = static_cast<uint16_t>(seg);
        b.owner = m->owner;
        b.size = m->size;
        b.disposition = b.owner == 0 ? BLOCK_FREE : BLOCK_KEPT;
        // release_memory overwrites control blocks while the child runs; rebuild_chain writes them
        // back from this copy.
        std::memcpy(b.header, m, sizeof b.header);
        if (m->type == 'Z') break;
        // The next control block follows the header paragraph and the data: segment 1000h with
        // size 20h leads to 1021h. The sum is kept in 32 bits so that the check below sees an
        // overrun instead of a wrapped segment.
        seg += 1u + m->size;
        // A chain that runs off the end of the first megabyte is no chain.
        if (seg >= 0xFFFF) swap_fatal(SWAP_FATAL_CHAIN);
    }
    const SwapBlock& last = s.blocks[s.block_count - 1];
    // This is the last paragraph of the last block, not the one after it; release_memory computes
    // the size of its free block from that.
    s.end_of_memory = static_cast<uint16_t>(last.segment + last.size);
    return 0;
}

// Chooses memory from the top down until the request is met, because the child needs one
// contiguous free area ending at the end of memory. If even TRUX's own block does not yield
// enough, the run still goes ahead with what was found.
void select_blocks(uint16_t kilobytes_needed) {
    SwapState& s = swap_state;
    // A kilobyte is 64 paragraphs, and 4 KB plus the environment is added: 100 KB without an
    // environment gives 104 * 64 = 6656 paragraphs. Zero asks for as much as possible.
    uint32_t need32 = kilobytes_needed == 0
                          ? 0xFFFFu
                          : (static_cast<uint32_t>(kilobytes_needed) + 4u + s.environment_paras / 64u) * 64u;
    uint16_t need = min16(need32, 0xFFFF);
    s.partial = -1;
    s.total_paras = 0;
    bool stopped = false;
    for (int i = s.block_count - 1; i >= 1 && need; --i) {
        SwapBlock& b = s.blocks[i];
        if (b.size == 0) continue;
        if (b.size <= need) {
            need = static_cast<uint16_t>(need - b.size);
            // A free block reduces the need but not total_paras, since its contents are not saved.
            if (b.owner != 0) {
                b.disposition = BLOCK_WHOLE;
                s.total_paras = static_cast<uint16_t>(s.total_paras + b.size);
            }
            continue;
        }
        // This block alone covers the rest of the need. If it is free, nothing of it has to be
        // written, and the flag keeps TRUX's own block from being cut.
        stopped = true;
        if (b.owner == 0) break;
        b.disposition = BLOCK_PARTIAL;
        s.partial = i;
        s.partial_length = need;
        // Only the top is given up: a block of 1000h paragraphs with 400h needed keeps C00h, and
        // the written part starts C00h paragraphs into its data.
        s.partial_kept = static_cast<uint16_t>(b.size - need);
        s.partial_start = static_cast<uint16_t>(b.segment + 1 + s.partial_kept);
        s.total_paras = static_cast<uint16_t>(s.total_paras + need);
        need = 0;
        break;
    }
    if (stopped || need == 0) return;
    SwapBlock& own = s.blocks[0];
    // TRUX's own block is never written below the split point, because the PSP and the resident
    // area must stay in place while the child runs. A block that ends at or before the split
    // contributes nothing.
    uint32_t split = static_cast<uint32_t>(s.psp) + pc::kSplitPara;
    uint32_t block_end = static_cast<uint32_t>(own.segment) + 1u + own.size;
    uint16_t length = split < block_end ? min16(block_end - split, need) : 0;
    if (length == 0) return;
    own.disposition = BLOCK_PARTIAL;
    s.partial = 0;
    s.partial_length = length;
    s.partial_kept = static_cast<uint16_t>(own.size - length);
    s.partial_start = static_cast<uint16_t>(own.segment + 1 + s.partial_kept);
    s.total_paras = static_cast<uint16_t>(s.total_paras + length);
}

// Works on the linear address, so different segment:offset pairs for one handler give the same
// answer: 1234:0105 is paragraph 1244h. Needs the dispositions from select_blocks; kept and free
// blocks never match.
bool lies_in_written_memory(FarPtr handler) {
    const SwapState& s = swap_state;
    uint32_t para = handler.linear() >> 4;
    for (int i = 0; i < s.block_count; ++i) {
        const SwapBlock& b = s.blocks[i];
        uint32_t last = static_cast<uint32_t>(b.segment) + b.size + 1u;
        if (b.disposition == BLOCK_WHOLE && para >= b.segment && para <= last) return true;
        if (b.disposition == BLOCK_PARTIAL && para >= s.partial_start && para <= last) return true;
    }
    return false;
}

// 0, or the refusal (vector number in the high byte).
uint16_t check_vectors() {
    SwapState& s = swap_state;
    // Drops the redirected mark of an earlier run, which would otherwise make swap_restore_vectors
    // and the pass after the child act on a vector this run left alone.
    for (auto& p : s.policy) p = static_cast<uint16_t>(p & ~POLICY_RUN_TIME_BITS);
    for (int v = 0; v < 256; ++v) {
        uint16_t p = s.policy[v];
        bool redirect = (p & POLICY_ALWAYS_REDIRECT) != 0;
        if (!redirect && (p & POLICY_REDIRECT_INSIDE) && lies_in_written_memory(s.saved_vectors[v])) {
            // Vectors redirected earlier in this loop are not undone here; the redirect-pending
            // flag makes swap_common_exit do it. A refusal for vector 21h carries 21h in the high
            // byte.
            if (p & POLICY_REFUSE) return static_cast<uint16_t>((v << 8) | SWAP_VECTOR_INSIDE);
            redirect = true;
        }
        if (redirect) swap_redirect_vector(static_cast<uint8_t>(v));
    }
    return 0;
}

bool try_xms() {
    SwapState& s = swap_state;
    if (s.saved_vectors[0x2F].is_null()) return false;
    Regs r;
    r.ax = 0x4300;
    int2f(r);
    if (r.al() != 0x80) return false;
    r = Regs{};
    r.ax = 0x4310;
    int2f(r);
    s.xms_entry = FarPtr(r.es, r.bx);
    if (s.xms_entry.is_null()) return false;
    r = Regs{};
    // The result is ignored on purpose: function 00h returns the version in AX, while
    // swap_xms_call reports success only for AX = 1. The version is tested on the next line.
    swap_xms_call(0x00, r);
    if (r.ax < 0x0200) return false;
    r = Regs{};
    // Function 09h takes kilobytes; the extra one covers the remainder, so 6656 paragraphs ask for
    // 105 KB where 104 would just do.
    r.dx = static_cast<uint16_t>(s.total_paras / 64 + 1);
    if (!swap_xms_call(0x09, r)) return false;
    s.xms_handle = r.dx;
    s.storage = STORAGE_XMS;
    if (swap_xms_transfer(true)) return true;
    // The handle must be freed here, because the run goes on with EMS or disk and
    // swap_release_storage frees just the storage finally chosen.
    r = Regs{};
    r.dx = s.xms_handle;
    swap_xms_call(0x0A, r);
    s.storage = STORAGE_DISK;
    return false;
}

// Valid only after function 4E00h has filled ems_map; try_ems calls it solely on paths past that
// point.
void restore_ems_map() {
    Regs r;
    r.ax = 0x4E01;
    FarPtr map = swap_area_far(swap_area()->ems_map);
    r.ds = map.seg;
    r.si = map.off;
    swap_ems_call(r);
}

bool try_ems() {
    SwapState& s = swap_state;
    uint16_t driver = s.saved_vectors[0x67].seg;
    // An expanded memory driver is a device driver with its name at offset 0Ah of the segment that
    // vector 67h points to. Checking it first avoids calling INT 67h when something else owns the
    // vector.
    if (std::memcmp(pc::at(driver, 0x0A), "EMMXXXX0", 8) != 0) return false;
    Regs r;
    r.ax = 0x4000;
    if (swap_ems_call(r) != 0) return false;
    r = Regs{};
    r.ax = 0x4600;
    if (swap_ems_call(r) != 0 || r.al() < 0x32) return false;
    r = Regs{};
    // The page map is saved before the transfer maps anything, since another program may be using
    // the page frame.
    r.ax = 0x4E00;
    FarPtr map = swap_area_far(swap_area()->ems_map);
    r.es = map.seg;
    r.di = map.off;
    if (swap_ems_call(r) != 0) return false;
    r = Regs{};
    r.ax = 0x4100;
    if (swap_ems_call(r) != 0) {
        restore_ems_map();
        return false;
    }
    s.ems_frame = r.bx;
    r = Regs{};
    r.ax = 0x4300;
    // A page holds 1024 paragraphs, so 6656 take 7 pages; an exact multiple gets one spare.
    r.bx = static_cast<uint16_t>(s.total_paras / 1024 + 1);
    if (swap_ems_call(r) != 0) {
        restore_ems_map();
        return false;
    }
    s.ems_handle = r.dx;
    s.storage = STORAGE_EMS;
    if (swap_ems_transfer(true)) return true;
    r = Regs{};
    r.ax = 0x4500;
    r.dx = s.ems_handle;
    swap_ems_call(r);
    restore_ems_map();
    s.storage = STORAGE_DISK;
    return false;
}

// Attribute 27h also finds read-only, hidden and system files, but not directories. Any DOS error
// counts as "not there", and the DTA is overwritten.
bool file_exists_27(const char* path) { return dos_find_first(path, 0x27) == 0; }

void append_hex(char* to, uint8_t v) {
    static const char digits[] = "0123456789ABCDEF";
    to[0] = digits[v >> 4];
    to[1] = digits[v & 0x0F];
}

// A name of 8 hexadecimal digits from the time of day inside `dir`. When
// the clock gives the same name again (it has not moved on), the next
// number is taken, so the search ends however the clock behaves.
void generate_name(size_t insertion) {
    SwapState& s = swap_state;
    char* name = s.memory_file + insertion;
    uint32_t previous = 0;
    bool first = true;
    for (;;) {
        DosTime t = dos_get_time();
        // Seconds and hundredths come first: 12:34:56.78 gives 384E0C22.
        uint32_t v = (static_cast<uint32_t>(t.second) << 24) | (static_cast<uint32_t>(t.hundredths) << 16) |
                     (static_cast<uint32_t>(t.hour) << 8) | t.minute;
        if (!first && v == previous) v = previous + 1;
        first = false;
        previous = v;
        for (int i = 0; i < 4; ++i) append_hex(name + 2 * i, static_cast<uint8_t>(v >> (24 - 8 * i)));
        name[8] = 0;
        if (!file_exists_27(s.memory_file)) return;
    }
}

// One entry of the directory list as a full path in s.memory_file: 0, or
// SWAP_NO_PLACE when the path is too long.
uint16_t resolve_entry(const char* entry, size_t len) {
    SwapState& s = swap_state;
    uint8_t drive;
    if (len >= 2 && entry[1] == ':' && std::isalpha(static_cast<unsigned char>(entry[0]))) {
        drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(entry[0])) - 'A');
        entry += 2;
        len -= 2;
    } else {
        drive = dos_get_drive();
    }
    char rest[kMaxPathAfterDrive + 2];
    size_t n = 0;
    auto put = [&](const char* p, size_t k) {
        for (size_t i = 0; i < k; ++i) {
            if (n > kMaxPathAfterDrive) return false;
            rest[n++] = p[i];
        }
        return n <= kMaxPathAfterDrive;
    };
    bool ok = true;
    // A relative entry is completed with that drive's current directory: C:TMP in \WORK becomes
    // C:\WORK\TMP. The second backslash is added only between two non-empty parts, so the root
    // does not yield a doubled one.
    if (len == 0 || entry[0] != '\\') {
        char cwd[64] = {};
        if (dos_get_cwd(static_cast<uint8_t>(drive + 1), cwd) != 0) cwd[0] = 0;
        cwd[63] = 0;
        ok = put("\\", 1) && put(cwd, std::strlen(cwd));
        if (ok && cwd[0] && len) ok = put("\\", 1);
    }
    if (ok) ok = put(entry, len);
    if (!ok) return SWAP_NO_PLACE;
    s.memory_file[0] = static_cast<char>('A' + drive);
    s.memory_file[1] = ':';
    std::memcpy(s.memory_file + 2, rest, n);
    s.memory_file[2 + n] = 0;
    return 0;
}

// Creates the memory file at the first usable place of the list; 0 and the
// open handle, or the status.
uint16_t create_memory_file(uint16_t& handle) {
    SwapState& s = swap_state;
    // Holds the reason the latest entry was skipped, which is what the caller gets when the list
    // runs out. An empty list gives SWAP_NO_PLACE.
    uint16_t status = SWAP_NO_PLACE;
    const char* p = s.directory_list;
    while (*p) {
        while (*p == '\r' || *p == '\n') ++p;
        const char* entry = p;
        while (*p && *p != ';') ++p;
        size_t len = static_cast<size_t>(p - entry);
        if (*p == ';') ++p;
        while (len && (entry[len - 1] == '\r' || entry[len - 1] == '\n')) --len;
        if (len == 0) continue;

        if (uint16_t e = resolve_entry(entry, len)) return e;
        char* full = s.memory_file;
        size_t full_len = std::strlen(full);
        uint8_t drive = static_cast<uint8_t>(full[0] - 'A');
        bool root = full_len == 3;
        bool trailing = full[full_len - 1] == '\\';

        EntryClass cls;
        if (root) {
            cls = CLASS_DIRECTORY;
        } else {
            // The search needs the name without its final backslash; it is put back at once
            // because the later steps build on the full path.
            if (trailing) full[full_len - 1] = 0;
            uint16_t e = dos_find_first(full, 0x17);
            const DosFindData& found = swap_area()->dta;
            if (trailing) full[full_len - 1] = '\\';
            if (e == 0 && (found.attr & ATTR_DIRECTORY)) {
                cls = CLASS_DIRECTORY;
            } else if (trailing) {
                status = SWAP_NO_PLACE;
                continue;
            } else if (e == 0 || e == DOSERR_NO_MORE_FILES) {
                cls = CLASS_NAMED;
            } else if (e == DOSERR_FILE_NOT_FOUND) {
                cls = CLASS_NEW;
            } else {
                status = SWAP_NO_PLACE;
                continue;
            }
        }

        uint16_t spc = 0, free_clusters = 0, bytes_per_sector = 0, total_clusters = 0;
        dos_free_space(static_cast<uint8_t>(drive + 1), spc, free_clusters, bytes_per_sector, total_clusters);
        if (spc == 0xFFFF) {
            status = SWAP_INVALID_DRIVE;
            continue;
        }
        // Counted in paragraphs to compare with total_paras: 512-byte sectors, 4 per cluster and
        // 1000 free clusters give 32 * 4 * 1000 = 128000. The 64-bit product cannot overflow.
        uint64_t free_paras = static_cast<uint64_t>(bytes_per_sector / 16u) * spc * free_clusters;
        if (free_paras < s.total_paras) {
            status = SWAP_DISK_FULL;
            continue;
        }
        if (cls == CLASS_NAMED && file_exists_27(full)) {
            status = SWAP_FILE_EXISTS;
            continue;
        }
        if (cls == CLASS_DIRECTORY) {
            if (!trailing) {
                full[full_len++] = '\\';
                full[full_len] = 0;
            }
            generate_name(full_len);
        }
        if (uint16_t e = dos_create(full, 0, handle)) {
            if (cls != CLASS_NAMED) return e;
            status = SWAP_NO_PLACE;
            continue;
        }
        s.memory_file_created = true;
        s.memory_file_drive = full[0];
        return 0;
    }
    return status;
}

uint16_t write_disk_image() {
    SwapState& s = swap_state;
    uint16_t handle = 0;
    if (uint16_t e = create_memory_file(handle)) return e;
    s.storage = STORAGE_DISK;
    // The file is the bare regions in swap_for_each_region order, without a header, so
    // read_disk_image must walk the same unchanged block list. Chunks keep the byte count within
    // 16 bits: 6656 paragraphs go out as 4032 and 2624.
    bool ok = swap_for_each_region([handle](uint16_t seg, uint16_t paras) {
        while (paras) {
            uint16_t chunk = paras < kDiskChunkParas ? paras : kDiskChunkParas;
            uint16_t bytes = static_cast<uint16_t>(chunk * 16u), done = 0;
            // A short write is a full disk: the image would not come back whole.
            if (dos_write(handle, pc::at(seg, 0), bytes, done) != 0 || done != bytes) return false;
            seg = static_cast<uint16_t>(seg + chunk);
            paras = static_cast<uint16_t>(paras - chunk);
        }
        return true;
    });
    if (!ok) (void)dos_close(handle);  // the failed write is what is reported
    // The handle is closed exactly once: after a failed write by the line above, otherwise here,
    // where a failing close also counts as a write error.
    if (!ok || dos_close(handle) != 0) {
        (void)dos_delete(s.memory_file);  // the failed write is what is reported
        s.memory_file_created = false;
        return SWAP_WRITE_ERROR;
    }
    return 0;
}

uint16_t write_image() {
    SwapState& s = swap_state;
    if (s.total_paras == 0) return 0;
    // Set before the attempts and cleared if all fail. With nothing to write it stays false, and
    // read_image_back and swap_release_storage then do nothing.
    s.image_written = true;
    if (s.xms_allowed && try_xms()) return 0;
    if (s.ems_allowed && try_ems()) return 0;
    uint16_t e = write_disk_image();
    if (e) s.image_written = false;
    return e;
}

uint16_t save_psp_fields() {
    SwapState& s = swap_state;
    s.job_file_table_size = 0;
    if (s.dos_major < 3) return 0;
    std::memcpy(s.psp_fields, pc::at(s.psp, 0x2E), sizeof s.psp_fields);
    uint16_t size = pc::rd16(pc::linear(s.psp, 0x32));
    if (size > sizeof s.job_file_table) return SWAP_JFT_TOO_LARGE;
    FarPtr table(pc::rd16(pc::linear(s.psp, 0x36)), pc::rd16(pc::linear(s.psp, 0x34)));
    // A table reaching past the end of memory is not copied; the size stays 0, which makes
    // put_back_psp_fields skip it.
    if (size && table.linear() + size <= pc::kMemorySize) {
        std::memcpy(s.job_file_table, pc::at(table.linear()), size);
        s.job_file_table_size = size;
    }
    return 0;
}

}  // namespace

void swap_allow_ems(int allow) {
    swap_state.ems_allowed = allow != 0;
}

void swap_allow_xms(int allow) {
    swap_state.xms_allowed = allow != 0;
}

void swap_restore_directory(int restore) {
    swap_state.restore_directory = restore != 0;
}

uint16_t swap_child_exit_code() {
    // FFFFh unless the last run counted at least two terminate calls. It is then the code of the
    // last but one, since the command processor itself ends last.
    return swap_state.exit_code;
}

void swap_set_environment(const char* const* strings) {
    SwapState& s = swap_state;
    s.custom_environment = false;
    s.environment_bytes = 0;
    if (!strings) return;
    uint32_t total = 0;
    for (const char* const* p = strings; *p; ++p) {
        size_t len = strnlen(*p, kEnvironmentStringLimit);
        if (len == kEnvironmentStringLimit) return;
        // When the buffer is full copying stops but counting goes on, so the total exceeds what
        // release_memory accepts and no truncated environment is ever built.
        if (total + len + 1 <= sizeof s.environment) std::memcpy(s.environment + total, *p, len + 1);
        total += static_cast<uint32_t>(len + 1);
    }
    s.custom_environment = true;
    s.environment_bytes = total;
}

uint16_t swap_run(const char* directories, uint16_t kilobytes_needed, const char* command) {
    SwapState& s = swap_state;
    swap_area();
    s.psp = dos_get_psp();
    s.exit_code = 0xFFFF;
    s.terminations = 0;
    s.last_code = s.previous_code = 0;
    s.redirect_pending = false;
    s.irq_masked = false;
    s.image_written = false;
    s.memory_file_created = false;
    s.memory_file[0] = 0;
    s.exec_result = 0;

    s.dos_major = static_cast<uint8_t>(dos_version() & 0xFF);
    // Strings that did not fit the copy make the block too big to build.
    s.environment_paras = 0;
    if (s.custom_environment) {
        // The extra paragraph guarantees room for the closing zero: 31 bytes take 2 paragraphs, 32
        // take 3.
        uint32_t paras = s.environment_bytes / 16u + 1u;
        s.environment_paras = min16(paras, 0xFFFF);
    }
    // Must precede every redirect: these values are what check_vectors tests, what the driver
    // checks read and what swap_restore_vectors puts back.
    for (int v = 0; v < 256; ++v) s.saved_vectors[v] = dos_get_vector(static_cast<uint8_t>(v));
    s.indos = dos_indos_address();
    s.saved_dta = dos_get_dta();
    dos_set_dta(swap_area_far(&swap_area()->dta));

    bios_get_mode(s.video_mode, s.video_columns, s.video_page);
    bios_get_cursor(s.video_page, s.cursor_row, s.cursor_col, s.cursor_start, s.cursor_end);
    uint8_t mode = s.video_mode & 0x7F;
    if (mode <= 3) bios_set_cursor_shape(0x06, 0x07);
    else if (mode == 7) bios_set_cursor_shape(0x0C, 0x0D);

    if (!find_comspec()) return swap_common_exit(SWAP_NO_COMMAND_PROCESSOR);
    build_tail(command);

    size_t n = directories ? strnlen(directories, kDirectoryListChars) : 0;
    std::memcpy(s.directory_list, directories ? directories : "", n);
    s.directory_list[n] = 0;

    if (uint16_t e = walk_chain()) return swap_common_exit(e);
    // The order is fixed: the selection needs the walked chain, the vector check needs the
    // selection, and the image is written only once no vector refuses the run.
    select_blocks(kilobytes_needed);
    if (uint16_t e = check_vectors()) return swap_common_exit(e);
    if (uint16_t e = write_image()) return give_up(e);
    dos_disk_reset();
    if (uint16_t e = save_psp_fields()) return give_up(e);
    return swap_run_child();
}
