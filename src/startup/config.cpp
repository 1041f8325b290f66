#include "startup/config.h"

#include <cstddef>
#include <cstring>

#include "config/archivers.h"
#include "config/compression.h"
#include "config/config_fields.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_console.h"
#include "pc/dos/dos_files.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "startup/startup.h"
#include "ui/paths.h"
#include "ui/strings.h"
#include "ui/video_state.h"

namespace {

// A drive exists when DOS lets it be made current and can tell its current
// directory (a letter that names no drive of this machine answers like an
// empty drive, and a work directory there could not be made).
bool drive_selectable(char letter) {
    if (letter < 'A' || letter > 'Z') return false;
    uint8_t here = dos_get_drive();
    uint8_t want = static_cast<uint8_t>(letter - 'A');
    dos_set_drive(want);
    bool ok = dos_get_drive() == want;
    dos_set_drive(here);
    char cwd[68];
    return ok && dos_get_cwd(static_cast<uint8_t>(want + 1), cwd) == 0;
}

void append_env_dir(char* list, size_t width, const char* name) {
    const char* v = rt_getenv(name);
    if (!v) return;
    size_t have = std::strlen(list);
    size_t add = std::strlen(v);
    if (have + add >= 40 || have + 1 + add >= width) return;
    list[have] = ';';
    std::memcpy(list + have + 1, v, add + 1);
}

}  // namespace

int cfg_load(const char* path) {
    uint16_t h = 0;
    if (dos_open(path, OPEN_READ, h) != 0) return 1;
    ConfigBlock tmp;
    uint16_t got = 0;
    uint16_t err = dos_read(h, &tmp, sizeof tmp, got);
    (void)dos_close(h);  // only read from: its close has nothing to report
    if (err != 0 || got != sizeof tmp) return 1;
    std::memcpy(&cfg(), &tmp, sizeof tmp);
    return 0;
}

void cfg_check(const char* path) {
    ConfigBlock& c = cfg();
    if (c.config_version < 101) {
        dos_puts("TRUX.CFG has not been updated for this version of TRUX.\n");
        dos_puts("Run the truxcfg program to write a new one (truxcfg init)\n");
        dos_puts("and to set any options again (truxcfg set).\n");
        rt_exit(1);
    }
    bool open_ok = std::memcmp(c.opening_marker, "XXQOVXX", 8) == 0;
    bool close_ok = std::memcmp(c.closing_marker, "XXQOVXX", 8) == 0 ||
                    std::memcmp(c.closing_marker, "XXQOVXL", 8) == 0;
    if (!open_ok || !close_ok) {
        dos_puts("Configuration file ");
        dos_puts(path);
        dos_puts(" is corrupt\n");
        rt_exit(1);
    }
}

void cfg_repair() {
    ConfigBlock& c = cfg();
    // What the block alone decides (texts, ranges, Y/N switches, the mouse
    // rule's fields, the terminator, the DOS window colour, the PKUNZIP
    // version, the alternative-ZIP switch, the compression digits) is the
    // configuration program's own rule too.
    cfg_repair_block(c);

    // The archivers' work drive, also handed to them through PKTMP.
    char d = c.archiver_work_drive[0];
    std::memset(c.archiver_work_drive, 0, sizeof c.archiver_work_drive);
    if (drive_selectable(d)) {
        c.archiver_work_drive[0] = d;
        c.archiver_work_drive[1] = ':';
    }
    if (!rt_getenv("PKTMP") && c.archiver_work_drive[0]) {
        char env[16] = "PKTMP=";
        std::strcat(env, c.archiver_work_drive);
        rt_putenv(env);
    }

    cursor_tracking = c.cursor_follows == 'Y' ? 1 : 0;

    // The mouse, and the fields that only matter with one.
    mouse_init_wanted = false;
    mouse_use_soft_reset = false;
    if (c.mouse != 'N' && c.mouse != 'n') {
        dir_program_exec_type = c.page_for_dir_programs == 'N' ? 2 : 3;
        if (dos_get_vector(0x33).is_null()) {
            c.mouse = 'N';
        } else {
            mouse_init_wanted = true;
            mouse_use_soft_reset = c.mouse_soft_reset == 'Y' || c.mouse_soft_reset == 'y';
        }
    }

    // Extraction directory: TRUXEX, then the configuration, then /E.
    extraction_dir[0] = 0;
    if (const char* ex = rt_getenv("TRUXEX")) copy_text(extraction_dir, sizeof extraction_dir, ex);
    if (c.extraction_dir[0] && std::strcmp(c.extraction_dir, "*") != 0)
        copy_text(extraction_dir, sizeof extraction_dir, c.extraction_dir);
    if (option_extract_dir[0] && startup_dir_exists(option_extract_dir)) {
        copy_text(extraction_dir, sizeof extraction_dir, option_extract_dir);
        if (std::strcmp(c.extraction_dir, "*") == 0) std::memset(c.extraction_dir, 0, sizeof c.extraction_dir);
    }
    take_extraction_dir();

    // Colours and the settings taken into use.
    members_per_archive = static_cast<int16_t>(uint16_t(c.members_per_archive));
    files_per_directory = static_cast<int16_t>(uint16_t(c.files_per_directory));
    dir_name_slot_count = c.dir_name_slots < 10 ? 10 : c.dir_name_slots;
    screen_lines_wanted = static_cast<int16_t>(uint16_t(c.screen_lines));
    work_drive_letter = drive_selectable(c.work_drive) ? c.work_drive : 0;
    video_state.win_style_base = c.window_effect == 1 ? 10 : 0;
    if (c.cursor_preserving_output == 1) video_state.bios_output = 1;
    if (c.black_and_white == 1) video_state.mono_forced = 1;

    // The archiver definitions of the configured versions.
    arc_apply_versions();

    // The scope the virus-scan question starts from.
    scan_scope_preselect = (c.scan_scope == 'A' || c.scan_scope == 'E') ? c.scan_scope : 0;

    // Compression factors.
    cmp_apply_config();

    // Sort keys.
    member_sort_key = (c.member_sort_key == 'X' || c.member_sort_key == 'U') ? 0 : c.member_sort_key;
    dir_sort_key = c.dir_sort_key;

    // Target types for conversion and creation.
    cmp_build_target_types();

    // Swap directories.
    append_env_dir(c.swap_dirs, sizeof c.swap_dirs, "TMP");
    append_env_dir(c.swap_dirs, sizeof c.swap_dirs, "TEMP");

    // Where the swapping executor may put TRUX.
    swap_ems_allowed = c.swap_to_ems == 'Y';
    swap_xms_allowed = c.swap_to_xms == 'Y';
}

void cfg_validate(const char* path) {
    cfg_check(path);
    cfg_repair();
}

void cfg_use_mono_palette() {
    ConfigBlock& c = cfg();
    c.list_colour = 0x07;
    c.prompt_colour = 0x70;
    c.dos_screen_colour = 0x07;
    c.status_colour = 0x70;
    c.message_colour = 0x70;
    c.dialog_colour = 0x70;
    c.file_list_colour = 0x07;
    c.second_window_colour = 0x70;
    c.selection_colour = 0x70;
    c.pick_colour = 0x07;
    c.pick_selection_colour = 0x70;
    c.title_colour = 0x70;
    c.clock_colour = 0x0F;
    c.menu_colour = 0x0F;
    c.dos_window_colour = 0x07;
}
