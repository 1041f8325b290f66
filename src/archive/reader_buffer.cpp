#include "archive/readers.h"

#include "pc/dos/dos_memory.h"
#include "pc/machine.h"

FarPtr reader_buffer;

namespace {
uint32_t buffer_boot = 0;
}

bool reader_buffer_init() {
    // A boot clears the PC's memory, so a buffer from an earlier boot is gone.
    if (!reader_buffer.is_null() && buffer_boot == pc::boot_count()) return true;
    reader_buffer = dos_farcalloc(kReaderBufferSize);
    buffer_boot = pc::boot_count();
    return !reader_buffer.is_null();
}
