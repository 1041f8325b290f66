#include "archive/readers.h"

#include "pc/dos/dos_memory.h"
#include "pc/machine.h"

FarPtr reader_buffer;

namespace {
// A boot clears the PC's memory, so a buffer from an earlier boot is gone.
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { reader_buffer = FarPtr(); });
}  // namespace

bool reader_buffer_init() {
    if (!reader_buffer.is_null()) return true;
    reader_buffer = dos_farcalloc(kReaderBufferSize);
    return !reader_buffer.is_null();
}
