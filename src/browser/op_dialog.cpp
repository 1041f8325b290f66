/*
 * Asks for file specifications or an extraction directory in a one-line window, and completes what
 * was typed into full paths. op_dialog checks the letter and picks a form; both forms edit the
 * field in a loop until a key settles the matter. The file form runs each word through
 * op_complete_spec, with op_archive_dir supplying the missing parts, and leaves the result in
 * op_file_list. The directory form writes extraction_dir and, for "*", a "#" mark in the
 * configuration that extraction_dir_command afterwards turns into "*". Results are key codes, and
 * 27 stands for failures as well as Esc, so op_dialog_emptied has to be read right after the call.
 */
#include "browser/op_dialog.h"

#include <cstring>

#include "browser/browser_state.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "dirbrowse/dir_pick.h"
#include "dirbrowse/dir_view.h"
#include "pc/dos/dos_files.h"
#include "ui/format.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

std::string op_file_list;
bool op_dialog_emptied = false;

namespace {

constexpr int kTop = 11, kLeft = 2, kBottom = 13, kRight = 77;
// The labels are ten characters wide and start at column 3, so the field begins at 13; its 64
// columns end at 76, just inside the frame at 77.
constexpr int kFieldRow = 12, kLabelCol = 3, kFieldCol = 13, kFieldShown = 64;

// Also the test for a valid letter: null means there is no such dialog. 'p' is missing on purpose
// of the switch, as only the upper case form exists.
const char* title_of(int letter) {
    switch (letter) {
    case 'A': case 'a': return "ADD";
    case 'D': case 'd': return "DELETE";
    case 'E': case 'e': return "EXTRACT";
    case 'F': case 'f': return "FRESHEN";
    case 'M': case 'm': return "MOVE";
    case 'P': return "OUTPUT DIR";
    case 'U': case 'u': return "UPDATE";
    default: return nullptr;
    }
}

// The window with its label; the area it covers (and its shadow) is put
// back when the dialog ends.
class DialogWindow {
public:
    DialogWindow(const char* title, const char* label) {
        // Must come before win_open, or the destructor would put back the window itself. One row
        // and two columns more than the frame are taken for the shadow.
        scr_get_rect(kTop, kLeft, kBottom + 1, kRight + 2, saved_);
        DirBiosOutput bios;
        int colour = colour_attr(cfg().dialog_colour);
        win_open(kTop, kLeft, kBottom, kRight, colour, colour, video_state.win_style_base + WIN_FRAME, title,
                 "PRESS ENTER WHEN DONE, F9 FOR LIST");
        scr_puts(kFieldRow, kLabelCol, colour, label);
    }
    ~DialogWindow() { scr_put_rect(kTop, kLeft, kBottom + 1, kRight + 2, saved_); }
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // Edits `text` in place and returns the key that ended the edit. `length` may exceed the 64
    // columns shown.
    int edit(int kind, char* text, int length) {
        DirBiosOutput bios;
        return history_edit_field(kind, kFieldRow, kFieldCol, text, length, colour_attr(cfg().dialog_colour), kFieldShown);
    }
    void show(const char* text) {
        // Padded and cut to exactly the field's width, so a shorter text leaves nothing of the old
        // one on the screen.
        scr_printf(kFieldRow, kFieldCol, colour_attr(cfg().dialog_colour), "%-*.*s", kFieldShown, kFieldShown, text);
    }
    // F9: the directory tree of the text's drive.
    PickOutcome pick(const char* text, char* out, size_t size) {
        return dir_pick_for_field(text, kFieldRow, kFieldCol, kFieldShown, colour_attr(cfg().dialog_colour), out, size);
    }

private:
    // Two bytes a screen cell: rows 11 to 14 and columns 2 to 79 make 4 * 78 * 2 = 624 bytes. It
    // must match the rectangle used in the constructor and destructor.
    uint8_t saved_[(kBottom - kTop + 2) * (kRight - kLeft + 3) * 2];
};

// Drive and directory (with its "\") of a path; empty when it has neither.
void dir_part(const char* path, char* out, size_t size) {
    copy_text(out, size, path);
    // "C:\A\B.ZIP" gives "C:\A\", "C:B.ZIP" gives "C:" and "B.ZIP" gives an empty text.
    char* slash = std::strrchr(out, '\\');
    if (slash) {
        slash[1] = 0;
    } else if (out[0] && out[1] == ':') {
        out[2] = 0;
    } else {
        out[0] = 0;
    }
}

// The current drive and directory, with a trailing "\".
void current_dir(char* out, size_t size) {
    char d[68] = "";
    if (dos_get_cwd(0, d) != 0) d[0] = 0;
    buf_format(out, size, "%c:\\%s", 'A' + dos_get_drive(), d);
    size_t n = std::strlen(out);
    // In a root directory the text is already "C:\", so a second "\" is not added.
    if (out[n - 1] != '\\') append_text(out, size, "\\");
}

// A directory path made absolute and upper case, "\" runs squeezed, with a
// trailing "\". False when it does not fit a path.
bool complete_dir(const char* typed, char* out) {
    // The working buffers are larger than a path so that a long text can be built whole and then
    // refused by its length.
    char t[kPathSize * 2];
    copy_text(t, sizeof t, typed);
    text_ltrim(t);
    text_rtrim(t);
    text_upper(t);
    char whole[kPathSize * 3];
    // A text with a drive stands as it is, one that starts with "\" gets the current drive, and
    // any other is put behind the current directory: "out" in C:\ARC becomes "C:\ARC\OUT\".
    if (t[0] && t[1] == ':') {
        copy_text(whole, sizeof whole, t);
    } else if (t[0] == '\\') {
        buf_format(whole, sizeof whole, "%c:%s", 'A' + dos_get_drive(), t);
    } else {
        char here[kPathSize];
        current_dir(here, sizeof here);
        buf_format(whole, sizeof whole, "%s%s", here, t);
    }
    if (std::strlen(whole) >= static_cast<size_t>(kPathSize)) return false;
    full_path(whole);
    text_squeeze_backslashes(whole);
    size_t n = std::strlen(whole);
    // Measured again after full_path, keeping one place for the "\" added next and one for the
    // closing zero.
    if (n >= static_cast<size_t>(kPathSize) - 1) return false;
    if (whole[n - 1] != '\\') std::strcat(whole, "\\");
    copy_text(out, kPathSize, whole);
    return true;
}

// The 'P' form.
int output_dir_dialog() {
    op_dialog_emptied = false;
    DialogWindow window("OUTPUT DIR", "DIRSPEC==>");
    char text[kPathSize];
    copy_text(text, sizeof text, extraction_dir);
    for (;;) {
        int key = window.edit(HIST_DIRECTORY, text, 79);
        text_upper(text);
        if (key == KEY_ESC) return 27;
        if (key == KEY_F9) {
            // The chosen directory is taken as if typed and accepted; Esc
            // in the tree goes back to the field as it was.
            PickOutcome picked = window.pick(text, text, sizeof text);
            if (picked == PICK_UNREADABLE) return 27;
            if (picked == PICK_CANCELLED) continue;
            window.show(text);
            // The pick counts as an accepted edit, so the code below runs as after Enter and
            // returns that key.
            key = KEY_ENTER;
        }
        if (text[0] == '*') {
            // Both settings are kept because they are overwritten before the drive is probed; a
            // failed probe puts the two back together.
            char old[kPathSize], old_configured[sizeof cfg().extraction_dir];
            copy_text(old, sizeof old, extraction_dir);
            copy_text(old_configured, sizeof old_configured, cfg().extraction_dir);
            char here[kPathSize];
            op_archive_dir(here, sizeof here);
            copy_text(extraction_dir, sizeof extraction_dir, here);
            copy_text(cfg().extraction_dir, sizeof cfg().extraction_dir, "#");
            if (!probe_drive(extraction_dir)) {
                copy_text(extraction_dir, sizeof extraction_dir, old);
                copy_text(cfg().extraction_dir, sizeof cfg().extraction_dir, old_configured);
                return 27;
            }
            take_extraction_dir();
            return key;
        }
        char trimmed[kPathSize];
        copy_text(trimmed, sizeof trimmed, text);
        text_ltrim(trimmed);
        text_rtrim(trimmed);
        if (!trimmed[0]) {
            // The flag is what tells this 27 from the one for Esc; extraction_dir_command then
            // clears the directory instead of stopping.
            op_dialog_emptied = true;
            return 27;
        }
        char done[kPathSize];
        // extraction_dir is written only after both checks pass, so an unreadable drive or a path
        // that is too long leaves the old one in force.
        if (!probe_drive(trimmed) || !complete_dir(trimmed, done)) return 27;
        copy_text(extraction_dir, sizeof extraction_dir, done);
        take_extraction_dir();
        return key;
    }
}

// The file forms.
int file_dialog(int letter) {
    op_file_list.clear();
    bool several = letter >= 'a' && letter <= 'z';
    DialogWindow window(title_of(letter), several ? "FILESPECS>" : "FILESPEC=>");
    char archive_dir[kPathSize];
    op_archive_dir(archive_dir, sizeof archive_dir);
    char text[84];
    // For 'e' the specifications name members inside the archive, so no disk directory is put in
    // front.
    if (letter == 'e') copy_text(text, sizeof text, "*.*");
    else buf_format(text, sizeof text, "%s*.*", archive_dir);
    // Holds the prefilled text to the 80 characters the field can edit; the 81 in the F9 branch is
    // the same limit with the closing zero.
    text[80] = 0;
    for (;;) {
        int key = window.edit(HIST_FILESPEC, text, 80);
        if (key == KEY_F9) {
            // The chosen directory with "*.*", to be edited on.
            char dir[kPathSize];
            PickOutcome picked = window.pick(text, dir, sizeof dir);
            if (picked == PICK_UNREADABLE) return 27;
            if (picked == PICK_CHOSEN)
                buf_format(text, 81, "%s%s*.*", dir, dir[std::strlen(dir) - 1] == '\\' ? "" : "\\");
            continue;
        }
        if (key != KEY_ENTER) return key;
        char t[84];
        copy_text(t, sizeof t, text);
        text_ltrim(t);
        text_rtrim(t);
        if (!probe_drive(t)) return 27;
        // Collected here first and handed to op_file_list only when every word was completed, so
        // one bad word leaves that list empty.
        std::string list;
        const char* p = t;
        while (*p) {
            while (*p == ' ') ++p;
            if (!*p) break;
            const char* end = std::strchr(p, ' ');
            size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
            std::string one(p, n);
            p += n;
            std::string spec;
            // With the archive in C:\ARC, typing "docs *.txt" in the 'a' form gives
            // "C:\ARC\DOCS\*.* C:\ARC\*.TXT" when DOCS is a directory there.
            if (!op_complete_spec(letter, one.c_str(), archive_dir, spec)) return 27;
            if (!list.empty()) list += ' ';
            list += spec;
            // The upper case forms take the first word and ignore the rest.
            if (!several) break;
        }
        if (list.empty()) return 27;
        op_file_list = list;
        return 13;
    }
}

}  // namespace

void op_archive_dir(char* out, int size) {
    size_t n = static_cast<size_t>(size);
    char spec_dir[kPathSize];
    dir_part(browser_spec, spec_dir, sizeof spec_dir);
    char dir[kPathSize];
    // In mode 'F', or with no archive open, the directory comes from the browser's specification
    // instead of the archive's path.
    if (dir_mode_flag == 'F' || !archive_path[0]) copy_text(dir, sizeof dir, spec_dir);
    else dir_part(archive_path, dir, sizeof dir);
    // Parts the path lacks come from the specification, then from the
    // current drive and directory.
    char whole[kPathSize * 2];
    if (dir[0] && dir[1] == ':') {
        copy_text(whole, sizeof whole, dir);
    } else {
        char drive[3] = {spec_dir[0] && spec_dir[1] == ':' ? spec_dir[0] : static_cast<char>('A' + dos_get_drive()),
                         ':', 0};
        if (dir[0] == '\\') {
            buf_format(whole, sizeof whole, "%s%s", drive, dir);
        } else {
            char here[kPathSize] = "";
            // DOS counts drives from 1 for A: here, as 0 means the current drive. The directory
            // comes back without a leading "\", which the format below supplies.
            if (dos_get_cwd(static_cast<uint8_t>(drive[0] - 'A' + 1), here) != 0) here[0] = 0;
            // Drive C: with current directory ARC and "SUB\" gives "C:\ARC\SUB\"; in the root it
            // gives "C:\SUB\".
            buf_format(whole, sizeof whole, "%s\\%s%s%s", drive, here, here[0] ? "\\" : "", dir);
        }
    }
    size_t len = std::strlen(whole);
    if (len && whole[len - 1] != '\\' && len + 1 < sizeof whole) std::strcat(whole, "\\");
    // A result too long for a path is replaced by the current directory, so callers still get a
    // usable one.
    if (std::strlen(whole) >= static_cast<size_t>(kPathSize)) current_dir(whole, kPathSize);
    copy_text(out, n, whole);
}

bool op_complete_spec(int letter, const char* typed, const char* archive_dir, std::string& out) {
    out.clear();
    char t[kPathSize * 3];
    copy_text(t, sizeof t, typed);
    text_ltrim(t);
    text_rtrim(t);
    if (!t[0]) return false;
    if (letter == 'e') {
        out = t;
        return true;
    }
    text_upper(t);
    char whole[kPathSize * 4];
    if (t[1] == ':') {
        copy_text(whole, sizeof whole, t);
    } else if (t[0] == '\\') {
        // Takes just the drive, the first two characters of archive_dir, which therefore has to
        // begin with one.
        buf_format(whole, sizeof whole, "%.2s%s", archive_dir, t);
    } else {
        buf_format(whole, sizeof whole, "%s%s", archive_dir, t);
    }
    if (std::strlen(whole) >= static_cast<size_t>(kPathSize)) return false;
    full_path(whole);
    text_squeeze_backslashes(whole);
    size_t n = std::strlen(whole);
    // A directory: everything in it.
    char bare[kPathSize * 4];
    copy_text(bare, sizeof bare, whole);
    // The "\" is taken off for the directory test, but a root such as "C:\" (three characters)
    // keeps it.
    if (n > 3 && bare[n - 1] == '\\') bare[n - 1] = 0;
    // A trailing "\" means a directory without asking the disk; otherwise the disk decides, and
    // names with wildcards are not looked up.
    if (whole[n - 1] == '\\' || (!text_has_wildcard(bare) && dir_exists(bare))) {
        copy_text(whole, sizeof whole, bare);
        if (whole[std::strlen(whole) - 1] != '\\') append_text(whole, sizeof whole, "\\");
        append_text(whole, sizeof whole, "*.*");
    }
    // The name part: "*" when missing, ".*" for a missing extension.
    char* base = std::strrchr(whole, '\\');
    base = base ? base + 1 : whole + 2;
    if (base[0] == '.' || !base[0]) {
        // The name is set aside because cutting the text at `base` destroys it: ".TXT" is cut,
        // then "*" and ".TXT" are added to make "*.TXT".
        char rest[kPathSize * 4];
        copy_text(rest, sizeof rest, base);
        *base = 0;
        append_text(whole, sizeof whole, "*");
        append_text(whole, sizeof whole, rest);
    }
    // `base` still points into the same buffer, so it sees the name with what was just added:
    // "README" becomes "README.*" and a lone "*" becomes "*.*".
    if (!std::strchr(base, '.')) append_text(whole, sizeof whole, ".*");
    // Checked a second time, since the wildcards may have made the path longer than the first
    // check allowed.
    if (std::strlen(whole) >= static_cast<size_t>(kPathSize)) return false;
    out = whole;
    return true;
}

int op_dialog(int letter) {
    op_file_list.clear();
    // Keeps a null title from reaching file_dialog, which passes it to the window untested.
    if (!title_of(letter)) return 27;
    if (letter == 'P') return output_dir_dialog();
    return file_dialog(letter);
}

// ---- Alt-P ------------------------------------------------------------------------

bool extraction_dir_escaped = false;

int extraction_dir_command() {
    extraction_dir_escaped = false;
    for (;;) {
        int r = op_dialog('P');
        if (r == 27 && !op_dialog_emptied) extraction_dir_escaped = true;
        // Esc (or a drive that cannot be read) leaves everything as it was;
        // the field emptied and accepted empties the extraction directory.
        if (r == 27 && !op_dialog_emptied) break;
        if (r == 27) extraction_dir[0] = 0;
        char* configured = cfg().extraction_dir;
        // A "*" from before gives way to the directory just entered, while "#" says that "*" was
        // typed in this dialog. The else matters: without it a fresh "*" could be cleared again.
        if (std::strcmp(configured, "*") == 0) configured[0] = 0;
        else if (std::strcmp(configured, "#") == 0) copy_text(configured, sizeof cfg().extraction_dir, "*");
        bool again = false;
        // Entering the directory is the test for its existence. The loop ends once that works,
        // once Esc has emptied the text, or when Enter asks for the dialog again; other keys
        // repeat the question.
        while (extraction_dir[0] && change_dir(extraction_dir) != 0) {
            scr_printf(legend_row, 0, colour_attr(cfg().title_colour), "%-80.80s", "ESC=EXIT, F10=CREATE-DIR, ENTER=AGAIN");
            int key = msg_info("Specified Directory does not Exist", extraction_dir,
                               "Press ESC to Exit, F10 to create, ENTER to do again", 0);
            if (key == KEY_ESC) {
                extraction_dir[0] = 0;
            } else if (key == KEY_F10) {
                char dir[kPathSize];
                copy_text(dir, sizeof dir, extraction_dir);
                size_t n = std::strlen(dir);
                if (n > 3 && dir[n - 1] == '\\') dir[n - 1] = 0;
                (void)dos_mkdir(dir);  // the loop tries the directory again and says so while it is missing
            } else if (key == KEY_ENTER) {
                again = true;
                break;
            }
        }
        if (!again) break;
    }
    // The test above really changes the current directory, so the start-up one is restored on
    // every way out, Esc included.
    change_dir(startup_cwd);
    return 1;
}
