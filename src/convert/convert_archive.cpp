#include "convert/convert_archive.h"

#include <cstring>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/nesting.h"
#include "browser/operation_context.h"
#include "browser/work_stage.h"
#include "config/archivers.h"
#include "config/compression.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "convert/work_files.h"
#include "exec/dos_window.h"
#include "pc/dos/dos_files.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"

int32_t size_change_total = 0;

namespace {

// Where a conversion works, inside the work directory: the source's files
// are unpacked into one directory, the new archive is made in another
// (so nothing beside the source changes before it has tested good), and
// each nested archive is unpacked into a third.
constexpr char kUnpackDir[] = "Z#C";
constexpr char kNewDir[] = "Z#N";
constexpr char kNestedDir[] = "Z##";
// The name the new archive has beside the source until it takes its own.
constexpr char kPlacingName[] = "Z#CONVRT.$$$";

// The second option a UC2 definition is given for unpacking and packing.
const char kUc2Option[] = "-F";

bool is_type(const char* type, const char* name) { return std::strncmp(type, name, 3) == 0; }

// ZOO archives take "*" for every member; the others "*.*".
const char* every_member(const char* type) { return is_type(type, "ZOO") ? "*" : "*.*"; }

// Neither ARC nor ZOO keeps directories.
bool keeps_no_dirs(const char* type) { return type[1] == 'O' || type[2] == 'C'; }

bool exists(const std::string& path) {
    uint8_t attr = 0;
    return dos_get_attr(path.c_str(), attr) == 0;
}

std::string upper(const char* s) {
    std::string u = s;
    for (char& c : u) c = char_upper(c);
    return u;
}

class Conversion {
public:
    Conversion(const char* source, const char* target, int delete_answer, int caller, int retain_label, int nested)
        : source_(upper(source)),
          target_(upper(target).substr(0, 3)),
          delete_answer_(delete_answer),
          caller_(caller),
          retain_label_(retain_label == 'Y'),
          nested_(nested != 'N'),
          unpack_dir_(work_subdir(kUnpackDir)),
          new_dir_(work_subdir(kNewDir)),
          nested_dir_(work_subdir(kNestedDir)) {}

    void run() {
        KeepIdentification keep_identified;
        SavedArchiver = CurrentArchiver;
        int saved_mode = path_option;
        convert();
        // Whatever happened, nothing of the conversion stays behind.
        remove_dir(nested_dir_);
        remove_dir(unpack_dir_);
        remove_dir(new_dir_);
        path_option = saved_mode;
        pending_volume_switch[0] = 0;
        op_context_reset();
        CurrentArchiver = SavedArchiver;
        change_dir(extraction_dir[0] ? extraction_dir : startup_cwd);
    }

private:
    void convert() {
        if (!convert_target_writable(target_.c_str())) {
            msg_error("Archives of this type can not", "be written on this system");
            return;
        }
        path_option = keeps_no_dirs(target_.c_str()) ? 0 : 2;
        const char* type = archive_type_name(source_.c_str());
        if (!type) {
            msg_error("Unable to determine compressed file format for:", source_.c_str());
            return;
        }
        std::string source_type = type;
        std::string source_ext = last_extension;
        for (char& c : source_ext) c = char_upper(c);
        new_path_ = with_extension(source_, target_.c_str());
        bool into_source = new_path_ == source_;
        // An archive of that name that is not the source is someone's file.
        if (!into_source && exists(new_path_)) {
            msg_error(new_path_.c_str(), "Already exists.");
            return;
        }
        if (!make_empty_dir(unpack_dir_) || !make_empty_dir(new_dir_)) {
            msg_error("Can not create work directory:", unpack_dir_.c_str());
            return;
        }

        arc_select_def(source_type.c_str());
        if (keeps_no_dirs(source_type.c_str())) path_option = 0;
        if (retain_label_) volume_switch(source_type[0] != 'Z');
        if (!unpack(source_, source_type.c_str(), unpack_dir_)) {
            msg_error("Error unpacking file, deleting file", source_.c_str());
            return;
        }
        uint16_t date = 0, time = 0;
        uint32_t old_length = 0;
        nest_file_stamp(source_.c_str(), date, time, old_length);
        sfx_row = 0;
        int mode = path_option;
        if (nested_ && !convert_nested()) return;
        path_option = mode;

        if (retain_label_) volume_switch(true);
        std::string made = join_dos(new_dir_, dos_base_name(new_path_));
        int packed = pack(made, source_type.c_str(), unpack_dir_);
        pending_volume_switch[0] = 0;
        if (!tests_good(made)) {
            delete_file(made.c_str());
            msg_error("Error in new file -- deleting new file", new_path_.c_str());
            return;
        }
        if (!place(made, into_source)) return;
        if (cfg().keep_archive_date == 'Y') set_file_stamp(new_path_.c_str(), date, time);

        uint16_t d = 0, t = 0;
        uint32_t new_length = 0;
        nest_file_stamp(new_path_.c_str(), d, t, new_length);
        if (new_length > 0 && old_length > 0)
            size_change_total += static_cast<int32_t>(new_length) - static_cast<int32_t>(old_length);
        if (caller_ == CONVERT_ARCHIVE_BROWSER || caller_ == CONVERT_HIGHLIGHTED) show_size_change();
        if (source_ext != target_ && packed == 0 && delete_answer_ == 'Y' && !into_source)
            delete_file(source_.c_str());
    }

    // The one-shot volume-label switch, with the work directory's drive
    // letter when `with_drive`.
    void volume_switch(bool with_drive) {
        copy_text(pending_volume_switch, sizeof pending_volume_switch, "-$ ");
        if (with_drive && work_dir[0]) pending_volume_switch[2] = work_dir[0];
    }

    // The archive `path` of type `type` unpacked into `dir` with its own
    // extract command.
    bool unpack(const std::string& path, const char* type, const std::string& dir) {
        op_set_command(CurrentArchiver.extract_cmd);
        if (is_type(type, "UC2")) op_context.option2 = kUc2Option;
        build_command(path.c_str(), dir.c_str(), every_member(type), nullptr, OP_CLASS_EXTRACT);
        int status = run_extract(0);
        change_dir(startup_cwd);
        return status == 0;
    }

    // The files of `dir` packed into the new archive `path` with the
    // target's archiver (its definition taken): the add command for an LZH
    // source going to LZH, for UC2 and HAP, else the move command.
    int pack(const std::string& path, const char* from_type, const std::string& dir) {
        const char* target = target_.c_str();
        arc_select_def(target);
        bool add = (from_type[0] == 'L' && target[0] == 'L') || is_type(target, "UC2") || is_type(target, "HAP");
        op_set_command(add ? CurrentArchiver.add_cmd : CurrentArchiver.move_cmd);
        if (is_type(target, "ZIP")) op_set_options();
        if (is_type(target, "UC2")) op_context.option2 = kUc2Option;
        op_set_work();
        if (change_dir(dir.c_str()) != 0) return 1;
        build_command(path.c_str(), nullptr, every_member(target), nullptr, OP_CLASS_ADD);
        int status = run_add(0);
        change_dir(startup_cwd);
        return status;
    }

    // The target's test command on the new archive.
    bool tests_good(const std::string& path) {
        if (!exists(path)) return false;
        op_set_command(CurrentArchiver.test_cmd);
        build_command(path.c_str(), nullptr, is_type(target_.c_str(), "HAP") ? "*.*" : nullptr, nullptr,
                      OP_CLASS_OTHER);
        return run_extract(0) == 0;
    }

    // The tested archive `made` becomes the new path: it is moved beside
    // the source under a name of its own first, and only then takes the
    // new name (the source's, when it is converted into itself), so the
    // source is never gone before its replacement is there.
    bool place(const std::string& made, bool into_source) {
        std::string placing = join_dos(dos_dir_name(new_path_), kPlacingName);
        bool ok = !exists(placing) && move_file(made.c_str(), placing.c_str());
        if (ok && into_source) ok = delete_file(source_.c_str());
        if (ok && dos_rename(placing.c_str(), new_path_.c_str()) != 0) ok = false;
        if (!ok) {
            if (exists(placing)) {
                if (into_source && !exists(source_))
                    (void)dos_rename(placing.c_str(), source_.c_str());  // the failure is reported below either way
                else delete_file(placing.c_str());
            }
            delete_file(made.c_str());
            msg_error("Error in new file -- deleting new file", new_path_.c_str());
        }
        return ok;
    }

    // The archives among the unpacked files converted in their place, each
    // dated like the one it replaces.
    bool convert_nested() {
        pending_volume_switch[0] = 0;
        const char* target = target_.c_str();
        for (const DirEntry& e : list_dir(unpack_dir_, false)) {
            std::string path = join_dos(unpack_dir_, e.name);
            const char* found = archive_type_name(path.c_str());
            if (!found || sfx_row != 0) continue;
            std::string type = found;
            if (!make_empty_dir(nested_dir_)) {
                msg_error("Can not create work directory:", nested_dir_.c_str());
                return false;
            }
            arc_select_def(type.c_str());
            path_option = keeps_no_dirs(type.c_str()) || keeps_no_dirs(target) ? 0 : 2;
            if (!unpack(path, type.c_str(), nested_dir_)) {
                msg_error("Error unpacking file, deleting file", path.c_str());
                return false;
            }
            if (!delete_file(path.c_str())) {
                msg_error("Error deleting nested file -- aborting.", path.c_str());
                return false;
            }
            std::string new_path = with_extension(path, target);
            if (exists(new_path)) {
                msg_error(new_path.c_str(), "Already exists.");
                return false;
            }
            if (pack(new_path, type.c_str(), nested_dir_) != 0) {
                delete_file(new_path.c_str());
                msg_error("Error creating nested file -- deleting.", new_path.c_str());
                return false;
            }
            if (!tests_good(new_path)) {
                delete_file(new_path.c_str());
                msg_error("Error in new file -- deleting new file", new_path.c_str());
                return false;
            }
            if (cfg().keep_archive_date == 'Y') set_file_stamp(new_path.c_str(), e.date, e.time);
        }
        remove_dir(nested_dir_);
        return true;
    }

    // On the status line, until a key is pressed.
    void show_size_change() {
        char text[48];
        size_report_text(text, sizeof text);
        scr_printf(legend_row, 0, cfg().title_colour & 0xFF, "%-80.80s", text);
        wait_key_or_click();
    }

    std::string source_, target_;
    int delete_answer_, caller_;
    bool retain_label_, nested_;
    std::string unpack_dir_, new_dir_, nested_dir_;
    std::string new_path_;
};

// The configured program of a type's records.
const char* type_program(const char* type) {
    const ConfigBlock& c = cfg();
    if (is_type(type, "ZOO")) return c.zoo_program;
    if (is_type(type, "RAR")) return c.rar_program;
    return nullptr;
}

}  // namespace

bool convert_target_writable(const char* type_name) {
    // The adapters that stand in for the ZOO and RAR programs read only.
    const char* program = type_program(type_name);
    if (!program) return true;
    const char* base = program;
    for (const char* p = program; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    return !(text_find_nocase(base, "trux-zoo") == base || text_find_nocase(base, "trux-rar") == base);
}

bool convert_pick_target(char* out) {
    std::vector<std::string> names;
    const CompressionChoice* e = target_type_entries();
    for (int i = 0; i < target_type_count(); ++i) {
        const char* name = e[i].text.str();
        if (convert_target_writable(name)) names.push_back(name);
    }
    if (names.empty()) return false;
    std::vector<const char*> texts;
    for (const auto& n : names) texts.push_back(n.c_str());
    FarPtr items = pick_items_make(texts.data(), static_cast<int>(texts.size()));
    if (items.is_null()) {
        msg_error("Insufficient Memory to", "perform requested operation");
        return false;
    }
    int chosen = pick_list(cfg().pick_colour & 0xFF, cfg().pick_selection_colour & 0xFF, items,
                           "Highlight the type of compressed file to convert to", "and press the Enter key.", 0,
                           PICK_NO_TAGS);
    dos_farfree(items);
    if (chosen < 0) return false;
    copy_text(out, 4, names[static_cast<size_t>(chosen)].c_str());
    return true;
}

void size_report_text(char* out, int size) {
    if (size_change_total > 0)
        buf_format(out, static_cast<size_t>(size), "New file(s) are %ld bytes larger", static_cast<long>(size_change_total));
    else
        buf_format(out, static_cast<size_t>(size), "New file(s) are %ld bytes smaller",
                   static_cast<long>(-static_cast<int64_t>(size_change_total)));
}

void convert_archive(const char* source, const char* target, int delete_answer, int caller, int retain_label,
                     int nested) {
    if (delete_answer == KEY_ESC) return;
    Conversion(source, target, delete_answer, caller, retain_label, nested).run();
}

int convert_dialog() {
    char target[4];
    if (!convert_pick_target(target)) return BR_REDRAW;
    int nested = msg_ask("NESTED CONVERSION OPTION", "Convert nested compressed files?(Y or N)->", "YN", nullptr);
    // The volume label travels through the work drive's own label, and the
    // drives here have none (nor do the archivers store one): the question
    // is not asked, as in an OS/2 DOS box.
    size_change_total = 0;
    char path[kArchivePathSize];
    copy_text(path, sizeof path, archive_path);
    convert_archive(path, target, 'N', CONVERT_ARCHIVE_BROWSER, 'N', nested);
    return BR_REREAD;
}
