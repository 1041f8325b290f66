// What an archive operation tells the command builder before it builds a
// line: the operation context (the command and the switches of this
// operation, each pointing at a definition string or a buffer), the
// operation class, and the few settings of a single run that the builder
// consumes (the pending volume-label switch, a UC2 member version, the
// self-extractor check being suspended).
//
// An operation fills the context with the setters below, calls
// build_command and then run_add, run_extract or run_sfx
// (archiver_launch.h), which reset it.
#pragma once

#include "pc/memory.h"

// The six strings; null means "not set". The reset state is all null
// except the password, which points at the browser's password buffer
// (empty = no password).
struct OperationContext {
    const char* command;       // one of the definition's command fields
    const char* password;
    const char* option1;       // the definition's compression switch (add-type operations)
    const char* option2;       // the definition's second option
    const char* work_switch;   // the definition's work-directory switch
    const char* work_value;    // and its value (the archiver work drive)
};
extern OperationContext op_context;

// What the archive is to the command being built.
enum OperationClass {
    OP_CLASS_ADD = 0,       // the archive is written (add, move, freshen, update, delete)
    OP_CLASS_EXTRACT = 1,   // members are written out of it
    OP_CLASS_OTHER = 2,     // test, listings, comments
    OP_CLASS_SFX = 3,       // a self-extractor is made from it
};

void op_context_reset();

// The text of a definition field for the context: null for a null field.
inline const char* def_text(FarPtr field) { return field.is_null() ? nullptr : field.str(); }

// Setters for the fields the operations set, from CurrentArchiver.
void op_set_command(FarPtr command_field);
void op_set_options();   // option 1 and option 2
void op_set_work();      // work switch and work value

// A volume-label switch ("-$ " and a drive letter) waiting for the next
// build; the builder takes it once.
constexpr int kVolumeSwitchSize = 8;
extern char pending_volume_switch[kVolumeSwitchSize];
// The version of the one UC2 member handled next (its packed-size field as
// text); the builder appends ";" and it to the member. Cleared with the
// context.
constexpr int kMemberVersionSize = 12;
extern char pending_member_version[kMemberVersionSize];
// Set while an operation adds to an archive that may be a self-extractor
// of any kind (copying members into another archive); run_add then does
// not refuse.
extern bool sfx_check_suspended;
