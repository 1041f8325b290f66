// Deleting members: the highlighted one, or the tagged ones (one command
// through the list file, or one command each).
#include <string>
#include <vector>

#include "browser/archive_ops.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/list_file.h"
#include "browser/member_list.h"
#include "browser/member_open.h"
#include "browser/operation_context.h"
#include "browser/ops_common.h"
#include "browser/work_stage.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"

namespace {

constexpr int KEY_CTRL_D = 0x04;

// The strings are the keys msg_ask accepts: Y, N and Esc (\x1b). Only a returned 'Y' goes ahead,
// so Esc counts as a refusal just as N does.
bool confirmed(const char* question) { return msg_ask(question, "(Y or N)->", "YN\x1b", nullptr) == 'Y'; }

// Gives back the run_add status, where 0 means deleted; delete_one_by_one stops on anything else.
int delete_one(const MemberRecord& m) {
    op_set_command(CurrentArchiver.delete_cmd);
    op_set_work();
    // For type letter 'U' the packed_size field goes into pending_member_version as decimal text
    // before the command is built. The uint32_t step keeps the number within 0 to 4294967295, so a
    // set top bit never prints as a minus sign.
    if (CurrentArchiver.type_letter == 'U')
        buf_format(pending_member_version, sizeof pending_member_version, "%lu",
                   static_cast<unsigned long>(uint32_t(m.packed_size)));
    std::string dir = member_dir_text(m);
    // A member without a directory passes null here, not an empty string.
    build_command(archive_path, nullptr, m.name, dir.empty() ? nullptr : dir.c_str(), OP_CLASS_ADD);
    return run_add(0);
}

// One command per member, the archive kept until the last has gone, so
// that a failure part of the way puts every member back.
void delete_one_by_one(const std::vector<int>& tagged) {
    // The guard must exist before the first run, and only commit() accepts the result. With three
    // tagged members and a failure on the second, the third is not tried, commit() is not reached
    // and the first comes back too.
    ArchiveGuard guard(archive_path);
    if (guard.failed()) return;
    for (int i : tagged)
        if (delete_one(members[i]) != 0) return;
    guard.commit();
}

}  // namespace

int delete_member_command() {
    if (!current_member) return BR_NOTHING;
    if (!command_supported(CurrentArchiver.delete_cmd)) return BR_NOTHING;
    char name[13];
    buf_format(name, sizeof name, "%s", current_member->name);
    char question[64];
    buf_format(question, sizeof question, "Delete %s From COMPR file?", name);
    if (!confirmed(question)) return BR_REDRAW;
    delete_one(*current_member);
    // The list is read again whatever delete_one returned, so it shows what the archive holds now.
    return BR_REREAD;
}

int delete_key_command() {
    if (!tagged_members().empty()) {
        // With members tagged, the key is turned into Ctrl-D, so the tagged deletion runs from its
        // own key table row, with that row's help topic.
        key_push(KEY_CTRL_D, 1);
        return BR_NOTHING;
    }
    return delete_member_command();
}

int delete_tagged_command() {
    std::vector<int> tagged = tagged_members();
    if (tagged.empty()) return BR_NOTHING;
    if (!command_supported(CurrentArchiver.delete_cmd)) return BR_NOTHING;
    if (!confirmed("Delete tagged files from COMPR file?")) return BR_REDRAW;
    if (!CurrentArchiver.one_call_delete) {
        delete_one_by_one(tagged);
    } else {
        std::vector<std::string> lines;
        for (int i : tagged) lines.push_back(member_list_line(members[i]));
        // Nothing is run unless the list file was written in full. It has to stay on disk until
        // run_add returns, because the archiver reads the member names from it.
        if (list_write_reported(lines)) {
            op_set_command(CurrentArchiver.delete_cmd);
            op_set_work();
            build_command(archive_path, nullptr, list_file_path(), nullptr, OP_CLASS_ADD, ARG_LIST_FILE);
            run_add(0);
            list_file_remove();
        }
    }
    list_untag_all();
    return BR_REREAD;
}
