#include "archive/read_archive.h"

#include "archive/member_table.h"
#include "archive/readers.h"
#include "pc/dos/dos_memory.h"

int read_archive(const char* path, int kind) {
    clear_dir_names();
    switch (kind) {
        case 'z': return read_zip(path, data_offset);
        case 'x': return read_zip_backup(path, data_offset);
        case 'r': {
            // The ARJ reader takes an offset of 1 as a request to search;
            // it finds the first header itself when reading.
            uint32_t offset = 0;
            return read_arj(path, offset);
        }
        case 'a': case 'k': return read_arc_pak(path, data_offset);
        case 'o': return read_zoo(path, data_offset);
        case 'h': return read_hap(path, data_offset);
        case 'w': return read_ms_compressed(path);
        case 'l': return read_lzh(path, data_offset);
        case 'q': return read_rar(path, data_offset);
        case 's': return read_sqz(path, data_offset);
        default: return READ_STRUCTURE;
    }
}

bool read_archive_tables(int capacity, int dir_slots) {
    if (capacity < 3 || capacity > 32767) return false;
    if (dir_slots < 10) dir_slots = 10;
    FarPtr table = dos_farcalloc(static_cast<uint32_t>(capacity + 2) * sizeof(MemberRecord));
    if (table.is_null()) return false;
    FarPtr names = dos_farcalloc(static_cast<uint32_t>(dir_slots) * kDirNameSlotSize);
    if (names.is_null()) {
        dos_farfree(table);
        return false;
    }
    members.base = table;
    members.capacity = static_cast<int16_t>(capacity);
    members.last_index = -1;
    members.table_full = 0;
    dir_names.base = names;
    dir_names.slots = dir_slots;
    return true;
}
