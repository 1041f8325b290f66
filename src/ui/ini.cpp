#include "ui/ini.h"

#include <cstring>

#include "config/startup_state.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

constexpr int kLineChars = 118;
constexpr int kPrinterNameChars = 25;

uint16_t handle = 0;
bool is_open = false;
char current_section[kIniValueSize];
bool in_section = false;

// The generic viewer, read at the first viewer lookup of the run.
bool generic_read = false;
bool generic_found = false;
char generic_viewer[kIniValueSize];

// Text-mode reading: CR before LF is dropped and Ctrl-Z ends the file.
uint8_t buffer[512];
uint16_t buffer_len = 0;
uint16_t buffer_pos = 0;
bool at_end = false;

void reset_reader() {
    buffer_len = 0;
    buffer_pos = 0;
    at_end = false;
}

// A new machine has nothing open and has looked nothing up.
void reset_state() {
    is_open = false;
    in_section = false;
    current_section[0] = 0;
    generic_read = false;
    generic_found = false;
    reset_reader();
}
[[maybe_unused]] const bool reset_registered = pc::on_boot(reset_state);

int next_byte() {
    if (at_end) return -1;
    if (buffer_pos >= buffer_len) {
        uint16_t got = 0;
        if (dos_read(handle, buffer, sizeof buffer, got) != 0 || got == 0) {
            at_end = true;
            return -1;
        }
        buffer_len = got;
        buffer_pos = 0;
    }
    return buffer[buffer_pos++];
}

int peek_byte() {
    int c = next_byte();
    if (c >= 0) --buffer_pos;
    return c;
}

// One line of at most kLineChars characters (its LF counted), without the
// LF; a tab becomes a blank. False at the end of the file.
bool read_line(char* out) {
    int n = 0;
    bool any = false;
    while (n < kLineChars) {
        int c = next_byte();
        if (c < 0 || c == 0x1A) {
            at_end = true;
            break;
        }
        any = true;
        if (c == '\r' && peek_byte() == '\n') continue;
        if (c == '\n') break;
        out[n++] = c == '\t' ? ' ' : static_cast<char>(c);
    }
    out[n] = 0;
    return any;
}

const char* skip_blanks(const char* s) {
    while (*s == ' ') ++s;
    return s;
}

bool starts_nocase(const char* line, const char* header) {
    return text_compare_nocase(line, header, std::strlen(header)) == 0;
}

bool rewind_file() {
    uint32_t pos = 0;
    reset_reader();
    return dos_seek(handle, 0, SEEK_FROM_START, pos) == 0;
}

// Splits an entry line into key and value; false for a comment or a line
// that holds no entry.
bool split_entry(char* line, char* key, char* value) {
    if (*skip_blanks(line) == ';') return false;
    if (char* semi = std::strrchr(line, ';')) *semi = 0;
    text_rtrim(line);
    char* eq = std::strchr(line, '=');
    if (!eq) return false;
    *eq = 0;
    text_remove_char(line, ' ');
    if (!line[0]) return false;
    copy_text(key, kIniKeySize, line);
    copy_text(value, kIniValueSize, skip_blanks(eq + 1));
    return true;
}

// One entry of a section, as start-up and the lookups read it.
int get_entry(const char* section, const char* key, char* value, char* key_out = nullptr) {
    char s[kIniValueSize];
    char k[kIniKeySize];
    copy_text(s, sizeof s, section);
    copy_text(k, sizeof k, key);
    int r = ini_get(s, k, value);
    if (key_out) copy_text(key_out, kIniKeySize, k);
    return r;
}

// A copy of a value in the program's data segment, where the user menu
// keeps its texts.
FarPtr keep(const char* text) {
    size_t n = std::strlen(text) + 1;
    FarPtr p = pc::static_alloc(static_cast<uint16_t>(n));
    if (!p.is_null()) std::memcpy(p.host(), text, n);
    return p;
}

}  // namespace

int ini_open() {
    char path[160];   // as long as the PATH search makes them
    bool old_name = false;
    // A path that does not fit is not taken for a shorter one.
    if (!path_search("trux.ini", path, sizeof path) || std::strlen(path) >= sizeof path - 1) {
        if (!path_search("trux.ev", path, sizeof path) || std::strlen(path) >= sizeof path - 1) return INI_NOT_FOUND;
        old_name = true;
    }
    if (dos_open(path, OPEN_READ, handle) != 0) return INI_OPEN_FAILED;
    is_open = true;
    in_section = false;
    reset_reader();
    if (old_name) {
        msg_info("Using TRUX.EV instead of TRUX.INI", "PLEASE READ DOCS ABOUT TRUX.EV CHANGES!!",
                 "NEXT RELEASE WILL NOT SUPPORT TRUX.EV", 0);
    }
    return INI_OK;
}

void ini_close() {
    if (is_open) (void)dos_close(handle);  // only read from: its close has nothing to report
    is_open = false;
    in_section = false;
}

int ini_get(char* section, char* key, char* value) {
    if (!is_open) {
        current_section[0] = 0;
        int r = ini_open();
        if (r != INI_OK) return r;
    }
    text_upper(section);
    text_upper(key);
    char line[kLineChars + 1];
    // A key is looked for from the section's start; an empty key goes on
    // from the entry the last call gave in the same section.
    if (key[0] || !in_section || std::strcmp(section, current_section) != 0) {
        in_section = false;
        if (!rewind_file()) return INI_NO_SECTION;
        for (;;) {
            if (!read_line(line)) return INI_NO_SECTION;
            if (starts_nocase(skip_blanks(line), section)) break;
        }
        in_section = true;
        copy_text(current_section, sizeof current_section, section);
    }
    while (read_line(line)) {
        if (*skip_blanks(line) == '[') {
            in_section = false;
            return INI_NO_SECTION;
        }
        char k[kIniKeySize];
        char v[kIniValueSize];
        if (!split_entry(line, k, v)) continue;
        text_upper(k);
        if (key[0] && std::strcmp(k, key) != 0) continue;
        if (!key[0]) copy_text(key, kIniKeySize, k);
        copy_text(value, kIniValueSize, v);
        return INI_OK;
    }
    in_section = false;
    return INI_END_OF_FILE;
}

void ini_read_startup_settings() {
    for (auto& name : printer_names) name[0] = 0;
    for (int i = 0; i < 3; ++i) {
        char section[] = "[Printer1]";
        section[8] = static_cast<char>('1' + i);
        char value[kIniValueSize];
        if (get_entry(section, "name", value) != INI_OK) break;
        value[kPrinterNameChars] = 0;
        copy_text(printer_names[i], sizeof printer_names[i], value);
    }
    user_menu_count = 0;
    for (auto& e : user_menu) e = UserMenuEntry{};
    while (user_menu_count < kUserMenuEntries) {
        char key[kIniKeySize];
        char name[kIniValueSize];
        char program[kIniValueSize];
        if (get_entry("[User-menu]", "", name, key) != INI_OK || std::strcmp(key, "NAME") != 0) break;
        if (get_entry("[User-menu]", "", program, key) != INI_OK || std::strcmp(key, "PROGRAM") != 0) break;
        FarPtr n = keep(name);
        FarPtr p = keep(program);
        if (n.is_null() || p.is_null()) break;
        user_menu[user_menu_count].name = n;
        user_menu[user_menu_count].program = p;
        ++user_menu_count;
    }
    ini_close();
}

int user_menu_size() { return user_menu_count; }

const char* user_menu_label(int index) {
    if (index < 0 || index >= user_menu_count || user_menu[index].name.is_null()) return nullptr;
    return reinterpret_cast<const char*>(user_menu[index].name.host());
}

const char* user_menu_command(int index) {
    if (index < 0 || index >= user_menu_count || user_menu[index].program.is_null()) return nullptr;
    return reinterpret_cast<const char*>(user_menu[index].program.host());
}

bool ini_external_viewer(const char* file_name, char* command, size_t size) {
    static const char kSection[] = "[External Viewers]";
    if (!generic_read) {
        generic_read = true;
        generic_found = get_entry(kSection, "generic", generic_viewer) == INI_OK;
    }
    // The extension is that of the name itself, not of a directory on its
    // path.
    const char* name = file_name ? file_name : "";
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    const char* dot = std::strrchr(name, '.');
    bool found = false;
    char value[kIniValueSize];
    if (!dot) {
        found = generic_found;
        if (found) copy_text(value, sizeof value, generic_viewer);
    } else if (size_t n = std::strlen(dot); n >= 2 && n <= 4) {
        char ext[4];
        copy_text(ext, sizeof ext, dot + 1);
        found = get_entry(kSection, ext, value) == INI_OK;
        if (!found && generic_found) {
            found = true;
            copy_text(value, sizeof value, generic_viewer);
        }
    }
    ini_close();
    if (found && command && size) copy_text(command, size, value);
    return found;
}
