// Temporary directories and files of names. A file of names, one a line,
// serves tools that read their names from standard input (zip -@), so that
// no name is ever an argument that could look like an option and no command
// line grows too long.
#pragma once

#include <string>
#include <vector>

namespace adapt {

// A new empty directory under the host's temporary directory, removed with
// what it holds by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    bool ok() const { return !dir_.empty(); }
    const std::string& path() const { return dir_; }

private:
    std::string dir_;
};

class NameFile {
public:
    // Names holding a line end cannot be written; they are reported and
    // left out.
    explicit NameFile(const std::vector<std::string>& names);
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
};

}  // namespace adapt
