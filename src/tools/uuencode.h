// UUENCODE and UUDECODE without an external tool: a file becomes a
// uuencoded text file NAME.UUE, and the first file encoded in a text file
// is decoded back, into a directory the user picks with the extraction
// path dialog (asked once for a run over tagged files).
//
// A decoded file is only ever written inside that directory: the name of
// its "begin" line is reduced to its last part ("../x" and "/etc/x" both
// give x), and a name that is nothing, a directory step or a DOS device is
// refused as an invalid file. It is written under a temporary name and
// takes its own name only when the whole file decoded, so that a failed
// decode leaves nothing behind and an existing file of that name as it was.
#pragma once

#include <string>

enum UuResult : int {
    UU_CREATED = 0,
    UU_NO_INPUT = 1,      // the input cannot be opened
    UU_NO_OUTPUT = 2,     // the output cannot be created (or written)
    UU_INVALID = 3,       // not a valid encoded file
};

// Encodes `input` into `dir` (which ends in "\"); `output` gets the path
// of the .UUE file.
int uu_encode(const char* input, const char* dir, std::string& output);
// Decodes the first encoded file of `input` into `dir`; `output` gets the
// path of the decoded file.
int uu_decode(const char* input, const char* dir, std::string& output);

// The command for one file. Mode "E" / "D" encodes / decodes one file,
// "e" / "d" one of several tagged files (the directory asked for the first
// is kept for the next), "Z" forgets the directory after a tagged run. The
// result is reported in a box; returns a UuResult.
int uu_run(const char* path, char mode);

// The directory kept between the files of a tagged run ("" when none).
const char* uu_output_dir();

// Puts the UU commands behind the browsers' keys and menu items.
void uu_commands_bind();
