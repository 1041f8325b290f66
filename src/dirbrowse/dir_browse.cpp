/*
 * Shows a directory as a list and lets the user move, tag, search and change directory in it.
 * dir_browse saves the screen and the key reader's context, opens the list and runs the key loop;
 * each pass redraws the window from the DirView, takes one key and hands it to a key table handler
 * or to the letter search. Handlers change the DirView and answer with an action that keeps the
 * loop going, has the directory read again or leaves. dir_depth tells the top-level list from
 * nested ones, and dir_remembered carries the top-level position from one call to the next.
 */
#include "dirbrowse/dir_browse.h"

#include <algorithm>
#include <cstring>

#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_view.h"
#include "exec/screen_store.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/list_position.h"
#include "ui/macro.h"
#include "ui/mouse_regions.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

// Written only when dir_browse answers DIR_CHOSEN; after other results it still holds the earlier
// path.
char dir_chosen_file[kDirSpecSize];
char dir_mode_flag = ' ';
// The number of browser calls now open: raised in open_list, lowered when dir_browse leaves. A
// CallFrame reads it before it is raised.
int dir_depth = 0;
bool volume_labels_on = false;
bool dir_zoomed = false;
bool descriptions_shown = false;
// Written when a top-level DIR_SHOW or DIR_READ list is left. The row is used again by DIR_SHOW
// only, the stack by both modes if the directory is the same.
DirPosition dir_remembered;
char dir_second_window_text[kDirSpecSize];

const char kDirHelpTopic[] = "file";

namespace {

// Enough for the 7 fixed regions, the 11 legend spots and the end mark, 19 in all.
constexpr int kRegionSlots = 24;
// The screen-store areas of the list's screen saves (bytes 24000 and 32000).
constexpr int kTopArea = 3;
constexpr int kNestedArea = 4;


// Copies at most size - 1 characters and adds the terminator itself, so `src` needs none within
// the first n characters.
void copy_cut(char* dst, size_t size, const char* src, size_t n) {
    if (n >= size) n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// ---- Legends ---------------------------------------------------------------------

const char kLegendPlain[] = "F1=HLP F2=CD F3=VIEW  F4=DEL F5=EXE  F6=$\x1D* F7=MAKE F8=SFX F9=SRT F10=DOS /=MNU";
const char kLegendCtrl[] = "F2=CPY F3=MOVE F4=MDIR F5=KILL F6=REN ENTER=Eviewer V=cvtag U=Untag SPACE=Tagall";
const char kLegendAlt[] = "B=Browse C=Cmts P=Xpath R=Reread V=Cvt W=Wrtcfg Z=Virus 1=Zipauth F10=DOS Q=Exit";
const char kLegendShift[] = "F2=COPY-TAGGED F3=MOVE-TAGGED F4=DEL-TAGGED F6=RENAME-TAGGED F8=SFX-TAGGED";
const char kLegendShort[] = " F1=HELP /=MENU  F3=VIEW F4=DELETE F5=EXE   F9=SORT F10=DOS";

void write_legend(const char* text) { scr_key_legend(legend_row, cfg().title_colour, text); }
void legend_plain() { write_legend(kLegendPlain); }
void legend_ctrl() { write_legend(kLegendCtrl); }
void legend_alt() { write_legend(kLegendAlt); }
void legend_shift() { write_legend(kLegendShift); }

// The legend's hot spots: a click on a key name sends the key.
struct LegendSpot {
    int first, last, key;
};
const LegendSpot kLegendSpots[] = {
    {0, 5, KEY_F1},    {7, 11, KEY_F2},   {13, 19, KEY_F3},  {22, 27, KEY_F4},  {29, 34, KEY_F5}, {37, 42, KEY_F6},
    {44, 50, KEY_F7},  {52, 58, KEY_F8},  {59, 63, KEY_F9},  {66, 72, KEY_F10}, {74, 78, '/'},
};

bool legend_full(const DirView& v) { return v.mode == DIR_SHOW || v.mode == DIR_READ || v.mode == DIR_SECOND_WINDOW; }

// ---- Mouse regions -----------------------------------------------------------------

void build_regions(DirView& v) {
    // The regions come from a DOS allocation that may have failed; the list then works without
    // them.
    if (v.regions.is_null()) return;
    MouseRegion* r = dos_ref<MouseRegion>(v.regions);
    int n = 0;
    int f = v.first_row, l = v.last_row, c = v.left, right = v.right;
    mouse_region_set(r[n++], f, c + 3, l, right - 1, MR_LIST, 0);
    // dir_key_tag takes 0x1F9 as a toggle that leaves the highlight where it is, unlike the space
    // bar.
    mouse_region_set(r[n++], f, c, l, c + 1, MR_LIST_ACTION, 0x1F9);
    mouse_region_set(r[n++], f, right, f, right, MR_CELL, KEY_UP);
    mouse_region_set(r[n++], l, right, l, right, MR_CELL, KEY_DOWN);
    mouse_region_set(r[n++], f + 1, right, l - 1, right, MR_SCROLL_BAR, 0);
    mouse_region_set(r[n++], 0, 0, 0, 79, MR_BUTTON, '/');
    if (v.main_list) mouse_region_set(r[n++], v.bottom, c + 2, v.bottom, c + 4, MR_BUTTON, KEY_ALT_M);
    if (legend_full(v)) {
        for (const LegendSpot& s : kLegendSpots)
            if (n < kRegionSlots - 1) mouse_region_set(r[n++], legend_row, s.first, legend_row, s.last, MR_BUTTON, s.key);
    }
    // The end mark needs a slot of its own, which is why the legend loop stops at kRegionSlots -
    // 1.
    mouse_region_set(r[n], 0, 0, 0, 0, MR_END, 0);
}

// ---- Drawing -------------------------------------------------------------------------

void draw_top_border(const DirView& v) {
    int colour = v.colour;
    // The border is filled first so that a short specification leaves nothing of a longer one
    // behind.
    scr_repc(v.top, v.left + 4, colour, 0xCD, 34);
    char full[kDirSpecSize];
    dir_join_spec(v.parts, full);
    size_t n = std::strlen(full);
    char shown[40];
    // A long specification is shown as its first two characters, two dots and its last 30
    // characters, 34 columns together. One of 50 characters thus continues from its index 20.
    if (n > 34) {
        shown[0] = full[0];
        shown[1] = full[1];
        shown[2] = shown[3] = '.';
        std::memcpy(shown + 4, full + n - 30, 30);
        shown[34] = 0;
    } else {
        std::memcpy(shown, full, n + 1);
    }
    scr_puts(v.top, v.left + 4, colour, shown);
    char key = cfg().dir_sort_key;
    scr_putc(v.top, v.left + 1, colour, key && key != ' ' ? key : 0xCD);
    scr_putc(v.top, v.left + 2, colour, authenticity_on ? '!' : 0xCD);
    scr_putc(v.top, v.left + 3, colour, volume_labels_on ? '$' : 0xCD);
}

void draw_page(const DirView& v) {
    int offset = v.h_offset;
    dir_descriptions_begin_draw(v);
    for (int row = v.first_row; row <= v.last_row; ++row) {
        int i = v.top_index + (row - v.first_row);
        // Rows behind the last entry are blanked, since the list may have become shorter since the
        // previous pass.
        if (i < v.count) file_draw_line((*v.table)[i], row, v.left + 1, v.colour, v.width, offset);
        else scr_repc(row, v.left + 1, v.colour, ' ', v.width);
    }
    dir_descriptions_end_draw();
}

// Everything but the environment panel: frame, borders, page, highlight,
// totals, free space, scroll bar.
void draw_window(DirView& v) {
    int colour = v.colour;
    win_open(v.top, v.left, v.bottom, v.right, colour, colour, WIN_FRAME, nullptr, nullptr);
    draw_top_border(v);
    scr_puts(v.bottom, v.left + 6, colour, "[ESC=EXIT]");
    if (v.main_list) scr_puts(v.bottom, v.left + 2, colour, "[\xFE]");
    // Positions are shown counted from 1, and an empty list shows 0 of 0.
    scr_printf(v.bottom, v.left + 17, colour, "[%4.4d of %4.4d]", v.count ? v.current + 1 : 0, v.count);
    draw_page(v);
    int row = v.first_row + (v.current - v.top_index);
    if (v.count) {
        scr_set_attr(row, v.left + 1, cfg().selection_colour, v.width);
        if (cursor_tracking) cur_set(row, v.left + 1);
    }
    file_totals_line(*v.table, 1, colour, v.bottom, v.left);
    if (v.parts.dir[0] && v.parts.dir[1] == ':') dir_free_line(char_upper(v.parts.dir[0]), v.bottom + 2, v.left, colour);
    v.thumb_row = dir_scroll_bar(v.first_row, v.last_row, v.right, colour, v.current + 1, v.count);
    if (input_context.mouse_present) {
        scr_putc(v.first_row, v.right, colour, 0x1E);
        scr_putc(v.last_row, v.right, colour, 0x1F);
    }
    build_regions(v);
}

// The position pulled inside the list: the highlight on the page.
void clamp_position(DirView& v) {
    int page = v.height;
    if (v.count <= 0) {
        v.top_index = v.current = 0;
        return;
    }
    // The highlight is settled first because it is the upper limit for top_index.
    v.current = std::clamp(v.current, 0, v.count - 1);
    v.top_index = std::clamp(v.top_index, 0, v.current);
    // With 20 rows, top_index 10 and current 50, the distance of 40 is too large and top_index
    // becomes 31, which puts the highlight on the last row.
    if (v.current - v.top_index >= page) v.top_index = v.current - page + 1;
}

// Reads the directory again. 0, or the result to leave with.
int reread(DirView& v, bool from_top) {
    // The descriptions are marked stale before the table changes under them.
    dir_descriptions_stale();
    if (file_read_dir(*v.table, v.spec, v.mode)) return DIR_MISSING;
    v.count = file_count(*v.table);
    if (v.count == 0) return DIR_EMPTY;
    // Without `from_top` the page stays where it was as far as the new count allows. In both cases
    // the highlight goes to the first row of the page.
    if (from_top) v.top_index = 0;
    v.top_index = std::clamp(v.top_index, 0, v.count - 1);
    v.current = v.top_index;
    // Other entries: the letter search starts from the top again.
    v.search_char = v.search_next = 0;
    dir_refresh_free = true;
    return 0;
}

// The drive letter of the list ('A' ...), or 0.
char listed_drive(const DirView& v) { return v.parts.dir[1] == ':' ? char_upper(v.parts.dir[0]) : 0; }

// The parent step of Esc and "..": 1 when the directory went up.
int go_parent(DirView& v) {
    // A 0 from here means that there is no parent, which dir_key_escape takes as being at a root.
    // After a failed reading the answer is still 1, so callers have to look at v.leave as well.
    if (dir_parent(v.parts.dir)) return 0;
    dir_store_spec(v);
    int r = reread(v, true);
    if (r) {
        v.result = r;
        v.leave = true;
        return 1;
    }
    if (v.stack_count > 0) {
        // Where Down pressed that many times from the top would land.
        v.current = std::min(v.stack[--v.stack_count], v.count - 1);
        // With 20 rows, a stacked position of 30 gives top_index 11 and the highlight on the last
        // row; a position of 5 gives top_index 0.
        v.top_index = std::max(0, v.current - v.height + 1);
    }
    dir_follow_extraction(v);
    return 1;
}

}  // namespace

// ---- Shared helpers -------------------------------------------------------------------

void dir_split_spec(const char* spec, DirSpec& out) {
    // `out` is cleared before `spec` is read, so `spec` must not point into it.
    out = DirSpec{};
    if (!spec) spec = "";
    size_t len = strnlen(spec, kDirSpecSize - 1);
    size_t split = 0;
    // The directory part ends after the last "\" or after the drive's colon: "C:\DOS\A.TXT" gives
    // "C:\DOS\", "A" and ".TXT", and "C:A.TXT" gives "C:", "A" and ".TXT".
    for (size_t i = 0; i < len; ++i)
        if (spec[i] == '\\' || (spec[i] == ':' && i == 1)) split = i + 1;
    copy_cut(out.dir, sizeof out.dir, spec, split);
    const char* mask = spec + split;
    size_t mlen = len - split;
    const char* dot = static_cast<const char*>(std::memchr(mask, '.', mlen));
    size_t nlen = dot ? static_cast<size_t>(dot - mask) : mlen;
    copy_cut(out.name, sizeof out.name, mask, nlen);
    if (dot) copy_cut(out.ext, sizeof out.ext, dot, mlen - nlen);
    for (char* p = out.name; *p; ++p) *p = char_upper(*p);
    for (char* p = out.ext; *p; ++p) *p = char_upper(*p);
    // Missing parts match everything, so "C:\DOS\" becomes "*" and ".*". An extension that is only
    // a dot is treated as missing.
    if (!out.name[0]) std::strcpy(out.name, "*");
    if (!out.ext[0] || std::strcmp(out.ext, ".") == 0) std::strcpy(out.ext, ".*");
}

void dir_join_spec(const DirSpec& parts, char* out) {
    buf_format(out, kDirSpecSize, "%s%s%s", parts.dir, parts.name, parts.ext);
}

void dir_store_spec(DirView& v) {
    if (v.spec) dir_join_spec(v.parts, v.spec);
}

// Null for an empty list, so handlers have to test the result. The pointer leads into the table
// and should not be kept across a reread.
FileRecord* dir_current(DirView& v) {
    if (v.count <= 0 || v.current < 0 || v.current >= v.count) return nullptr;
    return &(*v.table)[v.current];
}

bool dir_is_directory(const FileRecord& e) { return (e.attributes & ATTR_DIRECTORY) != 0; }
// Comparing three characters takes in the terminator, so a longer name that begins with two dots
// does not match.
bool dir_is_dotdot(const FileRecord& e) { return std::strncmp(e.name, "..", 3) == 0; }
// Entries marked deleted or moved stay in the list, but they can no longer be tagged.
bool dir_is_live_file(const FileRecord& e) {
    return !dir_is_directory(e) && (e.state == FILE_UNTAGGED || e.state == FILE_TAGGED);
}

void dir_entry_path(const DirView& v, const FileRecord& e, char* out) {
    char name[13];
    // At most 12 characters are read, so a name that fills its field without a terminator is
    // handled too.
    copy_cut(name, sizeof name, e.name, strnlen(e.name, 12));
    buf_format(out, kDirSpecSize, "%s%s", v.parts.dir, name);
}

int dir_tagged_count(const DirView& v) {
    uint32_t size = 0;
    return file_tagged_totals(*v.table, size);
}

void dir_follow_extraction(DirView& v) {
    if (v.depth != 1 || (v.mode != DIR_SHOW && v.mode != DIR_READ)) return;
    // Only with "*" configured does the extraction directory follow the list, and by the test
    // above only for the top-level list in two of the modes.
    if (std::strcmp(cfg().extraction_dir, "*") != 0) return;
    copy_text(extraction_dir, sizeof extraction_dir, v.parts.dir);
    // Drives are numbered from 0 here, so "C:\" gives 2.
    if (extraction_dir[1] == ':') extraction_drive = char_upper(extraction_dir[0]) - 'A';
    dir_env_panel(v.mode, 1);
}

void dir_layout(DirView& v) {
    bool zoom = dir_zoomed && v.main_list && v.depth == 1;
    // A normal window spans 39 columns: left 0 gives right 38 and a list width of 37. Zoomed from
    // column 0 it reaches 79 and the width becomes 78.
    v.right = zoom ? 79 : std::min(v.left + 38, 79);
    v.bottom = v.top + v.height + 1;
    v.first_row = v.top + 1;
    v.last_row = v.top + v.height;
    v.width = v.right - v.left - 1;
}

int dir_parent(char* directory) {
    // A root such as "C:\" has only one "\" and therefore no parent. "C:\A\B\" first loses its
    // last "\" and is then cut behind the one before, which leaves "C:\A\".
    if (!directory || count_char(directory, '\\') < 2) return 1;
    size_t n = std::strlen(directory);
    if (directory[n - 1] == '\\') directory[--n] = 0;
    char* last = std::strrchr(directory, '\\');
    if (!last) return 1;
    last[1] = 0;
    return 0;
}

// While the cursor is tracked, output goes through the BIOS for the life of this object; the
// destructor puts the earlier setting back, also on an early return.
DirBiosOutput::DirBiosOutput() : saved(video_state.bios_output) {
    if (cursor_tracking) video_state.bios_output = 1;
}
DirBiosOutput::~DirBiosOutput() { video_state.bios_output = saved; }

// ---- Keys the loop owns ----------------------------------------------------------------

int dir_key_move(DirView& v, int key) {
    int page = v.height;
    // A second Home or End in a row goes on from the page to the whole list.
    bool twice = key == v.last_key;
    switch (key) {
    case KEY_UP:
    case KEY_BACKSPACE:
        view_up(v.top_index, v.current, v.count, page);
        break;
    case KEY_DOWN:
        view_down(v.top_index, v.current, v.count, page);
        break;
    case KEY_PGDN:
        view_page_down(v.top_index, v.current, v.count, page);
        break;
    case KEY_PGUP:
        view_page_up(v.top_index, v.current, v.count, page);
        break;
    case KEY_HOME:
        if (twice) return dir_key_move(v, KEY_CTRL_HOME);
        view_page_top(v.top_index, v.current, v.count, page);
        break;
    case KEY_END:
        if (twice) return dir_key_move(v, KEY_CTRL_END);
        view_page_bottom(v.top_index, v.current, v.count, page);
        break;
    case KEY_CTRL_HOME:
        view_first(v.top_index, v.current, v.count, page);
        // Recorded as Ctrl-Home even when Home was pressed, so a third Home counts as a first one
        // again.
        v.last_key = KEY_CTRL_HOME;
        return DA_NONE;
    case KEY_CTRL_END:
        view_last_page(v.top_index, v.current, v.count, page);
        // The pushed End comes back through key_loop as a separate key and moves to the bottom of
        // the last page. last_key must be Ctrl-End by then: if it were End, the pushed key would
        // count as a repeat and push another without end.
        key_push(KEY_END, 1);
        v.last_key = KEY_CTRL_END;
        return DA_NONE;
    case KEY_LEFT:
        // Left stops at an offset of 1 and Right at 80.
        if (v.h_offset > 1) --v.h_offset;
        break;
    case KEY_RIGHT:
        if (v.h_offset < 80) ++v.h_offset;
        break;
    default:
        break;
    }
    v.last_key = key;
    return DA_NONE;
}

int dir_key_tag(DirView& v, int key) {
    FileTable& t = *v.table;
    // Ctrl-T and Ctrl-Space tag the whole list, Ctrl-U (0x15) untags it. Directories and entries
    // marked deleted or moved keep their state.
    if (key == 0x14 || key == KEY_CTRL_SPACE || key == 0x15) {
        for (int i = 0; i < v.count; ++i) {
            FileRecord& e = t[i];
            if (key == 0x15) {
                if (e.state == FILE_TAGGED) e.state = FILE_UNTAGGED;
            } else if (dir_is_live_file(e)) {
                e.state = FILE_TAGGED;
            }
        }
        return DA_NONE;
    }
    FileRecord* e = dir_current(v);
    if (!e || dir_is_directory(*e)) return DA_NONE;
    // A deleted or moved entry is not changed, but the highlight still moves on, so a repeated key
    // does not get stuck on it.
    bool live = dir_is_live_file(*e);
    int move = 0;   // +1 down, -1 up
    switch (key) {
    case ' ':
        if (live) e->state = e->state == FILE_TAGGED ? FILE_UNTAGGED : FILE_TAGGED;
        move = 1;
        break;
    case 0x1F9:
        if (live) e->state = e->state == FILE_TAGGED ? FILE_UNTAGGED : FILE_TAGGED;
        break;
    case '+':
        if (live) e->state = FILE_TAGGED;
        move = 1;
        break;
    case 0x183:   // Alt-=
        if (live) e->state = FILE_TAGGED;
        move = -1;
        break;
    case '-':
        if (live) e->state = FILE_UNTAGGED;
        move = 1;
        break;
    case 0x182:   // Alt--
        if (live) e->state = FILE_UNTAGGED;
        move = -1;
        break;
    default:
        break;
    }
    if (move > 0) view_down(v.top_index, v.current, v.count, v.height);
    if (move < 0) view_up(v.top_index, v.current, v.count, v.height);
    return DA_NONE;
}

int dir_key_enter(DirView& v, int /*key*/) {
    FileRecord* e = dir_current(v);
    if (!e || e->state == FILE_DELETED || e->state == FILE_MOVED) return DA_NONE;
    // In a top-level tag list Enter ends the selection whatever entry is highlighted, so this test
    // comes before the one for directories.
    if (v.mode == DIR_TAG_LIST && v.depth == 1) {
        v.result = DIR_CHOSEN;
        return DA_LEAVE;
    }
    if (dir_is_directory(*e)) {
        if (dir_is_dotdot(*e)) {
            go_parent(v);
            return v.leave ? DA_LEAVE : DA_NONE;
        }
        char name[13];
        copy_cut(name, sizeof name, e->name, strnlen(e->name, 12));
        size_t dlen = std::strlen(v.parts.dir);
        size_t nlen = std::strlen(name);
        // The new specification must still fit a DOS path.
        if (dlen + nlen + 1 + std::strlen(v.parts.name) + std::strlen(v.parts.ext) >= static_cast<size_t>(kPathSize))
            return DA_NONE;
        std::strcat(v.parts.dir, name);
        std::strcat(v.parts.dir, "\\");
        // The position has to be pushed before reread overwrites v.current; go_parent takes it
        // back when the user returns.
        if (v.stack_count < kDirStackSize) v.stack[v.stack_count++] = v.current;
        dir_store_spec(v);
        int r = reread(v, true);
        if (r) {
            v.result = r;
            return DA_LEAVE;
        }
        dir_follow_extraction(v);
        return DA_NONE;
    }
    // In a nested list or the second window Enter on a file does nothing.
    if (v.depth == 1 && v.mode != DIR_SECOND_WINDOW) {
        v.result = DIR_CHOSEN;
        return DA_LEAVE;
    }
    return DA_NONE;
}

int dir_key_escape(DirView& v, int /*key*/) {
    // With this setting Esc leaves at once from a window at the left edge, without going up first
    // and without the question.
    if (cfg().esc_quits_dir_browser == 'Y' && v.left == 0) {
        v.result = DIR_QUIT;
        return DA_LEAVE;
    }
    if (v.mode == DIR_TAG_LIST) {
        v.result = DIR_NOTHING;
        return DA_LEAVE;
    }
    // Esc climbs one directory for each press, and the cases below are reached only when there is
    // no parent left.
    if (go_parent(v)) return v.leave ? DA_LEAVE : DA_NONE;
    // At a root.
    if (v.mode == DIR_SECOND_WINDOW || v.depth > 1) return DA_NONE;
    if (v.mode == DIR_CHOOSER) {
        v.result = DIR_NOTHING;
        return DA_LEAVE;
    }
    int answer = msg_ask("Do you wish to exit TRUX ?", "(Y or N)->", "YN\x1b", nullptr);
    // Only N returns to the list; another answer goes on to DIR_QUIT.
    if (answer == 'N') return DA_NONE;
    // The question asked about leaving TRUX: the caller ends the program.
    v.result = DIR_QUIT;
    return DA_LEAVE;
}

int dir_key_f6(DirView& v, int /*key*/) {
    DirSpec& p = v.parts;
    // F6 switches only between "*.*" and "$.$". A mask such as "A.TXT" fails this test and stays
    // as it is.
    if (std::strlen(p.name) != 1 || std::strlen(p.ext) != 2 || p.ext[0] != '.') return DA_NONE;
    if (p.name[0] == '$' && p.ext[1] == '$') {
        std::strcpy(p.name, "*");
        std::strcpy(p.ext, ".*");
        dir_refresh_free = true;
    } else if (p.name[0] == '*' && p.ext[1] == '*') {
        std::strcpy(p.name, "$");
        std::strcpy(p.ext, ".$");
    } else {
        return DA_NONE;
    }
    dir_refresh_panel = true;
    dir_store_spec(v);
    // The new mask is already stored in v.spec, from which key_loop's reread takes it.
    return DA_REREAD_TOP;
}

int dir_letter_search(DirView& v, int key) {
    // The position in the string is the digit: '#' stands at index 3 and searches for '3'. Shifted
    // keys and capitals find directories as well as files, while plain digits and small letters
    // find files only.
    static const char kShifted[] = ")!@#$%^&*(";
    char target = 0;
    bool any_kind = false;
    if (key >= 'A' && key <= 'Z') {
        target = static_cast<char>(key);
        any_kind = true;
    } else if (key >= 'a' && key <= 'z') {
        target = static_cast<char>(key - 'a' + 'A');
    } else if (key >= '0' && key <= '9') {
        target = static_cast<char>(key);
    } else if (key > 0 && key < 0x80 && std::strchr(kShifted, key)) {
        target = static_cast<char>('0' + (std::strchr(kShifted, key) - kShifted));
        any_kind = true;
    } else {
        return DA_NONE;
    }
    // Pressing the same key again goes on behind the last hit. The search does not wrap, and
    // without a hit the highlight stays.
    int start = key == v.search_char ? v.search_next : 0;
    for (int i = start; i < v.count; ++i) {
        const FileRecord& e = (*v.table)[i];
        if (!any_kind && dir_is_directory(e)) continue;
        if (char_upper(e.name[0]) != target) continue;
        v.top_index = v.current = i;
        v.search_char = key;
        v.search_next = i + 1;
        return DA_NONE;
    }
    return DA_NONE;
}

// ---- The browser ----------------------------------------------------------------------------

namespace {

// What a call of the browser changes and puts back when it leaves: the key
// reader's context, the help topic, the cursor and the whole screen, kept
// in the screen store when there is one (the top-level list in its area 3,
// a nested one in area 4), else in a buffer of the call's own.
struct CallFrame {
    // The initialisers record the state at the moment of construction, so the object has to exist
    // before the legends, the cursor or dir_depth are changed.
    InputContext context = input_context;
    const char* topic = current_help_topic;
    int cursor_row = 0, cursor_col = 0;
    int cursor_hidden = cur_get(cursor_row, cursor_col);
    int rows = video_state.rows ? video_state.rows : 25;
    int store_area = dir_depth >= 1 ? kNestedArea : kTopArea;
    bool in_store = false;
    FarPtr screen;
};

// The screen into the store or the buffer; false, after the message, when
// there is no memory for the buffer.
bool save_screen(CallFrame& f) {
    f.in_store = screen_store_kind() && screen_store_save(f.store_area) == 0;
    if (f.in_store) return true;
    // Each row takes 160 bytes, 80 cells of character and attribute, so 25 rows need 4000.
    f.screen = dos_farmalloc(static_cast<uint32_t>(f.rows) * 160);
    if (f.screen.is_null()) {
        msg_error("Insufficient Memory to", "perform requested operation");
        return false;
    }
    scr_get_rect(0, 0, f.rows - 1, 79, f.screen.host());
    return true;
}

void restore_frame(CallFrame& f) {
    input_context = f.context;
    current_help_topic = f.topic;
    // The screen must come back from the place save_screen chose; only the buffer has to be freed.
    if (f.in_store) {
        screen_store_restore(f.store_area);
    } else {
        scr_put_rect(0, 0, f.rows - 1, 79, f.screen.host());
        dos_farfree(f.screen);
    }
    cur_set(f.cursor_row, f.cursor_col);
    if (!f.cursor_hidden) cur_show(CURSOR_UNDERLINE);
}

// The window in its place: the window, its totals line and free-space line
// stay on the screen.
void place_window(DirView& v, int rows, int top, int left, int height) {
    // Four rows are kept for the two borders, the row under the window and the free-space line.
    // With 25 rows and top 1 the height may be 20: the bottom border is then row 22 and the
    // free-space line row 24, the last one.
    v.top = std::clamp(top, 0, std::max(0, rows - 5));
    // Column 41 is the last one from which the 39 columns fit, since 41 + 38 is 79.
    v.left = std::clamp(left, 0, 41);
    v.height = std::clamp(height, 1, std::max(1, rows - 4 - v.top));
}

// The key reader shows the browser's legends for Ctrl, Alt and Shift where
// the full legend is shown, none otherwise.
void install_legends(const DirView& v) {
    if (legend_full(v)) {
        input_context.on_plain = legend_plain;
        input_context.on_ctrl = legend_ctrl;
        input_context.on_alt = legend_alt;
        input_context.on_shift = legend_shift;
    } else {
        input_context.on_plain = input_context.on_ctrl = input_context.on_alt = input_context.on_shift = nullptr;
    }
}

// The panel, the depth and the directory: 0 when there are entries to show,
// else DIR_MISSING or DIR_EMPTY. Back in the directory it was left in, the
// main list knows again how it got there.
int open_list(DirView& v) {
    v.depth = ++dir_depth;
    // The stacked positions belong to the path that led to one directory, so they are taken over
    // only if that directory is opened again.
    if (v.depth == 1 && (v.mode == DIR_SHOW || v.mode == DIR_READ) &&
        std::strcmp(dir_remembered.dir, v.parts.dir) == 0) {
        v.stack_count = std::clamp(dir_remembered.stack_count, 0, kDirStackSize);
        std::copy(dir_remembered.stack, dir_remembered.stack + v.stack_count, v.stack);
    }
    dir_layout(v);
    dir_panel_drive = listed_drive(v);
    int result = 0;
    if (v.mode == DIR_SHOW || v.mode == DIR_READ) dir_env_panel(v.mode, 1);
    dir_follow_extraction(v);
    // DIR_SHOW shows the table as the caller left it, tags included; the other modes read the
    // directory first.
    if (v.mode != DIR_SHOW) {
        if (file_read_dir(*v.table, v.spec, v.mode)) result = DIR_MISSING;
        dir_refresh_free = true;
    }
    if (!result) {
        v.count = file_count(*v.table);
        if (v.count == 0) result = DIR_EMPTY;
    }
    if (!result && v.mode == DIR_SHOW && v.depth == 1) {
        v.top_index = dir_remembered.top;
        v.current = dir_remembered.current;
    }
    // The remembered row may lie behind the end of a list that has become shorter, so it is pulled
    // back in here.
    clamp_position(v);
    return result;
}

// One pass: the window drawn from the state, then one key and what its
// handler asks for.
void draw_pass(DirView& v, bool first_pass) {
    // Computed anew for each pass, because a handler may have changed the zoom, the position or
    // the count.
    dir_layout(v);
    clamp_position(v);
    dir_panel_drive = listed_drive(v);
    if (v.mode == DIR_SHOW || v.mode == DIR_READ) dir_env_panel(v.mode, 2);
    draw_window(v);
    dir_descriptions_pass(v);
    // A refresh asked for by a handler lasts for one draw only.
    dir_refresh_free = dir_refresh_panel = false;
    // run_key may have set the topic of a single key, so the list's own topic is put back before
    // the next key is read.
    current_help_topic = kDirHelpTopic;
    // The macro named at start-up plays once the first list is shown.
    if (first_pass && startup_macro_file[0]) {
        char name[80];
        copy_text(name, sizeof name, startup_macro_file);
        // Cleared before loading, so that later calls of the browser do not play the macro again.
        startup_macro_file[0] = 0;
        mac_load(name);
    }
}

// A key goes to its row of the key table (with the row's help topic, and
// the whole screen saved around handlers that ask for it) or to the letter
// search. The handler's action.
int run_key(DirView& v, int key, int rows) {
    const DirKey* row = dir_find_key(key);
    if (!row) {
        int action = dir_letter_search(v, key);
        // A search key is recorded too, so that Home, a letter and Home do not count as Home
        // pressed twice.
        v.last_key = key;
        return action;
    }
    if (row->topic) current_help_topic = row->topic;
    bool saved = false;
    if (row->save_screen) {
        // Allocated at the first handler that needs it and kept until dir_browse leaves. If the
        // memory is missing, the handler still runs, but the screen is not put back after it.
        if (v.op_save.is_null()) v.op_save = dos_farmalloc(static_cast<uint32_t>(rows) * 160);
        if (!v.op_save.is_null()) {
            scr_get_rect(0, 0, rows - 1, 79, v.op_save.host());
            saved = true;
        }
    }
    int before = v.last_key;
    int action = row->handler(v, key);
    if (saved) scr_put_rect(0, 0, rows - 1, 79, v.op_save.host());
    // A value the handler has set itself stays, which the Home and End handling in dir_key_move
    // depends on.
    if (v.last_key == before) v.last_key = key;
    return action;
}

// The key loop, until a handler leaves: v.result.
int key_loop(DirView& v, int rows) {
    dir_mode_flag = 'F';
    cur_hide();
    write_legend(legend_full(v) ? kLegendPlain : kLegendShort);
    for (bool first_pass = true; !v.leave; first_pass = false) {
        draw_pass(v, first_pass);
        // Pushed keys go before the keyboard, so the End pushed by Ctrl-End is handled before
        // anything typed later.
        int key = key_pending() ? key_pop() : kbd_get(&input_context, KBD_NORMAL);
        int action = run_key(v, key, rows);
        if (action == DA_REREAD || action == DA_REREAD_TOP) {
            // A directory that has disappeared or become empty ends the loop, with that as the
            // result.
            if (int r = reread(v, action == DA_REREAD_TOP)) {
                v.result = r;
                action = DA_LEAVE;
            }
        }
        if (action == DA_LEAVE) v.leave = true;
    }
    return v.result;
}

}  // namespace

int dir_browse(FileTable& table, int capacity, int mode, char* spec, int colour, int top, int left, int height) {
    if (!spec) return DIR_NOTHING;
    // A specification longer than a DOS path names no directory.
    if (strnlen(spec, kDirSpecSize) >= static_cast<size_t>(kPathSize)) return DIR_MISSING;
    // The capacity can only be lowered here, since the table has no room for more records than it
    // states.
    if (capacity > 0 && capacity < table.capacity) table.capacity = capacity;
    CallFrame frame;

    DirView v;
    v.table = &table;
    v.mode = mode;
    v.spec = spec;
    v.colour = colour;
    place_window(v, frame.rows, top, left, height);
    // The table's identity decides, not the mode: only a list over table 0 gets the menu button
    // and can be zoomed.
    v.main_list = &table == &file_table(0);
    dir_split_spec(spec, v.parts);
    // The completed form is written back to the caller, so "C:\DOS\" becomes "C:\DOS\*.*" and the
    // buffer must have kDirSpecSize bytes.
    dir_store_spec(v);

    // Comes before the legends and the depth are changed, so this early return has nothing to
    // undo.
    if (!save_screen(frame)) return DIR_NOTHING;
    v.regions = dos_farcalloc(kRegionSlots * sizeof(MouseRegion));
    install_legends(v);
    int result = open_list(v);
    if (!result) result = key_loop(v, frame.rows);

    // Leaving: the position of the main list is remembered for mode 0.
    --dir_depth;
    dir_mode_flag = ' ';
    // Uses v.depth, the level this call was given, because dir_depth has already been lowered.
    if ((mode == DIR_SHOW || mode == DIR_READ) && v.depth == 1) {
        dir_remembered.top = v.top_index;
        dir_remembered.current = v.current;
        copy_text(dir_remembered.dir, sizeof dir_remembered.dir, v.parts.dir);
        dir_remembered.stack_count = v.stack_count;
        std::copy(v.stack, v.stack + v.stack_count, dir_remembered.stack);
    }
    restore_frame(frame);
    if (!v.op_save.is_null()) dos_farfree(v.op_save);
    if (!v.regions.is_null()) dos_farfree(v.regions);
    if (result == DIR_CHOSEN) {
        // The table and the DirView are still intact after the screen is back, so the path can be
        // built here; without a current entry dir_chosen_file is not written.
        if (FileRecord* e = dir_current(v)) dir_entry_path(v, *e, dir_chosen_file);
    }
    return result;
}

int dir_browse_main(int mode, char* spec) {
    // The free-space line is the last row above the key legend.
    int height = std::max(1, legend_row - 5);
    // With legend_row 24 the height is 19: the window runs from row 1 to row 21, and the
    // free-space line falls on row 23.
    return dir_browse(file_table(0), files_per_directory, mode, spec, cfg().file_list_colour, 1, 0, height);
}
