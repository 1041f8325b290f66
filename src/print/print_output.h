// What one print run shares between its layouts: the open source and
// destination, the run's state, and the critical-error record the printer
// faults land in.
#pragma once

struct RtFile;

struct PrintRunState {
    RtFile* in = nullptr;
    RtFile* out = nullptr;
    int page = 0;
    bool one_page = false;   // 1UP: one page per sheet
    bool shading = true;
    int line_width = 85;     // columns before a line continues ("---->")
    int tab_width = 4;
    bool continuation_pending = false;   // the next column starts with "---->"
};
extern PrintRunState print_state;

constexpr int kColumnLines = 70;   // text lines of a 2UP/1UP column

// Writes the bytes of `text` to the destination.
void print_put(const char* text);

// The page header: nothing when print_no_header is set; else the file's
// path, the date, the time and the page, plain ("File:...") or underlined
// for the laser printer layouts.
int print_page_header(const char* path, int page, bool plain);
// DOS80, DOS132 and USER: 0, or 1 when a critical error stopped it.
int print_text(const char* path, int chars_per_line, int lines_per_page, const char* setup, const char* endup);
// HEX: 0, or 1 when a critical error stopped it.
int print_hex(const char* path);
// 2UP, 2UPS and 1UP (the PCL set-up has been written). 0.
int print_two_up(const char* path, const char* layout);
// One column of a 2UP/1UP page: 0 when it is full, -1 when the input ended.
int print_column();

// A printer (or disk) fault recorded by the critical-error handler
// (ui/critical.h) the run has put on.
bool print_crit_happened();
