// What the archive operations share: the extraction target, a member's
// directory and path, the tagged members, one member or the tagged ones
// extracted, a member list in the list file, another archive's definition
// taken for a while, and the check that an operation's command exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/member_table.h"
#include "config/archivers.h"
#include "exec/disk_info.h"
#include "exec/user_programs.h"
#include "pc/memory.h"

// Where extracted members go: the extraction directory, or the start-up
// directory while none is set (what the frame shows as the target).
const char* extraction_target();

// The indices of the tagged members, in table order.
std::vector<int> tagged_members();

// A null command: "Function not supported" / "by this compression PGM",
// false. Operations that open a dialog ask before it.
bool command_supported(FarPtr command);

// Extracts member `m` with `command` (the extract, extract-overwrite or
// extract-newer field) into `target` (a DOS directory; run there), class
// extract, the UC2 member version appended. The launcher's status.
int extract_one(const MemberRecord& m, FarPtr command, const char* target, int setup);

// Every member, as the current definition's archiver spells it ("*" for
// ZOO, "*.*" for the others).
const char* every_member();

// The command extracting runs with: extract-overwrite when overwrite on
// extract is on, else extract.
FarPtr extract_command();

// Extracts the tagged members with `command` into `target`: one command
// each, stopping at the first failure, or, when the definition extracts in
// one call, one command for all of them through the list file. The last
// status (also left in last_extraction_status); 0 when none is tagged.
int extract_tagged(FarPtr command, const char* target);
extern int last_extraction_status;

// A line of the list file for member `m`: its directory path and name
// (PAK: the name alone; UC2: ";" and the version after it).
std::string member_list_line(const MemberRecord& m);

// Writes the list file; a failure is reported (false, nothing left behind).
bool list_write_reported(const std::vector<std::string>& lines);

// A framed window in the dialog colour (and the shadow's cells), put back
// when the object ends.
class PromptWindow {
public:
    PromptWindow(int top, int left, int bottom, int right, const char* title, const char* footer, int colour = -1);
    ~PromptWindow();
    PromptWindow(const PromptWindow&) = delete;
    PromptWindow& operator=(const PromptWindow&) = delete;
    int colour() const { return colour_; }

private:
    int top_, left_, bottom_, right_, colour_ = 0;
    std::vector<uint8_t> saved_;
};

// CurrentArchiver saved in SavedArchiver and the definition of `type_name`
// ("ZIP", "ARJ" ...) taken, until the object ends. A null type name (a file
// that is no archive TRUX can work on) takes none.
class OtherDefinition {
public:
    explicit OtherDefinition(const char* type_name);
    ~OtherDefinition();
    OtherDefinition(const OtherDefinition&) = delete;
    OtherDefinition& operator=(const OtherDefinition&) = delete;
    // A definition was taken and its add program is configured.
    bool configured() const;

private:
    bool taken_ = false;
};

// The current drive and directory ("C:\DIR"), for going back to it.
std::string current_place();

// disk_free (exec/disk_info.h) and ask_highlighted_or_tagged
// (exec/user_programs.h) are the exec layer's, shared with the directory
// browser.
