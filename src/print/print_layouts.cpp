// The layouts: plain text pages, the hexadecimal dump, and the laser
// printer's landscape pages in columns of 70 lines.
#include <algorithm>
#include <cstring>

#include "pc/clib/stdio.h"
#include "pc/dos/dos_clock.h"
#include "print/print.h"
#include "print/print_output.h"
#include "ui/format.h"

PrintRunState print_state;

namespace {

constexpr int kCtrlZ = 26;
constexpr int kEndMark = 255;   // ends a 2UP/1UP text like Ctrl-Z
constexpr int kMaxLineChars = 500;
constexpr int kHexLinesPerPage = 58;

// Shades the page in 36 bands two text rows apart, across the whole sheet.
void shade_page() {
    print_put("\x1B&f0S\x1B*p0x0Y\x1B*c3300a32b10G");
    for (int i = 0; i < 36; ++i) print_put("\x1B*c2P\x1B&a+2R");
    print_put("\x1B&f1S");
}

// The bar between the two pages of a sheet: 72 lines at column 88.
void column_separator() {
    print_put("\x1B&a0r0c90m88L\r|");
    for (int i = 0; i < 71; ++i) print_put("\n|");
}

bool ends_two_up(int c) { return c == kCtrlZ || c == kEndMark; }

// The next character, put back again; kRtEof at the end of the file.
int peek(RtFile* in) {
    int c = rt_fgetc(in);
    if (c != kRtEof && !ends_two_up(c)) rt_ungetc(c, in);
    return c;
}

}  // namespace

void print_put(const char* text) { rt_fputs(text, print_state.out); }

int print_page_header(const char* path, int page, bool plain) {
    if (print_no_header) return 0;
    DosDate d = dos_get_date();
    DosTime t = dos_get_time();
    char date[16], time[8];
    buf_format(date, sizeof date, "%02d/%02d/%02d", d.month, d.day, d.year);
    buf_format(time, sizeof time, "%02d:%02d", t.hour, t.minute);
    RtFile* out = print_state.out;
    if (plain) {
        stream_format(out, "File:%-40s%s %s -- Page: %03d\n\n", path, date, time, page);
    } else {
        print_put("\x1B&d0D");
        stream_format(out, "File: %-40s%s   %s  --  Page: %03d       \n\n", path, date, time, page);
        print_put("\x1B&d@");
    }
    return 0;
}

int print_text(const char* path, int chars_per_line, int lines_per_page, const char* setup, const char* endup) {
    // A line is read one character longer than the width, so that a line
    // of exactly the width leaves its line feed to a read of its own.
    int limit = std::min(chars_per_line, kMaxLineChars) + 1;
    char line[kMaxLineChars + 3];
    int page_limit = lines_per_page + (print_no_header ? 2 : 0);
    int counter = 1, page = 1;
    if (setup) print_put(setup);
    for (;;) {
        if (print_crit_happened()) return 1;
        if (!rt_fgets(line, limit + 1, print_state.in)) {
            print_put("\f");
            if (endup) print_put(endup);
            return 0;
        }
        for (int strip = 0; strip < 2; ++strip) {
            size_t n = std::strlen(line);
            if (n && (line[n - 1] == '\r' || line[n - 1] == '\n')) line[n - 1] = 0;
        }
        if (counter == 1) {
            if (page > 1) print_put("\f");
            if (!print_no_header) {
                print_page_header(path, page, true);
                ++counter;
            }
        }
        if (print_crit_happened()) return 1;
        stream_format(print_state.out, "%-s\n", line);
        if (++counter > page_limit - 2) {
            counter = 1;
            ++page;
        }
    }
}

int print_hex(const char* path) {
    int counter = 1, page = 1;
    uint32_t offset = 0;
    uint8_t block[16] = {};
    for (;;) {
        size_t got = rt_fread(block, 1, sizeof block, print_state.in);
        bool whole = got == sizeof block;
        if (counter == 1) {
            if (page > 1) print_put("\f");
            if (print_crit_happened()) return 1;
            if (!print_no_header) {
                print_page_header(path, page, true);
                ++counter;
            }
        }
        RtFile* out = print_state.out;
        stream_format(out, "%06.6lx  ", static_cast<unsigned long>(offset));
        for (int i = 0; i < 8; ++i) stream_format(out, "%02.2x ", block[i]);
        print_put("- ");
        for (int i = 8; i < 16; ++i) stream_format(out, "%02.2x ", block[i]);
        char shown[17];
        for (int i = 0; i < 16; ++i) shown[i] = block[i] < 32 || block[i] > 127 ? '.' : static_cast<char>(block[i]);
        shown[16] = 0;
        stream_format(out, "|%-16.16s|\n", shown);
        std::memset(block, 0, sizeof block);
        offset += 16;
        if (++counter > kHexLinesPerPage) {
            counter = 1;
            ++page;
        }
        if (!whole) break;
    }
    print_put("\f");
    return 0;
}

int print_column() {
    PrintRunState& s = print_state;
    int lines = 0, column = 0;
    if (s.continuation_pending) {
        print_put("---->");
        column = 5;
        s.continuation_pending = false;
    }
    while (lines < kColumnLines) {
        int c = rt_fgetc(s.in);
        if (c == kRtEof) return -1;
        if (column > s.line_width) {
            ++lines;
            if (c != '\n' && c != '\f' && c != '\r' && !ends_two_up(c)) {
                if (lines >= kColumnLines) {
                    s.continuation_pending = true;
                    rt_ungetc(c, s.in);
                    return 0;
                }
                print_put("\n---->");
                column = 5;
            }
        }
        switch (c) {
        case '\t':
            do {
                rt_fputc(' ', s.out);
                ++column;
            } while (column % s.tab_width != 0);
            break;
        case '\n':
            if (++lines < kColumnLines) print_put("\n");
            column = 0;
            break;
        case '\f':
            if (lines != 0) lines = kColumnLines;
            break;
        case '\r': break;
        case kCtrlZ:
        case kEndMark: return -1;
        default:
            rt_fputc(c, s.out);
            ++column;
            break;
        }
    }
    return 0;
}

// A Ctrl-Z (or a 255) at the top of a page, or met inside a column, ends
// the print, as the end of the file does.
int print_two_up(const char* path, const char* layout) {
    PrintRunState& s = print_state;
    int page = 1;
    bool two_pages = true;
    if (std::strcmp(layout, kLayoutTwoUp) == 0) {
        s.shading = false;
    } else if (std::strcmp(layout, kLayoutOneUp) == 0) {
        s.one_page = true;
        s.shading = true;
        s.line_width = 166;
        two_pages = false;
    }
    while (!rt_feof(s.in)) {
        bool left_started = false;
        bool ended = false;
        int c = peek(s.in);
        if (c == kRtEof) return 0;
        if (ends_two_up(c)) {
            ended = true;
        } else {
            if (two_pages) {
                column_separator();
                print_put("\x1B&a0r0c85m0L\r");
            }
            if (s.shading) shade_page();
            print_page_header(path, page++, false);
            ended = print_column() < 0;
            if (s.one_page) print_put("\f\x1B&a0r0C\r");
            left_started = true;
        }
        if (!ended) {
            if (two_pages) print_put("\x1B&a0r0c175m90L\r");
            c = peek(s.in);
            // The sheet of a left page that ends the text is ejected by
            // the printer reset that closes the run.
            if (c == kRtEof) return 0;
            if (ends_two_up(c)) {
                ended = true;
            } else {
                if (s.one_page && s.shading) shade_page();
                print_page_header(path, page++, false);
                ended = print_column() < 0;
            }
        }
        if (left_started) print_put("\f");
        if (ended) break;
    }
    return 0;
}
