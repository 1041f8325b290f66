#include "browser/external_programs.h"

#include "config/startup_state.h"

std::string work_file(const char* name) {
    std::string p = work_dir;
    if (!p.empty() && p.back() != '\\') p += '\\';
    return p + (name ? name : "");
}

namespace {

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace

void split_program_setting(const char* setting, std::string& program, std::string& parameters) {
    std::string s = setting ? setting : "";
    size_t hash = s.find('#');
    program = trimmed(s.substr(0, hash));
    parameters = hash == std::string::npos ? std::string() : trimmed(s.substr(hash + 1));
}

bool stamp_later(uint16_t date_before, uint16_t time_before, uint16_t date_after, uint16_t time_after) {
    return date_after > date_before || (date_after == date_before && time_after > time_before);
}
