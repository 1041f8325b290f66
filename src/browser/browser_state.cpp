/*
 * Holds the one copy of the archive browser's state that key handlers and archive operations
 * share, and the routine that returns it to start-up values.
 */
#include "browser/browser_state.h"

#include "config/startup_state.h"
#include "ui/strings.h"

char browser_spec[kBrowserSpecSize];
char browser_first_spec[kBrowserSpecSize];
char archive_path[kArchivePathSize];
char archive_spec[kBrowserSpecSize];
bool dir_browser_mode = false;
int archive_kind = 0;

char password[kPasswordSize];
int path_option = 0;
bool overwrite_on_extract = false;

MemberRecord* current_member = nullptr;
bool keep_list_position = false;
bool skip_next_warnings = false;

// Either sign is enough: spanned_zip being non-zero, or the kind letter 'x'.
bool browser_spanned_zip() { return spanned_zip != 0 || archive_kind == 'x'; }

void browser_state_reset() {
    // Both specifications start out equal to startup_spec, so that one must be filled in before
    // this runs.
    copy_text(browser_spec, sizeof browser_spec, startup_spec);
    copy_text(browser_first_spec, sizeof browser_first_spec, startup_spec);
    archive_path[0] = 0;
    archive_spec[0] = 0;
    dir_browser_mode = false;
    archive_kind = 0;
    password[0] = 0;
    path_option = 0;
    overwrite_on_extract = false;
    current_member = nullptr;
    keep_list_position = false;
    skip_next_warnings = false;
}
