// TRUX's side of the one-line file descriptions that 4DOS and NDOS keep in
// each directory's "descript.ion" (a line per file: its name, blanks, the
// description, CR LF), and the conversions between such a description and
// an archive's FILE_ID.DIZ.
//
// TRUX reads descript.ion itself, to show descriptions; it never writes
// it. Descriptions change only through the command processor (DESCRIBE,
// and its COPY, MOVE and DEL, which carry them with the files), so that
// the file stays as 4DOS keeps it.
#pragma once

#include <string>
#include <vector>

// The buffer the descriptions are read into: a line feed, at most
// kDescReadMax bytes of the file and a NUL after them.
constexpr int kDescBufferSize = 30000;
constexpr int kDescReadMax = 29990;
// The longest description looked up, and the longest line of a
// FILE_ID.DIZ made from one.
constexpr int kDescMaxLength = 500;
constexpr int kDizWrapWidth = 45;

// 1 when 4DOS or NDOS answers the multiplex interrupt (D44Dh, E44Dh), 0
// when it does not or the interrupt is not hooked at all.
int is_4dos();

// Reads the descript.ion of the directory `path` names a file in (its
// part up to the last "\"; "C:\DIR\" for the directory itself) into the
// description buffer, made on first use. Null when the command processor
// is not 4DOS, there is no descript.ion or it is empty, or there is no
// memory (said in a box). A null `path` releases the buffer.
const char* desc_load(const char* path);
// The directory the buffer was last loaded for ("C:\DIR\"), empty when
// none is loaded.
const char* desc_loaded_dir();

// The description of file `name` (no directory) in `buffer`, at most
// `max_length` (held to kDescMaxLength) characters: the text after the
// blanks that follow the name on the line that starts with it, in either
// case. Null when the buffer is null, no line starts with the name and a
// blank, or the line ends after the blanks. The text stays valid until the
// next call.
const char* desc_find(const char* name, const char* buffer, int max_length);

// The description length setting, 20 ... 500 (20 outside that range).
int desc_length_setting();

// A FILE_ID.DIZ's text as one description line: line ends become blanks,
// no two blanks stay side by side, with `clean` the characters below 26
// and from 7Eh up go, it is cut at `max_length` characters, and no blank
// starts or ends it. `raw` is
// taken as the file's text up to its end or a ^Z, 600 characters at most.
std::string diz_text(const std::string& raw, int max_length, bool clean);
// Reads the file `in` (a DOS path), makes its one line with the
// description length and cleaning of the configuration given as
// arguments, and writes it with CR LF to `out`. 0, or 1 when a file cannot
// be opened or written (nothing is left at `out` then).
int diz_to_text(const char* in, const char* out, int max_length);

// A description word-wrapped into lines shorter than `width` columns
// (line feeds between them), broken only at blanks; a word of `width` or
// more stands alone on its line. Tabs and line feeds count as blanks.
std::string desc_wrap(const std::string& text, int width = kDizWrapWidth);

// The lines a description fills in a box `width` cells wide: a blank that
// would start a line is dropped unless two more follow it; a word that
// would pass the right edge starts the next line, unless it began at the
// left edge, where it is broken.
std::vector<std::string> desc_box_lines(const std::string& text, int width);
