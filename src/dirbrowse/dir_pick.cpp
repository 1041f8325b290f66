#include "dirbrowse/dir_pick.h"

#include <algorithm>
#include <cstring>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/mouse_regions.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

namespace {

// The window and its parts.
constexpr int kTop = 8, kLeft = 2, kBottom = 21, kRight = 66;
constexpr int kFirstRow = 9, kRows = 10;     // the list
constexpr int kRuleRow = 19, kPathRow = 20;
constexpr int kTextCol = 3, kTextWidth = 63;
constexpr int kSavedTop = 8, kSavedBottom = 22;   // the window and its shadow

// A tree of directories that DOS can enter: "X:\" and at most 63 more
// characters, so a level takes at least two of them.
constexpr int kMaxLevels = 32;
// Deeper levels are drawn at this indentation: the name keeps some room.
constexpr int kMaxDrawnLevel = 18;
constexpr int kRegionSlots = 5;
constexpr uint8_t kDirectories = ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM;

constexpr int kTee = 0xC3, kCorner = 0xC0, kLine = 0xC4, kVertical = 0xB3;

struct TreeEntry {
    char name[13];   // entry 0: "X:\"
    le16 level;      // 0 for the root
};
static_assert(sizeof(TreeEntry) == 15);

char chosen[kPathSize];

struct Picker {
    TreeEntry* entries = nullptr;
    FarPtr finds;        // one find record per level
    FarPtr regions;
    int capacity = 0;
    int count = 0;
    char drive = 'C';
    int top = 0;         // first entry shown
    int row = 0;         // highlight row, 0 ... 9
    int thumb_row = -1;
    int list_colour = 0, frame_colour = 0, selection_colour = 0;

    int current() const { return top + row; }
    int level(int i) const { return entries[i].level; }
};

FarPtr find_record(const Picker& p, int level) {
    return FarPtr::from_linear(p.finds.linear() + static_cast<uint32_t>(level) * static_cast<uint32_t>(sizeof(DosFindData)));
}

// "D:NAME" style paths: relative to the scanned drive's own current
// directory, so the current drive never changes during a scan.
void drive_path(char drive, const char* rest, char* out, size_t size) {
    buf_format(out, size, "%c:%s", drive, rest);
}

bool enter(char drive, const char* name) {
    char path[24];
    drive_path(drive, name, path, sizeof path);
    return dos_chdir(path) == 0;
}

void add(Picker& p, const char* name, int level) {
    TreeEntry& e = p.entries[p.count++];
    copy_text(e.name, sizeof e.name, name);
    e.level = static_cast<uint16_t>(level);
}

// Lists the subdirectories of the drive's current directory, which stands
// at `level`, and walks into each. False when the walk lost its place (a
// directory it came out of would not take it back up).
bool scan(Picker& p, int level) {
    if (level >= kMaxLevels || p.count >= p.capacity) return true;
    FarPtr record = find_record(p, level);
    char pattern[8];
    drive_path(p.drive, "*.*", pattern, sizeof pattern);
    dos_set_dta(record);
    for (uint16_t err = dos_find_first(pattern, kDirectories); err == 0 && p.count < p.capacity;
         err = dos_find_next()) {
        const DosFindData* f = dos_ref<DosFindData>(record);
        if (!(f->attr & ATTR_DIRECTORY) || f->name[0] == '.') continue;
        char name[13];
        copy_text(name, sizeof name, f->name);
        if (!enter(p.drive, name)) continue;
        add(p, name, level + 1);
        // A link is offered, never walked: it may lead back up the tree.
        bool placed = (f->attr & ATTR_LINK) || scan(p, level + 1);
        if (!enter(p.drive, "..") || !placed) return false;
        dos_set_dta(record);
    }
    return true;
}

// The tree of the drive's root; the drive's current directory is put back.
void build(Picker& p) {
    std::memset(p.entries, 0, static_cast<size_t>(p.capacity) * sizeof(TreeEntry));
    p.count = 0;
    char root[4] = {p.drive, ':', '\\', 0};
    add(p, root, 0);
    char here[68] = "";
    bool kept = dos_get_cwd(static_cast<uint8_t>(p.drive - 'A' + 1), here) == 0;
    FarPtr dta = dos_get_dta();
    if (enter(p.drive, "\\")) scan(p, 0);
    dos_set_dta(dta);
    char back[72];
    buf_format(back, sizeof back, "%c:\\%s", p.drive, kept ? here : "");
    if (dos_chdir(back) != 0) (void)dos_chdir(root);   // gone meanwhile: the root is left
    p.top = p.row = 0;
}

// The entry's full path: its name after each ancestor's, found walking
// back through the lower levels.
void full_path_of(const Picker& p, int i, char* out, size_t size) {
    const char* parts[kMaxLevels + 1];
    int n = 0;
    int want = p.level(i);
    for (int j = i; j >= 0 && n <= kMaxLevels; --j) {
        if (p.level(j) != want) continue;
        parts[n++] = p.entries[j].name;
        if (want == 0) break;
        --want;
    }
    out[0] = 0;
    for (int k = n - 1; k >= 0; --k) {
        append_text(out, size, parts[k]);
        if (k > 0 && k < n - 1) append_text(out, size, "\\");
    }
}

// Whether a later entry of `level` follows entry i before any entry of a
// lower level: the line of that level goes on below the row.
bool continues(const Picker& p, int i, int level) {
    for (int j = i + 1; j < p.count; ++j) {
        if (p.level(j) < level) return false;
        if (p.level(j) == level) return true;
    }
    return false;
}

void draw_entry(const Picker& p, int screen_row, int i) {
    int level = std::min(p.level(i), kMaxDrawnLevel);
    int indent = 3 * level;
    scr_printf(screen_row, kTextCol, p.list_colour, "%-*.*s%-*.*s", indent, indent, level ? "\xB3" : "",
               62 - indent, 62 - indent, p.entries[i].name);
    for (int k = level; k >= 1; --k) {
        int col = kTextCol + 3 * (k - 1);
        if (k == level) {
            scr_putc(screen_row, col, p.list_colour, continues(p, i, p.level(i)) ? kTee : kCorner);
            scr_repc(screen_row, col + 1, p.list_colour, kLine, 2);
        } else {
            scr_putc(screen_row, col, p.list_colour, continues(p, i, k) ? kVertical : ' ');
        }
    }
}

void draw_title(const Picker& p) {
    char title[32];
    buf_format(title, sizeof title, "DIRECTORY OF DRIVE %c:", p.drive);
    scr_printf(kTop, kTextCol, p.frame_colour, "[%s]", title);
    scr_puts(kTop, 37, p.frame_colour, "[Press C-Z for another disk]");
}

void draw_frame(const Picker& p) {
    win_open(kTop, kLeft, kBottom, kRight, p.list_colour, p.frame_colour, WIN_FRAME_SHADOW, nullptr,
             "USE \x18\x19 PGUP-DN HOME END TO SCROLL, ENTER=SELECT, ESC=QUIT");
    draw_title(p);
    scr_repc(kRuleRow, kTextCol, p.frame_colour, 0xC4, 61);
}

void draw_list(Picker& p) {
    for (int r = 0; r < kRows; ++r) {
        int i = p.top + r;
        if (i < p.count) draw_entry(p, kFirstRow + r, i);
        else scr_printf(kFirstRow + r, kTextCol, p.list_colour, "%63.63s", "");
    }
    scr_set_attr(kFirstRow + p.row, kTextCol, p.selection_colour, kTextWidth);
    // The path of the highlighted entry; a path too long for the row
    // shows its end, where the directory itself is.
    char path[kPathSize * 2];
    full_path_of(p, p.current(), path, sizeof path);
    size_t n = std::strlen(path);
    if (n > static_cast<size_t>(kTextWidth)) {
        char tail[kTextWidth + 1];
        buf_format(tail, sizeof tail, "...%s", path + n - (kTextWidth - 3));
        copy_text(path, sizeof path, tail);
    }
    scr_printf(kPathRow, kTextCol, p.list_colour, "%-63.63s", path);
    if (cursor_tracking) cur_set(kPathRow, kTextCol);
    p.thumb_row = dir_scroll_bar(kFirstRow, kPathRow, kRight, p.frame_colour, p.current() + 1, p.count);
    if (input_context.mouse_present) {
        scr_putc(kFirstRow, kRight, p.frame_colour, 0x1E);
        scr_putc(kPathRow, kRight, p.frame_colour, 0x1F);
    }
}

void set_regions(Picker& p) {
    if (p.regions.is_null()) return;
    MouseRegion* r = dos_ref<MouseRegion>(p.regions);
    int n = 0;
    int shown = std::min(kRows, p.count - p.top);
    mouse_region_set(r[n++], kFirstRow, kTextCol, kFirstRow + shown - 1, kRight - 1, MR_LIST, 0);
    mouse_region_set(r[n++], kFirstRow, kRight, kFirstRow, kRight, MR_CELL, KEY_UP);
    mouse_region_set(r[n++], kPathRow, kRight, kPathRow, kRight, MR_CELL, KEY_DOWN);
    if (p.thumb_row >= 0) mouse_region_set(r[n++], kFirstRow + 1, kRight, kPathRow - 1, kRight, MR_SCROLL_BAR, 0);
    mouse_region_set(r[n], 0, 0, 0, 0, MR_END, 0);
}

void clear_inside(const Picker& p) { scr_clear_inside(kTop, kLeft, kBottom, kRight, p.list_colour); }

// The drive key: a drive DOS makes current, whose root answers, gets its
// tree; otherwise the tree shown before stays.
void switch_drive(Picker& p, char letter) {
    uint8_t was = dos_get_drive();
    (void)dos_set_drive(static_cast<uint8_t>(letter - 'A'));
    bool valid = dos_get_drive() == letter - 'A';
    (void)dos_set_drive(was);
    if (!valid) {
        clear_inside(p);
        scr_printf(9, kTextCol, p.list_colour, "Disk %c is invalid", letter);
        scr_puts(10, kTextCol, p.list_colour, "Press any key to continue");
        kbd_get(&input_context, KBD_NORMAL);
        return;
    }
    char spec[3] = {letter, ':', 0};
    if (!probe_drive(spec)) return;
    clear_inside(p);
    scr_puts(kPathRow, kTextCol, p.list_colour, "..WORKING..");
    p.drive = letter;
    build(p);
}

int next_key() { return key_pending() ? key_pop() : kbd_get(&input_context, KBD_NORMAL); }

// Keeps the reader's context and the help topic for the picker's time and
// puts them back, with the screen it covers, when it ends.
class Surroundings {
public:
    Surroundings() : context_(input_context), topic_(current_help_topic) {
        scr_get_rect(kSavedTop, 0, kSavedBottom, 79, screen_);
        input_context.on_plain = input_context.on_ctrl = input_context.on_alt = input_context.on_shift = nullptr;
        current_help_topic = "tree";
    }
    ~Surroundings() {
        scr_put_rect(kSavedTop, 0, kSavedBottom, 79, screen_);
        input_context = context_;
        current_help_topic = topic_;
    }
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;

private:
    InputContext context_;
    const char* topic_;
    uint8_t screen_[(kSavedBottom - kSavedTop + 1) * 160];
};

}  // namespace

const char* dir_pick(const char* start, int list_colour, int frame_colour, int selection_colour) {
    char drive = start ? char_upper(start[0]) : 0;
    if (!(drive >= 'A' && drive <= 'Z' && start[1] == ':')) drive = static_cast<char>('A' + dos_get_drive());
    char spec[3] = {drive, ':', 0};
    if (!probe_drive(spec)) return nullptr;

    Picker p;
    p.capacity = std::clamp<int>(cfg().dir_picker_entries, 100, 500);
    uint32_t tree_bytes = static_cast<uint32_t>(p.capacity) * static_cast<uint32_t>(sizeof(TreeEntry));
    uint32_t find_bytes = (kMaxLevels + 1) * static_cast<uint32_t>(sizeof(DosFindData));
    uint32_t region_bytes = kRegionSlots * static_cast<uint32_t>(sizeof(MouseRegion));
    FarPtr block = dos_farcalloc(tree_bytes + find_bytes + region_bytes);
    if (block.is_null()) return nullptr;
    p.entries = dos_ref<TreeEntry>(block);
    p.finds = FarPtr::from_linear(block.linear() + tree_bytes);
    p.regions = FarPtr::from_linear(block.linear() + tree_bytes + find_bytes);
    p.drive = drive;
    p.list_colour = list_colour;
    p.frame_colour = frame_colour;
    p.selection_colour = selection_colour;

    const char* result = nullptr;
    {
        Surroundings kept;
        draw_frame(p);
        scr_puts(kPathRow, kTextCol, p.list_colour, "..WORKING..");
        build(p);
        bool done = false;
        while (!done) {
            draw_frame(p);
            draw_list(p);
            set_regions(p);
            int last = p.count - 1;
            int key = next_key();
            switch (key) {
            case KEY_ENTER:
                full_path_of(p, p.current(), chosen, sizeof chosen);
                result = chosen;
                done = true;
                break;
            case KEY_ESC: done = true; break;
            case KEY_UP:
                if (p.current() == 0) break;
                if (p.row == 0) --p.top;
                else --p.row;
                break;
            case KEY_DOWN:
                if (p.current() >= last) break;
                if (p.row == kRows - 1) ++p.top;
                else ++p.row;
                break;
            case KEY_PGUP:
                p.top = std::max(0, p.top - kRows);
                p.row = 0;
                break;
            case KEY_PGDN:
                if (p.top + kRows <= last) p.top += kRows;
                p.row = 0;
                break;
            case KEY_HOME: p.top = p.row = 0; break;
            case KEY_END:
                p.top = std::max(0, p.count - kRows);
                p.row = 0;
                break;
            case KEY_MOUSE_CLICK: mouse_regions(p.regions, kFirstRow + p.row, p.thumb_row, key); break;
            default: {
                char letter = key > 0 && key < 0x100 ? char_upper(static_cast<char>(key)) : 0;
                if (letter >= 'C' && letter <= 'Z') switch_drive(p, letter);
                break;
            }
            }
        }
    }
    dos_farfree(block);
    return result;
}

PickOutcome dir_pick_for_field(const char* text, int row, int col, int shown, int attr, char* out, size_t size) {
    char drive[3] = {static_cast<char>('A' + dos_get_drive()), ':', 0};
    if (text && text[0] && text[1] == ':') drive[0] = char_upper(text[0]);
    if (!(drive[0] >= 'A' && drive[0] <= 'Z') || !probe_drive(drive)) return PICK_UNREADABLE;
    scr_printf(row, col, attr, "%-*.*s", shown, shown, "...WORKING...");
    const char* picked =
        dir_pick(drive, colour_attr(cfg().file_list_colour), colour_attr(cfg().title_colour),
                 colour_attr(cfg().selection_colour));
    if (!picked) return PICK_CANCELLED;
    copy_text(out, size, picked);
    return PICK_CHOSEN;
}

bool dir_pick_chosen(const char* text, int row, int col, int shown, int attr, char* out, size_t size) {
    return dir_pick_for_field(text, row, col, shown, attr, out, size) == PICK_CHOSEN;
}
