// trux-pkzipfix (also installed as pkzipfix.exe, the name TRUX looks for):
// the ZIP repairer, over zip -FF.
//
//   pkzipfix.exe ARCHIVE
//
// Salvages what it can of a damaged ZIP into PKFIXED.ZIP in the current
// directory, as the DOS program does, from the local headers whatever the
// central directory says; the damaged archive is left as it was. zip asks
// whether the archive is a single-disk one when its end record is gone;
// the answer is yes, and any question about other disks of a set ends the
// run (zip asks those again forever once its input has ended). The status
// is non-zero when nothing could be recovered: zip reports an empty result
// as success.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/adapter.h"
#include "lib/files.h"
#include "lib/names.h"
#include "lib/new_file.h"
#include "lib/spawn.h"
#include "lib/temp_files.h"

using namespace adapt;

namespace {

// The entry count of the end record nearest the end of a ZIP, or -1 when
// there is none.
long members_in(const std::string& zip) {
    int fd = open(zip.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    long count = -1;
    if (fstat(fd, &st) == 0 && st.st_size >= 22) {
        off_t start = st.st_size > 65557 ? st.st_size - 65557 : 0;
        std::string tail(static_cast<size_t>(st.st_size - start), '\0');
        if (pread(fd, tail.data(), tail.size(), start) == static_cast<ssize_t>(tail.size())) {
            for (size_t i = tail.size() - 22 + 1; i-- > 0;) {
                if (tail.compare(i, 4, "PK\x05\x06") == 0) {
                    count = static_cast<unsigned char>(tail[i + 10]) | (static_cast<unsigned char>(tail[i + 11]) << 8);
                    break;
                }
            }
        }
    }
    close(fd);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    set_program(argv[0]);
    if (argc != 2 || argv[1][0] == '-') return fail("usage: " + program() + " ARCHIVE");
    std::string archive = absolute(archive_path(argv[1]));
    if (!is_regular(archive)) return fail(archive + " not found");
    struct stat st;
    if (stat(archive.c_str(), &st) != 0) return fail("cannot read " + archive);

    std::string target = spelling_in(absolute("."), "PKFIXED.ZIP");
    if (same_file(target, archive)) return fail(archive + " would be written over itself: rename it first");
    if (is_directory(target)) return fail(target + " is a directory");
    if (!may_replace(target)) return fail(target + " is left as it was");

    TempDir answers_dir;
    if (!answers_dir.ok()) return fail("cannot make a temporary directory");
    std::string answers = answers_dir.path() + "/answers";
    if (FILE* f = std::fopen(answers.c_str(), "w")) {
        std::fputs("y\nq\n", f);
        std::fclose(f);
    } else {
        return fail("cannot write " + answers);
    }

    NewFile out(target);
    if (!out.ok()) return kFailed;
    ExtensionGuard named(archive, ".zip");   // zip would look for ARCHIVE.zip
    if (!named.ok()) return kFailed;
    Run r;
    r.argv = {"zip", "-FF", named.path(), "--out", out.path()};
    r.stdin_path = answers;
    int status = run(r);
    if (status != 0) return fail("nothing repaired (zip status " + std::to_string(status) + ")");
    long members = members_in(out.path());
    if (members == 0) return fail("no member of " + archive + " could be recovered");
    if (members < 0) return fail("zip left no archive");
    if (!out.put_in_place(st.st_mode & 0666)) return kFailed;
    std::printf("%s: %ld member(s) recovered into %s\n", program().c_str(), members, base_name(target).c_str());
    return 0;
}
