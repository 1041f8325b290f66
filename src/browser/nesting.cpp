#include "browser/nesting.h"

#include <cstring>

#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/member_list.h"
#include "browser/member_open.h"
#include "browser/operation_context.h"
#include "config/archivers.h"
#include "config/startup_state.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/strings.h"

int nest_level = -1;

namespace {

// The stack and a find record of our own, in the data segment (a boot
// clears it, so both are made again per boot).
struct NestStatics {
    FarPtr stack;
    FarPtr find;
} statics;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { statics = NestStatics{}; });

void ensure_statics() {
    if (!statics.stack.is_null()) return;
    statics.stack = pc::static_alloc(sizeof(NestLevel) * kNestLevels);
    statics.find = pc::static_alloc(sizeof(DosFindData));
    nest_level = -1;
}

}  // namespace

NestLevel& nest_entry(int level) {
    ensure_statics();
    if (level < 0) level = 0;
    if (level >= kNestLevels) level = kNestLevels - 1;
    return dos_ref<NestLevel>(statics.stack)[level];
}

void nest_reset() {
    ensure_statics();
    std::memset(statics.stack.host(), 0, sizeof(NestLevel) * kNestLevels);
    nest_level = -1;
}

bool nest_file_stamp(const char* path, uint16_t& date, uint16_t& time, uint32_t& length) {
    ensure_statics();
    date = time = 0;
    length = 0;
    if (!path || !path[0] || std::strpbrk(path, "*?")) return false;
    FarPtr saved = dos_get_dta();
    dos_set_dta(statics.find);
    bool found = dos_find_first(path, ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE) == 0;
    if (found) {
        const DosFindData* f = dos_ref<DosFindData>(statics.find);
        date = f->date;
        time = f->time;
        length = f->size;
    }
    dos_set_dta(saved);
    return found;
}

bool nest_can_enter() {
    ensure_statics();
    return nest_level < kNestLevels - 1 && !browser_spanned_zip();
}

int nest_enter(const char* copy_path, const char* member_name, const char* member_dir) {
    if (!nest_can_enter() || !copy_path || std::strlen(copy_path) >= sizeof archive_path) return 0;
    // A name or directory the level cannot hold could not be put back
    // where it came from.
    if ((member_name && std::strlen(member_name) >= sizeof NestLevel{}.member_name) ||
        (member_dir && std::strlen(member_dir) >= sizeof NestLevel{}.member_dir))
        return 0;
    uint16_t date, time;
    uint32_t length;
    if (!nest_file_stamp(copy_path, date, time, length)) return 0;
    NestLevel& e = nest_entry(nest_level + 1);
    std::memset(&e, 0, sizeof e);
    list_save_position();
    e.top_index = static_cast<uint16_t>(member_list.top_index);
    e.saved_top = static_cast<uint16_t>(member_list.saved_top);
    e.saved_row = static_cast<uint16_t>(member_list.saved_row);
    e.sort_key = member_list.sort_key;
    e.copy_date = date;
    e.copy_time = time;
    e.copy_length = length;
    copy_text(e.member_name, sizeof e.member_name, member_name ? member_name : "");
    copy_text(e.member_dir, sizeof e.member_dir, member_dir ? member_dir : "");
    copy_text(e.parent_path, sizeof e.parent_path, archive_path);
    e.parent_type = CurrentArchiver.type_letter;
    ++nest_level;
    copy_text(archive_path, sizeof archive_path, copy_path);
    return 2;   // read the archive again: the copy now
}

int nest_put_back(const NestLevel& level, const char* copy_path, const std::string& stage) {
    return member_put_back(level.parent_path, level.member_name, level.member_dir, copy_path, stage,
                           CurrentArchiver.add_cmd);
}

int member_put_back(const char* archive, const char* member_name, const char* member_dir, const char* copy_path,
                    const std::string& stage, FarPtr command) {
    // The copy goes back from the stage, under the member's directory
    // there, so that the archiver stores it with that directory.
    std::string sub = member_dir ? member_dir : "";
    for (char& c : sub)
        if (c == '/') c = '\\';
    if (!sub.empty() && sub.back() != '\\') sub += '\\';
    std::string where = stage + "\\" + sub + member_name;
    for (char& c : where) c = char_upper(c);
    if (where != copy_path) {
        // A level that cannot be made lets the rename below fail, which says so.
        if (!dir_exists(stage.c_str())) (void)dos_mkdir(stage.c_str());
        std::string made;
        for (size_t at = 0; (at = sub.find('\\', at)) != std::string::npos; ++at) {
            made = stage + "\\" + sub.substr(0, at);
            if (!dir_exists(made.c_str())) (void)dos_mkdir(made.c_str());
        }
        if (where.size() >= static_cast<size_t>(kPathSize) || dos_rename(copy_path, where.c_str()) != 0) {
            msg_error("Error adding the changed file", member_name);
            return 1;
        }
    }
    op_context_reset();
    op_set_command(command);
    op_set_options();
    op_set_work();
    char here[kPathSize];
    here[0] = static_cast<char>('A' + dos_get_drive());
    here[1] = ':';
    here[2] = '\\';
    if (dos_get_cwd(0, here + 3) != 0) here[3] = 0;
    build_command(archive, stage.c_str(), member_name, member_dir && member_dir[0] ? member_dir : nullptr,
                  OP_CLASS_ADD);
    int status = run_add(0);
    change_dir(here);
    return status;
}

void nest_leave() {
    ensure_statics();
    if (nest_level < 0) return;
    NestLevel& e = nest_entry(nest_level);
    char copy[kArchivePathSize];
    copy_text(copy, sizeof copy, archive_path);
    std::string stage = nest_stage_dir(nest_level);

    uint16_t date, time;
    uint32_t length;
    bool present = nest_file_stamp(copy, date, time, length);
    bool changed = present && (date != uint16_t(e.copy_date) || time != uint16_t(e.copy_time) ||
                               length != uint32_t(e.copy_length));
    copy_text(archive_path, sizeof archive_path, e.parent_path);
    if (changed) {
        // Put back with directory information, as the member was stored.
        int saved_option = path_option;
        ArchiverDef saved_def = CurrentArchiver;
        char type_name[4] = "";
        switch (e.parent_type) {
        case 'A': copy_text(type_name, sizeof type_name, "ARC"); break;
        case 'K': copy_text(type_name, sizeof type_name, "PAK"); break;
        case 'L': copy_text(type_name, sizeof type_name, "LZH"); break;
        case 'Z': copy_text(type_name, sizeof type_name, "ZIP"); break;
        case 'R': copy_text(type_name, sizeof type_name, "ARJ"); break;
        case 'O': copy_text(type_name, sizeof type_name, "ZOO"); break;
        case 'S': copy_text(type_name, sizeof type_name, "SQZ"); break;
        case 'Q': copy_text(type_name, sizeof type_name, "RAR"); break;
        default: break;
        }
        if (type_name[0]) {
            arc_select_def(type_name);
            path_option = 2;
            nest_put_back(e, copy, stage);
        }
        path_option = saved_option;
        CurrentArchiver = saved_def;
    }
    // The copy goes in every case: changed and put back, or not.
    if (present) (void)dos_delete(copy);  // a copy left behind goes with the work directory at the end
    nest_remove_stage(stage);

    member_list.top_index = uint16_t(e.top_index);
    member_list.saved_top = uint16_t(e.saved_top);
    member_list.saved_row = uint16_t(e.saved_row);
    member_list.sort_key = e.sort_key;
    // Not pulled inside the list yet: the table still holds the copy's
    // members. The read of the parent does that.
    member_list.current_index = member_list.saved_top + member_list.saved_row - list_first_row;
    keep_list_position = true;
    std::memset(&e, 0, sizeof e);
    --nest_level;
}
