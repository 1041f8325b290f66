/*
 * Creates a new archive from files the user names, by leading him through a chain of prompts and
 * then running the archiver. The chain is a small state machine: create_archive loops over the
 * current step, each prompt function stores its answer in one Creation and returns the step to go
 * to, and Esc walks back over the steps recorded as answered. The name has to be accepted before
 * the later prompts, because its extension selects the archiver in CurrentArchiver, and that
 * decides which questions follow. When the chain reaches its end, perform lends the browser's
 * global archive path and password to the new archive while files are added, either tagged ones or
 * the specification as it stands.
 */
#include "convert/create_archive.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "browser/archive_ops.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/key_table.h"
#include "browser/op_dialog.h"
#include "browser/operation_context.h"
#include "browser/ops_common.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_pick.h"
#include "pc/dos/dos_memory.h"
#include "ui/edit_field.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/strings.h"

// Full path of the archive being created. It outlives a creation, so the next one offers the last
// accepted directory and name again, even when that creation was cancelled at a later prompt.
char creation_path[80];

namespace {

// The prompts, in the order they are asked.
enum Step {
    // The order matters beyond reading: back compares steps with < to decide which windows to
    // close, so a new prompt must be placed where its window belongs.
    STEP_DIR,
    STEP_NAME,
    STEP_ADD_OR_MOVE,
    STEP_PASSWORD,
    STEP_FILES,
    STEP_TAG_OR_PROCESS,
    STEP_DIR_INFO,
    STEP_RECURSE,
    STEP_VOLUME_LABEL,
    STEP_MULTI_VOLUME,
    STEP_PERFORM,
    STEP_CANCEL,
};

// The text before the first blank is the switch handed to the archiver and the rest is for the
// reader, so an entry needs a blank after its switch.
const char* const kSpanning[] = {
    "-&   Span if needed",      "-&f  Span/fmt if needed",   "-&fl Span/fmt low if needed",
    "-&u  Span/always fmt",     "-&ul Span/always fmt low",  "-&w  Span/Wipe dsk",
};

struct Extension {
    const char* ext;
    const char* type;
};
// Searched from the top, and the first extension found decides. The type names are those
// arc_record_for_type and arc_select_def are asked for.
const Extension kExtensions[] = {
    {".ARC", "ARC"}, {".ZIP", "ZIP"}, {".LZH", "LZH"}, {".ZOO", "ZOO"}, {".PAK", "PAK"},
    {".ARJ", "ARJ"}, {".SQZ", "SQZ"}, {".UC2", "UC2"}, {".HAP", "HAP"}, {".RAR", "RAR"},
};

// What a creation asks and keeps while its prompts go back and forth.
struct Creation {
    // Ends in a backslash once ask_dir has accepted it, so the name can be appended directly.
    char dir[80] = "";
    char name[14] = "";
    char add_or_move = 0;          // 'a' or 'm'
    char password[kPasswordSize] = "";
    char tag_or_process = 0;       // 't' or 'p'
    char multi_volume[21] = "";    // the switch, empty for none
    // Colour of the directory window, set by ask_dir and used by the later prompts, which is one
    // reason the directory comes first.
    int attr = 0;
    // The windows of the directory, the name and the processing options.
    std::optional<PromptWindow> dir_window, name_window, options_window;
    std::vector<Step> asked;       // the prompts answered, for Esc to go back

    // Without a switch for storing paths, the questions on directory information and recursion are
    // passed over.
    bool has_paths() const { return !CurrentArchiver.add_paths_switch.is_null(); }
    bool zip() const { return CurrentArchiver.type_letter == 'Z'; }
    bool arj() const { return CurrentArchiver.type_letter == 'R'; }
    // These two depend on the archiver chosen by ask_name, so they are worked out anew at each
    // call and not kept: going back to the name can change the answer.
    bool asks_volume_label() const { return (zip() && !alt_zip_in_use()) || arj(); }
    bool asks_spanning() const { return (zip() && !alt_zip_in_use() && cfg().pkzip_version > 203) || arj(); }
};

// 74 blanks from column 2 reach column 75, which leaves the options window's frame at columns 1
// and 76 alone.
void blank_row(const Creation& c, int row) { scr_repc(row, 2, c.attr, ' ', 74); }

// Each prompt of the options window has its rows; going back past a prompt
// clears them.
void clear_rows_of(const Creation& c, Step s) {
    switch (s) {
    case STEP_DIR_INFO: blank_row(c, 17); break;
    case STEP_RECURSE: blank_row(c, 18); break;
    case STEP_VOLUME_LABEL:
        blank_row(c, 19);
        blank_row(c, 20);
        break;
    case STEP_MULTI_VOLUME: blank_row(c, 21); break;
    default: break;
    }
}

// Esc: the prompt answered last is asked again; none, and the creation is
// cancelled.
Step back(Creation& c) {
    if (c.asked.empty()) return STEP_CANCEL;
    Step s = c.asked.back();
    c.asked.pop_back();
    // The step returned to lies before the window's first prompt, so the window closes. Esc at the
    // tag question, for example, returns STEP_FILES and closes the options window, while Esc at
    // the recursion question returns STEP_DIR_INFO and keeps it.
    if (s < STEP_TAG_OR_PROCESS) c.options_window.reset();
    if (s < STEP_NAME) c.name_window.reset();
    clear_rows_of(c, s);
    return s;
}

// Records the finished prompt for Esc and passes the following step through. A prompt that was not
// shown must return its successor without calling this, or Esc would land on a question that was
// never asked.
Step next(Creation& c, Step done, Step to) {
    c.asked.push_back(done);
    return to;
}

// A one-letter answer: its lower-case letter (0 for none), kBack for Esc,
// kCancel for a key that cancels.
constexpr int kBack = -1, kCancel = -2;
int one_letter(int row, int col, int width, const char* prompt, int attr) {
    char answer[2] = {0, 0};
    int key = edit_line(row, col, width, prompt, answer, 1, attr);
    if (key == KEY_ESC) return kBack;
    if (key != KEY_ENTER) return kCancel;
    return char_lower(answer[0]);
}

Step ask_dir(Creation& c) {
    if (!c.dir_window)
        c.dir_window.emplace(3, 1, 5, 76, "ENTER DRIVE:\\DIRECTORY\\ OF WHERE TO CREATE YOUR NEW COMPR FILE",
                             "PRESS ESC to CANCEL --  F9 for Directory List");
    c.attr = c.dir_window->colour();
    for (;;) {
        scr_puts(4, 2, c.attr, "==>");
        int key = edit_field(4, 5, c.dir, 79, c.attr, 71);
        if (key == KEY_ESC) return STEP_CANCEL;
        if (key == KEY_F9) {
            // The chosen directory replaces the text, to be taken as typed.
            char picked[80];
            PickOutcome p = dir_pick_for_field(c.dir, 4, 5, 71, c.attr, picked, sizeof picked);
            if (p == PICK_UNREADABLE) return STEP_CANCEL;
            if (p == PICK_CHOSEN) copy_text(c.dir, sizeof c.dir, picked);
            continue;
        }
        text_upper(c.dir);
        text_rtrim(c.dir);
        if (!c.dir[0]) continue;
        // A drive that fails the probe ends the whole creation, unlike a missing directory, which
        // is asked for again.
        if (!probe_drive(c.dir)) return STEP_CANCEL;
        full_path(c.dir);
        size_t n = std::strlen(c.dir);
        // Room is kept for the backslash added below and the terminating zero: at most 77
        // characters pass, which makes 79 bytes of the 80 with both.
        if (n == 0 || n + 2 >= sizeof c.dir) continue;
        // The existence check gets the directory without its final backslash, but a root keeps it:
        // "C:\DOS\" becomes "C:\DOS", while "C:\" has length 3 and stays. The backslash is put
        // back after the check.
        if (c.dir[n - 1] == '\\' && n > 3) c.dir[--n] = 0;
        // The archive goes into a directory that is there: the archiver
        // would fail on one that is not, after all the questions.
        bool there = dir_exists(c.dir) != 0;
        if (c.dir[n - 1] != '\\') std::strcat(c.dir, "\\");
        if (!there) {
            msg_error("Directory does not exist", c.dir);
            continue;
        }
        scr_printf(4, 2, c.attr, "%-73.73s", c.dir);
        return next(c, STEP_DIR, STEP_NAME);
    }
}

Step ask_name(Creation& c) {
    if (!c.name_window)
        c.name_window.emplace(5, 3, 9, 77, "ENTER FILENAME AND EXTENSION OF NEW COMPR FILE TO BE CREATED BELOW:",
                              "PRESS ESC TO BACKUP OR CANCEL");
    for (;;) {
        scr_puts(6, 4, c.attr, "==>");
        int key = edit_field(6, 7, c.name, 13, c.attr, 13);
        if (key == KEY_ESC) return back(c);
        if (key != KEY_ENTER) return STEP_CANCEL;
        // create_type_of compares with upper-case extensions, so the name has to be converted
        // before it is called.
        text_upper(c.name);
        // The joined path must fit creation_path with its terminating zero: a directory of 70
        // characters takes a name of 9, but one of 10 makes 80 and is asked for again.
        if (!c.name[0] || std::strlen(c.dir) + std::strlen(c.name) >= sizeof creation_path) continue;
        char full[sizeof creation_path];
        buf_format(full, sizeof full, "%s%s", c.dir, c.name);
        scr_printf(6, 7, c.attr, "%-69.69s", full);
        const char* type = create_type_of(c.name);
        if (!type) {
            msg_error("YOU MUST SUPPLY A FILE EXT", "OF ARC,ZIP,LZH,ZOO,ARJ,SQZ,PAK,UC2,HAP");
            continue;
        }
        // Only a kind whose archiver is configured can be written.
        if (arc_record_for_type(type) < 0) continue;
        // From here on CurrentArchiver describes the new archive's archiver, and the later prompts
        // read their switches from it. create_archive puts the browser's own definition back at
        // the end.
        arc_select_def(type);
        if (!arc_text(CurrentArchiver.add_program)[0] || CurrentArchiver.add_cmd.is_null()) {
            msg_error("No archiver is configured to", "create this kind of COMPR file");
            continue;
        }
        copy_text(creation_path, sizeof creation_path, full);
        return next(c, STEP_NAME, STEP_ADD_OR_MOVE);
    }
}

Step ask_add_or_move(Creation& c) {
    for (;;) {
        int a = one_letter(7, 4, 73, "Add or Move files into new COMPR file(A or M)=>", c.attr);
        if (a == kBack) return back(c);
        if (a == kCancel) return STEP_CANCEL;
        if (a == 'a' || a == 'm') {
            c.add_or_move = static_cast<char>(a);
            bool move_supported = a == 'a' || !CurrentArchiver.move_cmd.is_null();
            if (!move_supported) {
                msg_error("Function not supported", "by this compression PGM");
                continue;
            }
            // An archiver without a password switch skips the password prompt, and since that step
            // is then not recorded, Esc at the files returns here.
            return next(c, STEP_ADD_OR_MOVE, CurrentArchiver.password_switch.is_null() ? STEP_FILES : STEP_PASSWORD);
        }
        msg_error("MUST ENTER AN A OR M", "");
    }
}

Step ask_password(Creation& c) {
    for (;;) {
        // Also clears an earlier answer when Esc leads back here, so no password remains if the
        // user goes on back and picks a type that has no password prompt.
        c.password[0] = 0;
        int key = edit_line(8, 4, 73, "Optional password=>", c.password, 65, c.attr);
        if (key == KEY_ESC) return back(c);
        if (key != KEY_ENTER) return STEP_CANCEL;
        if (c.password[0] == 'N' || c.password[0] == 'n') {
            msg_error("First Character of Password", "May not be the letter N");
            continue;
        }
        return next(c, STEP_PASSWORD, STEP_FILES);
    }
}

Step ask_files(Creation& c) {
    int key = op_dialog(c.add_or_move == 'm' ? 'M' : 'A');
    if (key == KEY_ESC) return back(c);
    if (key != KEY_ENTER) return STEP_CANCEL;
    return next(c, STEP_FILES, STEP_TAG_OR_PROCESS);
}

Step ask_tag_or_process(Creation& c) {
    if (!c.options_window)
        c.options_window.emplace(15, 1, 22, 76, "ENTER PROCESSING OPTION(S) BELOW:", "PRESS ESC TO BACKUP OR CANCEL");
    for (;;) {
        int a = one_letter(16, 2, 74, "Do you want to Tag files or Process as is? (T or P)->", c.attr);
        if (a == kBack) return back(c);
        if (a == kCancel) return STEP_CANCEL;
        if (a == 't' || a == 'p') {
            c.tag_or_process = static_cast<char>(a);
            // Starts without paths each time; the directory question sets 1, and recursion sets 2.
            path_option = 0;
            return next(c, STEP_TAG_OR_PROCESS, c.has_paths() ? STEP_DIR_INFO : STEP_VOLUME_LABEL);
        }
        msg_error("MUST ENTER AN T OR P", "");
    }
}

// The Y/N question of a row: true for yes, false for no; Esc as `escaped`.
bool yes_no(const Creation& c, int row, const char* prompt, int answer_col, bool& escaped) {
    scr_puts(row, 2, c.attr, prompt);
    int r = msg_yes_no(row, answer_col);
    escaped = r == KEY_ESC;
    if (!escaped) scr_putc(row, answer_col, c.attr, r == 0 ? 'Y' : 'N');
    return r == 0;
}

Step ask_dir_info(Creation& c) {
    bool esc = false;
    bool yes = yes_no(c, 17, "Do you want to save directory information? (Y or N)-> ", 55, esc);
    if (esc) {
        blank_row(c, 17);
        return back(c);
    }
    path_option = yes ? 1 : 0;
    // Recursion is a question for the specification taken as is; with tagging, the user picks the
    // files himself.
    return next(c, STEP_DIR_INFO, c.tag_or_process == 'p' ? STEP_RECURSE : STEP_VOLUME_LABEL);
}

Step ask_recurse(Creation& c) {
    bool esc = false;
    bool yes = yes_no(c, 18, "Do you want recurse directories? (Y or N)-> ", 45, esc);
    if (esc) {
        blank_row(c, 18);
        return back(c);
    }
    if (yes) path_option = 2;
    return next(c, STEP_RECURSE, STEP_VOLUME_LABEL);
}

Step ask_volume_label(Creation& c) {
    // Passed over without being recorded, so Esc at a later prompt does not come back to it.
    if (!c.asks_volume_label()) return c.asks_spanning() ? STEP_MULTI_VOLUME : STEP_PERFORM;
    for (;;) {
        // Emptied on each round, so a no, or going back and choosing another type, leaves no
        // switch from an earlier answer.
        pending_volume_switch[0] = 0;
        int a = one_letter(19, 2, 74, "Store Volume Label into Compressed File? (Y or N)->", c.attr);
        if (a == kBack) {
            blank_row(c, 19);
            return back(c);
        }
        if (a == kCancel) return STEP_CANCEL;
        // Enter on an empty field gives 0 and counts as no, as a blank does.
        if (a == 'n' || a == ' ' || a == 0) break;
        if (a != 'y') {
            msg_error("MUST ENTER A Y OR N", "");
            continue;
        }
        // The drive; Esc asks the question again.
        char drive = 0;
        for (;;) {
            char letter[2] = {0, 0};
            int key = edit_line(20, 2, 74, "Enter Drive Letter of Volume Label to Save->", letter, 1, c.attr);
            if (key == KEY_ESC) break;
            if (key != KEY_ENTER) return STEP_CANCEL;
            char d = char_upper(letter[0]);
            if (d >= 'A' && d <= 'Z') {
                drive = d;
                break;
            }
            msg_error("MUST ENTER A SINGLE LETTER OR", "A THRU Z");
        }
        // Still 0 only after Esc at the drive letter; its row is wiped and the yes-or-no question
        // comes again.
        if (!drive) {
            blank_row(c, 20);
            continue;
        }
        // Drive C gives "-$C " with a closing blank.
        buf_format(pending_volume_switch, kVolumeSwitchSize, "-$%c ", drive);
        break;
    }
    return next(c, STEP_VOLUME_LABEL, c.asks_spanning() ? STEP_MULTI_VOLUME : STEP_PERFORM);
}

// The spanning choice of ZIP: the chosen text up to its first blank; empty
// after Esc.
void pick_spanning(Creation& c) {
    c.multi_volume[0] = 0;
    // The item list is far memory owned by this function, and it is freed as soon as the pick list
    // returns, before the result is looked at.
    FarPtr items = pick_items_make(kSpanning, static_cast<int>(std::size(kSpanning)));
    if (items.is_null()) return;
    int i = pick_list(c.attr, colour_attr(cfg().selection_colour), items, "Highlight the spanning option required",
                      "and press the Enter key.", 20, PICK_NO_TAGS);
    dos_farfree(items);
    if (i < 0) return;
    const char* text = kSpanning[i];
    const char* blank = std::strchr(text, ' ');
    if (!blank) return;
    // "-&fl Span/fmt low if needed" yields "-&fl".
    buf_format(c.multi_volume, sizeof c.multi_volume, "%.*s", static_cast<int>(blank - text), text);
}

Step ask_multi_volume(Creation& c) {
    for (;;) {
        c.multi_volume[0] = 0;
        int a = one_letter(21, 2, 74, "Activate Multi-volume support? (Y or N)->", c.attr);
        if (a == kBack) {
            blank_row(c, 21);
            return back(c);
        }
        if (a == kCancel) return STEP_CANCEL;
        if (a == 'y') {
            // ARJ has one fixed switch, while ZIP offers a list. Esc in that list leaves the
            // switch empty, and the creation goes on without spanning.
            if (c.arj()) copy_text(c.multi_volume, sizeof c.multi_volume, "-vvwa");
            else pick_spanning(c);
            break;
        }
        if (a == 'n' || a == ' ' || a == 0) break;
        msg_error("MUST ENTER A Y OR N", "");
    }
    return next(c, STEP_MULTI_VOLUME, STEP_PERFORM);
}

// The archiver on the specification: the add or move command with the
// compression switch, and the multi-volume switch or the work switch.
void process_as_is(const Creation& c) {
    op_set_command(c.add_or_move == 'm' ? CurrentArchiver.move_cmd : CurrentArchiver.add_cmd);
    op_set_options();
    if (c.multi_volume[0]) op_context.option2 = c.multi_volume;
    else op_set_work();
    // Set last on purpose: for this type it replaces whatever the lines above put into option2.
    if (CurrentArchiver.type_letter == 'U') op_context.option2 = "-F";
    // The archiver runs in the specification's directory on the mask alone,
    // so that directories are stored from where the specification starts
    // and not from the host's root.
    std::string spec = op_file_list;
    size_t slash = spec.rfind('\\');
    std::string here = current_place();
    // "C:\SRC\*.C" is split into "C:\SRC\" and "*.C". A specification with a blank in it may hold
    // several masks with different directories, so it is passed whole, as is one whose directory
    // cannot be entered. creation_path is a full path and so is not affected by the change of
    // directory.
    if (slash != std::string::npos && spec.find(' ') == std::string::npos) {
        std::string dir = spec.substr(0, slash + 1);
        if (change_dir(dir.c_str()) == 0) spec = spec.substr(slash + 1);
    }
    build_command(creation_path, nullptr, spec.c_str(), nullptr, OP_CLASS_ADD, ARG_FILE_SPECS);
    run_add(0);
    (void)change_dir(here.c_str());   // back where the browser was; a vanished directory leaves it elsewhere
}

void perform(Creation& c) {
    // The windows close in the reverse of the order they were opened, before the archiver runs.
    c.options_window.reset();
    c.name_window.reset();
    c.dir_window.reset();
    // The adding runs on the new archive with the password given here; the
    // shown archive and the browser's password come back afterwards.
    char saved_archive[sizeof archive_path], saved_password[sizeof password];
    copy_text(saved_archive, sizeof saved_archive, archive_path);
    copy_text(saved_password, sizeof saved_password, password);
    copy_text(archive_path, sizeof archive_path, creation_path);
    copy_text(password, sizeof password, c.password);
    if (c.tag_or_process == 't') {
        // Points into the Creation, so it is set back to null after the adding and does not
        // outlast that object.
        multi_volume_switch = c.multi_volume[0] ? c.multi_volume : nullptr;
        (void)add_tagged_into(op_file_list.c_str(), c.add_or_move == 'm');   // a list left untagged adds nothing
        multi_volume_switch = nullptr;
    } else {
        process_as_is(c);
    }
    copy_text(archive_path, sizeof archive_path, saved_archive);
    copy_text(password, sizeof password, saved_password);
}

int create_command() { return create_archive(); }

}  // namespace

// The comparison is case-sensitive, so callers pass an upper-case name. A null name or one without
// a listed extension gives null; the result is a constant string that needs no freeing.
const char* create_type_of(const char* name) {
    if (!name) return nullptr;
    for (const Extension& e : kExtensions)
        if (std::strstr(name, e.ext)) return e.type;
    return nullptr;
}

// Saves the browser's archiver, path option and help topic, runs the prompts, and restores them on
// both ways out. The result is 0 for a finished creation as well as a cancelled one, so a caller
// cannot tell them apart by it.
int create_archive() {
    ArchiverDef saved = CurrentArchiver;
    SavedArchiver = CurrentArchiver;
    int saved_path_option = path_option;
    pending_volume_switch[0] = 0;
    const char* saved_topic = current_help_topic;
    current_help_topic = "c";
    if (!creation_path[0]) {
        std::string here = current_place();
        if (here.back() != '\\') here += '\\';
        copy_text(creation_path, sizeof creation_path, here.c_str());
    }
    {
        // Lives in a block of its own, so a cancelled creation closes its remaining windows before
        // the browser's state is restored below.
        Creation c;
        // The last directory and name stand ready.
        const char* slash = std::strrchr(creation_path, '\\');
        // "C:\WORK\A.ZIP" splits after 8 characters into "C:\WORK\" and "A.ZIP". On the first
        // creation the path ends in its backslash, and the name starts empty.
        size_t dir_len = slash ? static_cast<size_t>(slash - creation_path) + 1 : 0;
        copy_text(c.name, sizeof c.name, creation_path + dir_len);
        buf_format(c.dir, sizeof c.dir, "%.*s", static_cast<int>(dir_len), creation_path);
        Step step = STEP_DIR;
        while (step != STEP_CANCEL && step != STEP_PERFORM) {
            switch (step) {
            case STEP_DIR: step = ask_dir(c); break;
            case STEP_NAME: step = ask_name(c); break;
            case STEP_ADD_OR_MOVE: step = ask_add_or_move(c); break;
            case STEP_PASSWORD: step = ask_password(c); break;
            case STEP_FILES: step = ask_files(c); break;
            case STEP_TAG_OR_PROCESS: step = ask_tag_or_process(c); break;
            case STEP_DIR_INFO: step = ask_dir_info(c); break;
            case STEP_RECURSE: step = ask_recurse(c); break;
            case STEP_VOLUME_LABEL: step = ask_volume_label(c); break;
            case STEP_MULTI_VOLUME: step = ask_multi_volume(c); break;
            default: step = STEP_CANCEL; break;
            }
        }
        if (step == STEP_PERFORM) perform(c);
    }
    // The volume switch belongs to this creation alone; left set, it would still be pending for
    // whatever reads it next.
    pending_volume_switch[0] = 0;
    current_help_topic = saved_topic;
    CurrentArchiver = saved;
    SavedArchiver = saved;
    path_option = saved_path_option;
    return 0;
}

void create_archive_bind() { key_table_set_handler(KEY_F7, create_command); }
