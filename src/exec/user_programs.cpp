#include "exec/user_programs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "config/config_block.h"
#include "config/configured_program.h"
#include "exec/run_program.h"
#include "pc/dos/dos_files.h"
#include "pc/shell/command_words.h"
#include "ui/edit_field.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace {

// A code's first place in the template, among the places no earlier code
// took; npos when it has none.
size_t find_code(const std::string& t, const char* code, const std::vector<std::pair<size_t, size_t>>& taken) {
    size_t n = std::strlen(code);
    for (size_t at = 0; at + n <= t.size(); ++at) {
        if (text_compare_nocase(t.c_str() + at, code, n) != 0) continue;
        bool clash = false;
        for (const auto& [from, len] : taken)
            if (at < from + len && from < at + n) clash = true;
        if (!clash) return at;
    }
    return std::string::npos;
}

struct Code {
    const char* code;
    const std::string* value;
};

// The value as it goes into the command: one word, quoted when it has to
// be; the directory browser's blank for $A and $M stays a blank.
std::string as_word(const std::string& value) {
    if (value.empty() || value == " ") return value;
    return pc::quote_command_word(value);
}

void trim(std::string& s) {
    size_t a = s.find_first_not_of(' ');
    size_t b = s.find_last_not_of(' ');
    s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Replaces the codes at their first places; the "|" that ends the command
// is the template's own, so a name put in never splits it.
UserCommand expand(const std::string& tmpl, const std::vector<Code>& codes, const char* typed) {
    std::vector<std::pair<size_t, size_t>> taken;
    struct Hit {
        size_t at, len;
        std::string text;
    };
    std::vector<Hit> hits;
    size_t bar = tmpl.find('|');
    for (const Code& c : codes) {
        size_t at = find_code(tmpl, c.code, taken);
        if (at == std::string::npos) continue;
        size_t len = std::strlen(c.code);
        taken.push_back({at, len});
        // The toolkit's rule for long templates: the code stays.
        if (tmpl.size() - (at + len) >= 256) continue;
        bool in_command = bar == std::string::npos || at < bar;
        hits.push_back({at, len, in_command ? as_word(*c.value) : *c.value});
    }
    if (typed) {
        size_t at = find_code(tmpl, "$?", taken);
        if (at != std::string::npos && tmpl.size() - (at + 2) < 256) hits.push_back({at, 2, typed});
    }
    std::string out_command, out_dir;
    size_t from = 0;
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.at < b.at; });
    auto put = [&](size_t upto) {
        // Template text up to `upto`, to the command or (after the bar) to
        // the directory.
        while (from < upto) {
            if (bar != std::string::npos && from >= bar) {
                if (from > bar) out_dir += tmpl[from];
            } else {
                out_command += tmpl[from];
            }
            ++from;
        }
    };
    for (const Hit& h : hits) {
        put(h.at);
        if (bar != std::string::npos && h.at > bar) out_dir += h.text;
        else out_command += h.text;
        from = h.at + h.len;
    }
    put(tmpl.size());
    UserCommand c;
    if (!out_command.empty() && out_command[0] == '~') {
        c.pause = true;
        out_command.erase(0, 1);
    }
    trim(out_command);
    trim(out_dir);
    // "D:\WORK\" is the directory D:\WORK; a root keeps its backslash, so
    // that it stays the root.
    bool root = out_dir == "\\" || (out_dir.size() == 3 && out_dir[1] == ':');
    if (!root && out_dir.size() > 1 && out_dir.back() == '\\') out_dir.pop_back();
    c.command = out_command;
    c.directory = out_dir;
    return c;
}

}  // namespace

bool user_template_asks(const char* tmpl) { return tmpl && std::strstr(tmpl, "$?"); }

UserCommand user_command_expand(const char* tmpl, const UserParams& p, const char* typed) {
    const std::vector<Code> codes = {{"$F", &p.file},           {"$A", &p.archive},        {"$M", &p.member},
                                     {"$CD", &p.list_drive},    {"$CP", &p.list_dir},      {"$ED", &p.extract_drive},
                                     {"$EP", &p.extract_dir}};
    return expand(tmpl ? tmpl : "", codes, typed);
}

bool user_ask_parameters(std::string& typed) {
    constexpr int kTop = 14, kLeft = 5, kBottom = 17, kRight = 76;
    // The shadow takes a row and two columns more.
    uint8_t saved[(kBottom - kTop + 2) * (kRight - kLeft + 3) * 2];
    scr_get_rect(kTop, kLeft, kBottom + 1, kRight + 2, saved);
    int colour = colour_attr(cfg().dialog_colour);
    win_open(kTop, kLeft, kBottom, kRight, colour, colour, WIN_FRAME_SHADOW, "ENTER PARMAMETERS TO PASS TO PROGRAM:",
             "PRESS ENTER TO SAVE, ESC to cancel");
    scr_puts(16, 6, colour, "==>");
    char text[80] = "";
    int key = edit_line(16, 9, 66, nullptr, text, sizeof text, colour);
    scr_put_rect(kTop, kLeft, kBottom + 1, kRight + 2, saved);
    if (key == KEY_ESC) return false;
    typed = text;
    return true;
}

int user_command_run(const UserCommand& c, int type, int setup) {
    std::vector<char> line(c.command.begin(), c.command.end());
    line.push_back(0);
    char here[kPathSize] = "";
    if (!c.directory.empty()) {
        here[0] = static_cast<char>('A' + dos_get_drive());
        here[1] = ':';
        here[2] = '\\';
        if (dos_get_cwd(0, here + 3) != 0) here[3] = 0;   // an untold directory counts as the root
        char d[kPathSize];
        copy_text(d, sizeof d, c.directory.c_str());
        // A directory that cannot be entered leaves the program where TRUX is.
        change_dir(d);
    }
    int result = run_program(line.data(), type, setup);
    if (c.pause) {
        scr_puts(0, 0, colour_attr(cfg().dos_screen_colour), "Pausing to view results - Press any key to continue");
        kbd_get(&input_context, KBD_NORMAL);
    }
    if (here[0]) change_dir(here);
    return result;
}

int external_viewer_run(const char* viewer, const char* file) {
    UserParams p;
    p.file = file ? file : "";
    const std::vector<Code> codes = {{"$F", &p.file}};
    UserCommand c = expand(viewer ? viewer : "", codes, nullptr);
    // The viewer is found where configured programs are.
    pc::FirstWord first = pc::split_first_word(c.command);
    std::string program;
    if (!first.found || !find_configured_program(first.word.text.c_str(), program)) {
        msg_error("EXTERNAL FILE VIEWER SHOWN BELOW WAS NOT FOUND", c.command.c_str());
        return -1;
    }
    c.command = program + first.rest;
    int type = cfg().page_for_viewer == 'Y' ? EXEC_SWITCH : EXEC_SPAWN;
    int result = user_command_run(c, type, SETUP_CLEAR);
    if (result == -1) msg_error("EXTERNAL FILE VIEWER SHOWN BELOW WAS NOT FOUND", c.command.c_str());
    return result;
}

int ask_highlighted_or_tagged() {
    int answer = msg_ask("Process against highlighted or all tagged?", "Enter H or T :", "HT\x1b", nullptr);
    if (answer == 'H') return 0;
    if (answer == 'T') return 1;
    return 27;
}
