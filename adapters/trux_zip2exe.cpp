// trux-zip2exe: the ZIP self-extractor maker, over Info-ZIP's unzipsfx
// stub and zip.
//
//   trux-zip2exe [SWITCH...] ARCHIVE
//
// The ZIP definitions' switches before the archive (a path option such
// as -j) mean nothing to the maker and are passed over; TRUX hands every
// archive as an absolute path, so no archive name begins with "-".
// Makes NAME.EXE beside NAME.ZIP: the stub, the archive after it, and the
// archive's offsets moved on by the stub's length (zip -A), so that the
// file runs on this host and extracts itself, and any ZIP reader still
// finds its members. The archive is left as it was. An existing NAME.EXE
// is replaced only when the user says so; a failed run leaves none.
#include <string>

#include "lib/adapter.h"
#include "lib/files.h"
#include "lib/names.h"
#include "lib/new_file.h"
#include "lib/spawn.h"

using namespace adapt;

int main(int argc, char** argv) {
    set_program(argv[0]);
    std::string named;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        if (!named.empty()) return fail("usage: " + program() + " [SWITCH...] ARCHIVE");
        named = argv[i];
    }
    if (named.empty()) return fail("usage: " + program() + " [SWITCH...] ARCHIVE");
    std::string archive = absolute(archive_path(named));
    if (!is_regular(archive)) return fail(archive + " not found");
    std::string stub = find_on_path("unzipsfx");
    if (stub.empty()) return fail("unzipsfx (Info-ZIP's self-extractor stub) is not installed");

    std::string target = program_name_for(archive);
    if (same_file(target, archive)) return fail(archive + " is already a program file");
    if (is_directory(target)) return fail(target + " is a directory");
    if (!may_replace(target)) return fail(target + " is left as it was");

    NewFile out(target);
    if (!out.ok()) return kFailed;
    if (!append_file(out.fd(), stub) || !append_file(out.fd(), archive)) return fail("cannot write " + target);
    Run r;
    r.argv = {"zip", "-q", "-A", out.path()};
    int status = run(r);
    if (status != 0) return fail(archive + " is not a ZIP archive zip can adjust (zip status " + std::to_string(status) + ")");
    return out.put_in_place(0777) ? 0 : kFailed;
}
