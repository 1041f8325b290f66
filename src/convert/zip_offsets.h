// Correcting the offsets of a ZIP archive that was cut out of a
// self-extracting program: every offset the archive keeps (each member's
// local header in the central directory, the directory in the end record,
// and for a ZIP64 archive the directory in its end record and that record
// in the locator) counted from the start of the program file becomes one
// counted from the start of the archive.
#pragma once

#include <cstdint>

enum FixZipResult {
    FIX_ZIP_DONE = 0,
    FIX_ZIP_NO_OPEN = 1,     // the file did not open
    FIX_ZIP_STRUCTURE = 2,   // the structure was not followed to the end record
};

// Fixes the archive at `path` that stood `stub_length` bytes into the
// program. The central directory is found from the end record backwards,
// so a directory behind members written with data descriptors is found as
// well. Each offset is checked against what really lies there: one that
// counts the stub loses it, one that does not (a program whose maker did
// not adjust the offsets, or ZIP64 records left alone) is kept; an offset
// that points at neither is a structure error, and then nothing is
// changed.
int fix_zip_offsets(const char* path, uint32_t stub_length);
