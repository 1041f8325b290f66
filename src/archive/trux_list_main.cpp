// trux-list ARCHIVE...: identifies each archive and reads its directory as
// TRUX does, on the PC model without a screen, and prints one line per
// member (tab-separated): directory and name as stored, packed size,
// expanded size, date, time, method and flag marks; then the read result
// and the archive-level values.
//
// Options: --members N raises the members-per-archive limit (default 200,
// as configured out of the box).
//
// Names and comments come from the archives: they are printed as the screen
// shows them, each byte as the UTF-8 form of its code page 437 glyph, so
// that no byte of theirs reaches the terminal as a control; a tab, a new
// line and a backslash are written \t, \n and \\, so that no text forges a
// field or a line of the listing.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "archive/read_archive.h"
#include "archive/readers.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/bios/keyboard.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "pc/host/backend.h"
#include "pc/host/cp437.h"
#include "pc/machine.h"
#include "ui/strings.h"
#include "ui/video_state.h"

extern char** environ;

namespace {

void out(const char* text) {
    uint16_t done;
    size_t n = std::strlen(text);
    while (n > 0) {
        uint16_t chunk = static_cast<uint16_t>(n > 4096 ? 4096 : n);
        if (dos_write(1, text, chunk, done) != 0 || done == 0) return;
        text += done;
        n -= done;
    }
}

void outf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void outf(const char* fmt, ...) {
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    out(line);
}

// A text from outside as the listing shows it.
std::string shown(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\\': out += "\\\\"; break;
            default: pc::utf8_append(out, pc::cp437_to_unicode(c)); break;
        }
    }
    return out;
}

// Every kind counts as configured: a listing needs no archiver.
void configure_all_programs() {
    ConfigBlock& c = cfg();
    struct {
        char* field;
        size_t size;
        const char* name;
    } programs[] = {
        {c.pkzip_program, sizeof c.pkzip_program, "PKZIP.EXE"},
        {c.pkunzip_program, sizeof c.pkunzip_program, "PKUNZIP.EXE"},
        {c.pkunpak_program, sizeof c.pkunpak_program, "PKUNPAK.EXE"},
        {c.pkpak_program, sizeof c.pkpak_program, "PKPAK.EXE"},
        {c.lha_program, sizeof c.lha_program, "LHA.EXE"},
        {c.zoo_program, sizeof c.zoo_program, "ZOO.EXE"},
        {c.pak_program, sizeof c.pak_program, "PAK.EXE"},
        {c.arj_program, sizeof c.arj_program, "ARJ.EXE"},
        {c.sqz_program, sizeof c.sqz_program, "SQZ.EXE"},
        {c.uc_program, sizeof c.uc_program, "UC.EXE"},
        {c.hap_program, sizeof c.hap_program, "HAP.EXE"},
        {c.pah_program, sizeof c.pah_program, "PAH.EXE"},
        {c.rar_program, sizeof c.rar_program, "RAR.EXE"},
    };
    for (auto& p : programs) {
        if (p.field[0] == 0) std::snprintf(p.field, p.size, "%s", p.name);
    }
}

const char* kind_text(int kind) {
    static char text[4];
    if (kind == KIND_OPEN_FAILED) return "1";
    if (kind == KIND_UNKNOWN) return "2";
    text[0] = static_cast<char>(kind);
    text[1] = 0;
    return text;
}

// Lists one archive; returns its read result (or 3 when it is no archive).
int list_archive(const char* path) {
    out("archive\t");
    out(shown(path).c_str());
    out("\n");
    archive_notice = 0;
    not_dos_names = 0;
    int kind = identify_archive(path);
    outf("kind\t%s\n", kind_text(kind));
    if (kind == KIND_OPEN_FAILED || kind == KIND_UNKNOWN) return READ_OPEN;
    outf("data_offset\t%lu\n", static_cast<unsigned long>(data_offset));
    outf("sfx_name\t%s\n", sfx_name);
    int result = read_archive(path, kind);
    bool zip = kind == KIND_ZIP || kind == KIND_ZIP_BACKUP;
    for (int i = 0; i <= members.last_index; ++i) {
        const MemberRecord& r = members[i];
        std::string member = r.dir_name.is_null() ? "" : std::string(r.dir_name.str()) + (zip ? "/" : "\\");
        member.append(r.name, strnlen(r.name, sizeof r.name));
        uint16_t d = r.date, t = r.time, flags = r.flags;
        char marks[4];
        int m = 0;
        if (flags & MEMBER_ENCRYPTED) marks[m++] = '#';
        if (flags & MEMBER_VOLUME_LABEL) marks[m++] = 'v';
        if (zip && (flags & 0x2000)) marks[m++] = 'A';
        marks[m] = 0;
        outf("%s\t%lu\t%lu\t%04d-%02d-%02d\t%02d:%02d:%02d\t%s\t%s\n", shown(member.c_str()).c_str(),
             static_cast<unsigned long>(uint32_t(r.packed_size)), static_cast<unsigned long>(uint32_t(r.expanded_size)),
             1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11, (t >> 5) & 63, (t & 31) * 2,
             method_name(static_cast<char>(kind), r.method), marks);
    }
    outf("result\t%d\n", result);
    outf("members\t%d\n", members.last_index + 1);
    out("comment\t");
    out(shown(archive_comment).c_str());
    out("\n");
    outf("archive_notice\t%d\n", archive_notice);
    outf("not_dos_names\t%d\n", not_dos_names);
    outf("table_full\t%d\n", members.table_full);
    if (members.table_full)
        std::fprintf(stderr,
                     "trux-list: %s: the member table is full: %d members listed, any after them not read "
                     "(--members raises the limit)\n",
                     shown(path).c_str(), members.last_index + 1);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> archives;
    long capacity = 200;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--members" && i + 1 < argc) {
            capacity = std::strtol(argv[++i], nullptr, 10);
        } else if (a.rfind("--members=", 0) == 0) {
            capacity = std::strtol(a.c_str() + 10, nullptr, 10);
        } else {
            archives.push_back(a);
        }
    }
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    pc::Settings s = pc::settings_from_environment();
    s.headless = true;
    pc::set_backend(pc::make_stream_backend());
    pc::boot(s, archives, env);
    // A disk prompt (backup sets on floppies) has nobody to answer it: each
    // wait for a key gets Enter.
    video_state = VideoState{};
    vid_detect();
    vid_set_layout(false);
    pc::headless()->on_starved = [] { pc::key_stuff(0x1C0D); };
    if (archives.empty() || capacity < 3 || capacity > 32767) {
        out("usage: trux-list [--members N] ARCHIVE...\n       (N from 3 to 32767)\n");
        return 2;
    }
    configure_all_programs();
    // Configured programs are looked for in the program's own directory
    // first, as TRUX does.
    const std::string& self = pc::process().program_path;
    size_t slash = self.rfind('\\');
    if (slash != std::string::npos) copy_text(program_dir, sizeof program_dir, self.substr(0, slash + 1).c_str());
    // A UC2 archive is listed by its UC program's dump, run here through
    // the model's command processor (there is no screen to put back).
    set_reader_program_runner([](char* command) { rt_system(command); });
    if (!reader_buffer_init() || !read_archive_tables(static_cast<int>(capacity), 255)) {
        out("trux-list: not enough memory for the member table\n");
        return 2;
    }
    // 1 when an archive was not read to its end, else 3 when a listing was
    // cut at the table's limit.
    bool failed = false, cut = false;
    for (const std::string& path : pc::process().args) {
        if (list_archive(path.c_str()) != READ_OK) failed = true;
        if (members.table_full) cut = true;
    }
    return failed ? 1 : cut ? 3 : 0;
}
