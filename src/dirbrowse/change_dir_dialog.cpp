/*
 * Asks for a drive, path or file mask and turns the answer into a complete specification. The
 * dialog loops over one edit field, where F9 and F10 fill in the text and then go on as if Enter
 * had been pressed. Enter probes the drive first and completes the text afterwards; the caller's
 * buffer is written only when both succeed. The screen under the dialog is saved before the window
 * opens and put back on the way out.
 */
#include "dirbrowse/change_dir_dialog.h"

#include <algorithm>
#include <cstring>

#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_pick.h"
#include "pc/dos/dos_files.h"
#include "ui/format.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

char first_spec[84];

namespace {

constexpr int kSpecBytes = 84;

}  // namespace

int change_dir_complete(const char* text, char drive, char* out) {
    if (!text || !out) return 1;
    char t[kSpecBytes * 2];
    copy_text(t, sizeof t, text);
    text_ltrim(t);
    text_rtrim(t);
    for (char* p = t; *p; ++p) *p = char_upper(*p);
    if (!t[0]) return 1;
    // The text is not empty here, so t[1] is a character or the terminator. "DOS" with drive 'C'
    // becomes "C:DOS", which full_path then makes absolute.
    if (t[1] != ':') {
        char with_drive[sizeof t];
        buf_format(with_drive, sizeof with_drive, "%c:%s", char_upper(drive ? drive : 'C'), t);
        copy_text(t, sizeof t, with_drive);
    }
    if (std::strlen(t) >= static_cast<size_t>(kPathSize)) return 1;
    full_path(t);
    text_squeeze_backslashes(t);
    size_t n = std::strlen(t);
    // The "\" is taken off before the directory test, except from a root such as "C:\", whose
    // length is 3.
    if (n > 3 && t[n - 1] == '\\') t[--n] = 0;
    bool names_file = false;
    if (dir_exists(t)) {
        // With "\" at its end the mask below is empty, so a directory gets both default parts.
        if (t[n - 1] != '\\') std::strcat(t, "\\");
    } else if (!text_has_wildcard(t) && file_exists(t)) {
        names_file = true;
    }
    if (!names_file) {
        // The mask: what follows the last "\" (or the drive's ":").
        char* mask = std::strrchr(t, '\\');
        mask = mask ? mask + 1 : t + 2;
        char name[kSpecBytes], ext[kSpecBytes];
        const char* dot = std::strchr(mask, '.');
        size_t nlen = dot ? static_cast<size_t>(dot - mask) : std::strlen(mask);
        nlen = std::min<size_t>(nlen, sizeof name - 1);
        std::memcpy(name, mask, nlen);
        name[nlen] = 0;
        // The extension keeps its dot and the format below adds none, so default_mask_ext has to
        // bring its own.
        copy_text(ext, sizeof ext, dot ? dot : "");
        if (!name[0]) copy_text(name, sizeof name, default_mask_name);
        if (!ext[0]) copy_text(ext, sizeof ext, default_mask_ext);
        *mask = 0;
        char whole[kSpecBytes * 3];
        buf_format(whole, sizeof whole, "%s%s%s", t, name, ext);
        copy_text(t, sizeof t, whole);
    }
    // Checked a second time because the default name and extension may have lengthened the text.
    if (std::strlen(t) >= static_cast<size_t>(kPathSize)) return 1;
    for (char* p = t; *p; ++p) *p = char_upper(*p);
    copy_text(out, kSpecBytes, t);
    return 0;
}

int change_dir_dialog(char* spec) {
    if (!spec) return -1;
    // Filled only while empty, so a value set earlier, by the archive browser for instance, stays.
    if (!first_spec[0]) copy_text(first_spec, sizeof first_spec, startup_spec);
    // The limit of 50 matches `saved`, which holds 50 rows of 80 cells with two bytes each.
    int rows = std::clamp<int>(video_state.rows, 1, 50);
    uint8_t saved[50 * 160];
    scr_get_rect(0, 0, rows - 1, 79, saved);
    int colour = cfg().dialog_colour;
    win_open(7, 5, 9, 76, colour, colour, video_state.win_style_base + WIN_FRAME,
             "ENTER DRIVE:\\PATH\\SPEC TO SWITCH TO:", "PRESS F10 for original, F9 for list, ESC to cancel");
    scr_puts(8, 6, colour, "==>");
    char text[kSpecBytes];
    copy_text(text, sizeof text, spec);
    text[79] = 0;
    int result = 0;
    for (;;) {
        int key = history_edit_field(HIST_FILESPEC, 8, 9, text, 79, colour, 66);
        if (key == KEY_F9) {
            // The tree of the typed drive, else of the specification's. The
            // chosen directory, with its "\", is taken at once; Esc in the
            // tree goes back to the field as it was.
            const char* where = text[0] && text[1] == ':' ? text : spec;
            char dir[kPathSize];
            PickOutcome picked = dir_pick_for_field(where, 8, 9, 66, colour, dir, sizeof dir);
            if (picked == PICK_UNREADABLE) {
                result = -1;
                break;
            }
            if (picked == PICK_CANCELLED) continue;
            buf_format(text, 80, "%s%s", dir, dir[std::strlen(dir) - 1] == '\\' ? "" : "\\");
            // Padded to the 66 columns of the field, so nothing of a longer earlier text remains
            // visible.
            scr_printf(8, 9, colour, "%-66.66s", text);
            key = KEY_ENTER;
        }
        if (key == KEY_F10) {
            copy_text(text, sizeof text, first_spec);
            key = KEY_ENTER;
        }
        if (key == KEY_ESC) {
            result = -1;
            break;
        }
        // Another key that ends the edit leaves `result` at 0 and `spec` untouched.
        if (key != KEY_ENTER) break;
        char probe[kSpecBytes];
        // The drive comes from the typed text, else from `spec`, else it is the current one: drive
        // number 2 gives 'C'.
        if (text[0] && text[1] == ':') copy_text(probe, sizeof probe, text);
        else buf_format(probe, sizeof probe, "%c:", spec[0] && spec[1] == ':' ? spec[0] : 'A' + dos_get_drive());
        char done[kSpecBytes];
        if (!probe_drive(probe) || change_dir_complete(text, probe[0], done)) {
            result = -1;
            break;
        }
        copy_text(spec, kSpecBytes, done);
        result = 3;
        break;
    }
    scr_put_rect(0, 0, rows - 1, 79, saved);
    return result;
}
