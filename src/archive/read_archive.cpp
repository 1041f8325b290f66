/*
 * Dispatches a directory read through the kind's format entry and allocates the two DOS memory
 * tables that reads fill, which must exist before members are appended.
 */
#include "archive/read_archive.h"

#include "archive/formats.h"
#include "archive/member_table.h"
#include "pc/dos/dos_memory.h"

int read_archive(const char* path, int kind) {
    clear_dir_names();
    const ArchiveFormat* format = archive_format(kind);
    if (!format || !format->read) return READ_STRUCTURE;
    return format->read(path, data_offset);
}

bool read_archive_tables(int capacity, int dir_slots) {
    // 32767 is the largest capacity the int16_t field holds; 32768 would be stored as negative.
    if (capacity < 3 || capacity > 32767) return false;
    if (dir_slots < 10) dir_slots = 10;
    FarPtr table = dos_farcalloc(static_cast<uint32_t>(capacity + 2) * sizeof(MemberRecord));
    if (table.is_null()) return false;
    FarPtr names = dos_farcalloc(static_cast<uint32_t>(dir_slots) * kDirNameSlotSize);
    if (names.is_null()) {
        dos_farfree(table);
        return false;
    }
    // The globals change only once both blocks exist, so a failed call leaves the previous tables
    // in place.
    members.base = table;
    members.capacity = static_cast<int16_t>(capacity);
    members.last_index = -1;
    members.table_full = 0;
    dir_names.base = names;
    dir_names.slots = dir_slots;
    return true;
}
