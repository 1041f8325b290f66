/*
 * Looks up settings in an INI file through one DOS handle, which the first lookup opens if needed.
 * Bytes pass through a shared buffer into lines, and each line is split into a key and a value for
 * the caller. The read position and the remembered section outlast a call, so a listing can go on
 * where the last call stopped, while a lookup by name starts again from the top of the file.
 */
#include "startup/ini.h"

#include <cstring>

#include "pc/dos/dos_files.h"
#include "startup/startup.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

constexpr int kLineChars = 118;
// Stands in for the first "=" of an entry, so that a later "=" stays in the value: "A=b=c" gives
// key "A" and value "b=c".
constexpr char kSplit = static_cast<char>(0xCD);

uint16_t handle = 0;
bool is_open = false;
char current_section[kIniValueSize];
bool in_section = false;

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

// Gives 0 to 255, or -1 at the end. A read error counts as the end, and at_end holds until
// reset_reader.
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
    // After a successful read buffer_pos is at least 1, even just after a refill, so the step back
    // stays inside the buffer.
    if (c >= 0) --buffer_pos;
    return c;
}

// One line of at most kLineChars characters (its LF included in the count),
// without the LF. False at the end of the file.
bool read_line(char* out) {
    int n = 0;
    bool any = false;
    // A longer line comes back in pieces. After exactly 118 characters the LF is still unread and
    // gives an empty line next.
    while (n < kLineChars) {
        int c = next_byte();
        if (c < 0 || c == 0x1A) {
            at_end = true;
            break;
        }
        any = true;
        if (c == '\r' && peek_byte() == '\n') continue;
        if (c == '\n') break;
        out[n++] = static_cast<char>(c);
    }
    out[n] = 0;
    return any;
}

void upper(char* s) {
    for (; *s; ++s) {
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
    }
}

const char* skip_blanks(const char* s) {
    while (*s == ' ') ++s;
    return s;
}

bool starts_nocase(const char* line, const char* header) {
    // Only the length of the header is compared, so text after it on the line does not matter.
    return text_compare_nocase(line, header, std::strlen(header)) == 0;
}

bool rewind_file() {
    uint32_t pos = 0;
    // The buffered bytes and at_end belong to the old position and must go with it.
    reset_reader();
    return dos_seek(handle, 0, SEEK_FROM_START, pos) == 0;
}

// Splits an entry line into key and value; false for a line that is a
// comment or holds no key/value pair.
bool split_entry(char* line, char* key, char* value) {
    const char* start = skip_blanks(line);
    if (*start == ';') return false;
    char* semi = std::strrchr(line, ';');
    if (semi) *semi = 0;
    text_rtrim(line);
    char* eq = std::strchr(line, '=');
    if (!eq) return false;
    *eq = kSplit;
    if (count_fields(line, kSplit) != 2) return false;
    if (!get_field(line, 1, key, kSplit, kIniKeySize - 1)) key[0] = 0;
    text_remove_char(key, ' ');
    char v[kIniValueSize];
    if (!get_field(line, 2, v, kSplit, kIniValueSize - 1)) v[0] = 0;
    copy_text(value, kIniValueSize, skip_blanks(v));
    return true;
}

}  // namespace

int ini_open() {
    char path[80];
    bool old_name = false;
    if (!path_search("trux.ini", path, sizeof path)) {
        if (!path_search("trux.ev", path, sizeof path)) return INI_NOT_FOUND;
        old_name = true;
    }
    if (dos_open(path, OPEN_READ, handle) != 0) return INI_OPEN_FAILED;
    is_open = true;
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

// To list a section, the caller must empty `key` before each call, since the key written there
// would otherwise be looked up by name. `value` changes only on INI_OK.
int ini_get(char* section, char* key, char* value) {
    if (!is_open) {
        current_section[0] = 0;
        int r = ini_open();
        if (r != INI_OK) return r;
    }
    upper(section);
    upper(key);
    char line[kLineChars + 1];
    // Only a listing of the same section continues from the current position.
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
        upper(k);
        if (key[0] && std::strcmp(k, key) != 0) continue;
        if (!key[0]) copy_text(key, kIniKeySize, k);
        copy_text(value, kIniValueSize, v);
        return INI_OK;
    }
    // The next listing call then starts the section afresh.
    in_section = false;
    return INI_END_OF_FILE;
}
