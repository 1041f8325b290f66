#include "startup/startup.h"

#include <cstring>

#include "pc/dos_files.h"
#include "startup/config.h"

const char kProgramVersion[] = "TRUX 10.8";

char program_dir[80];
uint8_t startup_drive;
char startup_cwd[80];
char startup_cwd_path[80];
int current_drive;
int extraction_drive;
char config_path[80];
char work_dir[80];
char work_dir_parent[80];
bool work_dir_from_env;
char work_dir_wildcard[84];
char response_list_path[84];
char extraction_dir[80];
char option_extract_dir[80];
char startup_spec[84];
char default_mask_name[9];
char default_mask_ext[5];
char startup_macro_file[80];
bool lcd_mode;
bool four_dos_descriptions;
bool four_dos_present;
char trace_setting[4] = "N";
char comspec[80];
char scan_log_name[80];
bool authenticity_on;
int cpu_type = 486;
int screen_rows = 25;
int screen_bytes = 25 * 160;
int list_first_row = 4;
int list_last_row = 23;
int list_height = 20;
int screen_last_row = 24;
int dos_window_bottom = 23;
int startup_rows = 25;
uint32_t initial_free_memory;
uint32_t free_memory;
FarPtr file_table_area[2];
FarPtr dos_screen_save;
FarPtr screen_buffers[2];
char screen_store;
UserMenuEntry user_menu[kUserMenuEntries];
int user_menu_count;
char printer_names[3][26];
char printer_device[5] = "lpt1";
char help_file_path[80];
const char* current_help_topic;
bool quit_to_extraction_dir;

void copy_text(char* dst, size_t size, const char* src) {
    if (size == 0) return;
    size_t n = strnlen(src, size - 1);
    std::memmove(dst, src, n);
    dst[n] = 0;
}

bool startup_dir_exists(const char* path) {
    if (std::strlen(path) == 3 && path[1] == ':' && path[2] == '\\') return true;
    uint8_t attr = 0;
    return dos_get_attr(path, attr) == 0 && (attr & ATTR_DIRECTORY);
}

void startup_take_extraction_dir() {
    if (extraction_dir[0] && extraction_dir[1] == ':') {
        char d = extraction_dir[0];
        if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
        if (d >= 'A' && d <= 'Z') extraction_drive = d - 'A';
    }
}

int startup_init() { return 0; }
void startup_exit_routine() {}
void out_of_memory_report() {}
int path_search(const char*, char*, int) { return 0; }
