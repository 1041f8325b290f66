// Printing: a file in one of seven layouts (plain DOS text at 80 or 132
// columns, a hexadecimal dump, two pages side by side or one shaded page
// per sheet on a PCL laser printer in landscape, or a printer of the INI
// file), and the member list of the archive shown.
//
// Output goes to printer_destination (config/startup_state.h), a DOS device
// or a file, opened for appending in text mode: every line feed goes out
// as CR LF, which the PCL sequences rely on.
#pragma once

// The layouts print_run dispatches on.
constexpr const char* kLayoutDos80 = "DOS80";
constexpr const char* kLayoutDos132 = "DOS132";
constexpr const char* kLayoutHex = "HEX";
constexpr const char* kLayoutTwoUp = "2UP";
constexpr const char* kLayoutTwoUpShaded = "2UPS";
constexpr const char* kLayoutOneUp = "1UP";
constexpr const char* kLayoutUser = "USER";

enum PrintRunResult : int {
    PRINT_DONE = 0,            // finished (also after a critical error, reported)
    PRINT_NO_DESTINATION = 1,  // the destination would not open
    PRINT_NO_SOURCE = 2,       // the source would not open
};

// The print command for one file. With `ask` the layout list and the
// questions are shown; without it the choices of the previous call are
// used unchanged (the files after the first of a tagged run). With
// `temporary` the file is a copy the caller extracted for printing, and it
// is deleted afterwards whatever happened (also after Esc). Returns 0.
int print_file(const char* source, bool ask, bool temporary);

// Prints `source` in `layout` to `destination`. `setup` and `endup` (may be
// null) are written before and after the text of the USER layout, which
// takes `chars_per_line` and `lines_per_page`. A PrintRunResult.
int print_run(const char* source, const char* layout, const char* destination, const char* setup,
              const char* endup, int chars_per_line, int lines_per_page);

// Rewrites `text` in place: "$" and two hexadecimal digits become the
// byte of that value; everything else is kept. A "$" inside an escape
// starts it again at the same place; an escape cut short by the end gives
// nothing.
int decode_hex_escapes(char* text);

// Whether pages get the "File: ..." header (the answer to "Print Filename
// as Header?"), kept for the run.
extern bool print_no_header;

// The member list of the archive shown, with a summary, to LPT1, LPT2 or
// LPT3 as picked. Returns 1.
int print_directory();

// Puts the print commands behind the browsers' keys and menu items.
void print_commands_bind();
