// Opening the highlighted member (Enter, V, Ctrl-Q): its copy is extracted
// into a directory of its own in the work directory; a copy that is itself
// an archive is entered as a nested level (nesting.h), any other goes to
// the viewer choice and is deleted afterwards.
#pragma once

#include <string>

// The view keys' handler, with the key that asked. 2 when a nested level
// was entered (the browser reads the copy), else 1. A failed extraction
// has been reported and leaves nothing behind.
int member_open(int key);

// Where the copy for nesting level `level` (0 = the first nested archive)
// is extracted: the work directory's subdirectory "NEST1" ... "NEST4", so
// that a member never lands on an open level's copy.
std::string nest_stage_dir(int level);

// Removes a stage directory with everything in it; the current drive and
// directory stay as they were.
void nest_remove_stage(const std::string& dir);

struct MemberRecord;

// Extracts member `m` of the archive shown into `stage` (made afresh),
// with its directories. The copy's DOS path, or "" after a failure
// (reported; the stage is gone then).
std::string extract_member_copy(const MemberRecord& m, const std::string& stage);

// The member's directory as the directory-name table holds it ("" for
// none).
std::string member_dir_text(const MemberRecord& m);
