/*
 * Holds the globals that carry an operation's command, switches and one-run settings to the
 * command builder; the setters fill them from CurrentArchiver and the reset leaves just the
 * password pointer set.
 */
#include "browser/operation_context.h"

#include "browser/browser_state.h"
#include "config/archivers.h"

OperationContext op_context = {nullptr, password, nullptr, nullptr, nullptr, nullptr};
char pending_volume_switch[kVolumeSwitchSize];
char pending_member_version[kMemberVersionSize];
bool sfx_check_suspended = false;

// pending_volume_switch and sfx_check_suspended are not touched here.
void op_context_reset() {
    op_context = OperationContext{nullptr, password, nullptr, nullptr, nullptr, nullptr};
    pending_member_version[0] = 0;
}

void op_set_command(FarPtr command_field) { op_context.command = def_text(command_field); }

void op_set_options() {
    op_context.option1 = def_text(CurrentArchiver.compression_switch);
    op_context.option2 = def_text(CurrentArchiver.second_option);
}

void op_set_work() {
    op_context.work_switch = def_text(CurrentArchiver.work_switch);
    op_context.work_value = def_text(CurrentArchiver.work_value);
}
