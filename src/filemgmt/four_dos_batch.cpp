/*
 * Gathers copy, move and del commands, one per file, in a batch file in the work directory and
 * runs them together. Calls with `run` false create the file when none is open and append a line;
 * a call with `run` true closes, runs and deletes it. Copy and move lines take their target from
 * the remembered destination, which must be set by then.
 */
#include "filemgmt/four_dos_batch.h"

#include <string>

#include "config/settings.h"
#include "config/startup_state.h"
#include "exec/run_program.h"
#include "filemgmt/copy_move.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "pc/shell/command_words.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

constexpr char kBatchName[] = "dos4copy.bat";

// Kept between calls; `handle` counts only while `open` is true.
struct Batch {
    bool open = false;
    uint16_t handle = 0;
};
Batch batch;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { batch = Batch{}; });

std::string batch_path() { return std::string(work_dir) + "\\" + kBatchName; }

// The current drive and directory ("C:\DIR").
std::string current_place() {
    char cwd[68] = "";
    if (dos_get_cwd(0, cwd) != 0) cwd[0] = 0;   // an untold directory counts as the root
    // DOS gives the directory without drive or leading backslash: drive 2 and "DIR" make "C:\DIR".
    return std::string(1, static_cast<char>('A' + dos_get_drive())) + ":\\" + cwd;
}

}  // namespace

int batch_add(const char* path, char op, bool run) {
    if (run) {
        if (!batch.open) return 1;
        (void)dos_close(batch.handle);   // what was written is run below; a short file runs short
        batch.open = false;
        // Noted before the change to `work_dir`, where the bare batch name is found.
        std::string here = current_place();
        change_dir(work_dir);
        char command[sizeof kBatchName];
        copy_text(command, sizeof command, kBatchName);
        run_program(command, dir_program_exec_type, 0);
        change_dir(here.c_str());
        (void)dos_delete(batch_path().c_str());   // left over, it goes with the work directory
        return 0;
    }
    if (!batch.open) {
        if (dos_create(batch_path().c_str(), 0, batch.handle) != 0) return 1;
        batch.open = true;
    }
    std::string line;
    std::string file = pc::quote_command_word(path);
    std::string target = pc::quote_command_word(std::string(copy_dest_drive) + copy_dest_dir);
    switch (op) {
    case 'c': line = "copy " + file + " " + target; break;
    case 'd': line = "move " + file + " " + target; break;
    case 'e': line = "del " + file + " "; break;
    default: return 1;
    }
    line += "\r\n";
    uint16_t done = 0;
    // A full disk can report success with fewer bytes written.
    if (dos_write(batch.handle, line.data(), static_cast<uint16_t>(line.size()), done) != 0 || done != line.size())
        return 1;
    return 0;
}
