// The archive browser's state: the specification it starts over from, the
// archive it shows, the settings every archive operation is built with, and
// the result codes its key handlers return.
//
// The volume-label flag is volume_labels_on (dirbrowse/dir_browse.h), the
// authenticity-verification flag authenticity_on (config/startup_state.h): both
// browsers show and change the same ones.
#pragma once

#include <cstdint>

#include "archive/member_table.h"

// What a key-table handler returns.
enum BrowserResult {
    BR_NOTHING = 0,       // nothing to redraw
    BR_REDRAW = 1,        // redraw the list, keeping the position
    BR_REREAD = 2,        // read the archive again
    BR_START_OVER = 3,    // start over from the specification (directory browser)
    BR_REDRAW_AT = 4,     // redraw the list from the position the handler set
    BR_REDRAW_TOP = 5,    // redraw the list from the top
};

constexpr int kBrowserSpecSize = 84;
constexpr int kArchivePathSize = 80;
constexpr int kPasswordSize = 64;      // 63 characters and the NUL

// The specification the browser starts over from (a path, possibly with
// wildcards or the archives-only mask "$.$"), and the first one of the run.
extern char browser_spec[kBrowserSpecSize];
extern char browser_first_spec[kBrowserSpecSize];
// The archive shown (full DOS path, upper case) and the specification that
// led to it.
extern char archive_path[kArchivePathSize];
extern char archive_spec[kBrowserSpecSize];
// Set while the archive was reached through the directory browser: Esc and
// read failures go back to it instead of ending the program.
extern bool dir_browser_mode;
// The kind letter identification gave the archive shown (archive/identify.h).
extern int archive_kind;

// Settings that persist across archives.
extern char password[kPasswordSize];   // empty = none
// 0 "Don't Use Dir Info", 1 "Use Dir Information", 2 "Use Dir info and Recurse".
extern int path_option;
extern bool overwrite_on_extract;

// The highlighted member, pointed at before every handler runs (null when
// the list is empty).
extern MemberRecord* current_member;
// A handler sets this to have the next read of the archive keep the list
// position (saved with list_save_position) instead of starting at the top.
extern bool keep_list_position;
// A handler sets this to have the next showing of the archive leave out the
// warnings (authenticity notice, names that are no DOS names) the user saw
// when it was opened.
extern bool skip_next_warnings;

// The archive shown is a ZIP backup set spanning several disks.
bool browser_spanned_zip();

// Back to the state of a fresh run: the specification from start-up, no
// archive, no password, path option 0, the flags off.
void browser_state_reset();
