#include "tools/text_search.h"

#include <cstring>
#include <string>
#include <vector>

#include "browser/archive_view.h"
#include "browser/browser_state.h"
#include "browser/command_line.h"
#include "browser/key_table.h"
#include "browser/member_list.h"
#include "browser/member_open.h"
#include "browser/ops_common.h"
#include "browser/work_stage.h"
#include "config/config_block.h"
#include "config/configured_program.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "exec/run_program.h"
#include "filemgmt/copy_move.h"
#include "pc/machine.h"
#include "pc/dos/dos_files.h"
#include "ui/cursor.h"
#include "ui/edit_field.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"

namespace {

struct Remembered {
    char pattern[81] = "";
    char program[81] = "";
    char parameters[81] = "";
};
Remembered remembered;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { remembered = Remembered{}; });

constexpr const char* kFooter = "PRESS ENTER TO SAVE, ESC to cancel";

// One line typed in a window of rows top ... top + rows - 1 (columns
// 5-76), on a copy of `value` that replaces it only when Enter ends the
// edit. `notes` are the lines above the "==>" row. False for Esc.
bool ask_line(int top, int rows, const char* title, const std::vector<const char*>& notes, char* value) {
    PromptWindow w(top, 5, top + rows - 1, 76, title, kFooter);
    int row = top + 1;
    for (const char* n : notes) scr_puts(row++, 6, w.colour(), n);
    scr_puts(row, 6, w.colour(), "==>");
    char text[81];
    copy_text(text, sizeof text, value);
    int key = edit_field(row, 9, text, 79, w.colour(), 66);
    if (key == KEY_ESC) return false;
    copy_text(value, 81, text);
    return true;
}

int yes_no(const char* question) { return msg_ask(question, "(Y or N)->", "YN\x1b", nullptr); }

// The position of the first "$F" in either case, or npos.
size_t file_marker(const std::string& s) {
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '$' && (s[i + 1] == 'F' || s[i + 1] == 'f')) return i;
    return std::string::npos;
}

// The member's copy in the stage: under its directory when the archiver
// kept it, else under its name alone.
std::string extracted_copy(const std::string& stage, const MemberRecord& m) {
    std::string dir = member_dir_text(m);
    if (!dir.empty()) {
        std::string with_dir = stage + "\\" + dir + "\\" + m.name;
        if (is_file(with_dir.c_str())) return with_dir;
    }
    return stage + "\\" + m.name;
}

// The length of a file; 0 when it does not open.
uint32_t length_of(const char* path) {
    uint16_t h = 0;
    if (dos_open(path, 0, h) != 0) return 0;
    uint32_t end = 0;
    if (dos_seek(h, 0, 2, end) != 0) end = 0;
    (void)dos_close(h);   // read only: nothing to lose
    return end;
}

int search_action(MenuItem*) { return search_members(); }
int run_on_tagged_action(MenuItem*) { return run_on_tagged(); }

}  // namespace

int run_for_each_tagged(const char* program, const char* parameters, bool swap, bool pause, bool show) {
    std::string stage = stage_dir();
    std::string line_text = std::string(program) + " " + parameters;
    size_t marker = file_marker(line_text);
    int result = 0;
    for (int i = 0; i < members.count(); ++i) {
        MemberRecord& m = members[i];
        if (!(m.tag & 1) || !m.name[0]) continue;
        // A member that does not extract is passed over.
        if (extract_one(m, extract_command(), stage.c_str(), 0) != 0) continue;
        change_dir(stage.c_str());
        std::string file = extracted_copy(stage, m);
        // The member's name comes from the archive: it reaches the program
        // as one literal word. The rest of the line is the user's own.
        CommandLine line;
        if (marker == std::string::npos) {
            line.syntax(line_text);
        } else {
            line.syntax(std::string_view(line_text).substr(0, marker));
            line.outside(file);
            line.syntax(std::string_view(line_text).substr(marker + 2));
        }
        std::string text = line.text();
        if (show) dos_format("RUNNING: %s\n", text.c_str());
        std::vector<char> command(text.begin(), text.end());
        command.push_back(0);
        int status = run_program(command.data(), swap ? EXEC_SWITCH : EXEC_SYSTEM, SETUP_NONE);
        if (status == -1) {
            msg_error("Unable to run program.", "Probable cause, NO ENOUGH MEMORY");
            result = -1;
            break;
        }
        if (pause) {
            char bar[81];
            buf_format(bar, sizeof bar, "%-80.80s", "Press any key to continue");
            scr_puts(0, 0, cfg().dos_screen_colour & 0xFF, bar);
            kbd_get(&input_context, KBD_NORMAL);
        }
        (void)dos_delete(file.c_str());   // what stays goes with the stage
        change_dir(stage.c_str());
    }
    vid_restore();
    cur_hide();
    return result;
}

int search_members() {
    std::string sgrep;
    if (!find_configured_program("sgrep.com", sgrep)) {
        msg_error("SGREP.COM PROGRAM COULD NOT BE FOUND", "IT MUST BE LOCATED IN YOUR PATH.");
        return BR_REDRAW;
    }
    if (!ask_line(7, 3, "ENTER PATTERN TO SEARCH FOR:(NO DOUBLE QUOTES CHARS ALLOWED)", {}, remembered.pattern))
        return BR_REDRAW;
    int kind = msg_ask("Perform Normal or Reg-Expression Search?", "(N or R)->", "NR\x1b", nullptr);
    if (kind == 0x1B) return BR_REDRAW;
    int names = yes_no("Only list FILENAMES that contain pattern?");
    if (names == 0x1B) return BR_REDRAW;
    // A double quote would end the quoted pattern and let the rest of it
    // be read as the command line's own syntax: none goes on the line, in
    // either kind of search.
    std::string pattern;
    for (const char* p = remembered.pattern; *p; ++p)
        if (*p != '"') pattern += *p;
    std::string parameters = names == 'Y' ? " -@ox" : " -flox";
    if (kind == 'R') parameters += "r";
    parameters += " \"" + pattern + "\"  $F ";

    bool tagged_for_run = member_list.tagged_count == 0;
    if (tagged_for_run) list_tag_all();
    std::string here = current_place();
    if (!stage_make()) {
        if (tagged_for_run) list_untag_all();
        return BR_REDRAW;
    }
    std::string stage = stage_dir();
    change_dir(stage.c_str());
    int status = run_for_each_tagged(sgrep.c_str(), parameters.c_str(), false, false, false);
    if (tagged_for_run) list_untag_all();
    std::string results = stage + "\\SGREP.OUT";
    if (status == 0) {
        if (length_of(results.c_str()) == 0) {
            msg_error("The pattern was not found", "in the files searched.");
        } else {
            dir_show_file(results.c_str(), KEY_CTRL_Q);
            if (yes_no("Save results of this search ?") == 'Y') copy_move_file(results.c_str(), 'C', nullptr, 0);
        }
    }
    change_dir(here.c_str());
    stage_remove();
    return BR_REDRAW;
}

int run_on_tagged() {
    if (member_list.tagged_count == 0) {
        msg_error("No files have been tagged.", "Tag files to be operated on and retry.");
        return BR_REDRAW;
    }
    char found[kPathSize];
    for (;;) {
        if (!ask_line(7, 5, "ENTER PROGRAM TO RUN AGAINST TAGGED FILES:",
                      {"(INCLUDE FULL PATH IN PROGRAM IS NOT IN YOUR PATH)", "(I.E.:  C:\\UTILITY\\SGREP.COM)"},
                      remembered.program))
            return BR_REDRAW;
        // The user's own program: found as DOS finds a command.
        if (remembered.program[0] && path_search(remembered.program, found, sizeof found)) break;
        msg_error("Program could not be found.", "Please re-enter.");
    }
    for (;;) {
        if (!ask_line(14, 4, "ENTER PARMAMETERS TO PASS TO PROGRAM:", {"(USE $F TO INDICATE WHERE TO PLACE THE FILENAME)"},
                      remembered.parameters))
            return BR_REDRAW;
        if (file_marker(remembered.parameters) != std::string::npos) break;
        msg_error("Your parm line must contain $F to ", "indicate where to place the filename.");
    }
    bool swap = false;
    if (cfg().page_for_shell == 'Y') {
        int a = yes_no("Swap TRUX out of memory before running.");
        if (a == 0x1B) return BR_REDRAW;
        swap = a == 'Y';
    }
    int p = yes_no("Pause after running your program??");
    if (p == 0x1B) return BR_REDRAW;
    std::string here = current_place();
    if (!stage_make()) return BR_REDRAW;
    std::string stage = stage_dir();
    change_dir(stage.c_str());
    scr_clear(cfg().dos_screen_colour & 0xFF);
    run_for_each_tagged(found, remembered.parameters, swap, p == 'Y', true);
    change_dir(here.c_str());
    stage_remove();
    return BR_REDRAW;
}

void text_search_bind() {
    key_table_set_handler(KEY_ALT_G, search_members);
    key_table_set_handler(KEY_ALT_Y, run_on_tagged);
    menu_set_action(MENU_ACT_TEXT_SEARCH, search_action);
    menu_set_action(MENU_ACT_RUN_ON_TAGGED, run_on_tagged_action);
}
