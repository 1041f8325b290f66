#include "browser/member_open.h"

#include <cstring>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "browser/archive_read.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/nesting.h"
#include "browser/operation_context.h"
#include "config/archivers.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "filemgmt/tree.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

// The name of the one file in `dir` ("" when it holds none or several).
std::string only_file_in(const std::string& dir) {
    static pc::StaticBlock record(sizeof(DosFindData));
    FarPtr saved = dos_get_dta();
    dos_set_dta(record.get());
    const DosFindData* f = dos_ref<DosFindData>(record.get());
    std::string pattern = dir + "*.*";
    std::string name;
    int files = 0;
    for (uint16_t err = dos_find_first(pattern.c_str(), ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
         err == 0 && files < 2; err = dos_find_next()) {
        if (f->attr & (ATTR_DIRECTORY | ATTR_LINK)) continue;
        name.assign(f->name, strnlen(f->name, sizeof f->name));
        ++files;
    }
    dos_set_dta(saved);
    return files == 1 ? name : "";
}

// What identification leaves about the archive shown, kept while another
// file is identified.
struct IdentifiedState {
    uint32_t offset = data_offset;
    char name[sizeof sfx_name];
    int row = sfx_row;
    int spanned = spanned_zip;
    IdentifiedState() { std::memcpy(name, sfx_name, sizeof name); }
    void put_back() const {
        data_offset = offset;
        std::memcpy(sfx_name, name, sizeof name);
        sfx_row = row;
        spanned_zip = spanned;
    }
};

bool is_archive_kind(int kind) { return kind != KIND_ZIP_BACKUP && browser_record_of_kind(kind) >= 0; }

}  // namespace

std::string nest_stage_dir(int level) {
    char dir[kPathSize];
    buf_format(dir, sizeof dir, "%s\\NEST%d", work_dir, level + 1);
    return dir;
}

void nest_remove_stage(const std::string& dir) {
    if (dir.empty() || !dir_exists(dir.c_str())) return;
    KeepCwd keep;
    remove_tree(dir.c_str(), 0);
}

std::string member_dir_text(const MemberRecord& m) {
    if (m.dir_name.is_null()) return "";
    const char* d = m.dir_name.str();
    return d ? d : "";
}

std::string extract_member_copy(const MemberRecord& m, const std::string& stage) {
    nest_remove_stage(stage);
    if (stage.size() >= static_cast<size_t>(kPathSize) || dos_mkdir(stage.c_str()) != 0) {
        msg_error("Error extracting file", m.name);
        return "";
    }
    std::string dir = member_dir_text(m);
    // The copy keeps its directories, so that a member of one directory
    // never stands in for one of another; UC2 names the member's version.
    int saved_option = path_option;
    path_option = 2;
    op_context_reset();
    if (CurrentArchiver.type_letter == 'U') {
        op_set_command(CurrentArchiver.extract_overwrite_cmd);
        buf_format(pending_member_version, sizeof pending_member_version, "%lu",
                   static_cast<unsigned long>(uint32_t(m.packed_size)));
    } else {
        op_set_command(CurrentArchiver.extract_cmd);
    }
    int status;
    {
        KeepCwd keep;
        build_command(archive_path, stage.c_str(), m.name, dir.empty() ? nullptr : dir.c_str(), OP_CLASS_EXTRACT);
        status = run_extract(0);
    }
    path_option = saved_option;
    if (status != 0) {
        nest_remove_stage(stage);
        return "";
    }
    // Where the archiver put it: under its directories, or (for the kinds
    // that keep none) in the stage itself.
    std::string sub = dir;
    for (char& c : sub)
        if (c == '/') c = '\\';
    if (!sub.empty() && sub.back() != '\\') sub += '\\';
    for (const std::string& candidate : {stage + "\\" + sub + m.name, stage + "\\" + m.name}) {
        if (candidate.size() < static_cast<size_t>(kPathSize) && is_file(candidate.c_str())) {
            std::string up = candidate;
            for (char& c : up) c = char_upper(c);
            return up;
        }
    }
    // An archiver that writes the name otherwise (unzip leaves control
    // characters out of the names it writes) still leaves the copy as the
    // one file where it extracted it.
    for (const std::string& where : {stage + "\\" + sub, stage + "\\"}) {
        std::string only = only_file_in(where);
        if (!only.empty() && where.size() + only.size() < static_cast<size_t>(kPathSize)) {
            std::string up = where + only;
            for (char& c : up) c = char_upper(c);
            return up;
        }
    }
    msg_error("Error extracting file", m.name);
    nest_remove_stage(stage);
    return "";
}

int member_open(int key) {
    if (!current_member) return 0;
    MemberRecord m = *current_member;
    std::string dir = member_dir_text(m);
    bool may_nest = nest_can_enter();
    std::string stage = nest_stage_dir(may_nest ? nest_level + 1 : kNestLevels);
    std::string copy = extract_member_copy(m, stage);
    if (copy.empty()) return 1;

    if (may_nest) {
        IdentifiedState parent;
        int kind = identify_archive(copy.c_str());
        parent.put_back();
        if (is_archive_kind(kind) && nest_enter(copy.c_str(), m.name, dir.c_str()) == BR_REREAD) return BR_REREAD;
    }
    dir_show_file(copy.c_str(), key);
    nest_remove_stage(stage);
    return 1;
}
