// The configuration block in TRUX's data segment, its built-in default
// image, and writing it back to trux.cfg.
#include "config/config_block.h"

#include <cstddef>
#include <cstring>

#include "config/archivers.h"
#include "config/compression.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"

namespace {

// A text field of the image: the text, cut to the field, NUL-filled.
template <size_t N>
void put(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, strnlen(text, N - 1));
}

ConfigBlock make_default_image() {
    ConfigBlock c;
    std::memset(&c, 0, sizeof c);
    put(c.opening_marker, "XXQOVXX");
    c.list_colour = 0x1F;
    c.prompt_colour = 0x70;
    c.dos_screen_colour = 0x0B;
    c.status_colour = 0x30;
    c.message_colour = 0x5E;
    c.dialog_colour = 0x70;
    c.file_list_colour = 0x1F;
    c.second_window_colour = 0x70;
    c.selection_colour = 0x39;
    c.pick_colour = 0x30;
    c.pick_selection_colour = 0x71;
    put(c.pkzip_program, "PKZIP.EXE");
    put(c.pkunzip_program, "PKUNZIP.EXE");
    c.work_drive = 'X';
    c.members_per_archive = 200;
    c.files_per_directory = 200;
    c.dir_sort_key = 'E';
    put(c.startup_spec, "$.$");
    c.screen_lines = 25;
    put(c.external_viewer, "LIST.COM");
    put(c.pkunpak_program, "PKunpak.exe");
    put(c.pkpak_program, "PKpak.EXE");
    c.zip_compression = '0';
    c.arj_compression = '0';
    c.enter_views_internally = 'Y';
    c.pkzip_version = 110;
    c.page_for_shell = 'N';
    c.mouse = 'N';
    put(c.lha_program, "LHA.exe");
    c.dos_shell_allowed = 'Y';
    put(c.archive_extensions, ".ZIP,.ARC,.LZH,.ZOO,.PAK,.SDN,.ARJ,.SQZ,.UC2,.HAP,.RAR");
    c.title_colour = 0x5F;
    put(c.zoo_program, "zoo.exe");
    c.page_for_dir_programs = 'Y';
    put(c.pak_program, "pak.exe");
    c.reserved_1027 = 50;
    c.reserved_1031 = 'Y';
    c.bright_backgrounds = 'N';
    c.config_version = 108;
    c.clock_colour = 0x70;
    c.lha_version = 211;
    put(c.arj_program, "ARJ.EXE");
    c.reserved_1199 = 212;
    put(c.swap_dirs, "C:\\");
    c.keep_dos_screen = 'Y';
    c.swap_to_ems = 'N';
    c.confirm_overwrite = 'Y';
    c.mouse_soft_reset = 'N';
    c.scan_scope = 'E';
    c.zoo_version = 210;
    c.memory_use[0] = ' ';
    c.memory_use[1] = ' ';
    c.swap_to_xms = 'N';
    c.page_for_viewer = 'Y';
    c.description_layout = '2';
    c.keep_archive_date = 'Y';
    c.pkzip_memory_1 = 'N';
    c.pkzip_memory_2 = 'N';
    c.pkzip_memory_3 = 'N';
    put(c.zip_sfx_program, "zip2exe.exe");
    put(c.sqz_program, "sqz.exe");
    c.sqz_version = 1082;
    c.dir_name_slots = '2';   // 50
    c.dos_window_colour = 0x2F;
    c.pkunzip_version = 110;
    c.cursor_follows = 'N';
    c.ctrl_break_intercept = 'N';
    c.printer_port = '1';
    c.descriptions_with_details = 'N';
    c.view_through_4dos = 'N';
    c.scan_swap_threshold = 400000;
    c.release_idle_time = 'Y';
    c.reserved_1469 = 'D';
    c.initial_sort_direction = 'D';
    put(c.uc_program, "uc.exe");
    c.esc_quits_dir_browser = 'N';
    c.uc2_compression = '0';
    c.name_sort_direction = 'A';
    c.ext_sort_direction = 'A';
    c.date_sort_direction = 'A';
    c.size_sort_direction = 'A';
    c.path_sort_direction = 'A';
    c.ask_save_edited = 'Y';
    put(c.hap_program, "hap.exe");
    put(c.pah_program, "pah.exe");
    c.hap_version = 300;
    c.uc2_version = 100;
    c.use_alt_zip = 'N';
    put(c.rar_program, "rar.exe");
    c.rar_compression = '0';
    c.dir_picker_entries = 100;
    c.menu_colour = 0x71;
    c.description_length = 20;
    c.clean_description = 0;
    put(c.closing_marker, "XXQOVXX");
    return c;
}

const ConfigBlock kDefaultImage = make_default_image();

// The block in the data segment; made again after every boot.
FarPtr block_ptr;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { block_ptr = FarPtr(); });

}  // namespace

const ConfigBlock& cfg_default_image() { return kDefaultImage; }

ConfigBlock& cfg() {
    config_static_data();
    return *dos_ref<ConfigBlock>(block_ptr);
}

// The data-segment records of the configuration are made again after every
// boot (a boot clears the PC's memory): the block first, then the archiver
// strings and table and the compression lists that point into it.
void config_static_data() {
    if (!block_ptr.is_null()) return;
    block_ptr = pc::static_alloc(sizeof(ConfigBlock));
    std::memcpy(block_ptr.host(), &kDefaultImage, sizeof(ConfigBlock));
    cmp_make_static();
    arc_make_static();
}

char cfg_sort_direction(char key) {
    const ConfigBlock& c = cfg();
    switch (key) {
    case 'N': return c.name_sort_direction;
    case 'E': return c.ext_sort_direction;
    case 'D': return c.date_sort_direction;
    case 'S': return c.size_sort_direction;
    case 'P': return c.path_sort_direction;
    case 'T': return 'D';
    default: return 'A';
    }
}

int cfg_save() {
    uint16_t h = 0;
    if (dos_create("trux.cfg", 0, h) != 0) return 1;
    uint16_t done = 0;
    // A short write is not reported (Alt-W, the one caller, reports nothing either way).
    (void)dos_write(h, &cfg(), sizeof(ConfigBlock), done);
    (void)dos_close(h);  // the writes went to the host file as made: its close has nothing left to fail on
    return 0;
}

