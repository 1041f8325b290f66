// The comments of a clean archive removed after a virus scan (the
// directory browser's Ctrl-Z).
#pragma once

// A ZIP file (TRUX edits it itself) or an ARJ file (through the ARJ
// archiver) at `path` without its comments; other files are left alone.
void strip_archive_comments(const char* path);
