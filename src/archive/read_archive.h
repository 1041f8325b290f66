// From kind letter to reader: the one call through which the browser, the
// tools and the tests read an identified archive's directory.
#pragma once

#include <cstdint>

// Reads the directory of the archive at the DOS `path`, identified as
// `kind` (identify_archive, which also set data_offset), into the member
// table: clears the directory names and calls the kind's reader. Returns the
// reader's ReadResult; READ_STRUCTURE for a kind without a reader.
int read_archive(const char* path, int kind);

// Allocates the member table (`capacity` members per archive) and the
// directory-name table (`dir_slots` slots, at least 10) in DOS memory, for
// programs that do not run TRUX's start-up. False when memory is short.
bool read_archive_tables(int capacity, int dir_slots);
