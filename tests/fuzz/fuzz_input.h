// What the fuzz targets share: a machine whose drive M: is held in memory,
// and each input written there as a file through the DOS file services, so
// that the code under test reads it as it reads any file and no host file
// is made, read or changed by another program meanwhile.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "pc/dos/dos_files.h"
#include "pc/machine.h"

// A fresh headless machine with M: an empty drive in memory.
inline void boot_with_memory_drive() {
    pc::Settings s;
    s.drives['M' - 'A'] = ":memory:";
    pc::boot_for_tests(s);
}

// The input as the DOS file `path` (made anew, or truncated).
inline void put_input(const char* path, const uint8_t* data, size_t size) {
    uint16_t h = 0;
    if (dos_create(path, 0, h) != 0) std::abort();
    while (size > 0) {
        uint16_t n = static_cast<uint16_t>(size < 0x8000 ? size : 0x8000), done = 0;
        if (dos_write(h, data, n, done) != 0 || done != n) std::abort();
        data += n;
        size -= n;
    }
    if (dos_close(h) != 0) std::abort();
}
