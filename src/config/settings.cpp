/*
 * Holds the starting values of the run's settings, in force until cfg_repair derives others from
 * the configuration block.
 */
#include "config/settings.h"

int files_per_directory = 200;
int members_per_archive = 200;
int dir_name_slot_count = 50;
int screen_lines_wanted = 25;
char work_drive_letter = 0;
char member_sort_key = 0;
char dir_sort_key = 'E';
bool mouse_init_wanted = false;
bool mouse_use_soft_reset = false;
int dir_program_exec_type = 3;
char scan_scope_preselect = 0;
bool swap_ems_allowed = false;
bool swap_xms_allowed = false;

