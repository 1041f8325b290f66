// Converting an archive to another format through the external archivers:
// the source is unpacked into a directory of the work directory (and the
// archives among its files, on request, converted as well), the files are
// packed into the new archive with the target's archiver, the new archive
// is tested, dated like the source and put beside it, and the source may
// be deleted.
#pragma once

#include <cstdint>

// Who converts: the archive browser on its open archive, the directory
// browser on its tagged files, on its highlighted file.
enum ConvertCaller {
    CONVERT_ARCHIVE_BROWSER = 0,
    CONVERT_TAGGED = 22,
    CONVERT_HIGHLIGHTED = 303,
};

// The sum of (new length - old length) over the archives converted since
// it was last set to 0.
extern int32_t size_change_total;

// Converts the archive `source` (a full DOS path) to the type `target`
// ("ARJ", "ZIP" ...). `delete_answer` 'Y' deletes the source after a good
// conversion into another extension, Esc (0x1B) cancels at once;
// `retain_label` 'Y' passes the volume-label switches on; `nested` 'N'
// leaves the archives among the source's files as they are. Every
// failure is reported in a message box and leaves the user's files as
// they were. For the browsers' own calls the size change is shown on the
// status line.
void convert_archive(const char* source, const char* target, int delete_answer, int caller, int retain_label,
                     int nested);

// Whether archives of the type can be written here: ZOO and RAR have only
// readers on this system (their adapters refuse to write), so they are no
// conversion targets.
bool convert_target_writable(const char* type_name);

// The pick list of the conversion targets: the configured types that can
// be written, under "Highlight the type of compressed file to convert to"
// / "and press the Enter key.". The chosen type name into `out` (4 bytes);
// false on Esc (or when there is nothing to choose).
bool convert_pick_target(char* out);

// "New file(s) are N bytes larger" / "... smaller" for the size-change
// total, into `out`.
void size_report_text(char* out, int size);

// The archive browser's "Convert to another format": the target, the
// nested question, then the conversion of the open archive (never
// deleted). Returns a browser result.
int convert_dialog();
