// Files an adapter makes beside the user's: made whole or not at all.
//
// The work goes to a new file of the adapter's own in the destination's
// directory; only when it succeeded does that file take the destination's
// name, so an existing file is never half replaced and a failed run leaves
// nothing behind.
#pragma once

#include <sys/types.h>

#include <string>

namespace adapt {

class NewFile {
public:
    explicit NewFile(const std::string& destination);
    ~NewFile();   // removes the work file unless it was put in place
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The work file, an absolute path (so no tool takes it for an option).
    const std::string& path() const { return work_; }
    // Closes the work file, gives it `mode` less the umask and the
    // destination's name. False (and a note) when that fails.
    bool put_in_place(mode_t mode);

private:
    std::string destination_, work_;
    int fd_ = -1;
    bool placed_ = false;
};

// Appends the whole file `from` to the open file `to`. False when it
// cannot be read or written whole.
bool append_file(int to, const std::string& from);

// The program file made from ARCHIVE: NAME.EXE beside NAME.EXT (or NAME),
// the extension in the case of the archive's.
std::string program_name_for(const std::string& archive);

// The name a new file `name` gets in `dir`: an existing file whose name
// differs only in case is that file (the DOS side sees one name for both).
std::string spelling_in(const std::string& dir, const std::string& name);

// True when `path` does not exist, or exists and the user answers yes to
// "PATH exists. Overwrite? (y/n)". The end of the input is no.
bool may_replace(const std::string& path);

}  // namespace adapt
