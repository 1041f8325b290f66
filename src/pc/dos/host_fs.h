// The host file system as the DOS file services see it: the host's own
// calls for a drive on a host directory, and a tree held in memory for a
// drive mapped to memory (PC_DRIVE_x=:memory:), for tests and fuzzing that
// must not touch the host's files or see other programs' changes there.
//
// Each call has the meaning and the errno of the host call it is named
// after, so that the services above (aliases, cached listings, handles,
// searches) work unchanged on either kind of drive. A memory drive's host
// paths lie under /dev/null, which is no directory: a memory path that
// reached the host by mistake (a program run by the command processor, a
// path shown to a host tool) names nothing there, and nothing can be made
// under it. Programs cannot run from a memory drive for the same reason.
// Nothing outside src/pc/dos includes this.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pc::dosfs::hostfs {

// The drive-map value that stands for a memory drive.
constexpr const char* kMemorySetting = ":memory:";

// The host path of the root of drive `letter`'s memory tree, made afresh
// and empty (what the tree held before is dropped; open handles keep the
// files they hold until they are closed).
std::string new_memory_root(char letter);
bool is_memory(const std::string& path);
// The bytes the files of the memory tree holding `path` take.
unsigned long long memory_bytes(const std::string& path);

int stat(const std::string& path, struct stat& st);
int lstat(const std::string& path, struct stat& st);   // memory trees hold no links
// open(2) flags: O_RDONLY, O_WRONLY, O_RDWR, O_CREAT, O_EXCL and O_TRUNC
// count in a memory tree; the others are the host's business.
int open(const std::string& path, int flags, mode_t mode);
int close(int fd);
ssize_t pread(int fd, void* buf, size_t n, off_t at);
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at);
int fstat(int fd, struct stat& st);
int ftruncate(int fd, off_t size);
int futimens(int fd, const struct timespec times[2]);
int fchmod(int fd, mode_t mode);
// Clears O_NONBLOCK (a host file opened without blocking, so that a FIFO
// could not hang the open).
void set_blocking(int fd);
int mkdir(const std::string& path, mode_t mode);
int rmdir(const std::string& path);
int unlink(const std::string& path);
int rename(const std::string& from, const std::string& to);
int chmod(const std::string& path, mode_t mode);
// The names of a directory ("." and ".." left out) with their d_type.
bool read_dir(const std::string& path, std::vector<std::pair<std::string, uint8_t>>& out);

}  // namespace pc::dosfs::hostfs
