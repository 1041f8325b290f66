#include "filemgmt/copy_move.h"

#include <cstring>
#include <ctime>
#include <string>

#include "config/config_block.h"
#include "config/settings.h"
#include "config/startup_state.h"
#include "exec/disk_info.h"
#include "exec/run_program.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/machine.h"
#include "pc/shell/command_words.h"
#include "ui/format.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"
#include "ui/not_available.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

char copy_dest_drive[3];
char copy_dest_dir[80];

namespace {

constexpr uint16_t kBufferSize = 4096;
constexpr int kDestSize = kPathSize + 1;   // 80 characters and the NUL

// What a call keeps between its steps.
struct CopyState {
    FarPtr buffer;                // the copy buffer, taken on the first call and kept
    bool reset_pending = true;    // the next lower-case call asks for its destination
    CopyPicker picker = nullptr;
};
CopyState state;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] {
    CopyPicker picker = state.picker;
    state = CopyState{};
    state.picker = picker;
    copy_dest_drive[0] = 0;
    copy_dest_dir[0] = 0;
});

// The dialog window and the rows it saves (rows 1-5, columns 10-79, the
// shadow included).
constexpr int kSaveTop = 1, kSaveLeft = 10, kSaveBottom = 5, kSaveRight = 79;
constexpr int kWinTop = 1, kWinLeft = 10, kWinBottom = 4, kWinRight = 76;
constexpr int kFieldRow = 3, kFieldCol = 16, kFieldShown = 60;

bool take_buffer() {
    if (state.buffer.is_null()) state.buffer = dos_farmalloc(kBufferSize);
    if (!state.buffer.is_null()) return true;
    msg_error("Insufficient Memory to", "perform requested operation");
    return false;
}

int drive_number(const char* path) {
    char d = char_upper(path[0]);
    return (d >= 'A' && d <= 'Z' && path[1] == ':') ? d - 'A' + 1 : 0;
}

// The canonical form of a path, for telling whether two paths name one
// file; the path itself when it cannot be resolved.
std::string canonical(const char* path) {
    char out[128];
    if (dos_truename(path, out) != 0) copy_text(out, sizeof out, path);
    text_upper(out);
    return out;
}

// The file's DOS date and time and its length; the DOS error, or 0.
uint16_t file_facts(const char* path, uint16_t& date, uint16_t& time, uint32_t& length) {
    uint16_t handle = 0;
    if (uint16_t e = dos_open(path, OPEN_READ, handle)) return e;
    uint16_t e = dos_get_file_time(handle, time, date);
    if (!e) e = dos_seek(handle, 0, SEEK_FROM_END, length);
    (void)dos_close(handle);   // read only: nothing is lost with it
    return e;
}

// Puts the source's date and time on the copy.
void stamp(const char* path, uint16_t date, uint16_t time) {
    uint16_t handle = 0;
    if (dos_open(path, OPEN_READWRITE, handle) != 0) return;
    // A copy whose date cannot be set is still the copy.
    (void)dos_set_file_time(handle, time, date);
    (void)dos_close(handle);
}

// A name for the new copy beside the file it is to replace, in the same
// directory ("TRUX0000.$$$" ...), made empty; false when none can be made.
bool temp_beside(const char* dest, char* out) {
    PathParts p;
    path_split(dest, p);
    for (int n = 0; n < 1000; ++n) {
        buf_format(out, kDestSize, "%s%sTRUX%04d.$$$", p.drive, p.dir, n);
        uint16_t handle = 0;
        uint16_t e = dos_create_new(out, 0, handle);
        if (e == 0) {
            (void)dos_close(handle);   // empty; the copy opens it again
            return true;
        }
        if (e != DOSERR_FILE_EXISTS && e != DOSERR_ACCESS_DENIED) return false;
    }
    return false;
}

enum CopyError { COPY_OK = 0, COPY_SOURCE = 1, COPY_DEST = 2, COPY_WRITE = 3, COPY_4DOS = 4 };

struct Progress {
    bool shown = false;
    int drive = 0;     // the destination's, for the free figure
    int colour = 0;
    void show(long left) const {
        if (!shown) return;
        scr_printf(1, 12, colour, "[LEFT TO COPY=%,8.8ld]", left < 0 ? 0L : left);
        scr_printf(1, 51, colour, "[FREE SPACE=%,9.9ld]", static_cast<long>(disk_free(drive)));
    }
};

// The copy loop: `source` from `offset` on into `dest` (made or emptied).
// A destination that is not whole at the end is removed. The DOS error of
// the failure goes to `error`.
CopyError copy_bytes(const char* source, const char* dest, uint32_t offset, uint32_t length, const Progress& progress,
                     uint16_t& error) {
    uint16_t in = 0, out = 0;
    if ((error = dos_open(source, OPEN_READ, in)) != 0) return COPY_SOURCE;
    if ((error = dos_create(dest, 0, out)) != 0) {
        (void)dos_close(in);
        return COPY_DEST;
    }
    CopyError result = COPY_OK;
    uint32_t at = 0;
    if (offset != 0 && (error = dos_seek(in, static_cast<int32_t>(offset), SEEK_FROM_START, at)) != 0)
        result = COPY_SOURCE;
    long left = offset < length ? static_cast<long>(length - offset) : 0;
    uint8_t* buffer = static_cast<uint8_t*>(state.buffer.host());
    while (result == COPY_OK) {
        progress.show(left);
        uint16_t got = 0, put = 0;
        if ((error = dos_read(in, buffer, kBufferSize, got)) != 0) {
            result = COPY_WRITE;
            break;
        }
        if (got == 0) break;
        if ((error = dos_write(out, buffer, got, put)) != 0 || put != got) {
            result = COPY_WRITE;
            break;
        }
        left -= got;
    }
    if (result == COPY_OK) progress.show(0);
    (void)dos_close(in);
    if (dos_close(out) != 0 && result == COPY_OK) result = COPY_WRITE;
    // What was written of a copy that failed is no copy.
    if (result != COPY_OK) (void)dos_delete(dest);
    return result;
}

void report(CopyError e, const char* source, const char* dest, uint16_t error) {
    switch (e) {
    case COPY_SOURCE: msg_error(source, rt_error_text(error)); break;
    case COPY_DEST: msg_error(dest, rt_error_text(error)); break;
    case COPY_WRITE: msg_error(dest, "INSUFFICIENT DISK SPACE"); break;
    case COPY_4DOS: msg_error(dest, "4DOS-COPY/MOVE/RENAME UNSUCCESSFUL"); break;
    default: break;
    }
}

void remember(const char* dest) {
    PathParts p;
    path_split(dest, p);
    copy_text(copy_dest_drive, sizeof copy_dest_drive, p.drive);
    copy_text(copy_dest_dir, sizeof copy_dest_dir, p.dir[0] ? p.dir : "\\");
}

// "D:" alone: the drive's current directory. Then the path made whole
// against the current drive and directory (a last part with wildcards is
// kept as typed).
void complete_destination(char* dest) {
    if (char_is_letter(dest[0]) && dest[1] == ':' && dest[2] == 0) {
        char cwd[68] = "";
        // A drive whose directory cannot be told is taken at its root.
        if (dos_get_cwd(static_cast<uint8_t>(dest[0] - 'A' + 1), cwd) != 0) cwd[0] = 0;
        buf_format(dest + 2, kDestSize - 2, "\\%s%s", cwd, cwd[0] ? "\\" : "");
        return;
    }
    PathParts p;
    path_split(dest, p);
    char last[kPathSize * 2];
    buf_format(last, sizeof last, "%s%s", p.name, p.ext);
    char head[kPathSize * 2];
    buf_format(head, sizeof head, "%s%s", p.drive, p.dir);
    if (!text_has_wildcard(last)) {
        char whole[128];
        if (dos_truename(dest, whole) == 0 && std::strlen(whole) < static_cast<size_t>(kDestSize)) copy_text(dest, kDestSize, whole);
        return;
    }
    char dir[128];
    if (!head[0]) copy_text(head, sizeof head, ".");
    if (dos_truename(head, dir) != 0) return;
    size_t n = std::strlen(dir);
    char whole[256];
    buf_format(whole, sizeof whole, "%s%s%s", dir, n && dir[n - 1] == '\\' ? "" : "\\", last);
    if (std::strlen(whole) < static_cast<size_t>(kDestSize)) copy_text(dest, kDestSize, whole);
}

// The source's name and extension where the destination leaves them open;
// an existing directory takes the file under its own name.
void final_destination(char* dest, const PathParts& src) {
    size_t n = std::strlen(dest);
    if (n > 3 && dest[n - 1] == '\\') dest[--n] = 0;
    char built[kPathSize * 4];
    // "*.*" finds the directory's entries, not a directory.
    if (!text_has_wildcard(dest) && dir_exists(dest)) {
        buf_format(built, sizeof built, "%s%s%s%s", dest, n == 3 ? "" : "\\", src.name, src.ext);
    } else {
        PathParts d;
        path_split(dest, d);
        const char* name = (!d.name[0] || d.name[0] == '*') ? src.name : d.name;
        const char* ext = (!d.ext[0] || std::strcmp(d.ext, ".*") == 0) ? src.ext : d.ext;
        buf_format(built, sizeof built, "%s%s%s%s", d.drive, d.dir[0] ? d.dir : "\\", name, ext);
    }
    copy_text(dest, kDestSize, built);
    remember(dest);
}

// The 4DOS command for the file, with `target` as its second word (null:
// the destination); COPY_OK when the destination is there afterwards.
CopyError through_four_dos(const char* verb, const char* source, const char* dest, const char* target = nullptr) {
    std::string line = std::string(verb) + " " + pc::quote_command_word(source) + " " +
                       pc::quote_command_word(target ? target : dest);
    std::string buffer = line;
    run_program(buffer.data(), dir_program_exec_type, 0);
    if (file_exists(dest)) return COPY_OK;
    (void)dos_delete(dest);   // nothing there, or the remains of a failed copy
    return COPY_4DOS;
}

// A move on one drive: the file's entry goes to the destination. A file it
// replaces is moved aside first and comes back when the move fails.
CopyError rename_over(const char* source, const char* dest, bool replacing, uint16_t& error) {
    char aside[kDestSize] = "";
    if (replacing) {
        if (!temp_beside(dest, aside)) {
            error = DOSERR_ACCESS_DENIED;
            return COPY_DEST;
        }
        (void)dos_delete(aside);   // only the name was wanted
        if ((error = dos_rename(dest, aside)) != 0) return COPY_DEST;
    }
    if ((error = dos_rename(source, dest)) != 0) {
        if (aside[0]) (void)dos_rename(aside, dest);   // back where it was
        return COPY_DEST;
    }
    if (aside[0] && dos_delete(aside) != 0) {
        // A read-only file that was replaced: its old contents go all the same.
        (void)dos_set_attr(aside, ATTR_ARCHIVE);
        (void)dos_delete(aside);
    }
    return COPY_OK;
}

// A copy made in full before it takes the place of a file it replaces,
// when the drive has room for both; otherwise the old file goes first.
CopyError copy_over(const char* source, const char* dest, uint32_t length, bool replacing, bool room_for_both,
                    const Progress& progress, uint16_t& error) {
    if (!replacing) return copy_bytes(source, dest, 0, length, progress, error);
    if (!room_for_both) {
        if ((error = dos_delete(dest)) != 0) return COPY_DEST;
        return copy_bytes(source, dest, 0, length, progress, error);
    }
    char temp[kDestSize];
    if (!temp_beside(dest, temp)) {
        error = DOSERR_ACCESS_DENIED;
        return COPY_DEST;
    }
    CopyError e = copy_bytes(source, temp, 0, length, progress, error);
    if (e != COPY_OK) return e;
    if ((error = dos_delete(dest)) != 0 || (error = dos_rename(temp, dest)) != 0) {
        (void)dos_delete(temp);
        return COPY_DEST;
    }
    return COPY_OK;
}

struct Call {
    const char* source;
    char kind;         // 'c', 'd', 'r', 'o'
    bool many;         // the lower-case form
    const char* title;
    int colour;
    char dest[kDestSize];
    uint16_t date = 0, time = 0;
    uint32_t length = 0;
    PathParts src;
};

// The destination field: 0 when a destination was given, 1 cancelled.
int ask_destination(Call& c) {
    kbd_flush();
    int key = history_edit_field(HIST_DIRECTORY, kFieldRow, kFieldCol, c.dest, 79, c.colour, kFieldShown);
    if (key == KEY_F9 && c.kind != 'r') {
        char start[kDestSize];
        copy_text(start, sizeof start, c.dest);
        if (!(char_is_letter(start[0]) && start[1] == ':')) buf_format(start, sizeof start, "%.2s", c.source);
        char chosen[kDestSize] = "";
        scr_printf(kFieldRow, kFieldCol, c.colour, "%-63.63s", "...WORKING...");
        if (!state.picker) not_available_yet("Drive and directory list (F9)");
        if (state.picker && state.picker(start, kFieldRow, kFieldCol, kFieldShown, c.colour, chosen, sizeof chosen) &&
            chosen[0]) {
            copy_text(c.dest, sizeof c.dest, chosen);
            key = KEY_ENTER;
        } else {
            key = KEY_ESC;
        }
    }
    if (key != KEY_ENTER || !c.dest[0]) return 1;
    text_upper(c.dest);
    if (!probe_drive(c.dest)) return 1;
    complete_destination(c.dest);
    full_path(c.dest);
    if (c.many) state.reset_pending = false;
    return 0;
}

// Whether an existing destination may be replaced: asked unless copies
// replace without asking.
bool may_replace(const Call& c) {
    if (c.kind == 'c' && cfg().confirm_overwrite == 'N') return true;
    uint16_t date = 0, time = 0;
    uint32_t size = 0;
    (void)file_facts(c.dest, date, time, size);   // a file that will not open shows as empty
    // The calendar text of the run-time library ("Mon Jan 08 14:30:00 1996").
    char when[40] = "";
    std::time_t t = static_cast<std::time_t>(pc::dos_to_host_time(date, time));
    std::tm parts{};
    if (localtime_r(&t, &parts)) std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y", &parts);
    char text[120];
    buf_format(text, sizeof text, "OLD FILE SIZE=%ld DATE/TIME=%s", static_cast<long>(size), when);
    return msg_ask("OUTPUT FILE EXISTS. OVER-WRITE THE FILE? Y OR N->", text, "YN\x1b", nullptr) == 'Y';
}

const char* done_text(char kind) {
    switch (kind) {
    case 'd': return "FILE HAS BEEN MOVED  - PRESS ANY KEY TO CONTINUE";
    case 'r': return "FILE HAS BEEN RENAMED - PRESS ANY KEY TO CONTINUE";
    default: return "FILE HAS BEEN COPIED - PRESS ANY KEY TO CONTINUE";
    }
}

void announce(const Call& c) {
    scr_puts(1, 11, c.colour, done_text(c.kind));
    if (c.many) kbd_flush();
    else kbd_get(&input_context, KBD_NORMAL);
}

int rename_file(Call& c) {
    remember(c.dest);
    if (canonical(c.source) == canonical(c.dest)) {
        msg_error(c.dest, "is the file itself");
        return 1;
    }
    CopyError e;
    uint16_t error = 0;
    if (four_dos_present) {
        // RENAME takes a new name in the file's own directory; into another
        // directory the file is moved, its description with it.
        PathParts d;
        path_split(c.dest, d);
        char target[kDestSize];
        buf_format(target, sizeof target, "%s%s", d.name, d.ext);
        bool same_dir = text_compare_nocase(d.drive, c.src.drive, 3) == 0 && text_compare_nocase(d.dir, c.src.dir, sizeof d.dir) == 0;
        e = same_dir ? through_four_dos("rename", c.source, c.dest, target) : through_four_dos("move", c.source, c.dest);
    } else {
        error = dos_rename(c.source, c.dest);
        e = error ? COPY_DEST : COPY_OK;
    }
    if (e != COPY_OK) {
        report(e, c.source, c.dest, error);
        return 1;
    }
    announce(c);
    return 0;
}

int copy_or_move(Call& c) {
    final_destination(c.dest, c.src);
    scr_printf(kFieldRow, kFieldCol, c.colour, "%-60.60s", c.dest);
    if (c.kind == 'o') return 0;
    if (canonical(c.source) == canonical(c.dest)) {
        msg_error(c.dest, "is the file itself");
        return 1;
    }
    bool move = c.kind == 'd';
    bool same_drive = char_upper(c.source[0]) == char_upper(c.dest[0]) && c.source[1] == ':' && c.dest[1] == ':';
    bool replacing = !text_has_wildcard(c.dest) && file_exists(c.dest);
    uint32_t old_size = 0;
    if (replacing) {
        if (!may_replace(c)) return 1;
        uint16_t date = 0, time = 0;
        (void)file_facts(c.dest, date, time, old_size);   // unreadable: counted as empty
    }
    // A rename needs no room; a copy needs room for the whole file, the
    // room of a file it replaces counted in.
    uint32_t free_bytes = disk_free(drive_number(copy_dest_drive));
    bool renames = move && same_drive && !four_dos_present;
    if (!renames) {
        uint64_t room = static_cast<uint64_t>(free_bytes) + old_size;
        if (room < c.length) {
            char line1[120], line2[80];
            buf_format(line1, sizeof line1, "No room to copy %s", c.dest);
            buf_format(line2, sizeof line2, "Available=%ld Needed=%ld",
                       static_cast<long>(room > 0x7FFFFFFF ? 0x7FFFFFFF : room), static_cast<long>(c.length));
            msg_error(line1, line2);
            return 1;
        }
    }
    CopyError e = COPY_OK;
    uint16_t error = 0;
    bool set_stamp = true;
    if (four_dos_present) {
        if (replacing && (error = dos_delete(c.dest)) != 0) e = COPY_DEST;
        else e = through_four_dos(move ? "move" : "copy", c.source, c.dest);
        set_stamp = false;
    } else if (renames) {
        e = rename_over(c.source, c.dest, replacing, error);
        set_stamp = false;
    } else {
        Progress progress;
        progress.shown = !move;
        progress.drive = drive_number(copy_dest_drive);
        progress.colour = c.colour;
        e = copy_over(c.source, c.dest, c.length, replacing, free_bytes >= c.length, progress, error);
    }
    if (e != COPY_OK) {
        report(e, c.source, c.dest, error);
        return 1;
    }
    if (set_stamp) {
        stamp(c.dest, c.date, c.time);
        if (move && (error = dos_delete(c.source)) != 0) {
            // The copy is made; the source stays as well.
            report(COPY_SOURCE, c.source, c.dest, error);
            return 1;
        }
    }
    announce(c);
    return 0;
}

}  // namespace

void copy_move_set_picker(CopyPicker picker) { state.picker = picker; }

int copy_move_file(const char* source, char op, const char* text, uint32_t offset) {
    if (op == 'Z') {
        state.reset_pending = true;
        return 0;
    }
    if (!source || !source[0] || !take_buffer()) return 1;
    if (op == 'X') {
        if (!text || !text[0]) return 1;
        uint16_t date = 0, time = 0, error = 0;
        uint32_t length = 0;
        if (file_facts(source, date, time, length) != 0) return 1;
        return copy_bytes(source, text, offset, length, Progress{}, error) == COPY_OK ? 0 : 1;
    }
    Call c;
    c.source = source;
    c.kind = char_lower(op);
    c.many = op >= 'a' && op <= 'z';
    if (!std::strchr("cdro", c.kind)) return 1;
    c.colour = colour_attr(cfg().dialog_colour);
    if (uint16_t error = file_facts(source, c.date, c.time, c.length)) {
        msg_error(source, rt_error_text(error));
        return 1;
    }

    c.dest[0] = 0;
    if (c.kind == 'r' && !c.many) copy_text(c.dest, sizeof c.dest, source);
    path_split(source, c.src);
    if (copy_dest_drive[0] || copy_dest_dir[0])
        buf_format(c.dest, sizeof c.dest, "%s%s%s%s", copy_dest_drive, copy_dest_dir, c.src.name, c.src.ext);

    uint8_t saved[(kSaveBottom - kSaveTop + 1) * (kSaveRight - kSaveLeft + 1) * 2];
    scr_get_rect(kSaveTop, kSaveLeft, kSaveBottom, kSaveRight, saved);
    const char* title = c.kind == 'd' ? "MOVE FILE" : c.kind == 'r' ? "RENAME FILE" : (text ? text : "COPYFILE");
    const char* footer = c.kind == 'r' ? "Enter destination and press ENTER -- ESC to cancel"
                                       : "Enter destination press ENTER / ESC to cancel / F9 for list";
    int style = cfg().window_effect == 1 ? WIN_FRAME_SHADOW : WIN_FRAME;
    win_open(kWinTop, kWinLeft, kWinBottom, kWinRight, c.colour, c.colour, style, title, footer);
    scr_printf(2, 11, c.colour, "FROM:%-60.60s", source);
    scr_puts(3, 11, c.colour, "  TO:");
    scr_printf(kFieldRow, kFieldCol, c.colour, "%-60.60s", c.dest);

    int result = 0;
    if ((!c.many || state.reset_pending) && ask_destination(c) != 0) result = 1;
    if (result == 0) result = c.kind == 'r' ? rename_file(c) : copy_or_move(c);

    current_help_topic = "file";
    scr_put_rect(kSaveTop, kSaveLeft, kSaveBottom, kSaveRight, saved);
    return result;
}
