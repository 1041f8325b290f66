// Copying, moving and renaming from the directory list: the highlighted
// file (Ctrl-F2, Ctrl-F3, Ctrl-F6), the tagged files (Shift-F2, Shift-F3,
// Shift-F6) and the smart copy and move of the tagged files that fill the
// destination drive, largest first (Alt-F2, Alt-F3).
#include <algorithm>
#include <vector>

#include "config/startup_state.h"
#include "dirbrowse/dir_view.h"
#include "exec/disk_info.h"
#include "filemgmt/copy_move.h"
#include "filemgmt/four_dos_batch.h"
#include "pc/dos/dos_files.h"
#include "ui/kbd.h"
#include "ui/msgbox.h"

namespace {

// Each key handler takes the current entry or gathers the tagged indices, hands full paths to
// copy_move_file with a one-letter operation, and records the outcome in the entry's state. Tagged
// copies and moves share one setup: a 'Z' call, then an 'o' call on the first file that must
// return 0 before the rest are processed, and a closing 'Z'. Operations that leave the table out
// of step with the disk return DA_REREAD instead of marking entries.
constexpr int KEY_CTRL_F3 = 0x160, KEY_CTRL_F6 = 0x163;
constexpr int KEY_SHIFT_F3 = 0x156, KEY_SHIFT_F6 = 0x159;
constexpr int KEY_ALT_F3 = 0x16A;

// The tagged files (not directories) in list order.
std::vector<int> tagged_files(const DirView& v) {
    // Holds table indices, not records, so handlers can reorder their work without disturbing the
    // list.
    std::vector<int> out;
    for (int i = 0; i < v.count; ++i) {
        const FileRecord& e = (*v.table)[i];
        if (e.state == FILE_TAGGED && !dir_is_directory(e)) out.push_back(i);
    }
    return out;
}

void entry_path(const DirView& v, int i, char* out) { dir_entry_path(v, (*v.table)[i], out); }

// The drive as a number from 1, either case: 'c' gives 3. Anything but a letter gives 0.
int dest_drive() {
    char d = copy_dest_drive[0];
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
    return d >= 'A' && d <= 'Z' ? d - 'A' + 1 : 0;
}

}  // namespace

int dir_key_copy(DirView& v, int key) {
    FileRecord* e = dir_current(v);
    if (!e || !dir_is_live_file(*e)) return DA_NONE;
    char path[kDirSpecSize];
    dir_entry_path(v, *e, path);
    char op = key == KEY_CTRL_F3 ? 'D' : key == KEY_CTRL_F6 ? 'R' : 'C';
    int failed = copy_move_file(path, op, nullptr, 0);
    // Set before the failure check, so free space is measured again even after a failed operation.
    dir_refresh_free = true;
    if (failed) return DA_NONE;
    if (op == 'R') return DA_REREAD;
    if (op == 'D') e->state = FILE_MOVED;
    return DA_NONE;
}

int dir_key_copy_tagged(DirView& v, int key) {
    std::vector<int> files = tagged_files(v);
    if (files.empty()) return DA_NONE;
    char path[kDirSpecSize];
    if (key == KEY_SHIFT_F6) {
        for (int i : files) {
            entry_path(v, i, path);
            // Results are ignored because the re-read below picks up whatever names the disk then
            // has.
            copy_move_file(path, 'R', nullptr, 0);
        }
        dir_refresh_free = true;
        return DA_REREAD;
    }
    bool move = key == KEY_SHIFT_F3;
    copy_move_file(nullptr, 'Z', nullptr, 0);
    entry_path(v, files.front(), path);
    if (copy_move_file(path, 'o', move ? "MOVE-TAGGED" : "COPY-TAGGED", 0) != 0) return DA_NONE;
    dir_refresh_free = true;
    if (four_dos_present) {
        // 4DOS does them all in one batch, descriptions and all.
        for (int i : files) {
            entry_path(v, i, path);
            batch_add(path, move ? 'd' : 'c', false);
        }
        batch_add(nullptr, 0, true);
        copy_move_file(nullptr, 'Z', nullptr, 0);
        return DA_REREAD;
    }
    for (int i : files) {
        entry_path(v, i, path);
        // A failed file keeps its tag, so it stays selected for another try.
        if (copy_move_file(path, move ? 'd' : 'c', nullptr, 0) != 0) continue;
        FileRecord& e = (*v.table)[i];
        e.state = move ? FILE_MOVED : FILE_UNTAGGED;
    }
    copy_move_file(nullptr, 'Z', nullptr, 0);
    return DA_NONE;
}

int dir_key_smart_copy(DirView& v, int key) {
    std::vector<int> files = tagged_files(v);
    if (files.empty()) return DA_NONE;
    bool move = key == KEY_ALT_F3;
    const char* title = move ? "SMART-MOVE" : "SMART-COPY";
    char path[kDirSpecSize];
    copy_move_file(nullptr, 'Z', nullptr, 0);
    entry_path(v, files.front(), path);
    if (copy_move_file(path, 'o', title, 0) != 0) return DA_NONE;
    // Largest first; the list keeps its own order.
    std::stable_sort(files.begin(), files.end(),
                     [&](int a, int b) { return uint32_t((*v.table)[a].size) > uint32_t((*v.table)[b].size); });
    // Measured only after the 'o' call has succeeded, and again after every attempt, so the test
    // uses what the drive really has left.
    uint32_t free_bytes = disk_free(dest_drive());
    bool left_out = false;
    for (int i : files) {
        FileRecord& e = (*v.table)[i];
        // A file too big is skipped, not the end of the run: with 100 bytes free and sizes 70, 40
        // and 30, the 70 goes, the 40 stays tagged, and the 30 still fits if exactly 30 remain.
        if (uint32_t(e.size) > free_bytes) {
            left_out = true;
            continue;
        }
        entry_path(v, i, path);
        // Even a move copies first; the source is deleted only after the copy returned 0.
        if (copy_move_file(path, 'c', title, 0) == 0) {
            e.state = FILE_UNTAGGED;
            if (move) {
                // A source that will not go stays, untagged, beside its copy.
                if (dos_delete(path) == 0) e.state = FILE_DELETED;
            }
        }
        free_bytes = disk_free(dest_drive());
    }
    if (left_out) msg_info("Some files still tagged", "due to insufficient space", nullptr, 0);
    copy_move_file(nullptr, 'Z', nullptr, 0);
    dir_refresh_free = true;
    return DA_NONE;
}
