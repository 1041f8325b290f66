/*
 * Turns the file named by archive_path into a filled member table. browser_read_archive first
 * clears what the last archive left behind, then lets the identified kind choose both the archiver
 * definition and the reader. Its results stay in shared browser state (archive_kind,
 * CurrentArchiver, the member table and the warning flags), and the returned code says how far it
 * got. browser_report_read turns that code into a box, or into a cleared screen alone.
 */
#include "browser/archive_read.h"

#include <cstring>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "archive/read_archive.h"
#include "browser/browser_state.h"
#include "browser/member_list.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "pc/dos/dos_memory.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/video_state.h"

namespace {

// The readers of these kinds may run an external program or print, so the
// whole screen is kept around them.
bool reader_may_write_screen(int kind) { return kind == 'h' || kind == 'q' || kind == 'u' || kind == 'w'; }

// Wipes the table's whole capacity, not just the records in use, so no field of an earlier archive
// shows through. A table without memory is left alone, its counters included.
void zero_member_table() {
    if (members.base.is_null() || members.capacity <= 0) return;
    std::memset(members.base.host(), 0, static_cast<size_t>(members.capacity) * sizeof(MemberRecord));
    members.last_index = -1;
    members.table_full = 0;
}

}  // namespace

// The kind letters from identification are lower case and differ from an archiver's type letter.
// Two of them, 'x' and 'z', share the ZIP definition, and -1 marks a kind that has none.
int browser_record_of_kind(int kind) {
    switch (kind) {
    case 'a': return ARC_ARC;
    case 'h': return ARC_HAP;
    case 'k': return ARC_PAK;
    case 'l': return ARC_LZH;
    case 'o': return ARC_ZOO;
    case 'q': return ARC_RAR;
    case 'r': return ARC_ARJ;
    case 's': return ARC_SQZ;
    case 'u': return ARC_UC2;
    case 'w': return ARC_WINDOWS;
    case 'x': case 'z': return ARC_ZIP;
    default: return -1;
    }
}

int browser_read_archive() {
    for (char* p = archive_path; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    if (!keep_list_position) list_to_top();
    // The notice, and not_dos_names below, must be cleared before the reader runs: view_warnings
    // looks at them afterwards and would otherwise warn about the previous archive.
    archive_notice = 0;
    int kind = identify_archive(archive_path);
    archive_kind = kind;
    clear_dir_names();
    zero_member_table();
    not_dos_names = 0;

    int record = browser_record_of_kind(kind);
    if (record < 0) {
        // A file that did not open in identification, or holds no archive:
        // nothing to report, the viewer gets it.
        members_begin_read();
        return READ_STRUCTURE;
    }
    // From here on CurrentArchiver belongs to this file, even when the next line gives up. A file
    // of no known kind returned above and left the former definition in place.
    CurrentArchiver = arc_record(record);
    if (!arc_text(CurrentArchiver.add_program)[0]) return READ_NOT_CONFIGURED;

    int result;
    if (reader_may_write_screen(kind)) {
        int rows = video_state.rows ? video_state.rows : 25;
        // A text row takes 80 cells of a character and an attribute, 160 bytes, so 25 rows need
        // 4000. If the memory cannot be had, the reader still runs and the screen is simply not
        // put back.
        FarPtr saved = dos_farmalloc(static_cast<uint32_t>(rows) * 160);
        if (!saved.is_null()) scr_get_rect(0, 0, rows - 1, 79, saved.host());
        result = read_archive(archive_path, kind);
        if (!saved.is_null()) {
            scr_put_rect(0, 0, rows - 1, 79, saved.host());
            dos_farfree(saved);
        }
    } else {
        result = read_archive(archive_path, kind);
    }
    if (members.table_full)
        msg_info("Compressed filename area full.", "Could not read all filenames.", "Press any key to continue", 0);
    return result;
}

void browser_report_read(int result) {
    if (result == READ_OK) return;
    // The screen is cleared for results without a box too, before the viewer takes over.
    scr_clear(colour_attr(cfg().dos_screen_colour));
    switch (result) {
    case READ_NOT_CONFIGURED:
        msg_error("TRUX has not been confiured to", "process this type of compressed file.");
        break;
    case READ_OPEN:
        msg_error(archive_path, "Contains dir names. TRUX does not support");
        break;
    case READ_DIR_FULL:
        msg_error(archive_path, "Contains to many directory names");
        break;
    default:   // 1 and 2: the viewer shows what the file holds
        break;
    }
}
