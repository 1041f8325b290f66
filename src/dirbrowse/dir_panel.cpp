// The figures around the directory list: the free-space line under it, the
// environment panel in the right half, and the scroll bar on its border.
#include <cstring>

#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "exec/disk_info.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "ui/format.h"
#include "ui/screen.h"
#include "ui/video_state.h"
#include "ui/window.h"

char dir_panel_drive = 0;
bool dir_refresh_free = false;
bool dir_refresh_panel = false;

namespace {

// Free and used bytes of a drive ('A' ...); both 0 for a drive that does
// not answer.
void measure(char drive, uint32_t& free_bytes, uint32_t& used_bytes) {
    DiskFigures f;
    if (drive >= 'A' && drive <= 'Z') disk_measure(drive - 'A' + 1, f);
    free_bytes = f.free_bytes;
    used_bytes = f.used_bytes;
}

bool floppy(char drive) { return drive == 'A' || drive == 'B'; }

// What the free-space line last showed.
struct Kept {
    char drive = 0;
    uint32_t free_bytes = 0;
    uint32_t used_bytes = 0;
};
Kept line_kept;
Kept panel_kept;

// A directory in 35 columns: a longer one keeps its first two characters,
// then "..", then its last 31.
void shorten35(const char* path, char* out) {
    size_t n = std::strlen(path);
    if (n <= 35) {
        std::memcpy(out, path, n + 1);
        return;
    }
    out[0] = path[0];
    out[1] = path[1];
    out[2] = out[3] = '.';
    std::memcpy(out + 4, path + n - 31, 32);
}

int panel_top() { return screen_last_row - 10; }

void panel_space_line(bool whole) {
    char drive = dir_panel_drive;
    if (!floppy(drive) || whole || drive != panel_kept.drive || panel_kept.free_bytes == 0 || dir_refresh_panel) {
        measure(drive, panel_kept.free_bytes, panel_kept.used_bytes);
        panel_kept.drive = drive;
    }
    int colour = cfg().list_colour;
    int t = panel_top();
    scr_puts(t + 5, 41, colour, "AVAILABLE SPACE ON");
    // Thirteen columns hold the largest figure with its separators and end
    // where the limits below end, at the frame.
    scr_printf(t + 5, 60, colour, "%c: =%,13lu", drive ? drive : ' ',
               static_cast<unsigned long>(panel_kept.free_bytes));
}

void panel_memory() {
    if (dir_depth != 1 || cursor_tracking) return;
    scr_printf(6, 48, cfg().list_colour, "[mem-avail=%,8.8lu]", static_cast<unsigned long>(dos_coreleft()));
}

void panel_extraction_line() {
    char shown[40];
    shorten35(extraction_dir[0] ? extraction_dir : startup_cwd, shown);
    scr_printf(panel_top() + 4, 41, cfg().list_colour, "%|35.35s", shown);
}

}  // namespace

void dir_free_line(char drive, int row, int col, int colour) {
    if (!floppy(drive) || drive != line_kept.drive || line_kept.free_bytes == 0 || dir_refresh_free) {
        measure(drive, line_kept.free_bytes, line_kept.used_bytes);
        line_kept.drive = drive;
    }
    if (line_kept.free_bytes == 0) return;
    // 39 columns, the width of a list window, with both figures at their
    // largest.
    scr_printf(row, col, colour, "[FREE=%,13lu USED=%,13lu]", static_cast<unsigned long>(line_kept.free_bytes),
               static_cast<unsigned long>(line_kept.used_bytes));
}

void dir_env_panel(int mode, int part) {
    if ((mode != DIR_SHOW && mode != DIR_READ) || dir_zoomed) return;
    int colour = cfg().list_colour;
    int t = panel_top();
    if (t < 0) return;
    switch (part) {
    case 1: {
        win_open(t, 40, screen_last_row - 2, 77, colour, colour, WIN_FRAME_SHADOW,
                 descriptions_shown ? "4DOS Description" : "CURRENT TRUX ENVIRONMENT", nullptr);
        if (descriptions_shown) return;
        char shown[40];
        scr_puts(t + 1, 41, colour, "Original Disk and Directory is:");
        shorten35(startup_cwd, shown);
        scr_printf(t + 2, 41, colour, "%|35.35s", shown);
        scr_puts(t + 3, 41, colour, "Extracted files will be put in:");
        panel_extraction_line();
        panel_space_line(true);
        scr_printf(t + 6, 41, colour, "Compressed Files Limit =%,12d", static_cast<int>(cfg().members_per_archive));
        scr_printf(t + 7, 41, colour, "Wildcard Files Limit   =%,12d", static_cast<int>(cfg().files_per_directory));
        panel_memory();
        break;
    }
    case 2:
        if (descriptions_shown) return;
        panel_memory();
        panel_space_line(false);
        break;
    case 3:
        if (!descriptions_shown) panel_extraction_line();
        break;
    case 4:
        // Descriptions come with the description support; until then the
        // area stays as the whole panel drew it.
        break;
    default:
        break;
    }
}

int dir_thumb_offset(int cells, int current, int total) {
    if (cells <= 0 || total <= 0 || current <= 1) return 0;
    if (current >= total) return cells - 1;
    long percent = static_cast<long>(current) * 100;
    if (percent < total) return 0;
    long t = (static_cast<long>(cells) * (percent / total) * 100) / 10000;
    return static_cast<int>(std::min<long>(t, cells - 1));
}

int dir_scroll_bar(int top, int bottom, int column, int colour, int current, int total) {
    if (bottom - top + 1 < 7) return -1;
    int cells = bottom - top - 1;
    for (int r = top + 1; r < bottom; ++r) scr_putc(r, column, colour, 0xB1);
    int row = top + 1 + dir_thumb_offset(cells, current, total);
    scr_putc(row, column, colour, 0xDB);
    return row;
}
