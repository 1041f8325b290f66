#include "startup/config.h"

#include <cstddef>
#include <cstring>

#include "config/archivers.h"
#include "config/compression.h"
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

bool is_yn(char c) { return c == 'Y' || c == 'N'; }
void repair_yn(char& field, char fallback) {
    if (!is_yn(field)) field = fallback;
}

// Every string field ends inside its width: a file whose field has no NUL
// gets one in the field's last byte (always 0 in a well-formed file, so a
// sound block is not changed).
void terminate_string_fields(ConfigBlock& c) {
    char* fields[] = {c.pkzip_program,   c.pkunzip_program, c.startup_spec,       c.external_editor,
                      c.external_viewer, c.pkunpak_program, c.pkpak_program,      c.lha_program,
                      c.archive_extensions, c.archiver_work_drive, c.zoo_program, c.pak_program,
                      c.virus_scanner,   c.extraction_dir,  c.arj_program,        c.swap_dirs,
                      c.zip_sfx_program, c.sqz_program,     c.uc_program,         c.hap_program,
                      c.pah_program,     c.rar_program};
    size_t widths[] = {sizeof c.pkzip_program,   sizeof c.pkunzip_program, sizeof c.startup_spec,
                       sizeof c.external_editor, sizeof c.external_viewer, sizeof c.pkunpak_program,
                       sizeof c.pkpak_program,   sizeof c.lha_program,     sizeof c.archive_extensions,
                       sizeof c.archiver_work_drive, sizeof c.zoo_program, sizeof c.pak_program,
                       sizeof c.virus_scanner,   sizeof c.extraction_dir,  sizeof c.arj_program,
                       sizeof c.swap_dirs,       sizeof c.zip_sfx_program, sizeof c.sqz_program,
                       sizeof c.uc_program,      sizeof c.hap_program,     sizeof c.pah_program,
                       sizeof c.rar_program};
    static_assert(sizeof fields / sizeof fields[0] == sizeof widths / sizeof widths[0]);
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) fields[i][widths[i] - 1] = 0;
}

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
    terminate_string_fields(c);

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

    // Numbers out of their ranges take their defaults.
    if (c.dir_picker_entries < 100 || c.dir_picker_entries > 500) c.dir_picker_entries = 100;
    if (c.scan_swap_threshold > 500000u || c.scan_swap_threshold < 200000u) c.scan_swap_threshold = 4000000u;

    // Y/N switches: anything else takes the default.
    repair_yn(c.release_idle_time, 'Y');
    repair_yn(c.view_through_4dos, 'N');
    repair_yn(c.descriptions_with_details, 'N');
    repair_yn(c.ctrl_break_intercept, 'N');
    repair_yn(c.enter_views_internally, 'Y');
    if (c.description_layout != '1' && c.description_layout != '2') c.description_layout = '2';
    repair_yn(c.keep_archive_date, 'Y');
    cursor_tracking = c.cursor_follows == 'Y' ? 1 : 0;

    // The mouse, and the fields that only matter with one.
    if (c.mouse != 'N' && c.mouse != 'n') {
        repair_yn(c.clean_description, 'N');
        repair_yn(c.page_for_dir_programs, 'Y');
        dir_program_exec_type = c.page_for_dir_programs == 'N' ? 2 : 3;
        if (dos_get_vector(0x33).is_null()) {
            c.mouse = 'N';
        } else {
            mouse_init_wanted = true;
            mouse_use_soft_reset = c.mouse_soft_reset == 'Y' || c.mouse_soft_reset == 'y';
        }
    }

    // How far memory use goes is worked out again at every start.
    c.memory_use_end = 0;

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
    if (c.dos_window_colour == 0) c.dos_window_colour = 0x70;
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
