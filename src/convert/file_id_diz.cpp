#include "convert/file_id_diz.h"

#include <cstring>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/operation_context.h"
#include "browser/ops_common.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "dirbrowse/dir_view.h"
#include "exec/run_program.h"
#include "exec/user_programs.h"
#include "filemgmt/descriptions.h"
#include "pc/dos/dos_files.h"
#include "pc/shell/command_words.h"
#include "ui/cursor.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/strings.h"
#include "viewer/view_file.h"

namespace {

constexpr int kCtrlF1 = 0x15E, kAltF4 = 0x16B;

std::string in_work_dir(const char* name) {
    std::string p = work_dir;
    if (!p.empty() && p.back() != '\\') p += '\\';
    return p + name;
}

// The name part of a path, for the titles.
const char* name_of(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

void remove_work_file(const char* name) {
    std::string p = in_work_dir(name);
    if (file_exists(p.c_str())) (void)dos_delete(p.c_str());   // a copy left over goes with the work directory
}

// Runs a command line through the command processor.
void run_line(const std::string& line) {
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    run_program(command.data(), dir_program_exec_type, 0);
}

// The description files out of the archive (current definition) into the
// work directory, without directories, replacing earlier copies. Most
// archives hold only one of the two, or neither: the archiver's status
// says nothing, what it left does.
void extract_description_files(const char* archive) {
    remove_work_file("file_id.diz");
    remove_work_file("desc.sdi");
    int saved_option = path_option;
    path_option = 0;
    std::string here = current_place();
    FarPtr command = CurrentArchiver.extract_overwrite_cmd.is_null() ? CurrentArchiver.extract_cmd
                                                                     : CurrentArchiver.extract_overwrite_cmd;
    op_set_command(command);
    if (CurrentArchiver.type_letter == 'U') op_context.option2 = "-F";
    std::string target = in_work_dir("");
    archiver_error_box_off = true;   // most archives hold one of the two, or neither
    build_command(archive, target.c_str(), "file_id.diz desc.sdi", nullptr, OP_CLASS_EXTRACT, ARG_FILE_SPECS);
    run_extract(0);
    path_option = saved_option;
    (void)change_dir(here.c_str());   // back where the list is; a vanished directory leaves it elsewhere
}

// Adds the work directory's file `name` to the archive (current
// definition), from the work directory, without directories.
void add_from_work_dir(const char* archive, const char* name) {
    int saved_option = path_option;
    path_option = 0;
    std::string here = current_place();
    if (change_dir(work_dir) == 0) {
        op_set_command(CurrentArchiver.add_cmd);
        op_set_work();
        build_command(archive, nullptr, name, nullptr, OP_CLASS_ADD);
        run_add(0);
    }
    path_option = saved_option;
    (void)change_dir(here.c_str());
}

// Alt-F1 on an archive without a description file: with an editor, the
// offer to write one.
void offer_new_diz(const char* archive) {
    if (!cfg().external_editor[0]) {
        msg_error("Neither FILE_ID.DIZ or DESC.SDI files exist", "for this compressed file.");
        return;
    }
    std::string title = std::string("FILE_ID.DIZ not in ") + name_of(archive);
    if (msg_ask(title.c_str(), "Create? (YN)->", "YN\x1b", nullptr) != 'Y') return;
    std::string diz = in_work_dir("file_id.diz");
    dir_edit_file(diz.c_str());
    if (!file_exists(diz.c_str())) return;
    add_from_work_dir(archive, "file_id.diz");
    remove_work_file("file_id.diz");
}

// The description of the file from the text made of a FILE_ID.DIZ.
void describe_from(const char* archive, const std::string& found) {
    std::string text = in_work_dir("xyz.diz");
    if (diz_to_text(found.c_str(), text.c_str(), desc_length_setting()) != 0) return;
    run_line("describe " + pc::quote_command_word(archive) + " < " + pc::quote_command_word(text));
    remove_work_file("xyz.diz");
    dir_descriptions_stale();
}

int view_diz(const char* archive, const std::string& found) {
    InputContext saved = input_context;
    input_context.on_plain = input_context.on_ctrl = input_context.on_alt = input_context.on_shift = nullptr;
    std::string title = std::string("FILE_ID.DIZ for ") + name_of(archive);
    const ConfigBlock& c = cfg();
    int rows = screen_last_row + 1;
    int result = view_file(found.c_str(), colour_attr(c.pick_colour), colour_attr(c.pick_selection_colour), rows - 4,
                           3, 2, "ENTER TO REMOVE | CTL-ENTER to VIEW", title.c_str());
    input_context = saved;
    return result == KEY_ENTER || result == KEY_CTRL_ENTER ? result : 0;
}

// ---- The keys ------------------------------------------------------------------------------

int handle(int key, const char* path) {
    const char* type = archive_type_name(path);
    if (!type) return 0;
    if (key == kAltF4) return desc_to_diz(path, name_of(path), type);
    return diz_view_or_describe(path, type, key);
}

int key_diz(DirView& v, int key) {
    // Ctrl-F1 and Alt-F4 need the command processor to be 4DOS, asked now.
    if ((key == kCtrlF1 || key == kAltF4) && !is_4dos()) return DA_NONE;
    bool changes = key != KEY_ALT_F1;
    if (dir_tagged_count(v) > 0 && ask_highlighted_or_tagged() != 0) {
        for (int i = 0; i < v.count; ++i) {
            FileRecord& e = (*v.table)[i];
            if (e.state != FILE_TAGGED || dir_is_directory(e)) continue;
            char path[kDirSpecSize];
            dir_entry_path(v, e, path);
            (void)handle(key, path);   // each archive reports its own failures
        }
        return changes ? DA_REREAD : DA_NONE;
    }
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    int result = handle(key, path);
    if (key != kAltF4) {
        if (result == KEY_ENTER) key_push(KEY_DOWN, 1);
        else if (result == KEY_CTRL_ENTER) key_push(KEY_ENTER, 1);
    }
    return changes ? DA_REREAD : DA_NONE;
}

}  // namespace

int diz_view_or_describe(const char* archive, const char* type, int key) {
    OtherDefinition def(type);
    extract_description_files(archive);
    std::string found = in_work_dir("file_id.diz");
    if (!file_exists(found.c_str())) found = in_work_dir("desc.sdi");
    int result = 0;
    if (!file_exists(found.c_str())) {
        if (key == KEY_ALT_F1) offer_new_diz(archive);
        result = KEY_ENTER;
    } else if (key == kCtrlF1) {
        describe_from(archive, found);
    } else {
        result = view_diz(archive, found);
    }
    remove_work_file("file_id.diz");
    remove_work_file("desc.sdi");
    cur_hide();
    return result;
}

int desc_to_diz(const char* archive, const char* name, const char* type) {
    const char* description = desc_find(name, desc_load(archive), kDescMaxLength);
    dir_descriptions_stale();
    if (!description) {
        msg_error("No 4DOS description found.", name);
        return 1;
    }
    std::string text = desc_wrap(description);
    std::string lines;
    for (char ch : text) lines += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::string diz = in_work_dir("file_id.diz");
    uint16_t h = 0;
    bool ok = dos_create(diz.c_str(), 0, h) == 0;
    if (ok) {
        uint16_t done = 0;
        ok = dos_write(h, lines.data(), static_cast<uint16_t>(lines.size()), done) == 0 && done == lines.size();
        ok = dos_close(h) == 0 && ok;
    }
    if (!ok) {
        remove_work_file("file_id.diz");
        msg_error("Error creating FILE_ID.DIZ", diz.c_str());
        return 1;
    }
    {
        OtherDefinition def(type);
        add_from_work_dir(archive, "file_id.diz");
    }
    remove_work_file("file_id.diz");
    return 0;
}

void file_id_diz_bind() {
    dir_key_set_handler(kCtrlF1, key_diz);
    dir_key_set_handler(KEY_ALT_F1, key_diz);
    dir_key_set_handler(kAltF4, key_diz);
}
