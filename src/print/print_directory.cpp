// The archive's member list on paper: a summary, then a line per member
// under a heading that comes again on every page.
#include <cstring>

#include "archive/formats.h"
#include "archive/member_table.h"
#include "browser/browser_state.h"
#include "config/config_block.h"
#include "pc/clib/stdio.h"
#include "pc/dos/dos_files.h"
#include "print/print.h"
#include "ui/format.h"
#include "ui/pick_list.h"
#include "ui/timing.h"

namespace {

constexpr int kLinesPerPage = 60;

// The archive file's own time stamp and length; false when it will not
// open.
bool archive_stamp(uint16_t& time, uint16_t& date, uint32_t& length) {
    uint16_t h = 0;
    if (dos_open(archive_path, OPEN_READ, h) != 0) return false;
    bool ok = dos_get_file_time(h, time, date) == 0 && dos_seek(h, 0, SEEK_FROM_END, length) == 0;
    (void)dos_close(h);   // read only: nothing to lose on close
    return ok;
}

void write_summary(RtFile* out, uint32_t expanded_total, uint16_t newest) {
    stream_format(out, "Directory of %-65.65s\n", archive_path);
    uint16_t time = 0, date = 0;
    uint32_t length = 0;
    if (archive_stamp(time, date, length)) {
        char time_text[12];
        std::strcpy(time_text, fmt_file_time(11, time));
        stream_format(out, "File Time=%s Date=%s Size=%,ld ", time_text, fmt_file_date(8, date),
                      static_cast<long>(length));
    } else {
        // The archive has gone since it was read: its figures are not known.
        stream_format(out, "File Time=%11s Date=%8s Size=%,ld ", "", "", 0L);
    }
    stream_format(out, "Last update made on %s\n", fmt_file_date(8, newest));
    if (archive_comment[0]) stream_format(out, "Comment=%-70.70s\n", archive_comment);
    else stream_format(out, "\n");
    stream_format(out, "Compressed files = %d ", members.count());
    stream_format(out, "Size COMPRESSED = %,ld  UNCOMPRESSED = %,ld\n\n", static_cast<long>(length),
                  static_cast<long>(expanded_total));
}

void write_member(RtFile* out, const MemberRecord& m) {
    char name[13], ext[4] = "";
    std::strcpy(name, m.name);
    if (char* dot = std::strchr(name, '.')) {
        std::strncpy(ext, dot + 1, 3);
        ext[3] = 0;
        *dot = 0;
    }
    uint16_t flags = m.flags;
    char date[9], time[9];
    std::strcpy(date, fmt_file_date(8, m.date));
    std::strcpy(time, fmt_file_time(8, m.time));
    const char* dir = m.dir_name.is_null() ? nullptr : m.dir_name.str();
    char line[96];
    buf_format(line, sizeof line, "%-8.8s %-3.3s%c%8.1ld %8.8s %5.5s %8.1ld  %-6.6s %-22.22s", name, ext,
               (flags & MEMBER_VOLUME_LABEL) ? 'v' : ' ', static_cast<long>(uint32_t(m.packed_size)), date, time,
               static_cast<long>(uint32_t(m.expanded_size)), method_name(static_cast<char>(archive_kind), m.method),
               dir && dir[0] ? dir : " ");
    // The marks over the line: the deflate option in the method's last two
    // places (ZIP only: another kind's method 8 is another method), "#" for
    // an encrypted member, "A" for one with an authenticity record.
    constexpr int kMethodField = 47;
    if (uint16_t(m.method) == 8 && (archive_kind == KIND_ZIP || archive_kind == KIND_ZIP_BACKUP)) {
        line[kMethodField + 4] = '-';
        line[kMethodField + 5] = "nxfs"[(flags >> 1) & 3];
    }
    if (flags & MEMBER_ENCRYPTED) line[kMethodField - 1] = '#';
    if (flags & 0x2000) line[kMethodField - 2] = 'A';
    stream_format(out, "%-79.79s\n", line);
}

}  // namespace

int print_directory() {
    const char* ports[] = {"LPT1", "LPT2", "LPT3"};
    FarPtr items = pick_items_make(ports, 3);
    if (items.is_null()) return 1;
    int chosen = pick_list(colour_attr(cfg().pick_colour), colour_attr(cfg().pick_selection_colour), items,
                           "Highlight the LPT to print to", "and press the Enter key.", 0, PICK_NO_TAGS);
    dos_farfree(items);
    if (chosen < 0) return 1;
    RtFile* out = rt_fopen(ports[chosen], "wt");
    if (!out) return 1;

    uint32_t expanded_total = 0;
    uint16_t newest = 0;
    for (int i = 0; i <= members.last_index; ++i) {
        expanded_total += uint32_t(members[i].expanded_size);
        if (uint16_t(members[i].date) > newest) newest = members[i].date;
    }
    write_summary(out, expanded_total, newest);
    int counter = 7;
    for (int i = 0; i <= members.last_index; ++i) {
        if (i == 0 || counter >= kLinesPerPage) {
            if (counter >= kLinesPerPage) {
                stream_format(out, "\f");
                counter = 2;
            }
            stream_format(out, "%s\n%s\n", "NAME     EXT     SIZE DATE     TIME      LENG  METHOD PATH",
                          "----------------------------------------------------------");
        }
        write_member(out, members[i]);
        ++counter;
    }
    stream_format(out, "\f");
    rt_fclose(out);
    return 1;
}
