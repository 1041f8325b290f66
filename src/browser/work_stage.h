// Where the archive operations put files for a while: the stage, one
// directory inside the work directory that an operation makes afresh and
// removes when it ends (the copies of nested archives live beside it in the
// work directory and are never touched), and the archive guard, which keeps
// a copy of an archive while an operation of several archiver runs changes
// it, so that a failure at any step (or the program ending meanwhile) puts
// the archive back as it was.
#pragma once

#include <cstdint>
#include <string>

// The stage's DOS path: the work directory's subdirectory STAGE.
std::string stage_dir();
// Removes whatever an earlier operation left there and makes the stage
// empty. False (reported) when it cannot be made.
bool stage_make();
// Removes the stage with everything in it. The current drive and
// directory stay as they were.
void stage_remove();

// Copies the file `from` to `to` (replaced when it exists) with its date,
// time and attributes. False, with `to` removed, when it fails.
bool copy_dos_file(const char* from, const char* to);

// The DOS date and time of a file; false when it does not open.
bool file_stamp(const char* path, uint16_t& date, uint16_t& time);
// Sets them; false when the file does not open for writing.
bool set_file_stamp(const char* path, uint16_t date, uint16_t time);

// Keeps `archive` as it is now (a copy beside the stage in the work
// directory, or the note that it does not exist) until commit(). Without a commit the destructor puts it
// back: the copy over the archive with its date and time, or the archive
// removed when there was none. One guard is open at a time; while it is,
// the program's end puts the archive back too, before the work directory
// goes.
class ArchiveGuard {
public:
    explicit ArchiveGuard(const char* archive);
    ~ArchiveGuard();
    ArchiveGuard(const ArchiveGuard&) = delete;
    ArchiveGuard& operator=(const ArchiveGuard&) = delete;
    // The copy could not be made (reported): the operation must not start.
    bool failed() const { return failed_; }
    void commit();

private:
    bool failed_ = false;
};

// Puts back the archive of an open guard (the exit routine's part).
void archive_guard_restore_pending();
