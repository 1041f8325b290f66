// Handing files of the directory list to other programs: the user-menu
// programs (from the menu bar's "uSer" titles), the viewer of a file's
// extension (Ctrl-Enter), the external editor (Alt-E) and the disk
// information (Ctrl-F). A file is used where it lies.
#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/configured_program.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_view.h"
#include "exec/disk_info.h"
#include "exec/run_program.h"
#include "exec/user_programs.h"
#include "pc/shell/command_words.h"
#include "ui/cursor.h"
#include "ui/ini.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/video_state.h"

namespace {

// The whole screen, put back when it goes out of scope.
class WholeScreen {
public:
    // Each row takes 160 bytes, 80 columns of a character and its attribute, so 25 rows need 4000
    // bytes. A row count of 0 is taken as 25.
    WholeScreen() : rows_(video_state.rows ? video_state.rows : 25), cells_(static_cast<size_t>(rows_) * 160) {
        scr_get_rect(0, 0, rows_ - 1, 79, cells_.data());
    }
    ~WholeScreen() { scr_put_rect(0, 0, rows_ - 1, 79, cells_.data()); }
    WholeScreen(const WholeScreen&) = delete;
    WholeScreen& operator=(const WholeScreen&) = delete;

private:
    // Declared before cells_ because members are initialised in declaration order and the buffer's
    // size is computed from this value.
    int rows_;
    std::vector<uint8_t> cells_;
};

// The codes of a user program for a file of the list.
UserParams params_for(const DirView& v, const char* path) {
    UserParams p;
    p.file = path;
    std::string dir = v.parts.dir;
    // "D:\SRC\" is split into "D:" and "\SRC\". Without a drive letter the whole text goes into
    // list_dir and list_drive is not set.
    if (dir.size() >= 2 && dir[1] == ':') {
        p.list_drive = dir.substr(0, 2);
        p.list_dir = dir.substr(2);
    } else {
        p.list_dir = dir;
    }
    // With no extraction directory set, the startup directory stands in, as in the environment
    // panel.
    std::string extract = extraction_dir[0] ? extraction_dir : startup_cwd;
    if (extract.size() >= 2 && extract[1] == ':') {
        p.extract_drive = extract.substr(0, 2);
        p.extract_dir = extract.substr(2);
    } else {
        p.extract_dir = extract;
    }
    return p;
}

// One run of the template for one file; false when it was abandoned at
// the "$?" question.
bool run_for(const DirView& v, const char* tmpl, const char* path) {
    std::string typed;
    if (user_template_asks(tmpl) && !user_ask_parameters(typed)) return false;
    // Null is passed only when the template asks nothing; an empty answer still arrives as a
    // string.
    UserCommand c = user_command_expand(tmpl, params_for(v, path), user_template_asks(tmpl) ? typed.c_str() : nullptr);
    cur_show(CURSOR_UNDERLINE);
    user_command_run(c, EXEC_SWITCH, SETUP_CLEAR);
    cur_hide();
    return true;
}

}  // namespace

// Runs the menu entry's template once for the highlighted entry, or once per tagged file when the
// user picks the tagged ones. An index without a command does nothing.
int dir_user_program(DirView& v, int index) {
    const char* tmpl = user_menu_command(index);
    if (!tmpl) return DA_NONE;
    // Taken before the first question, so every return below puts the list's screen back.
    WholeScreen keep;
    char path[kDirSpecSize];
    FileRecord* current = dir_current(v);
    // The question comes up only when something is tagged; otherwise the highlighted entry is used
    // straight away.
    bool all_tagged = dir_tagged_count(v) > 0 && ask_highlighted_or_tagged() != 0;
    if (!all_tagged) {
        if (!current || dir_is_dotdot(*current) || (current->state != FILE_UNTAGGED && current->state != FILE_TAGGED))
            return DA_NONE;
        dir_entry_path(v, *current, path);
        run_for(v, tmpl, path);
    } else {
        for (int i = 0; i < v.count; ++i) {
            const FileRecord& e = (*v.table)[i];
            // Tagged directories are passed over, though they may count towards the tagged total
            // that led to the question.
            if (e.state != FILE_TAGGED || dir_is_directory(e)) continue;
            dir_entry_path(v, e, path);
            // Esc at the question ends the whole command.
            if (!run_for(v, tmpl, path)) break;
        }
    }
    // dir_free_line keeps its figures for drives A and B until this flag is set, and the program
    // may have changed the free space.
    dir_refresh_free = true;
    return DA_NONE;
}

// Without a viewer configured for the file, the built-in display takes over and its result is
// returned.
int dir_external_view(const char* path) {
    char command[kIniValueSize];
    if (!ini_external_viewer(path, command, sizeof command)) return dir_show_file(path, KEY_CTRL_Q);
    cur_show(CURSOR_UNDERLINE);
    external_viewer_run(command, path);
    cur_hide();
    return 0;
}

int dir_key_external_view(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    WholeScreen keep;
    dir_external_view(path);
    dir_refresh_free = true;
    return DA_NONE;
}

int dir_key_edit(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!cfg().external_editor[0] || !e || !dir_is_live_file(*e)) return DA_NONE;
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    dir_edit_file(path);
    return DA_NONE;
}

// Looks up the configured editor, builds its command line and runs it. The screen is cleared and
// not put back here.
void dir_edit_file(const char* path) {
    const ConfigBlock& c = cfg();
    if (!c.external_editor[0]) return;
    std::string program, parameters;
    split_program_setting(c.external_editor, program, parameters);
    std::string found;
    if (!find_configured_program(program.c_str(), found)) {
        msg_error_code(-1, program.c_str());
        return;
    }
    // The order is program, file, parameters; only the file name is quoted here.
    std::string line = found + " " + pc::quote_command_word(path);
    if (!parameters.empty()) line += " " + parameters;
    // run_program gets a writable, zero-terminated buffer of its own.
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    scr_clear(colour_attr(c.dos_screen_colour));
    int result = run_program(command.data(), c.page_for_shell == 'Y' ? EXEC_SWITCH : EXEC_SPAWN, SETUP_CLEAR);
    cur_hide();
    // A failed start names the path that was found, while a failed search above names the program
    // as configured.
    if (result == -1) msg_error_code(-1, found.c_str());
    dir_refresh_free = true;
}

int dir_key_disk_info(DirView&, int) {
    disk_info();
    return DA_NONE;
}
