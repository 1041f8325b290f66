// UC2 archives are not decoded here: the UC program configured for them
// dumps the archive's directory as text ("~D"), redirected into a file in
// the current directory, and says it succeeded by leaving a marker file
// there. The dump is a LIST block per directory, each holding FILE and DIR
// entries whose properties follow on lines indented by six blanks, and
// "END" after the last block. The SIZE column of a UC2 archive shows each
// member's version number.
//
// Running a program belongs to the layers above this one: the runner that
// set_reader_program_runner installs does it. Without one the program does
// not run and the archive counts as unreadable.
#include <cstring>
#include <string>
#include <vector>

#include "archive/reader_start.h"
#include "config/archivers.h"
#include "config/configured_program.h"
#include "pc/dos/dos_files.h"
#include "pc/shell/command_words.h"

namespace {

ReaderProgramRunner program_runner = nullptr;

constexpr char kListingFile[] = "U$~LISTR.TMP";
constexpr char kResultFile[] = "U$~RESLT.OK";

// The dump's lines are at most this long; the rest of a longer line is
// passed over.
constexpr int kLineMax = 97;

// The dump file, read a line at a time; `eof` once no line is left.
struct Dump {
    ReaderFile file;
    char line[kLineMax + 1] = {};
    int length = 0;
    bool eof = false;

    void next() {
        length = 0;
        line[0] = 0;
        if (eof) return;
        uint8_t c;
        bool any = false;
        while (reader_read_all(file, &c, 1)) {
            any = true;
            if (c == '\n') break;
            if (length < kLineMax) line[length++] = static_cast<char>(c);
        }
        if (!any) {
            eof = true;
            return;
        }
        if (length > 0 && line[length - 1] == '\r') --length;
        line[length] = 0;
    }
    bool starts(const char* text) const { return std::strncmp(line, text, std::strlen(text)) == 0; }
    // An entry line: three characters, then the entry's word.
    bool entry(const char* word) const { return length >= 3 && std::strncmp(line + 3, word, std::strlen(word)) == 0; }
    bool property() const { return std::strncmp(line, "      ", 6) == 0; }
};

// The value of a "[...]" property or LIST line that starts at `from`: up to
// the closing bracket at the line's end.
std::string bracketed(const Dump& d, int from) {
    if (d.length <= from) return "";
    int end = d.length;
    if (d.line[end - 1] == ']') --end;
    return end > from ? std::string(d.line + from, static_cast<size_t>(end - from)) : "";
}

// The decimal number at `from` (0-based), digits only, capped.
uint32_t number_at(const Dump& d, int from) {
    uint64_t v = 0;
    for (int i = from; i < d.length && d.line[i] >= '0' && d.line[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint64_t>(d.line[i] - '0');
        if (v > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(v);
}

uint16_t clamp_field(uint32_t v, uint32_t max) { return static_cast<uint16_t>(v > max ? max : v); }

// The property lines after an entry line, applied to `r` and `name`; the
// line that ended them stays current.
void read_properties(Dump& d, MemberRecord& r, std::string& name) {
    r.method = 0;
    while (!d.eof && d.property()) {
        const char* key = d.line + 6;
        auto is = [&](const char* k) { return std::strncmp(key, k, std::strlen(k)) == 0; };
        if (is("NAME=")) {
            name = bracketed(d, 12);
        } else if (is("VERSION=")) {
            r.packed_size = number_at(d, 14);
        } else if (is("SIZE=")) {
            r.expanded_size = number_at(d, 11);
        } else if (is("DATE(MDY)=")) {
            uint32_t year = number_at(d, 22);
            uint32_t years = year < 1980 ? 0 : clamp_field(year - 1980, 127);
            r.date = static_cast<uint16_t>((years << 9) | (clamp_field(number_at(d, 16), 15) << 5) |
                                           clamp_field(number_at(d, 19), 31));
        } else if (is("TIME(HMS)=")) {
            r.time = static_cast<uint16_t>((clamp_field(number_at(d, 16), 31) << 11) |
                                           (clamp_field(number_at(d, 19), 63) << 5) |
                                           clamp_field(number_at(d, 22), 59) / 2);
        } else if (is("TAG=[OS/2 ")) {
            r.method = 1;
        }
        d.next();
    }
}

// One LIST block, from its LIST line to the LIST or END line after it
// (which stays current). Lines of no known form are passed over.
int read_block(Dump& d, bool& first_intern) {
    // The directory without its leading backslash; the root has none.
    std::string dir = bracketed(d, 6);
    if (!dir.empty() && dir[0] == '\\') dir.erase(0, 1);
    int result = READ_OK;
    d.next();
    while (!d.eof && !d.starts("LIST") && !d.starts("END")) {
        bool file = d.entry("FILE");
        if (!file && !d.entry("DIR")) {
            d.next();
            continue;
        }
        d.next();
        MemberRecord r{};
        std::string name;
        read_properties(d, r, name);
        if (!file) continue;   // a directory entry: its members carry the directory
        int before = members.last_index;
        bool no_directories = false;
        int full = member_append(name.data(), static_cast<int>(name.size()), PATHS_NONE, r, no_directories);
        if (members.last_index != before && !dir.empty()) {
            // The member is counted even when its directory finds no slot.
            char* slot = intern_dir_name(dir.c_str(), first_intern);
            first_intern = false;
            if (slot) {
                members[members.last_index].dir_name = far_of(slot);
            } else {
                result = READ_DIR_FULL;
            }
        }
        if (full == 1) break;
    }
    return result;
}

// The dump's blocks up to "END". A dump that ends before it is incomplete:
// result 1, with the members read so far.
int read_dump(Dump& d) {
    bool first_intern = true;
    int result = READ_OK;
    d.next();
    for (;;) {
        if (members.table_full || result != READ_OK) return result;
        if (d.eof) return READ_STRUCTURE;
        if (d.starts("END")) return result;
        if (d.starts("LIST")) {
            result = read_block(d, first_intern);
        } else {
            d.next();
        }
    }
}

// The archive's length, as every reader stores it.
void store_archive_length(const char* path) {
    ReaderFile f;
    archive_length = 0;
    if (reader_open(f, path, nullptr, 0) == 0) archive_length = f.length;
    reader_close(f);
}

}  // namespace

void set_reader_program_runner(ReaderProgramRunner runner) { program_runner = runner; }

int read_uc2(const char* path, uint32_t) {
    members_begin_read();
    store_archive_length(path);
    // Found as every configured program is: never in the current directory,
    // the archive's own, where an archive could have left a program of
    // that name.
    std::string program;
    if (!program_runner || !find_configured_program(arc_text(arc_record(ARC_UC2).add_program), program))
        return READ_STRUCTURE;
    // A marker left from an earlier run (or put there by anyone) must not
    // count as this run's success.
    (void)dos_delete(kResultFile);
    std::string command = pc::quote_command_word(program) + " ~D " + pc::quote_command_word(path) + " > " + kListingFile;
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    program_runner(line.data());

    uint8_t attr;
    if (dos_get_attr(kResultFile, attr) != 0) {
        (void)dos_delete(kListingFile);
        return READ_STRUCTURE;
    }
    (void)dos_delete(kResultFile);
    Dump d;
    // Marker there, listing not: nothing can be listed.
    if (reader_open(d.file, kListingFile, reader_buffer_init() ? reader_buffer_bytes() : nullptr,
                    reader_buffer.is_null() ? 0 : kReaderBufferSize) != 0)
        return READ_STRUCTURE;
    int result = read_dump(d);
    reader_close(d.file);
    (void)dos_delete(kListingFile);
    return result;
}

namespace {

const uint8_t kUc2Signature[] = {'U', 'C', '2', 0x1A};

bool uc2_bid(const ProbeBytes& p) { return std::memcmp(p.at, kUc2Signature, sizeof kUc2Signature) == 0; }

const char* const kMethodNames[] = {" ", "OS/2-EA", " ", " ", " ", " ", " ", " ", " ", " ", " "};

}  // namespace

const ArchiveFormat format_uc2 = {
    KIND_UC2, "UC2", "", uc2_bid, nullptr, nullptr, nullptr, read_uc2, kMethodNames, 11,
};
