// The operations the directory browser runs on archive files of its list
// (the highlighted one or each tagged one): a comment file applied, a
// self-extractor made, every member extracted, the comments removed; and
// the size report after conversions. Each file is identified and its
// archiver's definition taken for the time (a file whose archiver is not
// configured is passed over); the definition in use before comes back.
#include <cstring>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "browser/archive_ops.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/op_dialog.h"
#include "browser/operation_context.h"
#include "browser/ops_common.h"
#include "browser/work_stage.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "dirbrowse/dir_view.h"
#include "exec/dos_window.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_memory.h"
#include "ui/cursor.h"
#include "ui/edit_field.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

namespace {

// The files a command works on: every tagged file (directories passed
// over) in list order, or the highlighted file when none is tagged or
// `highlighted` says so.
std::vector<std::string> chosen_files(DirView& v, bool highlighted) {
    // The result can be empty: nothing usable is tagged and the highlighted entry is missing or
    // not a live file. Callers then simply loop over nothing.
    std::vector<std::string> out;
    char path[kDirSpecSize];
    if (!highlighted) {
        for (int i = 0; i < v.count; ++i) {
            const FileRecord& e = (*v.table)[i];
            if (e.state != FILE_TAGGED || dir_is_directory(e)) continue;
            dir_entry_path(v, e, path);
            out.push_back(path);
        }
        if (!out.empty()) return out;
    }
    FileRecord* e = dir_current(v);
    if (e && dir_is_live_file(*e)) {
        dir_entry_path(v, *e, path);
        out.push_back(path);
    }
    return out;
}

// The whole screen, kept around a run that draws on it.
class WholeScreen {
public:
    WholeScreen() {
        // A row count of 0 is taken as 25. Each row needs 160 bytes, 80 cells of character and
        // attribute, so 25 rows take 4000 bytes.
        rows_ = video_state.rows ? video_state.rows : 25;
        saved_ = dos_farmalloc(static_cast<uint32_t>(rows_) * 160);
        // Without memory nothing is saved, and the destructor then leaves the screen as the run
        // left it; the run itself still goes ahead.
        if (!saved_.is_null()) scr_get_rect(0, 0, rows_ - 1, 79, saved_.host());
    }
    ~WholeScreen() {
        if (saved_.is_null()) return;
        scr_put_rect(0, 0, rows_ - 1, 79, saved_.host());
        dos_farfree(saved_);
    }
    // A copy would restore the screen a second time and free the same block twice.
    WholeScreen(const WholeScreen&) = delete;
    WholeScreen& operator=(const WholeScreen&) = delete;

private:
    int rows_ = 25;
    FarPtr saved_;
};

// ---- Comment file ----------------------------------------------------------------------

int apply_comment_file(const char* path, const char* comment_file) {
    // The other definition holds until this function returns, so every use of CurrentArchiver
    // below reads the archiver of `path`, not the one in use before.
    OtherDefinition def(archive_type_name(path));
    // A file passed over returns 0, the same as success.
    if (!def.configured()) return 0;
    uint16_t date = 0, time = 0;
    // The stamp is read before the run, since rewriting the archive changes it, and is put back
    // afterwards only if the reading worked.
    bool stamped = file_stamp(path, date, time);
    op_set_command(CurrentArchiver.archive_comment_cmd);
    build_command(path, nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    // Type letter 'R' takes the file name joined to its switch, as in " -zC:\NOTE.TXT". The other
    // types read it from standard input, as in " < C:\NOTE.TXT"; that redirection is the work of a
    // command processor, which is why run_add is given kSetupCommandProcessor.
    command_line_append(CurrentArchiver.type_letter == 'R' ? " -z" : " < ", comment_file);
    int status = run_add(kSetupCommandProcessor);
    if (stamped) set_file_stamp(path, date, time);
    change_dir(startup_cwd);
    return status;
}

int key_comment_file(DirView& v, int) {
    std::vector<std::string> files = chosen_files(v, false);
    // At least one tag is required: the highlighted file that chosen_files falls back on is not
    // enough by itself.
    if (dir_tagged_count(v) == 0) return DA_NONE;
    char text[80] = "";
    // The environment variable TRUXCMT only fills the field in beforehand; the user can still edit
    // or cancel it.
    const char* preset = rt_getenv("TRUXCMT");
    if (preset) copy_text(text, sizeof text, preset);
    int key = 0;
    {
        // The inner block closes the prompt window before an error box or the cleared screen is
        // drawn. Only the key and the text outlive it.
        DirBiosOutput bios;
        PromptWindow w(5, 9, 7, 76, "Enter Filespec that contains comment information",
                       "Press ENTER to process -- ESC to cancel", cfg().prompt_colour & 0xFF);
        key = edit_field(6, 10, text, 79, w.colour(), 66);
    }
    if (key != KEY_ENTER) return DA_NONE;
    text_ltrim(text);
    text_rtrim(text);
    full_path(text);
    // The comment file is checked once, before the first archive is touched.
    if (!text[0] || !file_exists(text)) {
        msg_error("Comment file not found:", text);
        return DA_NONE;
    }
    scr_clear(cfg().dos_screen_colour & 0xFF);
    // The status is not looked at, so a failure on one archive does not keep the others from their
    // turn.
    for (const std::string& f : files) apply_comment_file(f.c_str(), text);
    dir_refresh_free = true;
    return DA_REREAD;
}

// ---- Self-extractor -----------------------------------------------------------------------

// 0 when made; 1 for a definition without a maker or a failed run.
int make_sfx(const char* path) {
    OtherDefinition def(archive_type_name(path));
    if (!def.configured()) return 1;
    // The null test has to come first, because arc_text is then used to read the first character.
    // An empty program text counts as no maker.
    if (CurrentArchiver.sfx_program.is_null() || !arc_text(CurrentArchiver.sfx_program)[0]) {
        msg_error("Trux does not support converting this type", "of compressed filed to a self extracting file");
        return 1;
    }
    // Keeps the directory with its closing backslash: "C:\ARC\A.ZIP" gives "C:\ARC\", and a bare
    // "A.ZIP" gives an empty string.
    std::string dir = path;
    size_t slash = dir.rfind('\\');
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    build_command(path, dir.c_str(), nullptr, nullptr, OP_CLASS_SFX);
    int status = run_sfx();
    change_dir(startup_cwd);
    return status;
}

int key_sfx(DirView& v, int) {
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    cur_show(0);
    int status = make_sfx(path);
    cur_hide();
    dir_refresh_free = true;
    // Alt-R is queued only after a successful run. key_sfx_tagged queues it once after all its
    // files, whatever their results.
    if (status == 0) key_push(KEY_ALT_R, 1);
    return DA_NONE;
}

int key_sfx_tagged(DirView& v, int) {
    std::vector<std::string> files = chosen_files(v, false);
    if (dir_tagged_count(v) == 0) return DA_NONE;
    cur_show(0);
    for (const std::string& f : files) make_sfx(f.c_str());
    cur_hide();
    dir_refresh_free = true;
    key_push(KEY_ALT_R, 1);
    return DA_NONE;
}

// ---- Extracting archives ----------------------------------------------------------------

int key_extract_archives(DirView& v, int) {
    extraction_dir_command();
    // The legend and the panel are brought up to date before the escape test, so this happens even
    // when the user backs out of the directory prompt.
    input_context.legend_refresh = 1;
    dir_follow_extraction(v);
    if (v.depth == 1 && (v.mode == DIR_SHOW || v.mode == DIR_READ)) dir_env_panel(v.mode, 3);
    if (extraction_dir_escaped) return DA_NONE;
    bool highlighted = true;
    // The question is asked only when something is tagged; answer 0 means the highlighted file.
    // Without tags, the highlighted file is used directly.
    if (dir_tagged_count(v) > 0) highlighted = ask_highlighted_or_tagged() == 0;
    for (const std::string& f : chosen_files(v, highlighted)) {
        // Made inside the loop, so each archive has its own definition and the earlier one is back
        // before the next file is identified. The screen is saved only after the configured test,
        // which spares skipped files the work.
        OtherDefinition def(archive_type_name(f.c_str()));
        if (!def.configured()) continue;
        WholeScreen keep;
        extract_all_of(f.c_str());
    }
    dir_refresh_free = true;
    return DA_REREAD;
}

// ---- Removing comments ------------------------------------------------------------------------

int key_strip_comments(DirView& v, int) {
    bool tagged = dir_tagged_count(v) > 0;
    // With several files tagged, each refusal notice is given 1 instead of 2, so a long run is
    // held up less.
    int seconds = tagged ? 1 : 2;
    for (const std::string& f : chosen_files(v, false)) {
        const char* type = archive_type_name(f.c_str());
        // The type name is tested for null before strcmp, which must not be given a null pointer.
        // A file with no type name gets the same notice as any other unsupported one.
        bool zip = type && std::strcmp(type, "ZIP") == 0;
        bool arj = type && std::strcmp(type, "ARJ") == 0;
        if (!zip && !arj) {
            msg_info(f.c_str(), "is not a ZIP/ARJ file. Comments can not be removed.", nullptr, seconds);
            continue;
        }
        int status = 0;
        // Only the ZIP branch shows an error box here; a nonzero ARJ status merely leaves out the
        // success message. The ARJ branch also keeps the screen and returns to the start-up
        // directory.
        if (zip) {
            status = zip_remove_comment(f.c_str());
            if (status != 0) msg_error("Comments could not be removed from:", f.c_str());
        } else {
            WholeScreen keep;
            status = arj_remove_comments(f.c_str());
            change_dir(startup_cwd);
        }
        // The saved screen is already back at this point, so the message is drawn over the
        // browser's own display.
        if (status == 0) msg_info("Comments have been removed from:", f.c_str(), nullptr, 1);
    }
    dir_refresh_free = true;
    return DA_NONE;
}

}  // namespace

// `difference` is new size less old size: 512 reads "512 bytes larger", and -512 is negated to
// read "512 bytes smaller".
void conversion_size_report(long difference) {
    dos_window_open(2, 0, dos_window_bottom, 79, 1);
    // No change at all is told as "0 bytes smaller".
    if (difference > 0) dos_format("New file(s) are %ld bytes larger", difference);
    else dos_format("New file(s) are %ld bytes smaller", -difference);
    dos_window_close(2, 0, dos_window_bottom, 79, 1);
}

// The handlers above are local to this file and are reached only through these entries, so this
// must run before the keys can work. KEY_SHIFT_F1 + 7 is Shift-F8, the tagged partner of F8, and
// 0x13 is Ctrl-S.
void dir_archive_ops_bind() {
    dir_key_set_handler(KEY_ALT_C, key_comment_file);
    dir_key_set_handler(KEY_F8, key_sfx);
    dir_key_set_handler(KEY_SHIFT_F1 + 7, key_sfx_tagged);
    dir_key_set_handler(KEY_ALT_X, key_extract_archives);
    dir_key_set_handler(0x13, key_strip_comments);
}
