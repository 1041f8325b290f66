#include "pc/dos/dos_media.h"

#include <sys/stat.h>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"

using namespace pc::dosfs;

uint16_t dos_get_serial(uint8_t drive, uint32_t& serial) {
    serial = 0;
    int d = drive == 0 ? current_drive : drive - 1;
    if (d >= kDrives) return fail(DOSERR_INVALID_DRIVE);
    if (uint16_t e = drive_ready(d, false)) return e;
    struct stat st;
    if (stat(drives[d].root.c_str(), &st) != 0) return fail(DOSERR_NOT_READY);
    // FNV-1a over the device and inode numbers.
    uint64_t key[2] = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    uint32_t h = 2166136261u;
    for (uint64_t k : key) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint8_t>(k >> (8 * i));
            h *= 16777619u;
        }
    }
    serial = h;
    return 0;
}
