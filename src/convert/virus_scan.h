// Virus scanning through the configured scanner (program "#" parameters):
// an archive is tested with its own archiver first, its executable members
// (or all of them) are extracted into a scan directory in the work
// directory and scanned there, and the archives among them are opened in
// turn, level after level, so that programs inside nested archives are
// scanned too. Results go to the screen, or into the scan log (TRUXLOG)
// while it is open.
#pragma once

// What a scan answers.
enum ScanResult {
    SCAN_CLEAN = 0,       // scanned, nothing found
    SCAN_FINDING = 1,     // an error, or the scanner reported something
    SCAN_CANCELLED = 2,   // Esc
};

// The directory browser's key that also strips the comments of clean ZIP
// and ARJ files (Ctrl-Z).
constexpr int kScanAndStripComments = 0x1A;

// Opens the scan log named by TRUXLOG for appending (closing one that is
// open), headed by the date and time and, with `directory`, the directory
// scanned. Without TRUXLOG, or when it does not open, no log is open.
void open_scan_log(const char* directory);
void close_scan_log();
bool scan_log_open();

// Runs the scanner over `target` (a directory or a file) with the screen
// setup of run_program: 0 when it found nothing.
int run_scanner(const char* target, int setup);

// Scans the archive `path` (a full DOS path). `name` is given by the
// directory browser (the file's name; the file is then `path`), null for
// the archive browser's open archive, whose tagged members are then the
// ones scanned. `setup` is passed to the scanner run. A ScanResult.
int scan_archive(const char* path, const char* name, int setup);

// The directory browser's scan of one tagged file at `path`: scan_archive
// with setup 0, the log told about a cancelled scan or a finding; with
// `mode` kScanAndStripComments a clean ZIP or ARJ file loses its comment.
// 0, or SCAN_CANCELLED.
int scan_file(const char* path, int mode);

// The archive browser's Alt-Z: the open archive scanned (setup 100), the
// current definition put back afterwards. A browser result.
int scan_open_archive();

// The directory browser's Alt-S: the directory `path` scanned as it is,
// the log open around it. A ScanResult.
int scan_directory(const char* path);
