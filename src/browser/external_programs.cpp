/*
 * Joins a file name to the work directory, adding a missing backslash, and orders two DOS stamps
 * by date, then time.
 */
#include "browser/external_programs.h"

#include "config/startup_state.h"

std::string work_file(const char* name) {
    std::string p = work_dir;
    if (!p.empty() && p.back() != '\\') p += '\\';
    return p + (name ? name : "");
}

bool stamp_later(uint16_t date_before, uint16_t time_before, uint16_t date_after, uint16_t time_after) {
    return date_after > date_before || (date_after == date_before && time_after > time_before);
}
