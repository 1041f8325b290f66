// The archive browser's main loop: opens the start-up specification (the
// directory browser for a mask, the archive for a file), reads and shows
// the archive, and runs the key loop until the program ends. It never
// returns; every way out is the exit routine.
#pragma once

[[noreturn]] void browser_main_loop();

// The first two steps of starting over, on a specification buffer of 84
// bytes: a specification that names no existing file gets the default
// extension when that makes one, else a drive-relative path is made
// absolute and a name without ".", "*" and "?" is taken as a directory;
// then its missing parts are filled in (current drive and directory,
// default mask name and extension) and, unless it names an existing file,
// it is rebuilt from them.
void browser_complete_spec(char* spec);

// Whether starting over with `spec` runs the directory browser (a
// wildcard, or the archives-only mask "$.$") rather than opening a file.
bool browser_spec_is_mask(const char* spec);
