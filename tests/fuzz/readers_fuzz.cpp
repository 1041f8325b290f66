// Fuzz target: identification and the directory readers on arbitrary bytes.
// Each input becomes a file on a drive held in memory, written through the
// DOS file services; it is identified and read with the kind's reader, as
// the browser does, and read once more by the ZIP, backup-set and ARJ
// readers directly. No host file is made or read, so nothing another
// program does can change what an input does. Any crash, overread
// (AddressSanitizer) or undefined behaviour is a find.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "archive/read_archive.h"
#include "archive/readers.h"
#include "pc/bios/keyboard.h"
#include "pc/host/backend.h"
#include "ui/video_state.h"

#include "fuzz_input.h"

namespace {

const char kInput[] = "M:\\IN.BIN";

void set_up() {
    boot_with_memory_drive();
    video_state = VideoState{};
    vid_detect();
    vid_set_layout(false);
    // Disk prompts are answered at once.
    pc::headless()->on_starved = [] { pc::key_stuff(0x1C0D); };
    if (!reader_buffer_init() || !read_archive_tables(60, 10)) std::abort();
}

void check_table() {
    if (members.last_index < -1 || members.last_index > members.capacity - 2) std::abort();
    if (std::strlen(archive_comment) > 256) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        set_up();
        ready = true;
    }
    put_input(kInput, data, size);
    file_mask[0] = 0;
    archive_notice = 0;
    not_dos_names = 0;
    const char* path = kInput;

    int kind = identify_archive(path);
    if (kind != KIND_OPEN_FAILED && kind != KIND_UNKNOWN) {
        int r = read_archive(path, kind);
        if (r < 0 || r > 4) std::abort();
        check_table();
    }
    int r = read_zip(path, 0);
    if (r != 0 && r != 2 && r != 4) std::abort();
    check_table();
    r = read_zip_backup(path, 0);
    if (r < 0 || r > 4 || r == 3) std::abort();
    check_table();
    uint32_t offset = 0;
    r = read_arj(path, offset);
    if (r != 0 && r != 1 && r != 4) std::abort();
    check_table();
    offset = 1;
    read_arj(path, offset);
    return 0;
}
