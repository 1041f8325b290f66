/*
 * Turns the current archiver definition's template into the argument line held in built_line.
 * build_command resets the line and its status, gathers its arguments in a Build, and walks the
 * template character by character; the directives append syntax, which stays as written, or
 * outside text, which is quoted if needed when the line is written out. They also read
 * CurrentArchiver, op_context, path_option and the pending switches, so these must be set before
 * the call. A failure is recorded in built_line_status, and operations may append to the same line
 * after the build.
 */
#include "browser/command_builder.h"

#include <cstring>

#include "browser/browser_state.h"
#include "browser/external_programs.h"
#include "dirbrowse/dir_browse.h"
#include "config/configured_program.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "ui/edit_field.h"
#include "ui/kbd.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

CommandLine built_line;
int built_line_status = BUILD_OK;
std::string built_run_dir;
int built_line_class = OP_CLASS_OTHER;

namespace {

bool set(const char* s) { return s && *s; }
const char* text(FarPtr p) { return arc_text(p); }

char type_letter() { return CurrentArchiver.type_letter; }

// The directory part (up to and with the last "\" or ":") and the name
// part of a DOS file specification.
void split_spec(const std::string& spec, std::string& dir, std::string& name) {
    // The cut falls after the separator, so dir and name joined give the specification again:
    // "C:\DOS\A.TXT" gives "C:\DOS\" and "A.TXT", "C:A.TXT" gives "C:" and "A.TXT".
    size_t cut = spec.find_last_of("\\:");
    if (cut == std::string::npos) {
        dir.clear();
        name = spec;
    } else {
        dir = spec.substr(0, cut + 1);
        name = spec.substr(cut + 1);
    }
}

// A member name that begins with the character of a list file or a switch
// would be read as one by the archiver; "?" matches the same member.
void guard_first(std::string& word) {
    if (word.empty()) return;
    // "!" matters only for type letter 'R', the one list_file_prefix answers with "!". A name such
    // as "-OLD.TXT" becomes "?OLD.TXT".
    bool list_char = word[0] == '@' || (word[0] == '!' && type_letter() == 'R');
    if (list_char || word[0] == '-') word[0] = '?';
}

// Null reads as empty, and text that begins with a blank gives an empty result.
std::string words_before_blank(const char* s) {
    std::string t = s ? s : "";
    size_t blank = t.find(' ');
    return blank == std::string::npos ? t : t.substr(0, blank);
}

// The name a Windows-compressed file expands to: `name` with its last "_"
// replaced by the character the user types (asked again while it is "_").
// False when the prompt is left with Esc.
bool ask_replacement_char(std::string& name) {
    size_t under = name.rfind('_');
    // A name without "_" needs no question and counts as answered.
    if (under == std::string::npos) return true;
    // Rows 5 to 8 of 80 columns at two bytes a cell: 640 bytes. That is one row more than the
    // window covers, and the restore below must use the same rectangle.
    uint8_t saved[4 * 160];
    scr_get_rect(5, 0, 8, 79, saved);
    int colour = colour_attr(cfg().dialog_colour);
    win_open(5, 0, 7, 79, colour, colour, video_state.win_style_base + WIN_FRAME,
             "ENTER REPLACEMENT CHARACTER FOR _ IN FILENAME", " ");
    char answer[2] = {0, 0};
    bool ok = true;
    // An empty answer is refused just as "_" is; Esc is the only way out without a usable
    // character.
    while (!answer[0] || answer[0] == '_') {
        answer[0] = 0;
        if (edit_line(6, 2, 0, "REPLACEMENT CHAR:", answer, 1, colour) == KEY_ESC) {
            ok = false;
            break;
        }
    }
    scr_put_rect(5, 0, 8, 79, saved);
    // The name changes only after an answer: "SETUP.EX_" with "E" typed becomes "SETUP.EXE".
    if (ok) name[under] = answer[0];
    return ok;
}

// The arguments of one build, alive only while build_command runs. line refers to the global
// built_line, so what the directives append outlasts this object.
struct Build {
    std::string archive, run_dir, member, member_dir;
    bool has_member = false;
    int op_class = 0;
    int form = ARG_NAME;
    // UC2: the directory of the member argument (up to its first blank).
    std::string uc2_dir;
    CommandLine& line = built_line;

    // The extract-with-paths command takes the place of op_context.command and is not added to it,
    // so the context's command goes unused in that case.
    void directive_c() {
        FarPtr paths = CurrentArchiver.extract_paths_switch;
        char t = type_letter();
        if (op_class == OP_CLASS_EXTRACT && path_option != 0 && !paths.is_null() &&
            (t == 'R' || t == 'S' || t == 'Q'))
            line.syntax(text(paths));
        else if (op_context.command)
            line.syntax(op_context.command);
        // The blanks at both ends make the switch a word of its own; where they double a template
        // blank, text() collapses them.
        if (t == 'Q') line.syntax(" -std ");
    }

    // path_option selects at most one switch, and one the definition leaves null adds nothing.
    // Type letter 'U' gets no switch for option 1; its path goes in through directive_hash.
    void directive_a() {
        if (op_class != OP_CLASS_ADD) return;
        const ArchiverDef& d = CurrentArchiver;
        if (path_option == 0 && !d.add_no_paths_switch.is_null()) line.syntax(text(d.add_no_paths_switch));
        if (path_option == 1 && !d.add_paths_switch.is_null() && type_letter() != 'U')
            line.syntax(text(d.add_paths_switch));
        if (path_option == 2 && !d.add_recursive_switch.is_null()) line.syntax(text(d.add_recursive_switch));
    }

    // Option 0 adds a switch here only with the alternative ZIP programs, and it is the add
    // command's no-paths switch that is borrowed. For 'U' with option 2 the recursive switch
    // replaces the paths switch; if the definition has none, nothing is added.
    void directive_b() {
        bool alt = alt_zip_in_use();
        if (!(op_class == OP_CLASS_EXTRACT || (op_class != OP_CLASS_ADD && alt))) return;
        const ArchiverDef& d = CurrentArchiver;
        if (alt && path_option == 0 && !d.add_no_paths_switch.is_null()) line.syntax(text(d.add_no_paths_switch));
        if (type_letter() == 'U' && path_option == 2) {
            if (!d.add_recursive_switch.is_null()) line.syntax(text(d.add_recursive_switch));
        } else if (path_option != 0 && !d.extract_paths_switch.is_null()) {
            line.syntax(text(d.extract_paths_switch));
        }
    }

    // Directives E and F both ask this, so a template holding both gets the switch and the
    // password together or neither.
    bool password_on() const {
        return set(op_context.password) && !CurrentArchiver.password_switch.is_null();
    }

    // Either program's version is enough to bring in the memory switches, whichever of the two the
    // line is for. Each setting other than 'Y' adds its own switch, with a trailing blank because
    // another may follow. The authenticity switches do not depend on the versions.
    void directive_9() {
        const ConfigBlock& c = cfg();
        if (c.pkzip_version > 203 || c.pkunzip_version >= 204) {
            if (c.pkzip_memory_3 != 'Y') line.syntax("-) ");
            if (c.pkzip_memory_1 != 'Y') line.syntax("-+ ");
            if (c.pkzip_memory_2 != 'Y') line.syntax("-- ");
        }
        if (op_class == OP_CLASS_ADD && authenticity_on) line.syntax("-! -xavextra.txt");
    }

    void directive_dollar() {
        // A pending switch is used whatever the operation class and goes before volume_labels_on.
        // It is cleared once written, so it reaches one line only.
        if (pending_volume_switch[0]) {
            line.syntax(pending_volume_switch);
            pending_volume_switch[0] = 0;
        } else if (op_class == OP_CLASS_EXTRACT && volume_labels_on) {
            line.syntax("-$");
        }
    }

    // Adds nothing to the line: its effect is on the current directory, which the build does not
    // change back. On failure the rest of the template is still processed, and the status tells
    // the caller.
    void directive_p() {
        if (!run_dir.empty() && change_dir(run_dir.c_str()) != 0) built_line_status = BUILD_NO_RUN_DIR;
    }

    void directive_w() {
        if (member_dir.empty()) return;
        // With an empty name member_path leaves a trailing "/", so a Z directly after W completes
        // one word: "DOCS\OLD" and "A.TXT" give "DOCS/OLD/A.TXT".
        std::string dir = member_path(member_dir.c_str(), "");
        if (op_class == OP_CLASS_EXTRACT) guard_first(dir);
        line.outside(dir);
    }

    void member_word(std::string word) {
        if (op_class == OP_CLASS_EXTRACT) guard_first(word);
        line.outside(word);
    }

    void directive_z() {
        // A null member adds nothing at all, while an empty one still goes through the branches
        // below.
        if (!has_member) return;
        if (form == ARG_LIST_FILE) {
            // The prefix is syntax, so the "<" of "-@ < " keeps its meaning, and the blank after
            // it makes the path a separate word. "@" and "!" are glued to the path instead.
            line.syntax(list_file_prefix());
            line.outside(member);
            return;
        }
        FarPtr freshen = CurrentArchiver.freshen_cmd;
        // A freshen is recognised by the first character of the command alone, so another command
        // of that definition beginning with the same character would take this branch too.
        bool lzh_freshen = type_letter() == 'L' && op_context.command && !freshen.is_null() &&
                           op_context.command[0] == text(freshen)[0];
        if (lzh_freshen) {
            // The LZH archiver takes a directory and the names to freshen
            // in it as two words.
            std::string dir, name;
            // Of several specifications only the first is used: "C:\T\*.TXT D:\B.DOC" gives the
            // two words "C:\T\" and "*.TXT".
            split_spec(form == ARG_FILE_SPECS ? words_before_blank(member.c_str()) : member, dir, name);
            line.outside(dir);
            line.syntax(" ");
            line.outside(name);
        } else if (form == ARG_FILE_SPECS) {
            size_t i = 0;
            bool first = true;
            while (i < member.size()) {
                size_t j = member.find(' ', i);
                if (j == std::string::npos) j = member.size();
                // Two blanks in a row give j == i and are passed over, so no empty word is added.
                // Each specification becomes an outside word of its own, because the blank between
                // them is written as syntax.
                if (j > i) {
                    if (!first) line.syntax(" ");
                    member_word(member.substr(i, j - i));
                    first = false;
                }
                i = j + 1;
            }
        } else {
            member_word(member);
        }
        // The version is glued to the word written last, so of several specifications only the
        // final one carries it. ";" is no plain character, so "A.TXT" with version "2" is written
        // out in quotes as "A.TXT;2". The pending version is not cleared here.
        if (type_letter() == 'U' && pending_member_version[0]) {
            line.syntax(";");
            line.outside(pending_member_version);
        }
    }

    // Glues "#" and the directories into one word. The "\" between them is added even if run_dir
    // already ends in one, since text() reduces the pair: "C:\" and "DOCS" give "#C:\DOCS". When
    // extracting, nothing is added without a directory to name; when adding with paths, "#" is
    // written in any case.
    void directive_hash() {
        if (op_class == OP_CLASS_EXTRACT && path_option != 0) {
            if (run_dir.empty() && member_dir.empty()) return;
            line.syntax("#");
            line.outside(run_dir);
            line.syntax("\\");
            line.outside(member_dir);
        } else if (op_class == OP_CLASS_EXTRACT) {
            if (run_dir.empty()) return;
            line.syntax("#");
            line.outside(run_dir);
        } else if (op_class == OP_CLASS_ADD && path_option != 0) {
            line.syntax("#");
            line.outside(member_dir.empty() ? uc2_dir : member_dir);
        }
    }

    void run_template() {
        const char* tpl = arc_text(CurrentArchiver.command_template);
        bool sfx = op_class == OP_CLASS_SFX;
        // The cases that test sfx add nothing for a self-extractor, except 'X', which works only
        // then. The blanks around a directive that adds nothing remain in the line until text()
        // collapses them.
        for (const char* p = tpl; *p; ++p) {
            switch (*p) {
            case 'C': if (!sfx) directive_c(); break;
            case 'A': directive_a(); break;
            case 'B': directive_b(); break;
            case 'E': if (!sfx && password_on()) line.syntax(text(CurrentArchiver.password_switch)); break;
            case 'F': if (!sfx && password_on()) line.outside(op_context.password); break;
            case '1': if (!sfx && set(op_context.option1)) line.syntax(op_context.option1); break;
            case '2': if (!sfx && set(op_context.option2)) line.syntax(op_context.option2); break;
            case '3':
                // The switch is written only when there is a value to follow it.
                if (!sfx && op_context.work_switch && set(op_context.work_value)) {
                    line.syntax(op_context.work_switch);
                    line.syntax(op_context.work_value);
                }
                break;
            case '9': if (!sfx) directive_9(); break;
            case '$': directive_dollar(); break;
            case 'I': line.outside(archive); break;
            case 'P': directive_p(); break;
            case 'W': if (!sfx) directive_w(); break;
            case 'X': if (sfx) line.syntax(text(CurrentArchiver.sfx_command)); break;
            case 'Z': if (!sfx) directive_z(); break;
            case '#': directive_hash(); break;
            default: line.syntax(std::string_view(p, 1)); break;
            }
        }
    }

    // The Windows-compressed file's line: the file, and where it expands
    // to, named by the user's replacement for the last "_".
    void windows_line() {
        std::string name = member;
        // The question comes before anything is appended, so leaving it with Esc keeps the line
        // empty.
        if (!ask_replacement_char(name)) {
            built_line_status = BUILD_CANCELLED;
            return;
        }
        line.outside(archive);
        line.syntax(" ");
        if (!run_dir.empty()) {
            line.outside(run_dir);
            line.syntax("\\");
        }
        line.outside(name);
    }
};

}  // namespace

std::string member_path(const char* dir, const char* name) {
    std::string p = dir ? dir : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    // An empty directory gets no "/", so the bare name is returned and not a path from the root.
    // "DOCS\" and "DOCS" both give "DOCS/".
    if (!p.empty() && p.back() != '/') p += '/';
    return p + (name ? name : "");
}

bool alt_zip_in_use() { return CurrentArchiver.type_letter == 'Z' && cfg().use_alt_zip == 'Y'; }

const char* list_file_prefix() {
    if (CurrentArchiver.type_letter == 'R') return "!";
    if (alt_zip_in_use()) return "-@ < ";
    return "@";
}

int build_command(const char* archive, const char* run_dir, const char* member, const char* member_dir,
                  int op_class, int form) {
    // The line and its status are globals that outlive a build, so what the previous one left must
    // go first.
    built_line.clear();
    built_line_status = BUILD_OK;
    built_run_dir = run_dir ? run_dir : "";
    built_line_class = op_class;
    Build b;
    b.archive = archive ? archive : "";
    b.run_dir = run_dir ? run_dir : "";
    b.has_member = member != nullptr;
    b.member = member ? member : "";
    b.member_dir = member_dir ? member_dir : "";
    b.op_class = op_class;
    b.form = form;
    // A list file is left out because its own directory says nothing about where the members
    // belong. For "C:\WORK\*.TXT" the directory kept is "\WORK\", which directive_hash uses when
    // no member_dir is given.
    if (type_letter() == 'U' && member && form != ARG_LIST_FILE) {
        std::string dir, name;
        split_spec(words_before_blank(member), dir, name);
        // The directory without its drive: a place inside the archive.
        if (dir.size() >= 2 && dir[1] == ':') dir.erase(0, 2);
        b.uc2_dir = dir;
    }
    if (type_letter() == 'W') b.windows_line();
    else b.run_template();
    // Checked only after a build that went well, so a cancelled prompt or a failed directory
    // change keeps its own result code.
    if (built_line_status == BUILD_OK && built_line.holds_line_end()) built_line_status = BUILD_LINE_END;
    return built_line_status;
}

std::string command_line_text() { return built_line.text(); }

// Nothing is put between the two, so a word meant to stand apart needs the blank in syntax, as " <
// " has. Either argument may be null.
void command_line_append(const char* syntax, const char* word) {
    if (syntax) built_line.syntax(syntax);
    if (word) built_line.outside(word);
}

bool command_line_pipe_to_viewer(const char* viewer_setting) {
    std::string program, parameters, found;
    split_program_setting(viewer_setting, program, parameters);
    // The program is looked up before the first append, so a failure leaves nothing to undo. The
    // parameters split off the setting are not passed on.
    if (!find_configured_program(program.c_str(), found)) return false;
    built_line.syntax(" | ");
    built_line.syntax(found);
    built_line.syntax(" /s");
    return true;
}
