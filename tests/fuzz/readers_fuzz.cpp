// Fuzz target: identification and the directory readers on arbitrary bytes.
// Each input becomes a file in a scratch directory that the model's drive C:
// reaches; it is identified and read with the kind's reader, as the browser
// does, and read once more by the ZIP, backup-set and ARJ readers directly.
// Any crash, overread (AddressSanitizer) or undefined behaviour is a find.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "archive/read_archive.h"
#include "archive/readers.h"
#include "pc/host/backend.h"
#include "pc/dos/dos_files.h"
#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "ui/video_state.h"

namespace {

std::string host_file;
std::string dos_file;

void set_up() {
    char tmpl[] = "/tmp/trux-fuzz-XXXXXX";
    char* dir = mkdtemp(tmpl);
    if (!dir) std::abort();
    host_file = std::string(dir) + "/IN.BIN";
    std::ofstream(host_file, std::ios::binary).put('x');
    pc::boot_for_tests();
    video_state = VideoState{};
    vid_detect();
    vid_set_layout(false);
    // Disk prompts are answered at once.
    pc::headless()->on_starved = [] { pc::key_stuff(0x1C0D); };
    if (!reader_buffer_init() || !read_archive_tables(60, 10)) std::abort();
    dos_file = pc::dos_path_of_host(host_file);
    if (dos_file.empty()) std::abort();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(host_file).parent_path(), ec);
    });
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
    {
        std::ofstream out(host_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    file_mask[0] = 0;
    archive_notice = 0;
    not_dos_names = 0;
    const char* path = dos_file.c_str();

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
