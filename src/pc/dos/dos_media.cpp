#include "pc/dos/dos_media.h"

#include <sys/stat.h>

#include <string>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/host_fs.h"

using namespace pc::dosfs;

uint16_t dos_get_serial(uint8_t drive, uint32_t& serial) {
    serial = 0;
    int d = drive == 0 ? current_drive : drive - 1;
    if (d >= kDrives) return fail(DOSERR_INVALID_DRIVE);
    if (uint16_t e = drive_ready(d, false)) return e;
    // FNV-1a over the root directory's device and inode numbers, or over
    // the drive's letter and root when it has no host directory.
    std::string key(1, static_cast<char>('A' + d));
    struct stat st;
    if (hostfs::stat(drives[d].root, st) == 0) {
        uint64_t ids[2] = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        key.assign(reinterpret_cast<const char*>(ids), sizeof ids);
    } else {
        key += drives[d].root;
    }
    uint32_t h = 2166136261u;
    for (unsigned char c : key) {
        h ^= c;
        h *= 16777619u;
    }
    serial = h;
    return 0;
}
