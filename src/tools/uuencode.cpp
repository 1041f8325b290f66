#include "tools/uuencode.h"

#include <cstring>

#include "browser/op_dialog.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/clib/stdio.h"
#include "pc/dos/dos_files.h"
#include "ui/format.h"
#include "ui/msgbox.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

constexpr int kLineBytes = 45;
constexpr int kMaxLine = 80;   // an encoded line is read 80 characters at a time

char output_dir[kPathSize];

// A 6-bit value as a character: v + 32, with "`" in place of the blank for
// 0 (blanks at the ends of lines get lost on the way).
char enc(unsigned v) {
    v &= 0x3F;
    return v ? static_cast<char>(v + 32) : '`';
}
unsigned dec(char c) { return (static_cast<unsigned>(static_cast<unsigned char>(c)) - 32) & 0x3F; }

// The file name of a DOS path (after its last "\" or ":").
const char* base_name(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == ':' || *p == '/') base = p + 1;
    return base;
}

bool is_device_name(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    for (char& c : base) c = char_upper(c);
    static const char* const kDevices[] = {"NUL", "CON", "AUX", "PRN", "CLOCK$", "LPT1", "LPT2", "LPT3",
                                           "COM1", "COM2", "COM3", "COM4"};
    for (const char* d : kDevices)
        if (base == d) return true;
    return false;
}

// The name a "begin" line gives, as the file written inside the directory:
// its last part, without the line end and trailing blanks. Empty when the
// name cannot be a file there.
std::string decoded_name(const char* text) {
    std::string name = base_name(text);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    if (name.empty() || name == "." || name == ".." || is_device_name(name)) return "";
    for (unsigned char c : name)
        if (c < 0x20) return "";
    return name;
}

bool write_line(RtFile* out, const uint8_t* bytes, int n) {
    char line[2 + kLineBytes / 3 * 4 + 2];
    int at = 0;
    line[at++] = enc(static_cast<unsigned>(n));
    for (int i = 0; i < n; i += 3) {
        unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        line[at++] = enc(b0 >> 2);
        line[at++] = enc((b0 & 3) << 4 | b1 >> 4);
        line[at++] = enc((b1 & 0x0F) << 2 | b2 >> 6);
        line[at++] = enc(b2 & 0x3F);
    }
    line[at++] = '\n';
    return rt_fwrite(line, 1, static_cast<size_t>(at), out) == static_cast<size_t>(at);
}

// A name for the file being decoded, new in the directory.
bool create_temporary(const char* dir, std::string& path, uint16_t& handle) {
    for (int i = 0; i < 100; ++i) {
        char name[16];
        buf_format(name, sizeof name, "UUD$%03d.TMP", i);
        path = std::string(dir) + name;
        if (path.size() >= static_cast<size_t>(kPathSize)) return false;
        uint16_t e = dos_create_new(path.c_str(), 0, handle);
        if (e == 0) return true;
        if (e != DOSERR_FILE_EXISTS) return false;
    }
    return false;
}

// Decodes the data lines after "begin" into the handle. True when they
// ended with the zero-length line and "end".
bool decode_body(RtFile* in, uint16_t out) {
    char line[kMaxLine + 2];
    uint8_t bytes[64];
    for (;;) {
        if (!rt_fgets(line, sizeof line, in)) return false;
        size_t len = std::strcspn(line, "\r\n");
        if (len == 0) return false;
        unsigned n = dec(line[0]);
        if (n == 0) break;
        // Characters missing from a short line (trailing blanks lost on
        // the way) count as blanks, which stand for 0.
        auto value = [&](size_t i) { return i < len ? dec(line[i]) : 0u; };
        uint16_t count = 0;
        for (size_t i = 1; n > 0; i += 4) {
            unsigned a = value(i), b = value(i + 1), c = value(i + 2), d = value(i + 3);
            uint8_t group[3] = {static_cast<uint8_t>(a << 2 | b >> 4), static_cast<uint8_t>(b << 4 | c >> 2),
                                static_cast<uint8_t>(c << 6 | d)};
            for (int k = 0; k < 3 && n > 0; ++k, --n) bytes[count++] = group[k];
        }
        uint16_t done = 0;
        if (dos_write(out, bytes, count, done) != 0 || done != count) return false;
    }
    if (!rt_fgets(line, sizeof line, in)) return false;
    return std::strcmp(line, "end\n") == 0 || (std::strcmp(line, "end") == 0 && rt_fgetc(in) == kRtEof);
}

void report(int result, const char* input, const std::string& output, bool quiet) {
    switch (result) {
    case UU_CREATED: msg_info(output.c_str(), "Created", " ", quiet ? 1 : 0); break;
    case UU_NO_INPUT: msg_error(input, "Could not open"); break;
    case UU_NO_OUTPUT: msg_error(output.c_str(), "Could not open"); break;
    default: msg_error(input, "Invalid encoded file"); break;
    }
}

// The extraction path dialog, for a directory of our own: the program's
// extraction directory is put back afterwards.
void ask_output_dir() {
    char saved[sizeof extraction_dir];
    char saved_configured[sizeof cfg().extraction_dir];
    copy_text(saved, sizeof saved, extraction_dir);
    std::memcpy(saved_configured, cfg().extraction_dir, sizeof saved_configured);
    int saved_drive = extraction_drive;
    extraction_dir_command();
    copy_text(output_dir, sizeof output_dir, extraction_dir);
    copy_text(extraction_dir, sizeof extraction_dir, saved);
    std::memcpy(cfg().extraction_dir, saved_configured, sizeof saved_configured);
    extraction_drive = saved_drive;
}

}  // namespace

const char* uu_output_dir() { return output_dir; }

int uu_encode(const char* input, const char* dir, std::string& output) {
    output.clear();
    if (!input || !input[0]) return UU_NO_INPUT;
    RtFile* in = rt_fopen(input, "rb");
    if (!in) return UU_NO_INPUT;
    const char* name = base_name(input);
    std::string stem(name, std::strcspn(name, "."));
    output = std::string(dir) + stem + ".UUE";
    RtFile* out = output.size() < static_cast<size_t>(kPathSize) ? rt_fopen(output.c_str(), "wt") : nullptr;
    if (!out) {
        rt_fclose(in);
        return UU_NO_OUTPUT;
    }
    stream_format(out, "\nbegin %o %s\n", 420, name);
    // The last group of a line is completed from what the buffer holds:
    // decoders go by the line's length.
    uint8_t bytes[kLineBytes + 3] = {};
    bool ok = true;
    for (;;) {
        size_t n = rt_fread(bytes, 1, kLineBytes, in);
        ok = write_line(out, bytes, static_cast<int>(n)) && ok;
        if (n == 0) break;
    }
    rt_fputs("end\n", out);
    bool read_fault = rt_ferror(in);
    rt_fclose(in);
    // A disk that filled up leaves no half-written file behind.
    if (rt_fclose(out) != 0 || !ok) {
        (void)dos_delete(output.c_str());
        return UU_NO_OUTPUT;
    }
    if (read_fault) {
        (void)dos_delete(output.c_str());
        return UU_NO_INPUT;
    }
    return UU_CREATED;
}

int uu_decode(const char* input, const char* dir, std::string& output) {
    output.clear();
    RtFile* in = rt_fopen(input, "rt");
    if (!in) return UU_NO_INPUT;
    char line[kMaxLine + 2];
    bool found = false;
    while (rt_fgets(line, sizeof line, in)) {
        if (std::strncmp(line, "begin ", 6) == 0) {
            found = true;
            break;
        }
    }
    // "begin", the mode in octal, a blank and the name.
    const char* p = line + 6;
    while (found && *p == ' ') ++p;
    while (found && *p >= '0' && *p <= '7') ++p;
    if (found && *p == ' ') ++p;
    std::string name = found ? decoded_name(p) : "";
    if (name.empty()) {
        rt_fclose(in);
        return UU_INVALID;
    }
    output = std::string(dir) + name;
    std::string temporary;
    uint16_t out = 0;
    if (output.size() >= static_cast<size_t>(kPathSize) || !create_temporary(dir, temporary, out)) {
        rt_fclose(in);
        return UU_NO_OUTPUT;
    }
    bool decoded = decode_body(in, out);
    rt_fclose(in);
    bool closed = dos_close(out) == 0;
    if (!decoded || !closed) {
        (void)dos_delete(temporary.c_str());
        return decoded ? UU_NO_OUTPUT : UU_INVALID;
    }
    // The decoded file takes its name only now; a file of that name that
    // cannot be replaced stays as it was.
    uint8_t attr = 0;
    if (dos_get_attr(output.c_str(), attr) == 0 &&
        ((attr & (ATTR_DIRECTORY | ATTR_READONLY)) || dos_delete(output.c_str()) != 0)) {
        (void)dos_delete(temporary.c_str());
        return UU_NO_OUTPUT;
    }
    if (dos_rename(temporary.c_str(), output.c_str()) != 0) {
        (void)dos_delete(temporary.c_str());
        return UU_NO_OUTPUT;
    }
    return UU_CREATED;
}

int uu_run(const char* path, char mode) {
    if (mode == 'Z') {
        output_dir[0] = 0;
        return UU_CREATED;
    }
    if (!output_dir[0]) {
        ask_output_dir();
        if (!output_dir[0]) return UU_NO_INPUT;
    }
    size_t n = std::strlen(output_dir);
    if (output_dir[n - 1] != '\\' && n + 1 < sizeof output_dir) std::strcat(output_dir, "\\");
    std::string output;
    bool encode = mode == 'E' || mode == 'e';
    int result = encode ? uu_encode(path, output_dir, output) : uu_decode(path, output_dir, output);
    bool one_of_several = mode == 'e' || mode == 'd';
    report(result, path, output, one_of_several);
    if (!one_of_several) output_dir[0] = 0;
    return result;
}
