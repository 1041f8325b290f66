#include "browser/work_stage.h"

#include "browser/ops_common.h"
#include "config/startup_state.h"
#include "filemgmt/tree.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

// The open guard's archive, its copy, and whether it existed.
struct PendingGuard {
    bool open = false;
    bool existed = false;
    std::string archive;
    std::string copy;
};
PendingGuard pending;
bool exit_hook_set = false;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] {
    pending = PendingGuard{};
    exit_hook_set = false;
});

// A name no file has in the directory of `path` (up to its last "\"),
// or "" when ten tries find none.
std::string free_name_beside(const std::string& path) {
    size_t slash = path.rfind('\\');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (char c = '0'; c <= '9'; ++c) {
        std::string name = dir + "TRUXKEP" + c + ".$$$";
        uint8_t attr = 0;
        if (dos_get_attr(name.c_str(), attr) != 0) return name;
    }
    return "";
}

// The kept copy goes beside the archive first, and from there over the
// archive in place, so that the file keeps its name as the host spells it.
// Should that copy fail, the archive (cut short by it) gives way to the
// whole copy beside it: an archive is never lost to a copy that fails.
bool restore(const PendingGuard& g) {
    (void)dos_set_attr(g.archive.c_str(), ATTR_ARCHIVE);  // what follows tells whether it worked
    if (!g.existed) return dos_delete(g.archive.c_str()) == 0 || !file_exists(g.archive.c_str());
    std::string beside = free_name_beside(g.archive);
    if (beside.empty() || !copy_dos_file(g.copy.c_str(), beside.c_str())) return false;
    if (copy_dos_file(beside.c_str(), g.archive.c_str())) {
        (void)dos_delete(beside.c_str());  // the archive is back; a copy left beside it is only in the way
        return true;
    }
    return dos_rename(beside.c_str(), g.archive.c_str()) == 0;
}

// The buffer the copy goes through, in DOS memory, where DOS reads into.
FarPtr copy_buffer() {
    static pc::StaticBlock block(0x4000);
    return block.get();
}

}  // namespace

std::string stage_dir() {
    std::string p = work_dir;
    if (!p.empty() && p.back() != '\\') p += '\\';
    return p + "STAGE";
}

bool stage_make() {
    stage_remove();
    std::string dir = stage_dir();
    if (dos_mkdir(dir.c_str()) != 0) {
        msg_error("Can not make the directory", dir.c_str());
        return false;
    }
    return true;
}

void stage_remove() {
    std::string dir = stage_dir();
    if (!dir_exists(dir.c_str())) return;
    std::string here = current_place();
    remove_tree(dir.c_str(), 0);
    change_dir(here.c_str());
}

bool file_stamp(const char* path, uint16_t& date, uint16_t& time) {
    uint16_t h = 0;
    if (dos_open(path, 0, h) != 0) return false;
    bool ok = dos_get_file_time(h, time, date) == 0;
    (void)dos_close(h);  // only read from: its close has nothing to report
    return ok;
}

bool set_file_stamp(const char* path, uint16_t date, uint16_t time) {
    uint16_t h = 0;
    if (dos_open(path, 2, h) != 0) return false;
    bool ok = dos_set_file_time(h, time, date) == 0;
    return dos_close(h) == 0 && ok;
}

bool copy_dos_file(const char* from, const char* to) {
    uint8_t attr = ATTR_ARCHIVE;
    if (dos_get_attr(from, attr) != 0) return false;
    uint16_t in = 0, out = 0;
    if (dos_open(from, 0, in) != 0) return false;
    uint16_t time = 0, date = 0;
    if (dos_get_file_time(in, time, date) != 0 || dos_create(to, 0, out) != 0) {
        (void)dos_close(in);  // only read from: its close has nothing to report
        return false;
    }
    FarPtr buf = copy_buffer();
    bool ok = !buf.is_null();
    while (ok) {
        uint16_t got = 0, put = 0;
        if (dos_read(in, buf.host(), 0x4000, got) != 0) ok = false;
        if (!ok || got == 0) break;
        if (dos_write(out, buf.host(), got, put) != 0 || put != got) ok = false;
    }
    if (ok) ok = dos_set_file_time(out, time, date) == 0;
    (void)dos_close(in);  // only read from: its close has nothing to report
    if (dos_close(out) != 0) ok = false;
    if (!ok) {
        (void)dos_delete(to);  // what the failed copy left; the failure is what is reported
        return false;
    }
    return dos_set_attr(to, static_cast<uint8_t>(attr & (ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE))) == 0;
}

ArchiveGuard::ArchiveGuard(const char* archive) {
    if (pending.open) {
        failed_ = true;
        return;
    }
    PendingGuard g;
    g.archive = archive;
    std::string keep = work_dir;
    if (!keep.empty() && keep.back() != '\\') keep += '\\';
    g.copy = keep + "KEEP.$$$";
    g.existed = file_exists(archive) != 0;
    if (g.existed && !copy_dos_file(archive, g.copy.c_str())) {
        msg_error("Not enough room to keep a copy of", archive);
        failed_ = true;
        return;
    }
    pending = g;
    pending.open = true;
    if (!exit_hook_set && rt_atexit(archive_guard_restore_pending) == 0) exit_hook_set = true;
}

ArchiveGuard::~ArchiveGuard() {
    if (!failed_ && pending.open) archive_guard_restore_pending();
}

void ArchiveGuard::commit() {
    if (failed_ || !pending.open) return;
    (void)dos_delete(pending.copy.c_str());  // a copy left behind goes with the work directory
    pending = PendingGuard{};
}

void archive_guard_restore_pending() {
    if (!pending.open) return;
    PendingGuard g = pending;
    pending = PendingGuard{};
    bool back = restore(g);
    (void)dos_delete(g.copy.c_str());  // a copy left behind goes with the work directory
    // While the program ends nobody is there to read a box.
    if (!back && !pc::exit_in_progress()) msg_error("The archive could not be put back as it was:", g.archive.c_str());
}
