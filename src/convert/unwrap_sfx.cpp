/*
 * Identification comes first and yields two things: the archive kind and, in the shared
 * data_offset, where the archive begins inside the program. The kind picks the new file's
 * extension and the offset says where copying starts. Every outcome returns BR_REDRAW, so only the
 * boxes and the window tell success from failure.
 */
#include "convert/unwrap_sfx.h"

#include <string>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "browser/browser_state.h"
#include "config/config_block.h"
#include "convert/work_files.h"
#include "convert/zip_offsets.h"
#include "pc/dos/dos_files.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/video_state.h"
#include "ui/window.h"

namespace {

// The extension of the archive a self-extractor of this kind carries.
const char* archive_extension(int kind) {
    switch (kind) {
    case KIND_ARC: return "ARC";
    case KIND_PAK: return "PAK";
    case KIND_LZH: return "LZH";
    case KIND_RAR: return "RAR";
    case KIND_ARJ: return "ARJ";
    case KIND_ZIP: return "ZIP";
    default: return nullptr;
    }
}

// Any failure to read the attributes counts as the file not being there.
bool exists(const std::string& path) {
    uint8_t attr = 0;
    return dos_get_attr(path.c_str(), attr) == 0;
}

}  // namespace

int unwrap_sfx() { return unwrap_sfx_file(archive_path); }

int unwrap_sfx_file(const char* path) {
    int kind = identify_archive(path);
    // At offset 0 the archive starts with the file itself, so there is no program part to cut off.
    if (data_offset == 0) {
        msg_error("This file is not a", "Self extracting file");
        return BR_REDRAW;
    }
    const char* ext = archive_extension(kind);
    if (!ext) {
        msg_error("The type of SFX file", "could not be determined");
        return BR_REDRAW;
    }
    std::string target = with_extension(path, ext);
    // This must stay ahead of the copy: the failure path deletes the target, which has to be a
    // file made here.
    if (exists(target)) {
        msg_error(target.c_str(), "Already exists.");
        return BR_REDRAW;
    }
    int colour = cfg().status_colour & 0xFF;
    win_open(10, 10, 14, 70, colour, colour, video_state.win_style_base + WIN_FRAME, nullptr, "PRESS ANY KEY");
    scr_puts(10, 12, colour, "CONVERTING");
    // 59 characters fill columns 11 to 69, inside the frame at 10 and 70.
    scr_printf(11, 11, colour, "%-.59s", path);
    scr_puts(12, 11, colour, "TO:");
    scr_printf(13, 11, colour, "%-.59s", target.c_str());

    uint32_t stub = data_offset;
    bool ok = copy_file_from(path, stub, target.c_str());
    // Only "ZIP" starts with Z among the extensions above.
    if (ok && ext[0] == 'Z') ok = fix_zip_offsets(target.c_str(), stub) == FIX_ZIP_DONE;
    if (!ok) {
        // What was copied is no archive: it goes.
        delete_file(target.c_str());
        msg_error("An error was encountered", "converting the sfx file");
        return BR_REDRAW;
    }
    scr_puts(10, 23, colour, "CONVERSION COMPLETE");
    kbd_get(&input_context, KBD_NORMAL);
    return BR_REDRAW;
}
