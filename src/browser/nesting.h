// Nested archives: an archive found inside the archive shown can be opened
// in place (the view operation extracts it into the work directory and
// enters it); Esc leaves it again, and when the copy was changed it is put
// back into its parent. At most four levels are open at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/memory.h"

constexpr int kNestLevels = 4;

// One open level, 177 bytes: where the parent's list stood, what the
// nested copy looked like when it was made, and where it came from.
struct NestLevel {
    le16 top_index;          //   0 the parent's list position
    le16 saved_top;          //   2
    le16 saved_row;          //   4
    char sort_key;           //   6 the parent's member sort key
    le16 copy_date;          //   7 the nested copy's DOS date, time and length when entered
    le16 copy_time;          //   9
    le32 copy_length;        //  11
    char member_name[13];    //  15 the member in the parent
    char member_dir[68];     //  28 its directory inside the parent, empty for none
    char parent_path[80];    //  96 the parent archive
    char parent_type;        // 176 the parent's archiver type letter ('Z', 'A', ...)
};
static_assert(sizeof(NestLevel) == 177);
static_assert(offsetof(NestLevel, copy_date) == 7 && offsetof(NestLevel, member_name) == 15 &&
              offsetof(NestLevel, parent_path) == 96 && offsetof(NestLevel, parent_type) == 176);

// The level open now: -1 at the top (no nested archive).
extern int nest_level;

// Entry `level` (0 .. kNestLevels - 1) of the stack, in the data segment.
NestLevel& nest_entry(int level);

// Forgets every level (a new run).
void nest_reset();

// A nested archive may be opened now: fewer than four levels are open and
// the archive shown is not a spanned ZIP backup set.
bool nest_can_enter();

// Enters the archive extracted to `copy_path` (in the work directory) from
// member `member_name` in directory `member_dir` (null or "" for none) of
// the archive shown: pushes a level with the list position, the sort key,
// the parent's path and type letter and the copy's date, time and length,
// and makes the copy the current archive. Returns BR_REREAD, or 0 when no
// level can be opened (nothing changed).
int nest_enter(const char* copy_path, const char* member_name, const char* member_dir);

// Leaves the open level: an unchanged copy is deleted; a changed one is
// put back into its parent (and deleted regardless), when the parent is of
// a kind whose archiver can take it back (ARC, PAK, LZH, ZIP, ARJ, ZOO, SQZ,
// RAR). The level's stage directory goes with the copy. The parent becomes
// the current archive again, its list position and sort key come back,
// the level is dropped; the caller reads the parent again.
void nest_leave();

// Puts a changed copy back into its parent under the member's name and
// directory: an add command built with CurrentArchiver (the parent's
// definition) and the path option in force, run from `stage`, where the
// copy is moved under the member's directory first when it is not there.
// 0 when done; a failure has been reported.
int nest_put_back(const NestLevel& level, const char* copy_path, const std::string& stage);

// The same for any archive: the copy at `copy_path` (in `stage`) goes into
// `archive` as member `member_name` of directory `member_dir` (null or ""
// for none) with `command` (the add or the move field of CurrentArchiver,
// which must be the archive's definition).
int member_put_back(const char* archive, const char* member_name, const char* member_dir, const char* copy_path,
                    const std::string& stage, FarPtr command);

// The DOS date, time and length of a file; false when it is not found.
bool nest_file_stamp(const char* path, uint16_t& date, uint16_t& time, uint32_t& length);
