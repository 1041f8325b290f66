// The host side of the DOS file services, shared by the units that make
// them up (drives and paths, names and directory listings, handles, search,
// directory entries). Nothing outside src/pc includes this.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pc::dosfs {

constexpr int kDrives = 26;
// Longest DOS path the services take; anything longer is "path not found".
constexpr size_t kMaxDosPath = 260;
// The current directory as 47h reports it must fit 64 bytes with its NUL.
constexpr size_t kMaxCwd = 63;

struct Drive {
    std::string root;        // host directory of the drive root; empty = not mapped
    std::string root_real;   // its canonical form, for mapping host paths back
    std::vector<std::string> cwd;   // host names of the current directory, from the root
    // A size the drive reports instead of its host file system's (0 = none).
    unsigned long long fixed_total = 0, fixed_free = 0;
};
extern Drive drives[kDrives];
extern uint8_t current_drive;

// The bytes still free on a drive of a set size (the size less what its
// files take); ~0 for a drive without one.
unsigned long long drive_room_left(int drive);

// Records a failure as the extended error and returns it.
uint16_t fail(uint16_t code);
extern uint16_t last_error;

// ---- names (dos_names.cpp) ----

// A host name DOS can show as it is (upper-cased): DOS characters only,
// ASCII, base 1-8, extension 0-3, one dot at most, not a device name.
bool valid_83(const std::string& host);
// The device a name stands for (base part, any directory, any extension):
// 0 none, else one of DeviceKind.
enum DeviceKind : uint8_t { DEV_NONE = 0, DEV_NUL, DEV_CON, DEV_AUX, DEV_PRN, DEV_CLOCK };
DeviceKind device_of(const std::string& name);
// The printer port a DEV_PRN name stands for: 0 for PRN and LPT1, 1 for
// LPT2, 2 for LPT3.
int printer_port_of(const std::string& name);
// DOS's printer driver: writes the bytes to the port, raising the
// critical error (INT 24h) when the printer does not take them. 0, or the
// error the write returns (83 after Fail; `done` says what went out).
uint16_t printer_write(uint8_t port, const uint8_t* data, uint16_t count, uint16_t& done);
std::string upper_ascii(std::string s);
bool has_wildcard(const std::string& s);
// Whether a DOS-side name may be given to a new host file or directory:
// no wildcards, control characters or characters DOS keeps for paths,
// devices and redirection.
bool creatable_name(const std::string& s);
// The 11-character blank-padded form of a name or pattern ("*" fills its
// field with "?").
void fcb_form(const std::string& name, char out[11]);
bool fcb_match(const char pattern[11], const char name[11]);

struct Entry {
    std::string host;   // the name on the host
    std::string dos;    // what DOS sees; empty when no alias could be made
    uint8_t type = 0;   // DT_* from the directory read
};
struct Listing {
    std::map<std::string, Entry> entries;   // by host name (bytes), which is DOS's directory order here
    // Made when a name is first looked up in the listing (a search needs
    // neither); `indexed` says they are there.
    std::unordered_map<std::string, Entry*> by_dos;
    std::unordered_map<std::string, Entry*> by_fold;   // null: two host names fold alike
    bool indexed = false;
    struct stat stamp;
    // Read well after the directory last changed. A listing read within the
    // timestamp tick of a change may miss a later change in the same tick:
    // it is read again before a search starts and when a name is missed.
    bool trusted = false;
    // Counts the entries added and removed since it was read: a search that
    // holds a place in `entries` goes on from there while this is unchanged.
    uint64_t changes = 0;
};
// The listing of a host directory, read or revalidated (with `fresh`, an
// untrusted listing is read again); null when the directory cannot be read.
std::shared_ptr<Listing> listing_of(const std::string& host_dir, bool fresh = false);
// Whether `l` is still the listing the cache holds for the directory (no
// look at the directory itself).
bool listing_current(const std::string& host_dir, const Listing* l);
// The entry a DOS-side name names in a host directory: an alias handed out
// in this run names its own host file or nothing; else the plain 8.3 names,
// the host name in upper case, in lower case and as given, and a host name
// that differs only in case when just one does. False when none.
//
// The host is asked for the likely spellings first; the directory is read
// (and its listing kept) only when they miss, or when the DOS name of a
// host name that needs an alias is wanted.
enum class Lookup : uint8_t {
    dos_name,   // out.dos is the entry's DOS name
    host,       // only out.host (and out.type) count
    by_host,    // by the exact host name alone, with its DOS name
};
bool lookup(const std::string& host_dir, const std::string& name, Entry& out, Lookup how = Lookup::dos_name);
// After we change a directory, so that it need not be read again: a name
// was removed or added (added with its directory-entry type).
void listing_removed(const std::string& host_dir, const std::string& host_name);
void listing_added(const std::string& host_dir, const std::string& host_name, uint8_t type);
void listing_forget(const std::string& host_dir);
// Drops the cached listings (the disk may have changed); the aliases handed
// out stay with their names.
void listings_clear();
// A new run: no listings and no aliases handed out.
void names_reset();

// ---- drives and paths (dos_drives.cpp) ----

std::string join_host(const std::string& dir, const std::string& name);
std::string host_dir_of(int drive, const std::vector<std::string>& comps);
// True when the drive is mapped to a directory that exists. Otherwise the
// critical-error handler is asked: returns 0 when a retry found the drive
// ready, else the code the service must return.
uint16_t drive_ready(int drive, bool write);

struct Path {
    int drive = 0;
    std::vector<std::string> dir;   // host names of the directory holding `name`
    std::string name;               // final component as given (trailing dots cut)
    bool trailing_sep = false;      // path ended in a separator (name is empty)
    std::string dir_host;           // host path of `dir`
};
// Splits and resolves the directory part of a DOS path (every component but
// the last must be an existing directory). Runs the critical-error path for
// a drive that is not ready.
uint16_t resolve_parent(const char* path, Path& out, bool write = false);
// Resolves a path that names a directory as a whole ("." and ".." allowed
// at the end, trailing separator ignored).
uint16_t resolve_dir(const char* path, int& drive, std::vector<std::string>& comps, bool write = false);
// The DOS form ("A\B", no drive, no leading "\") of host components; a
// component that does not exist is upper-cased, or kept as it is with
// `keep_missing`.
std::string dos_names_of(int drive, const std::vector<std::string>& comps, bool keep_missing = false);

struct Found {
    std::string host;    // full host path
    std::string name;    // host name
    std::string dos;
    bool exists = false;
    bool is_dir = false;   // following links
    bool is_link = false;
    struct stat st {};     // of the target (or of the link when dangling)
};
// Looks the final name up in the resolved directory; f.dos is its DOS name
// only `with_dos_name`.
void find_entry(const Path& p, Found& f, bool with_dos_name = false);
bool stat_entry(const std::string& host, Found& f);

// DOS attributes of an entry (link bit not included).
uint8_t attributes_of(const Found& f, const std::string& host_name);
bool read_only_mode(const struct stat& st);

// Whether a host directory is the current directory of some drive, or
// (holds_current_dir) that or an ancestor of one.
bool is_current_dir(const std::string& host_dir);
bool holds_current_dir(const std::string& host_dir);
// The drive a DOS path names (the current one when it names none); -1 when
// its drive letter is not a letter.
int drive_of_path(const char* path);
// The path without trailing separators, except a root's ("C:\", "\").
std::string without_trailing_sep(const char* path);

// ---- resets (each unit) ----
void handles_reset();
void searches_reset();
// Forgets what the handles have read ahead (the disk may have changed).
void handles_drop_buffers();
// Re-reads of an open file must see what another handle wrote to it.
void handles_file_written(dev_t dev, ino_t ino, int except_sft);

}  // namespace pc::dosfs
