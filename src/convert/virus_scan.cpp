#include "convert/virus_scan.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "browser/archive_ops.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/command_line.h"
#include "browser/external_programs.h"
#include "browser/list_file.h"
#include "browser/nesting.h"
#include "browser/operation_context.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "config/configured_program.h"
#include "config/startup_state.h"
#include "convert/work_files.h"
#include "exec/run_program.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

// ---- The scan log -----------------------------------------------------------------------

uint16_t log_handle = 0;
bool log_is_open = false;

// A line of the log, written as text: each "\n" as CR LF.
void log_write(const char* format, ...) {
    if (!log_is_open) return;
    char text[512];
    va_list args;
    va_start(args, format);
    buf_vformat(text, sizeof text, format, args);
    va_end(args);
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') out += '\r';
        out += *p;
    }
    uint16_t done = 0;
    // A log that cannot be written loses lines; the scan goes on.
    (void)dos_write(log_handle, out.data(), static_cast<uint16_t>(out.size()), done);
}

// ---- What is scanned ----------------------------------------------------------------------

constexpr char kExecutables[] = "*.com *.exe *.ov?";
constexpr char kEverything[] = "*.*";
constexpr char kArchives[] = "*.zip *.pak *.lzh *.arc *.zoo *.arj *.sqz *.uc2 *.hap *.rar";

// Archives inside archives are opened at most this deep: an archive that
// holds a copy of itself would otherwise be opened for ever.
constexpr int kMaxLevels = 16;

bool scope_all() { return cfg().scan_scope == 'A'; }

// A name the log lists as scanned: a program, or anything when all files
// are scanned.
bool scanned_name(const std::string& name) {
    if (scope_all()) return true;
    return text_find_nocase(name.c_str(), ".EXE") || text_find_nocase(name.c_str(), ".COM") ||
           text_find_nocase(name.c_str(), ".OV");
}

// The exit status with which the kind's archiver says the disk is full.
// The ZOO program is an adapter here whose status 1 stands for any
// failure, so it is not taken for a full disk.
bool out_of_disk_space(char type_letter, int status) {
    switch (type_letter) {
    case 'A':
    case 'K': return status == 7;
    case 'Z': return status == 50;
    case 'R': return status == 5;
    default: return false;
    }
}

// A key typed meanwhile is read; Esc cancels the scan.
bool cancelled() {
    uint16_t key = 0;
    if (!bios_peek_key(key)) return false;
    return kbd_get(&input_context, KBD_NORMAL) == KEY_ESC;
}

bool exists(const std::string& path) {
    uint8_t attr = 0;
    return dos_get_attr(path.c_str(), attr) == 0;
}

class Scan {
public:
    Scan(const char* name, int setup)
        : z2_(work_subdir("Z##")), z3_(work_subdir("Z###")), name_(name ? name : ""), from_dir_browser_(name != nullptr),
          setup_(setup) {}

    int run(const char* path) {
        KeepIdentification keep_identified;
        int saved_mode = path_option;
        int r = scan(path);
        path_option = saved_mode;
        remove_dir(z3_);
        remove_dir(z2_);
        op_context_reset();
        cur_hide();
        change_dir(extraction_dir[0] ? extraction_dir : startup_cwd);
        return r;
    }

private:
    enum Step { STEP_ON, STEP_FAILED, STEP_CANCELLED };

    int scan(const char* path) {
        for (const std::string* d : {&z2_, &z3_}) {
            if (!make_empty_dir(*d)) {
                msg_error("Can not create work directory:", d->c_str());
                return SCAN_FINDING;
            }
        }
        if (!cfg().virus_scanner[0]) {
            msg_error("TRUX has not been told where", "to find the scan.exe pgm");
            return SCAN_FINDING;
        }
        // Members keep their directories, so that two of one name never
        // take each other's place before the scanner has seen them.
        path_option = 1;
        target_ = z2_;
        level_ = 0;
        Step s = item_step(path, true);
        if (s == STEP_CANCELLED) return SCAN_CANCELLED;
        if (s == STEP_FAILED) return SCAN_FINDING;
        scan_step();
        if (nest_level >= 0 || tagged_ || copy_state_ != 0) return result_;
        return nesting();
    }

    // One archive (or, at level 0 from the directory browser, the file
    // given): tested, then its members extracted into the scan target.
    Step item_step(const std::string& item, bool first) {
        if (cancelled()) return STEP_CANCELLED;
        log_write(level_ > 0 ? "\n  " : "\n\n");
        log_write("**CHECKING %s Nest-level=%d\n", item.c_str(), level_);
        const char* found = archive_type_name(item.c_str());
        std::string type = found ? found : "";
        if (first && from_dir_browser_ && type.empty()) {
            log_write("  File %s not a compressed file.\n", item.c_str());
            if (!copy_into_target(item)) return STEP_FAILED;
            copy_state_ = 1;
            return STEP_ON;
        }
        if (type.empty()) {
            if (log_is_open) log_write("  CAN'T DETERMINE FILE TYPE BYPASSING\n");
            else msg_error("TRUX not configured", "for this type file.");
            return STEP_FAILED;
        }
        arc_select_def(type.c_str());
        if (sfx_row != 0) log_write("MAY BE SFX FILE BY %s\n", sfx_name);

        log_write("  Testing file\n");
        op_set_command(CurrentArchiver.test_cmd);
        build_command(item.c_str(), nullptr, CurrentArchiver.type_letter == 'H' ? "*.*" : nullptr, nullptr,
                      OP_CLASS_OTHER);
        archiver_error_box_off = true;
        int tested = run_extract(0);
        change_dir(startup_cwd);
        if (tested != 0) {
            if (log_is_open) log_write("  ***FAILED INTEGRITY CHECK - BYPASSING\n");
            else msg_error("***FAILED INTEGRITY CHECK***", "ABORTING");
            return STEP_FAILED;
        }
        if (!log_is_open && cfg().pause_after_scan != 0)
            msg_info("Pausing TRUX to", "View results", "Press any key to continue", 0);

        log_write("  Extracting from %s\n", item.c_str());
        int status = 0;
        if (first && !from_dir_browser_ && has_tagged_members()) {
            tagged_ = true;
            status = extract_tagged(item);
        } else {
            status = extract(item, scope_all() ? kEverything : kExecutables);
            if (!scope_all()) status = std::max(status, extract(item, kArchives));
        }
        if (out_of_disk_space(CurrentArchiver.type_letter, status)) {
            log_write("  ***OUT OF DISK SPACE\n");
            msg_error("ERROR EXTRACTING FILES", "POSSIBLY OUT OF DISK SPACE");
            return STEP_FAILED;
        }
        if (first && from_dir_browser_ && !copy_into_target(item)) return STEP_FAILED;
        if (first && from_dir_browser_) copy_state_ = 2;
        return STEP_ON;
    }

    // The file given is scanned too: a copy in the scan target, under its
    // own name unless an extracted member has it already.
    bool copy_into_target(const std::string& item) {
        std::string name = dos_base_name(name_.empty() ? item : name_);
        std::string copy = join_dos(target_, name);
        for (int i = 1; exists(copy) && i < 1000; ++i) {
            char ext[8];
            buf_format(ext, sizeof ext, "$%02d", i);
            copy = with_extension(join_dos(target_, name), ext);
        }
        if (exists(copy) || !copy_file_from(item.c_str(), 0, copy.c_str())) {
            msg_error("Can not create work directory:", target_.c_str());
            return false;
        }
        copy_path_ = copy;
        return true;
    }

    // The members matching `specs` extracted into the scan target, each
    // replacing what is there. The archiver's status.
    int extract(const std::string& item, const char* specs) {
        op_set_command(CurrentArchiver.extract_overwrite_cmd);
        build_command(item.c_str(), target_.c_str(), specs, nullptr, OP_CLASS_EXTRACT, ARG_FILE_SPECS);
        archiver_error_box_off = true;
        int status = run_extract(0);
        change_dir(startup_cwd);
        return status;
    }

    bool has_tagged_members() const {
        for (int i = 0; i < members.count(); ++i)
            if (members[i].tag & 1) return true;
        return false;
    }

    // The members tagged in the archive browser: one command each, or one
    // for all of them through the list file when the archiver takes one.
    int extract_tagged(const std::string& item) {
        std::vector<std::string> lines;
        std::vector<std::pair<std::string, std::string>> tagged;
        for (int i = 0; i < members.count(); ++i) {
            const MemberRecord& m = members[i];
            if (!(m.tag & 1)) continue;
            std::string dir = m.dir_name.is_null() ? "" : m.dir_name.str();
            tagged.emplace_back(dir, m.name);
            lines.push_back(member_path(dir.c_str(), m.name));
        }
        if (CurrentArchiver.one_call_extract) {
            if (!list_file_write(lines)) return 1;
            op_set_command(CurrentArchiver.extract_cmd);
            build_command(item.c_str(), target_.c_str(), list_file_path(), nullptr, OP_CLASS_EXTRACT, ARG_LIST_FILE);
            archiver_error_box_off = true;
            int status = run_extract(0);
            change_dir(startup_cwd);
            list_file_remove();
            return status;
        }
        for (const auto& [dir, name] : tagged) {
            op_set_command(CurrentArchiver.extract_cmd);
            build_command(item.c_str(), target_.c_str(), name.c_str(), dir.empty() ? nullptr : dir.c_str(),
                          OP_CLASS_EXTRACT);
            archiver_error_box_off = true;
            int status = run_extract(0);
            change_dir(startup_cwd);
            if (status != 0) return status;
        }
        return 0;
    }

    // The scanner over the scan target; the copy of the file given goes
    // afterwards. A finding at any level stays the scan's result.
    void scan_step() {
        if (log_is_open)
            for (const std::string& f : files_under(target_)) {
                std::string name = dos_base_name(f);
                if (scanned_name(name)) log_write("%*.*s%-13.13s will virus checked.\n", 2, 2, "", name.c_str());
            }
        if (run_scanner(target_.c_str(), setup_) != 0) result_ = SCAN_FINDING;
        if (copy_state_ == 2) {
            delete_file(copy_path_.c_str());
            copy_state_ = 0;
        }
    }

    // Level after level: every archive found among the files scanned last
    // is tested and unpacked (each into a directory of its own, so their
    // members keep apart), the rest goes, and what the archives held is
    // scanned in its turn, until a level holds no archive.
    int nesting() {
        for (;;) {
            ++level_;
            if (level_ > kMaxLevels) {
                log_write("  ***ARCHIVES NESTED TOO DEEP - BYPASSING\n");
                if (!log_is_open) msg_error("Archives nested too deep:", "the scan ends here");
                return SCAN_FINDING;
            }
            bool extracted = false;
            int unpacked = 0;
            for (const std::string& f : files_under(z2_)) {
                if (cancelled()) return SCAN_CANCELLED;
                if (!archive_type_name(f.c_str())) {
                    delete_file(f.c_str());
                    continue;
                }
                char sub[8];
                buf_format(sub, sizeof sub, "%d", ++unpacked);
                target_ = join_dos(z3_, sub);
                if (dos_mkdir(target_.c_str()) != 0) {
                    msg_error("Can not create work directory:", target_.c_str());
                    return SCAN_FINDING;
                }
                Step s = item_step(f, false);
                if (s == STEP_CANCELLED) return SCAN_CANCELLED;
                if (s == STEP_FAILED) return SCAN_FINDING;
                delete_file(f.c_str());
                extracted = true;
            }
            if (!extracted) return result_;
            remove_dir(z2_);
            if (dos_rename(z3_.c_str(), z2_.c_str()) != 0 || !make_empty_dir(z3_)) {
                msg_error("Can not create work directory:", z2_.c_str());
                return SCAN_FINDING;
            }
            target_ = z2_;
            scan_step();
        }
    }

    std::string z2_, z3_;
    std::string name_;
    bool from_dir_browser_;
    int setup_;
    std::string target_;
    int level_ = 0;
    int copy_state_ = 0;   // 1: the file given is no archive; 2: its copy is in the scan target
    std::string copy_path_;
    bool tagged_ = false;
    int result_ = SCAN_CLEAN;
};

}  // namespace

void open_scan_log(const char* directory) {
    close_scan_log();
    if (!scan_log_name[0]) return;
    uint16_t h = 0;
    if (dos_open(scan_log_name, OPEN_WRITE, h) == 0) {
        uint32_t end = 0;
        if (dos_seek(h, 0, SEEK_FROM_END, end) != 0) {
            (void)dos_close(h);   // a log that cannot be appended to is no log
            return;
        }
    } else if (dos_create(scan_log_name, 0, h) != 0) {
        return;
    }
    log_handle = h;
    log_is_open = true;
    DosDate d = dos_get_date();
    DosTime t = dos_get_time();
    log_write("\nVirus log open on %d/%d/%d at %2d:%02d:%02d\n", d.month, d.day, d.year, t.hour, t.minute, t.second);
    if (directory) log_write("Running virus check on dir %s\n", directory);
}

void close_scan_log() {
    if (!log_is_open) return;
    (void)dos_close(log_handle);   // what was written is written
    log_is_open = false;
}

bool scan_log_open() { return log_is_open; }

int run_scanner(const char* target, int setup) {
    std::string program, parameters;
    split_program_setting(cfg().virus_scanner, program, parameters);
    CommandLine line;
    line.outside(target);
    if (!parameters.empty()) {
        line.syntax(" ");
        line.syntax(parameters);
    }
    int type = dos_coreleft() < uint32_t(cfg().scan_swap_threshold) ? EXEC_SWITCH : EXEC_SPAWN_SWITCH;
    archiver_error_box_off = log_is_open;
    int status = run_configured(program.c_str(), line.text(), type, setup);
    archiver_error_box_off = false;
    if (status == 0) {
        if (!log_is_open && (setup != 0 || cfg().pause_after_scan != 0))
            msg_info("Pausing TRUX to", "View results", "Press any key to continue", 0);
        return 0;
    }
    log_write("NON ZERO RETURN CODE FROM VIRUS SCAN PROGRAM\n");
    log_write("ONE OR MORE PROGRAM MAY BE INFECTED\n");
    return 1;
}

int scan_archive(const char* path, const char* name, int setup) { return Scan(name, setup).run(path); }

int scan_file(const char* path, int mode) {
    std::string name = dos_base_name(path);
    int r = scan_archive(path, name.c_str(), 0);
    if (r == SCAN_CANCELLED) {
        log_write("\n\nVIRUS SCAN CANCELLED AT USER REQUEST\n");
        return SCAN_CANCELLED;
    }
    if (r != SCAN_CLEAN) {
        log_write("NON-ZERO RETURN CODE FROM VIRUS SCAN.\n");
        if (text_find_nocase(path, ".ZIP")) log_write("COMMENTS WILL NOT BE STRIPPED FROM %s\n", path);
        return 0;
    }
    if (mode == kScanAndStripComments && (text_find_nocase(path, ".ZIP") || text_find_nocase(path, ".ARJ"))) {
        log_write("Stripping Comments from %s\n", path);
        if (text_find_nocase(path, ".ZIP")) (void)zip_remove_comment(path);   // a comment that stays harms nothing
        else (void)arj_remove_comments(path);   // the archiver's error box has told of a failure
    }
    return 0;
}

int scan_open_archive() {
    ArchiverDef saved = CurrentArchiver;
    scan_archive(archive_path, nullptr, SETUP_PAGED);
    CurrentArchiver = saved;
    return BR_REDRAW;
}

int scan_directory(const char* path) {
    open_scan_log(path);
    int r = run_scanner(path, SETUP_PAGED);
    close_scan_log();
    return r == 0 ? SCAN_CLEAN : SCAN_FINDING;
}
