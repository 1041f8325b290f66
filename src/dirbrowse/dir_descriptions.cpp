// The 4DOS descriptions of the directory browser: Alt-D shows them (in the
// file lines and, for the highlighted file, in the box that takes the
// environment panel's place), Alt-U has the command processor ask for a
// file's new description. The descriptions are those of the main list's
// directory, read again whenever the list is.
#include <cstring>
#include <string>

#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_view.h"
#include "exec/run_program.h"
#include "filemgmt/descriptions.h"
#include "pc/shell/command_words.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"

namespace {

const char* buffer = nullptr;   // the loaded descriptions, null for none
bool stale = true;              // read again before the next use
bool panel_due = false;         // the panel's title changed behind a saved screen
// The directory of the list whose lines are being drawn, null between draws.
const char* drawing_dir = nullptr;

bool shows_box(const DirView& v) {
    return descriptions_shown && v.depth == 1 && (v.mode == DIR_SHOW || v.mode == DIR_READ) && !dir_zoomed;
}

// The main list's descriptions, read when the list was read again or its
// directory is another.
void sync(const DirView& v) {
    if (!descriptions_shown || v.depth != 1 || (v.mode != DIR_SHOW && v.mode != DIR_READ)) return;
    if (!stale && std::strcmp(desc_loaded_dir(), v.parts.dir) == 0) return;
    buffer = desc_load(v.parts.dir);
    stale = false;
}

const char* lookup(const char* name, int max_length) {
    if (!descriptions_shown || !buffer || !drawing_dir || std::strcmp(drawing_dir, desc_loaded_dir()) != 0)
        return nullptr;
    return desc_find(name, buffer, max_length);
}

// The highlighted file's description in the box: the inside of the panel,
// cleared, then the text in lines of its width; what would pass the box's
// last row is left out.
void draw_box(DirView& v) {
    int colour = cfg().list_colour;
    int top = screen_last_row - 9, bottom = screen_last_row - 3;
    if (top < 1) return;
    scr_fill(top, 41, bottom, 76, ' ', colour);
    const FileRecord* e = dir_current(v);
    if (!e || dir_is_directory(*e)) return;
    char name[13];
    copy_text(name, sizeof name, e->name);
    drawing_dir = v.parts.dir;
    const char* text = lookup(name, 200);
    drawing_dir = nullptr;
    if (!text) return;
    int row = top;
    for (const std::string& line : desc_box_lines(text, 36)) {
        if (row > bottom) break;
        scr_puts(row++, 41, colour, line.c_str());
    }
}

}  // namespace

void dir_descriptions_stale() { stale = true; }

void dir_descriptions_begin_draw(const DirView& v) {
    file_description = lookup;
    sync(v);
    drawing_dir = v.parts.dir;
}
void dir_descriptions_end_draw() { drawing_dir = nullptr; }

void dir_descriptions_pass(DirView& v) {
    if (panel_due) {
        panel_due = false;
        dir_env_panel(v.mode, 1);
    }
    if (shows_box(v)) draw_box(v);
}

int dir_key_descriptions(DirView& v, int) {
    if (descriptions_shown) {
        descriptions_shown = false;
        buffer = desc_load(nullptr);
    } else if (four_dos_present) {
        descriptions_shown = true;
        stale = true;
        sync(v);
    } else {
        return DA_NONE;
    }
    dir_env_panel(v.mode, 1);
    return DA_NONE;
}

int dir_key_describe(DirView& v, int) {
    if (!is_4dos()) return DA_NONE;
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    text_remove_char(path, ' ');
    std::string line = "describe " + pc::quote_command_word(path);
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    run_program(command.data(), dir_program_exec_type, 0);
    bool was_shown = descriptions_shown;
    descriptions_shown = true;
    stale = true;
    sync(v);
    descriptions_shown = buffer != nullptr || was_shown;
    if (descriptions_shown != was_shown) panel_due = true;
    return DA_REREAD;
}
