// The directory list's sort commands: F9 chooses the sort key, Alt-F9 the
// direction of the current key.
#include <cstring>

#include "config/config_block.h"
#include "config/settings.h"
#include "dirbrowse/dir_view.h"
#include "ui/msgbox.h"

namespace {

// The key lives in the configuration and in dir_sort_key; both change together, since
// dir_key_sort_order reads the configuration's copy.
void set_sort_key(char key) {
    cfg().dir_sort_key = key;
    dir_sort_key = key;
}

// The configuration's stored direction of N, E, D or S.
char* stored_direction(char key) {
    // The pointer leads into the live configuration, so writing through it changes the setting.
    // Tag sort and unsorted have no direction and give null.
    ConfigBlock& c = cfg();
    switch (key) {
    case 'N': return &c.name_sort_direction;
    case 'E': return &c.ext_sort_direction;
    case 'D': return &c.date_sort_direction;
    case 'S': return &c.size_sort_direction;
    default: return nullptr;
    }
}

}  // namespace

int dir_key_sort(DirView& v, int /*key*/) {
    int answer = msg_ask("Sort by Name, Extension, Date, Size, Tag, or Unsort?", "Enter N,E,D,S,T,U or ESC to exit==>",
                         "TUNEDS\x1b", nullptr);
    // Nothing is sorted here: key 0 is stored and the caller is told to reread.
    if (answer == 'U') {
        set_sort_key(0);
        return DA_REREAD_TOP;
    }
    // Zero must be ruled out first, because strchr would match it with the string's terminator.
    if (answer <= 0 || answer > 0x7F || !std::strchr("NEDST", answer)) return DA_NONE;
    set_sort_key(static_cast<char>(answer));
    file_sort(*v.table, v.count, static_cast<char>(answer));
    v.top_index = v.current = 0;
    return DA_NONE;
}

int dir_key_sort_order(DirView& v, int /*key*/) {
    char key = cfg().dir_sort_key;
    char* stored = stored_direction(key);
    if (!stored) return DA_NONE;
    char title[] = "Sort order for NAME sort";
    const char* which = key == 'N' ? "NAME sort" : key == 'E' ? "EXT  sort" : key == 'D' ? "DATE sort" : "SIZE sort";
    // Each label is exactly nine characters, hence the double space in "EXT  sort", and overwrites
    // the title's tail from offset 15, leaving the terminator.
    std::memcpy(title + std::strlen(title) - 9, which, 9);
    char current[2] = {*stored, 0};
    int answer = msg_ask(title, "Enter A or D==>", "AD\x1b", current);
    if (answer != 'A' && answer != 'D') return DA_NONE;
    *stored = static_cast<char>(answer);
    // file_sort is handed only the key, so the direction is stored beforehand.
    file_sort(*v.table, v.count, key);
    v.top_index = v.current = 0;
    return DA_NONE;
}
