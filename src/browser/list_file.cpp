#include "browser/list_file.h"

#include <algorithm>

#include "config/startup_state.h"
#include "pc/dos/dos_files.h"

const char* list_file_path() { return response_list_path; }

bool list_file_write(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        if (l.find_first_of("\r\n") != std::string::npos) return false;
        text += l;
        text += "\r\n";
    }
    uint16_t h = 0;
    if (dos_create(list_file_path(), 0, h) != 0) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < text.size();) {
        uint16_t chunk = static_cast<uint16_t>(std::min<size_t>(text.size() - at, 0x8000));
        uint16_t done = 0;
        ok = dos_write(h, text.data() + at, chunk, done) == 0 && done == chunk;
        at += chunk;
    }
    (void)dos_close(h);  // the writes went to the host file as made: its close has nothing left to fail on
    if (!ok) list_file_remove();
    return ok;
}

// A list file that is not there is as good as removed.
void list_file_remove() { (void)dos_delete(list_file_path()); }
