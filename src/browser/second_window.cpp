// Tab in the archive browser: a directory list beside the member list,
// for looking only.
#include "browser/second_window.h"

#include <algorithm>
#include <cstring>

#include "browser/browser_state.h"
#include "browser/op_dialog.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "dirbrowse/dir_view.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "ui/format.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

int second_window_command() {
    char shown[kPathSize];
    op_archive_dir(shown, sizeof shown);
    char spec[kDirSpecSize];
    // The prompt starts from the archive's directory and fills spec; a nonzero answer leaves
    // before any state is touched, so nothing needs putting back.
    if (second_window_prompt(shown, spec) != 0) return 1;

    // dir_mode_flag is shared with the directory browser, so the value from before the call is put
    // back once the window closes.
    char saved_flag = dir_mode_flag;
    int result = dir_browse(file_table(1), files_per_directory, DIR_SECOND_WINDOW, spec,
                            colour_attr(cfg().second_window_colour), 1, 39, screen_last_row - 16);
    dir_mode_flag = saved_flag;
    if (result == DIR_QUIT) rt_exit(0);
    // Only reached when the program goes on: DIR_QUIT has already ended it.
    change_dir(startup_cwd);
    return 1;
}
