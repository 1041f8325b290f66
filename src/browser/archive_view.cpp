/*
 * Draws everything around the member list and turns mouse clicks there into keys.
 * view_show_archive paints the full view once per archive and ends with the warnings, while
 * view_indicators refreshes only the parts that settings and movement change. The legend routines
 * double as callbacks of the key reader and record in view_legend_shown what is on the row;
 * view_mouse_click depends on that record to translate a column into a key. The warning routines
 * use up flags set during reading, so each warning appears once.
 */
#include "browser/archive_view.h"

#include <cstring>

#include "archive/member_table.h"
#include "browser/browser_state.h"
#include "browser/member_list.h"
#include "browser/nesting.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "pc/dos/dos_clock.h"
#include "pc/machine.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/mouse_regions.h"
#include "ui/screen.h"
#include "ui/video_state.h"
#include "ui/window.h"

int view_legend_shown = LEGEND_PLAIN;

// The columns in kPlainWords are counted from this text: two arrows, "Pgup-dnHomeEnd" and the
// bracket fill 0 to 16, so "ESC=EXIT" covers 17 to 24. A change in wording has to be carried over
// there; the Alt and Ctrl legends are tied to their tables in the same way.
const char kLegendPlain[] =
    "\x18\x19Pgup-dnHomeEnd(ESC=EXIT F1=HLP F2=CD /=MNU F7=MAKE F8=EDIT F9=SRT F10=DOS)";
const char kLegendAlt[] = "A=Add B=Brows F=Fresh U=Update M=Move E=Xlist X=Xall P=Xpath Q=Exit F10=DOS";
const char kLegendCtrl[] = "D=Deltag E=Xtrac-tagged ENTER=Eviewer U=Untag-all T=UP-time-date SPACE=Tagall";

namespace {

int list_attr() { return colour_attr(cfg().list_colour); }
int title_attr() { return colour_attr(cfg().title_colour); }

// A clickable word of a legend: its columns and the key it sends.
struct LegendWord {
    // Both columns count from 0 and belong to the word. A key of 0 ends a table.
    int first, last, key;
};
constexpr int KEY_ALT_F10 = 0x171;
const LegendWord kPlainWords[] = {
    {17, 24, KEY_ESC}, {26, 31, KEY_F1}, {33, 37, KEY_F2}, {39, 43, '/'},
    {45, 51, KEY_F7},  {53, 59, KEY_F8}, {61, 66, KEY_F9}, {68, 74, KEY_F10}, {0, 0, 0},
};
const LegendWord kAltWords[] = {
    {0, 4, KEY_ALT_A},   {6, 12, KEY_ALT_B},  {14, 20, KEY_ALT_F}, {22, 29, KEY_ALT_U},
    {31, 36, KEY_ALT_M}, {38, 44, KEY_ALT_E}, {46, 51, KEY_ALT_X}, {53, 59, KEY_ALT_P},
    {61, 66, KEY_ALT_Q}, {68, 74, KEY_ALT_F10}, {0, 0, 0},
};
const LegendWord kCtrlWords[] = {
    {0, 7, 0x04},   {9, 22, 0x05},  {24, 36, KEY_CTRL_ENTER},
    {38, 48, 0x15}, {50, 63, 0x14}, {65, 76, KEY_CTRL_SPACE}, {0, 0, 0},
};

// The totals line has no words to click, so it gets null, which view_legend_key accepts.
const LegendWord* words_of(int legend) {
    switch (legend) {
    case LEGEND_PLAIN: return kPlainWords;
    case LEGEND_ALT: return kAltWords;
    case LEGEND_CTRL: return kCtrlWords;
    default: return nullptr;
    }
}

// The region table of a click, in the data segment.
constexpr int kRegionSlots = 16;
// Sixteen slots are reserved; view_mouse_click fills at most three, the end mark included.
pc::StaticBlock region_table(sizeof(MouseRegion) * kRegionSlots);

FarPtr regions() { return region_table.get(); }

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "June", "July", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A box of warning lines at rows 4-16, columns 18-60, until a key.
void warning_box(const char* const* lines, int count) {
    constexpr int top = 4, left = 18, bottom = 16, right = 60;
    // Holds 13 rows of 43 cells at two bytes each, 1118 bytes, and must grow with the box.
    uint8_t saved[(bottom - top + 1) * (right - left + 1) * 2];
    int attr = colour_attr(cfg().message_colour);
    int row = 0, col = 0;
    // The cursor's place and whether it was hidden are noted first, so that a cursor already
    // hidden is not switched on at the end.
    int hidden = cur_get(row, col);
    cur_hide();
    scr_get_rect(top, left, bottom, right, saved);
    win_open(top, left, bottom, right, attr, attr, video_state.win_style_base + WIN_FRAME, "WARNING-WARNING",
             nullptr);
    // Text starts two rows below the top edge and must stay above the bottom one, which leaves
    // room for ten lines; further ones would be dropped without notice. The longest list here has
    // eight.
    for (int i = 0; i < count && top + 2 + i < bottom; ++i) scr_puts(top + 2 + i, left + 2, attr, lines[i]);
    kbd_get(&input_context, KBD_NORMAL);
    scr_put_rect(top, left, bottom, right, saved);
    cur_set(row, col);
    if (!hidden) cur_show(CURSOR_UNDERLINE);
}

const char* const kAuthenticityLines[] = {
    "Some members of this ZIP file have been", "tagged for Authenticity checking.  They",
    "are identified by the letter A to the",   "right of the file length field.",
    "Deleting or modifying any of these",      "tagged files will invalidate the",
    "Authenticity checking that PKUNZIP will", "perform.",
};
const char* const kEnvelopeLines[] = {
    "This file is enclosed in a",     "security envelope.",
    "It can not be modified.",        "Files can be extracted but",
    "not added or changed including", "any embedded comment information.",
};
const char* const kNotDosLines[] = {
    "Some members of this ZIP file have", "invalid DOS filenames.", "Identified by a filename of NOTDOS.$$$.",
    "TRUX can not process these members", "correctly.",
};

}  // namespace

// ---- Title line ---------------------------------------------------------------

void view_format_title(char* out, size_t size) {
    DosDate d = dos_get_date();
    const char* weekday = kWeekdays[d.weekday % 7];
    // A month outside 1 to 12 falls back to the first name, so the index stays within the table.
    const char* month = kMonths[(d.month >= 1 && d.month <= 12) ? d.month - 1 : 0];
    buf_format(out, size, " %-s--The Archive Workbench--%s, %s %d, %d", kProgramVersion, weekday, month,
               static_cast<int>(d.day), static_cast<int>(d.year));
}

void view_title_line() {
    int attr = title_attr();
    if (archive_comment[0]) {
        // The format both pads and cuts to 80 characters, so a short comment also wipes the rest
        // of the row and no blanking is needed first.
        scr_printf(0, 0, attr, "%-80.80s", archive_comment);
        return;
    }
    scr_repc(0, 0, attr, ' ', 80);
    char title[kLineBufSize];
    view_format_title(title, sizeof title);
    scr_putn(0, 0, attr, title, 80);
}

// ---- Frame and heading row ------------------------------------------------------

void view_format_path(const char* path, char* out, size_t size) {
    size_t len = std::strlen(path);
    if (len > 35) {
        char tail[36];
        // Copies the last 35 characters with the terminating zero, then the dots replace two of
        // them. A 40-character path is copied from offset 5 and shows ".." with its last 33
        // characters, 37 columns with the brackets.
        std::memcpy(tail, path + len - 35, 36);
        tail[0] = tail[1] = '.';
        buf_format(out, size, "[%s]", tail);
    } else {
        buf_format(out, size, "[%s]", path);
    }
}

void view_format_target(char* out, size_t size) {
    const char* dir = extraction_dir[0] ? extraction_dir : startup_cwd;
    size_t len = std::strlen(dir);
    // The frame has room for 33 characters between "[TO:" and "]" before
    // its corner: a longer directory shows ".." and its last 31.
    if (len > 33)
        buf_format(out, size, "[TO:..%s]", dir + len - 31);
    else
        buf_format(out, size, "[TO:%s]", dir);
}

const char* view_type_banner() {
    // A recognised self-extractor is named as such, ahead of the archive type inside it.
    if (sfx_row != 0 && sfx_name[0]) return sfx_name;
    // Each banner is 11 characters wide, so from column 68 it ends at 78, just inside the frame.
    // An unknown type gives an empty text and the dashes stay.
    switch (CurrentArchiver.type_letter) {
    case 'Z': return "[ZIP      ]";
    case 'A': return "[ARC      ]";
    case 'L': return "[LHA      ]";
    case 'O': return "[ZOO      ]";
    case 'K': return "[PAK      ]";
    case 'R': return "[ARJ      ]";
    case 'S': return "[SQZ      ]";
    case 'H': return "[HAP      ]";
    case 'U': return "[UC2      ]";
    case 'W': return "[WINDOWS  ]";
    case 'Q': return "[RAR      ]";
    default: return "";
    }
}

void view_indicators() {
    int attr = list_attr();
    int top = list_first_row - 3;
    int row = list_first_row - 2;
    char text[kLineBufSize];

    scr_repc(top, 41, attr, 0xCD, 35);
    view_format_target(text, sizeof text);
    scr_puts(top, 41, attr, text);

    // The number counts from 1, so index 0 reads [0001]. The two leading blanks also wipe column
    // 8, which is why the '$' is written after this and needs no blank of its own.
    scr_printf(row, 8, attr, "  [%04.4d]", member_list.current_index + 1);
    scr_putc(row, 7, attr, authenticity_on ? '!' : ' ');
    if (volume_labels_on) scr_putc(row, 8, attr, '$');
    // The three texts are equally wide, so each covers the one before. They fill columns 61 to 68,
    // and the password mark follows at 69 to 77.
    const char* save = path_option == 1 ? "[SAVE]  " : path_option == 2 ? "[SAVE-R]" : "        ";
    scr_puts(row, 61, attr, save);
    // Only the presence of a password is shown, not its text.
    scr_puts(row, 69, attr, password[0] ? "[Passwrd]" : "         ");
    scr_putc(row, 78, attr, overwrite_on_extract ? 'O' : ' ');
}

void view_show_archive() {
    current_help_topic = "main";
    int attr = list_attr();
    int top = list_first_row - 3;
    char text[kLineBufSize];

    // The frame comes first because the path, the level and the target are written over its top
    // edge.
    win_frame(top, 0, legend_row, 79, attr, attr);
    view_format_path(archive_path, text, sizeof text);
    scr_puts(top, 1, attr, text);
    // Levels are kept from 0 and shown from 1; a negative one shows nothing. The mark is written
    // over the path's first three characters, so at level 0 "[C:\T\A.ZIP]" becomes "[[1]T\A.ZIP]".
    if (nest_level >= 0) scr_printf(top, 2, attr, "[%1.1d]", nest_level + 1);

    list_draw_heading(list_first_row - 2);
    scr_repc(list_first_row - 1, 1, attr, '-', 78);
    scr_puts(list_first_row - 1, 68, attr, view_type_banner());

    view_title_line();
    view_install_legends();
    view_legend_plain();
    view_indicators();
    // Comes last because a warning box waits for a key on top of the finished view and puts back
    // what it covered.
    view_warnings();
}

// ---- Legends ---------------------------------------------------------------------

void view_legend_plain() {
    // This is also the callback for no key held and for Shift, so letting go of Alt or Ctrl brings
    // the totals back while they are switched on.
    if (member_list.show_totals) {
        view_legend_shown = LEGEND_TOTALS;
        scr_repc(legend_row, 0, title_attr(), ' ', 80);
        list_show_totals();
        return;
    }
    view_legend_shown = LEGEND_PLAIN;
    scr_key_legend(legend_row, title_attr(), kLegendPlain);
}

void view_legend_alt() {
    // The record has to change together with the row, or a click would be looked up in the wrong
    // table.
    view_legend_shown = LEGEND_ALT;
    scr_key_legend(legend_row, title_attr(), kLegendAlt);
}

void view_legend_ctrl() {
    view_legend_shown = LEGEND_CTRL;
    scr_key_legend(legend_row, title_attr(), kLegendCtrl);
}

void view_install_legends() {
    input_context.on_plain = view_legend_plain;
    input_context.on_alt = view_legend_alt;
    input_context.on_ctrl = view_legend_ctrl;
    // Shift has no legend of its own: the plain one stays.
    input_context.on_shift = view_legend_plain;
    // The title line's clock, redrawn while the key reader waits.
    input_context.on_idle = kbd_show_clock;
}

// ---- Mouse -----------------------------------------------------------------------

int view_legend_key(int legend, int col) {
    // A column between two words gives 0. On the plain legend, 28 lies within 26 to 31 and gives
    // F1, while 25 is the gap before it.
    const LegendWord* w = words_of(legend);
    for (; w && w->key; ++w)
        if (col >= w->first && col <= w->last) return w->key;
    return 0;
}

void view_mouse_click(int key, int thumb_row) {
    if (key != KEY_MOUSE_CLICK || !input_context.mouse_present) return;
    if (input_context.mouse_row == legend_row) {
        int k = view_legend_key(view_legend_shown, input_context.mouse_col);
        if (!k) return;
        // The button has to be up before the key takes effect.
        mouse_regions_wait_release();
        // The help key is the reader's own: pushed, it would never reach it.
        if (k == kbd_hot_key && kbd_hot_key_callback) {
            // The mark is up only while the callback runs and has to be taken down again
            // afterwards.
            kbd_in_hot_key = 1;
            kbd_hot_key_callback();
            kbd_in_hot_key = 0;
        } else {
            key_push(k, 1);
        }
        return;
    }
    FarPtr table = regions();
    if (table.is_null()) return;
    MouseRegion* r = dos_ref<MouseRegion>(table);
    int n = 0;
    mouse_region_set(r[n++], list_first_row, 1, list_last_row, 78, MR_LIST, 0);
    // A negative thumb_row means that no scroll bar is shown, so column 79 gets no region.
    if (thumb_row >= 0) mouse_region_set(r[n++], list_first_row - 1, 79, legend_row - 1, 79, MR_SCROLL_BAR, 0);
    // The end mark closes the table at whatever slot is next, with or without the scroll bar.
    mouse_region_set(r[n], 0, 0, 0, 0, MR_END, 0);
    mouse_regions(table, member_list.current_row, thumb_row, key);
}

// ---- Warnings ----------------------------------------------------------------------

void view_warnings() {
    // The flag is good for one call. It counts both warnings as seen, so later redraws of the same
    // archive stay quiet as well.
    if (skip_next_warnings) {
        skip_next_warnings = false;
        if (archive_notice == 1 || archive_notice == 3) archive_notice = 2;
        not_dos_names = 0;
        return;
    }
    // Notice 1 is the authenticity mark and 3 the envelope; 2 means already shown. The setting
    // silences these two only, not the box about names below.
    if ((archive_notice == 1 || archive_notice == 3) && cfg().no_authenticity_warning == 0) {
        if (archive_notice == 1)
            warning_box(kAuthenticityLines, sizeof kAuthenticityLines / sizeof *kAuthenticityLines);
        else
            warning_box(kEnvelopeLines, sizeof kEnvelopeLines / sizeof *kEnvelopeLines);
        archive_notice = 2;
    }
    if (not_dos_names) {
        warning_box(kNotDosLines, sizeof kNotDosLines / sizeof *kNotDosLines);
        not_dos_names = 0;
    }
}
