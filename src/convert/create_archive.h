// F7, "Create a new COMPRESSED file": a chain of prompts for where the new
// archive goes, its name (whose extension chooses the archiver), adding or
// moving, a password, the files, directory information, and for ZIP and
// ARJ a volume label and spanning; then the archiver runs once on the file
// specification, or on the files the user tags in a directory list. Esc in
// a prompt goes back to the prompt before it; Esc in the first cancels.
#pragma once

// Returns 0 (the browser redraws from its saved screen). The directory and
// name are kept for the next call; the current definition, the path
// option, the password and the shown archive are as they were afterwards.
int create_archive();

// The extension's archive type ("ZIP", "ARJ" ...) of an upper-case name:
// the first of .ARC .ZIP .LZH .ZOO .PAK .ARJ .SQZ .UC2 .HAP .RAR it
// contains; null for none.
const char* create_type_of(const char* name);

// The directory and name of the last creation ("C:\DIR\NEW.ZIP"), empty
// before the first.
extern char creation_path[80];

// F7 in the archive browser's key table (and so for the directory
// browser's F7 and the "no matching files" box).
void create_archive_bind();
