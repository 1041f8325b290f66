#include "convert/strip_comments.h"

#include "archive/zip_records.h"
#include "browser/archiver_launch.h"
#include "browser/command_builder.h"
#include "browser/operation_context.h"
#include "config/archivers.h"
#include "exec/run_program.h"
#include "pc/dos/dos_files.h"
#include "ui/strings.h"

namespace {

// The end record's comment length becomes 0 and the file ends where the
// comment began; the file's date and time stay.
void zip_strip(const char* path) {
    uint16_t h = 0;
    if (dos_open(path, OPEN_READWRITE, h) != 0) return;
    uint16_t time = 0, date = 0;
    bool stamped = dos_get_file_time(h, time, date) == 0;
    uint32_t length = 0;
    int64_t end = dos_seek(h, 0, SEEK_FROM_END, length) == 0 ? zip::find_end_record(h, length) : -1;
    zip::EndRecord rec;
    uint32_t at = 0;
    uint16_t got = 0;
    if (end >= 0 && dos_seek(h, static_cast<int32_t>(end + 4), SEEK_FROM_START, at) == 0 &&
        dos_read(h, &rec, sizeof rec, got) == 0 && got == sizeof rec && rec.comment_length != 0) {
        rec.comment_length = 0;
        uint16_t done = 0;
        if (dos_seek(h, static_cast<int32_t>(end + 4), SEEK_FROM_START, at) == 0 &&
            dos_write(h, &rec, sizeof rec, done) == 0 && done == sizeof rec)
            (void)dos_write(h, &rec, 0, done);   // the file ends after the record; a longer one still lists
    }
    if (stamped) (void)dos_set_file_time(h, time, date);   // a new date is no harm to the archive
    (void)dos_close(h);   // the writes are done, or told nothing
}

void arj_strip(const char* path) {
    ArchiverDef saved = CurrentArchiver;
    arc_select_def("ARJ");
    op_context.command = " C ";
    op_context.option1 = " -zNUL -jzNUL ";
    op_set_work();
    build_command(path, nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    run_add(SETUP_CLEAR);
    CurrentArchiver = saved;
}

}  // namespace

void strip_archive_comments(const char* path) {
    if (text_find_nocase(path, ".ZIP")) zip_strip(path);
    else if (text_find_nocase(path, ".ARJ")) arj_strip(path);
}
