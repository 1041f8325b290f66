// DOS file services (INT 21h) over host directories.
//
// Drive letters map to host directories (C: is the host root unless a
// setting says otherwise); each drive has its own current directory. Names
// are looked up without regard to case. A host name that is not a valid 8.3
// name is seen under a short alias (NAME~1.EXT style) that resolves back.
// An alias keeps naming its own host file for the rest of the run (and
// names nothing once that file is gone); a directory read afresh gives the
// same aliases every time. Attributes: directory; read-only
// from the permissions; hidden for names beginning with "."; archive for
// files. A drive that is not mapped, or whose directory is missing, answers
// as an empty drive does: through the critical-error handler (INT 24h,
// "drive not ready"). A drive can also be held in memory, for tests and
// fuzzing that must not touch the host's files.
//
// Every service returns 0 on success or a DOS error code (DosError); the
// code is also kept as the extended error (INT 21h 59h). The results are
// [[nodiscard]]: a caller that goes on without looking says why.
#pragma once

#include <cstdint>
#include <string>

#include "pc/dos/dos_memory.h"
#include "pc/memory.h"

enum DosAttr : uint8_t {
    ATTR_READONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
    // Not a DOS attribute: set in find results for a host symbolic link, so
    // that a tree walk can remove the link itself instead of following it.
    ATTR_LINK = 0x40,
};

enum DosOpenMode : uint8_t {
    OPEN_READ = 0,
    OPEN_WRITE = 1,
    OPEN_READWRITE = 2,
};

enum DosSeek : uint8_t {
    SEEK_FROM_START = 0,
    SEEK_FROM_CURRENT = 1,
    SEEK_FROM_END = 2,
};

// The 43-byte find-first/next record DOS writes at the disk transfer
// address. The first 21 bytes are DOS's own search state.
struct DosFindData {
    uint8_t reserved[21];
    uint8_t attr;
    le16 time;    // DOS packed time
    le16 date;    // DOS packed date
    le32 size;
    char name[13];  // 8.3 name, upper case, NUL-terminated
};
static_assert(sizeof(DosFindData) == 43);

// Drives and directories.
uint8_t dos_get_drive();                                        // 19h: 0 = A
uint8_t dos_set_drive(uint8_t drive);                           // 0Eh: returns the number of drives (LASTDRIVE)
[[nodiscard]] uint16_t dos_get_cwd(uint8_t drive, char* out64); // 47h: drive 0 = default, 1 = A; no drive, no leading "\"
[[nodiscard]] uint16_t dos_chdir(const char* path);             // 3Bh
[[nodiscard]] uint16_t dos_mkdir(const char* path);             // 39h
[[nodiscard]] uint16_t dos_rmdir(const char* path);             // 3Ah
// 36h: free space. Returns 0xFFFF in sectors_per_cluster for an invalid drive
// (as DOS does); the figures are clamped to what 16-bit fields can hold.
void dos_free_space(uint8_t drive, uint16_t& sectors_per_cluster, uint16_t& free_clusters,
                    uint16_t& bytes_per_sector, uint16_t& total_clusters);
// 7303h (extended free space): the same measure in 32-bit counts, so that a
// disk of more than 2 GB is given as it is. False for an invalid drive.
struct DosDiskSpace {
    uint32_t sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, total_clusters = 0;
};
bool dos_disk_space(uint8_t drive, DosDiskSpace& out);
// 0Dh: flush buffers.
void dos_disk_reset();

// Handles.
[[nodiscard]] uint16_t dos_create(const char* path, uint8_t attr, uint16_t& handle);                   // 3Ch
[[nodiscard]] uint16_t dos_create_new(const char* path, uint8_t attr, uint16_t& handle);               // 5Bh
[[nodiscard]] uint16_t dos_open(const char* path, uint8_t mode, uint16_t& handle);                     // 3Dh
[[nodiscard]] uint16_t dos_close(uint16_t handle);                                                     // 3Eh
[[nodiscard]] uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);        // 3Fh
[[nodiscard]] uint16_t dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done); // 40h; count 0 truncates
// 42h: a position before the start (or past 4 GB) is refused with error 25
// (seek error) and the position stays where it was.
[[nodiscard]] uint16_t dos_seek(uint16_t handle, int32_t offset, uint8_t whence, uint32_t& position);
[[nodiscard]] uint16_t dos_dup(uint16_t handle, uint16_t& new_handle);                     // 45h
[[nodiscard]] uint16_t dos_dup2(uint16_t handle, uint16_t target);                         // 46h
[[nodiscard]] uint16_t dos_get_file_time(uint16_t handle, uint16_t& time, uint16_t& date); // 5700h
[[nodiscard]] uint16_t dos_set_file_time(uint16_t handle, uint16_t time, uint16_t date);   // 5701h
// 4400h: device information word (bit 7 set for a character device).
[[nodiscard]] uint16_t dos_device_info(uint16_t handle, uint16_t& info);

// Names.
[[nodiscard]] uint16_t dos_delete(const char* path);                  // 41h
[[nodiscard]] uint16_t dos_rename(const char* from, const char* to);  // 56h
[[nodiscard]] uint16_t dos_get_attr(const char* path, uint8_t& attr); // 4300h
[[nodiscard]] uint16_t dos_set_attr(const char* path, uint8_t attr);  // 4301h
// 60h: the canonical full DOS path of `path` (upper case, drive, "\"s).
[[nodiscard]] uint16_t dos_truename(const char* path, char* out128);

// Searching, through the disk transfer address.
FarPtr dos_get_dta();                                                  // 2Fh
void dos_set_dta(FarPtr dta);                                          // 1Ah
[[nodiscard]] uint16_t dos_find_first(const char* spec, uint8_t attr); // 4Eh
[[nodiscard]] uint16_t dos_find_next();                                // 4Fh

// 59h: the last error code.
uint16_t dos_extended_error();

namespace pc {

// Host side of the drive map, for the program runner (which must hand host
// paths to host programs) and for the set-up of the model.
//
// The host path a DOS path names (the file need not exist; its directory's
// components are resolved through the aliases). Empty when the drive is not
// mapped.
std::string host_path_of(const char* dos_path);
// The DOS path (full, upper case, aliases where needed) of a host path, or
// empty when no drive maps it. A part that does not exist yet keeps its
// host spelling, so that creating it through this path makes that host name.
std::string dos_path_of_host(const std::string& host_path);
// Maps and unmaps drives at run time (tests, floppies). ":memory:" maps the
// letter to a new, empty directory held in memory (see host_fs.h).
void map_drive(char letter, const std::string& host_dir);
// The size (total and free bytes) a mapped drive reports from now on
// instead of its host file system's, until it is mapped again: a disk of
// any size, for trying what TRUX shows on it.
void set_drive_size(char letter, unsigned long long total_bytes, unsigned long long free_bytes);
// Resets handles, searches, drive map and current directories from the
// settings; the current drive and directory become those of `host_cwd`.
void files_init(const std::string& host_cwd);
// What the file services have asked the host about its directories since
// boot: directories read whole, and directories looked at (whether they
// changed). Name lookups try the likely spellings of a name first and read
// a directory only when those miss, once for the run while it is
// unchanged; a search walks the listing it started with.
struct DirectoryWork {
    unsigned reads = 0;
    unsigned checks = 0;
};
const DirectoryWork& directory_work();
// Installs the DOS kernel's default handlers: INT 24h (answers Fail) and
// INT 29h (console output). Boot calls it once the vectors are reset.
void dos_handlers_install();

}  // namespace pc
