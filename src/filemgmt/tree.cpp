#include "filemgmt/tree.h"

#include <cstring>

#include "config/config_block.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "ui/break_hooks.h"
#include "ui/edit_field.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace {

// The walk's state, kept between the steps of one removal.
char current_name[13];         // the directory being worked on
char working_dir[kPathSize];   // the working directory last read
char stop_dir[kPathSize];      // the parent of the tree's top
char top_dir[kPathSize];       // the top itself, as DOS names it

constexpr uint8_t kAllEntries = ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY | ATTR_ARCHIVE;

// The progress window of the shown form.
constexpr int kWinTop = 5, kWinBottom = 20, kWinAttr = 0x78;
constexpr int kLastLine = kWinBottom - 1;

// The find record lives in the program's data segment, where DOS writes it.
FarPtr find_record() {
    static pc::StaticBlock record(sizeof(DosFindData));
    return record.get();
}

// The current drive and directory as a full path ("C:\" for a root).
bool read_cwd(char* out) {
    out[0] = static_cast<char>('A' + dos_get_drive());
    out[1] = ':';
    out[2] = '\\';
    return dos_get_cwd(0, out + 3) == 0;
}

// The last component of a full path ("" for a root).
void last_component(const char* path, char* out, size_t size) {
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;
    size_t n = 0;
    while (n + 1 < size && name[n]) {
        out[n] = name[n];
        ++n;
    }
    out[n] = 0;
}

// True when `dir` is the top of the tree or lies below it: the walk never
// works anywhere else.
bool inside_tree(const char* dir) {
    size_t n = std::strlen(top_dir);
    return std::strncmp(dir, top_dir, n) == 0 && (dir[n] == 0 || dir[n] == '\\');
}

void show_line(const char* label, const char* name) {
    scr_scroll_up(kWinTop + 1, 1, kLastLine, 78, kWinAttr, 1);
    scr_printf(kLastLine, 1, kWinAttr, "%s%-60.60s", label, name);
}

// A symbolic link is removed as the link itself, whatever it points at.
void remove_link(const char* name) {
    // A link neither call removes stays, as any entry that cannot be deleted.
    if (dos_delete(name) != 0) (void)dos_rmdir(name);
}

// The walk of a removal, once the top has been found as a directory: down
// through the tree, removing as it comes back up.
int walk(const char* top, int show) {
    if (top[1] == ':' && top[0] >= 'A' && top[0] <= 'Z') dos_set_drive(static_cast<uint8_t>(top[0] - 'A'));
    if (change_dir(top) != 0) return 1;
    // The top is taken as DOS names it once entered, so that "X\." and
    // the like are the directory they stand for, and a root is never
    // taken for a tree.
    if (!read_cwd(top_dir) || top_dir[3] == 0) return 1;
    if (dos_chdir("..") != 0 || !read_cwd(stop_dir)) return 1;
    last_component(top_dir, current_name, sizeof current_name);
    size_t stop_len = std::strlen(stop_dir);
    size_t sep = stop_dir[stop_len - 1] == '\\' ? stop_len : stop_len + 1;
    if (std::strncmp(top_dir, stop_dir, stop_len) != 0 || std::strcmp(top_dir + sep, current_name) != 0)
        return 1;
    if (dos_chdir(current_name) != 0) return 1;

    if (show) win_open(kWinTop, 0, kWinBottom, 79, kWinAttr, kWinAttr, WIN_FRAME, nullptr, nullptr);
    bool hooks = cfg().ctrl_break_intercept == 'Y';
    if (hooks) break_unhook();

    int result = 0;
    for (;;) {
        if (!read_cwd(working_dir) || !inside_tree(working_dir)) {
            result = 1;
            break;
        }
        if (delete_files(show)) {
            if (dos_chdir(current_name) != 0) {
                result = 1;
                break;
            }
            continue;
        }
        char emptied[13];
        std::memcpy(emptied, current_name, sizeof emptied);
        if (dos_chdir("..") != 0) {
            result = 1;
            break;
        }
        uint8_t attr = 0;
        // Only so that the removal can go; the removal tells.
        if (dos_get_attr(emptied, attr) == 0) (void)dos_set_attr(emptied, attr & ATTR_DIRECTORY);
        if (show) show_line("REMOVING DIR: ", emptied);
        // A directory that stays (something in it could not be deleted)
        // would be found again at once: the walk ends there and leaves the
        // rest of the tree in place.
        if (dos_rmdir(emptied) != 0) {
            result = 1;
            break;
        }
        if (!read_cwd(working_dir)) {
            result = 1;
            break;
        }
        last_component(working_dir, current_name, sizeof current_name);
        if (std::strcmp(working_dir, stop_dir) == 0) break;
    }

    if (hooks) break_hook();
    return result;
}

}  // namespace

int delete_files(int show) {
    FarPtr record = find_record();
    const DosFindData* f = dos_ref<DosFindData>(record);
    FarPtr saved = dos_get_dta();
    dos_set_dta(record);
    for (uint16_t err = dos_find_first("*.*", kAllEntries); err == 0; err = dos_find_next()) {
        if ((f->attr & ATTR_DIRECTORY) && !(f->attr & ATTR_LINK) && f->name[0] != '.') {
            std::memcpy(current_name, f->name, sizeof current_name);
            current_name[sizeof current_name - 1] = 0;
            dos_set_dta(saved);
            return 1;
        }
    }
    for (uint16_t err = dos_find_first("*.*", kAllEntries); err == 0; err = dos_find_next()) {
        char name[13];
        std::memcpy(name, f->name, sizeof name);
        name[sizeof name - 1] = 0;
        bool link = (f->attr & ATTR_LINK) != 0;
        // A link's attributes are those of what it points at, which may
        // lie outside the tree: they are left alone.
        // Only so that the delete can go.
        if (!(f->attr & ATTR_DIRECTORY) && !link) (void)dos_set_attr(name, ATTR_ARCHIVE);
        if (name[0] == '.') continue;
        if (show) show_line("DELETING FILE: ", name);
        if (link)
            remove_link(name);
        else
            (void)dos_delete(name);  // an entry that cannot be deleted stays, and its directory with it
    }
    dos_set_dta(saved);
    return 0;
}

int remove_tree(const char* path, int show) {
    size_t len = std::strlen(path);
    if (len >= static_cast<size_t>(kPathSize)) return 1;
    char top[kPathSize];
    for (size_t i = 0; i <= len; ++i) top[i] = char_upper(path[i]);

    FarPtr record = find_record();
    FarPtr saved = dos_get_dta();
    dos_set_dta(record);
    uint16_t err = dos_find_first(top, kAllEntries);
    uint8_t attr = dos_ref<DosFindData>(record)->attr;
    dos_set_dta(saved);
    if (err != 0 || !(attr & ATTR_DIRECTORY)) return 1;
    if (attr & ATTR_LINK) {
        // Only the link goes; nothing behind it is touched.
        remove_link(top);
        uint8_t left = 0;
        return dos_get_attr(top, left) == 0 ? 1 : 0;
    }
    return walk(top, show);
}

int make_dir() {
    static const char kTitle[] = "Enter DIR NAME to create - MUST INCLUDE DRIVE LETTER!";
    static const char kFooter[] = "PRESS ENTER TO CREATE - ESC TO CANCEL";
    int attr = colour_attr(cfg().prompt_colour);
    char name[kPathSize] = {};
    win_open(5, 0, 7, 79, attr, attr, WIN_FRAME, kTitle, kFooter);
    for (;;) {
        int key = edit_line(6, 1, 78, "DIR->", name, kPathSize - 1, attr);
        // 0: no screen to edit on, so nothing can be asked.
        if (key == KEY_ESC || key == 0) return 0;
        for (char* p = name; *p; ++p) *p = char_upper(*p);
        if (std::strlen(name) > 3 && name[1] == ':') break;
        msg_error("DIR name must include DRIVE LETTER and colon", "and must include a directory name");
    }

    size_t len = std::strlen(name);
    if (name[len - 1] != '\\') {
        name[len++] = '\\';
        name[len] = 0;
    }
    // Each level is made in turn; one that exists already just fails.
    char level[kPathSize + 2];
    size_t n = 0;
    level[n++] = name[0];
    level[n++] = ':';
    const char* s = name + 2;
    if (*s != '\\') level[n++] = '\\';
    for (; *s; ++s) {
        if (*s == '\\' && level[n - 1] != ':' && level[n - 1] != '\\') {
            level[n] = 0;
            // A level that exists already just fails; the whole path is checked below.
            (void)dos_mkdir(level);
        }
        level[n++] = *s;
    }
    // What was made is checked, as built: "C:NAME" was made as "C:\NAME".
    level[n - 1] = 0;
    if (dir_exists(level)) return 0;
    msg_info(level, "Could not be created.", "Press any key to continue", 0);
    return 1;
}
