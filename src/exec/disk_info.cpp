/*
 * Turns the cluster counts DOS reports for a drive into byte figures and shows them in a small
 * window. disk_measure does the arithmetic; disk_free and the window's loop ignore its return
 * value and rely on the figures being zeroed before a drive can fail. The window measures afresh
 * on each pass, so typing another letter only has to change one character of state.
 */
#include "exec/disk_info.h"

#include <algorithm>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/dos/dos_files.h"
#include "ui/edit_field.h"
#include "ui/kbd.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

bool disk_measure(int drive, DiskFigures& out) {
    out = DiskFigures{};
    if (drive < 0 || drive > 26) return false;
    DosDiskSpace space;
    if (!dos_disk_space(static_cast<uint8_t>(drive), space)) return false;
    uint64_t cluster = static_cast<uint64_t>(space.sectors_per_cluster) * space.bytes_per_sector;
    // Figures are cut to 4,294,967,295 instead of wrapping: 64 sectors of 512 bytes make a
    // 32,768-byte cluster, and 200,000 of those, 6,553,600,000 bytes, come out as that limit.
    auto held = [](uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
    out.free_bytes = held(space.free_clusters * cluster);
    out.total_bytes = held(space.total_clusters * cluster);
    // Free clusters are capped at the total, so the unsigned subtraction cannot run below zero.
    out.used_bytes = held((space.total_clusters - std::min(space.free_clusters, space.total_clusters)) * cluster);
    return true;
}

uint32_t disk_free(int drive) {
    DiskFigures f;
    disk_measure(drive, f);
    return f.free_bytes;
}

void disk_info() {
    const char* saved_topic = current_help_topic;
    current_help_topic = "mcf";
    constexpr int kTop = 2, kLeft = 50, kBottom = 7, kRight = 79;
    uint8_t saved[(kBottom - kTop + 1) * (kRight - kLeft + 1) * 2];
    scr_get_rect(kTop, kLeft, kBottom, kRight, saved);
    int colour = colour_attr(cfg().dialog_colour);
    char letter[2] = {static_cast<char>('A' + dos_get_drive()), 0};
    for (;;) {
        DiskFigures f;
        // dos_get_drive counts from 0 and disk_measure from 1: drive C: is 2 there, 'C' in the
        // field and 3 here.
        disk_measure(letter[0] - 'A' + 1, f);
        win_open(kTop, kLeft, kBottom, kRight, colour, colour, video_state.win_style_base + WIN_FRAME, "DISK-INFO",
                 "PRESS ESC REMOVE");
        scr_printf(3, 51, colour, "DRIVE:%s:", letter);
        scr_printf(4, 51, colour, "AVAIL:%,11.11lu", static_cast<unsigned long>(f.free_bytes));
        scr_printf(5, 51, colour, "USED :%,11.11lu", static_cast<unsigned long>(f.used_bytes));
        scr_printf(6, 51, colour, "TOT  :%,11.11lu", static_cast<unsigned long>(f.total_bytes));
        int key;
        // Editing keys that end the field (Tab, the arrows ...) keep the
        // window as it is.
        do {
            key = edit_field(3, 57, letter, 1, colour, 1);
        } while (key != KEY_ENTER && key != KEY_ESC);
        if (key == KEY_ESC) break;
        letter[0] = char_upper(letter[0]);
        char spec[3] = {letter[0], ':', 0};
        if (!char_is_letter(letter[0]) || !probe_drive(spec)) break;
    }
    scr_put_rect(kTop, kLeft, kBottom, kRight, saved);
    current_help_topic = saved_topic;
}
