// What TRUX changes in archive files itself: a ZIP file's archive comment
// taken out of its end record, and (with the ARJ archiver) an ARJ file's
// comments; the newest member's date and time for the archive's own.
#include <cstring>
#include <vector>

#include "browser/archive_ops.h"
#include "browser/archiver_launch.h"
#include "browser/command_builder.h"
#include "browser/operation_context.h"
#include "browser/ops_common.h"
#include "archive/member_table.h"
#include "exec/run_program.h"
#include "pc/dos/dos_files.h"

namespace {

constexpr uint32_t kEndRecordSize = 22;
// The end record's comment is at most 65535 bytes long.
constexpr uint32_t kLongestTail = kEndRecordSize + 0xFFFF;

uint16_t le16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads `count` bytes at `offset` of an open file.
bool read_at(uint16_t h, uint32_t offset, uint8_t* out, uint32_t count) {
    uint32_t pos = 0;
    if (dos_seek(h, static_cast<int32_t>(offset), 0, pos) != 0 || pos != offset) return false;
    while (count > 0) {
        uint16_t chunk = static_cast<uint16_t>(count > 0x8000 ? 0x8000 : count);
        uint16_t got = 0;
        if (dos_read(h, out, chunk, got) != 0 || got != chunk) return false;
        out += chunk;
        count -= chunk;
    }
    return true;
}

// The end record is the one whose comment runs exactly to the end of the
// file: a comment may itself hold the record's signature, and the first one
// found from the end is then the comment's, not the record's.
int32_t find_end_record(const std::vector<uint8_t>& tail) {
    if (tail.size() < kEndRecordSize) return -1;
    for (size_t p = tail.size() - kEndRecordSize + 1; p-- > 0;) {
        const uint8_t* r = tail.data() + p;
        if (r[0] != 0x50 || r[1] != 0x4B || r[2] != 0x05 || r[3] != 0x06) continue;
        if (p + kEndRecordSize + le16_at(r + 20) == tail.size()) return static_cast<int32_t>(p);
    }
    return -1;
}

int remove_in_open_file(uint16_t h) {
    uint32_t length = 0;
    if (dos_seek(h, 0, 2, length) != 0) return 1;
    uint32_t tail_size = length < kLongestTail ? length : kLongestTail;
    uint32_t tail_start = length - tail_size;
    std::vector<uint8_t> tail(tail_size);
    if (!read_at(h, tail_start, tail.data(), tail_size)) return 1;
    int32_t at = find_end_record(tail);
    if (at < 0) return 1;
    uint32_t record = tail_start + static_cast<uint32_t>(at);
    if (le16_at(tail.data() + at + 20) == 0) return 0;
    uint32_t pos = 0;
    static const uint8_t zero[2] = {0, 0};
    uint16_t done = 0;
    if (dos_seek(h, static_cast<int32_t>(record + 20), 0, pos) != 0 || dos_write(h, zero, 2, done) != 0 || done != 2)
        return 1;
    // Writing nothing at the record's end cuts the file there.
    if (dos_seek(h, static_cast<int32_t>(record + kEndRecordSize), 0, pos) != 0 || dos_write(h, zero, 0, done) != 0)
        return 1;
    return 0;
}

}  // namespace

int zip_remove_comment(const char* path) {
    uint16_t h = 0;
    if (dos_open(path, 2, h) != 0) return 1;
    uint16_t time = 0, date = 0;
    bool stamped = dos_get_file_time(h, time, date) == 0;
    int status = remove_in_open_file(h);
    if (stamped && dos_set_file_time(h, time, date) != 0) status = 1;
    if (dos_close(h) != 0) status = 1;
    return status;
}

bool newest_member_stamp(uint16_t& date, uint16_t& time) {
    if (members.count() <= 0) return false;
    date = members[0].date;
    time = members[0].time;
    for (int i = 1; i < members.count(); ++i) {
        uint16_t d = members[i].date, t = members[i].time;
        if (d > date || (d == date && t > time)) {
            date = d;
            time = t;
        }
    }
    return true;
}

int arj_remove_comments(const char* path) {
    OtherDefinition arj("ARJ");
    op_context.command = " C ";
    op_context.option1 = " -zNUL -jzNUL ";
    op_set_work();
    build_command(path, nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    return run_add(SETUP_CLEAR);
}
