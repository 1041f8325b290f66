// Reading the archive the browser shows: identification, the archiver
// definition and method names of its kind, the reader, and the boxes that
// report what went wrong.
#pragma once

// Upper-cases archive_path, clears the authenticity notice and (unless
// keep_list_position) the list position, identifies the file, empties the
// member table and the directory names, loads the kind's definition into
// CurrentArchiver and calls the kind's reader. Returns its ReadResult;
// READ_NOT_CONFIGURED (9) without calling the reader when the kind's
// archiver is not configured (no add program); READ_STRUCTURE for a file
// that is no archive, READ_OPEN when it does not open. When the reader
// stopped at a full table, the box saying so has been shown.
int browser_read_archive();

// The report of a failed read (result other than 0), on the screen cleared
// with the DOS screen colour: the not-configured box for 9, the path with
// the reason for 3 and 4, nothing for the others.
void browser_report_read(int result);

// The definition record (config/archivers.h ArcRecord) of a kind letter,
// or -1.
int browser_record_of_kind(int kind);
