// trux-expand (also installed as expand.exe, the name TRUX looks for): the
// expander of Windows-compressed files, over msexpand.
//
//   trux-expand SOURCE DESTINATION
//
// The source is an SZDD file ("SETUP.TX_"); the destination is written
// whole or not at all: msexpand writes a file beside it, which replaces the
// destination only when it has the length the source's header names
// (msexpand reports a cut-short source as success). KWAJ files have no
// Linux expander and are refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "lib/adapter.h"
#include "lib/files.h"
#include "lib/names.h"
#include "lib/new_file.h"
#include "lib/spawn.h"

using namespace adapt;

int main(int argc, char** argv) {
    set_program(argv[0]);
    if (argc != 3) return fail("usage: " + program() + " SOURCE DESTINATION");
    std::string source = absolute(host_path(argv[1]));
    std::string dest = absolute(host_path(argv[2]));
    // The destination is the target directory and the member's name; a
    // name that climbs out of the directory is refused.
    std::string given = "/" + to_slash(argv[2]) + "/";
    if (given.find("/../") != std::string::npos) return fail(std::string(argv[2]) + ": leaves its directory");
    if (is_directory(dest)) return fail(dest + " is a directory");

    unsigned char head[14] = {};
    std::ifstream in(source, std::ios::binary);
    if (!in) return fail("cannot open " + source);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.gcount() < 4) return fail(source + " is not a compressed file");
    if (std::string(reinterpret_cast<char*>(head), 4) == "KWAJ")
        return fail(source + ": KWAJ-compressed files cannot be expanded here");
    static const unsigned char szdd[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
    if (in.gcount() < 14 || std::string(reinterpret_cast<char*>(head), 8) != std::string(reinterpret_cast<const char*>(szdd), 8))
        return fail(source + " is not an SZDD-compressed file");
    uint32_t length = static_cast<uint32_t>(head[10]) | (static_cast<uint32_t>(head[11]) << 8) |
                      (static_cast<uint32_t>(head[12]) << 16) | (static_cast<uint32_t>(head[13]) << 24);

    // The expanded data goes to a new file beside the destination first.
    NewFile part(dest);
    if (!part.ok()) return kFailed;
    Run r;
    r.argv = {"msexpand"};
    r.stdin_path = source;
    r.stdout_path = part.path();
    int status = run(r);
    struct stat st;
    if (status == 0 && (stat(part.path().c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != length)) {
        note(source + " is damaged: it expands to fewer bytes than it says");
        status = kFailed;
    }
    if (status == 0 && !part.put_in_place(0666)) status = kFailed;
    return status;
}
