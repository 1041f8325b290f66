// Turning a self-extracting program back into the archive it carries: the
// archive part is copied out into a file of the archive's own extension
// beside the program, and for ZIP its offsets are corrected.
#pragma once

// The archive browser's "Convert SFX back to normal" (Ctrl-V) on the
// archive it shows. Reports in message boxes; the program is left as it
// was, and a copy that failed is removed. Returns a browser result.
int unwrap_sfx();

// The same for the program at `path` (a full DOS path).
int unwrap_sfx_file(const char* path);
