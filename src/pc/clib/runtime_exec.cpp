// The run-time library's program starting: system() and spawn() over DOS
// EXEC, as the DOS library does it.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "pc/dos/dos_exec.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/dos/program_search.h"
#include "pc/clib/runtime.h"

namespace {

// Set only on failure and not cleared by success, so it means something only straight after a -1.
int last_errno = 0;

int fail_with(int err) {
    last_errno = err;
    return -1;
}

int errno_of(uint16_t dos_error) {
    switch (dos_error) {
    case DOSERR_FILE_NOT_FOUND:
    case DOSERR_PATH_NOT_FOUND:
    case DOSERR_INVALID_DRIVE: return ENOENT;
    case DOSERR_INSUFFICIENT_MEMORY: return ENOMEM;
    case DOSERR_BAD_ENVIRONMENT: return E2BIG;
    case DOSERR_BAD_FORMAT: return ENOEXEC;
    default: return EACCES;
    }
}

// Hands over the live environment, so the child sees earlier rt_putenv changes. DOS puts the way
// the child ended in the high byte; the mask keeps the exit code, so 0x0103 gives 3. A result of 0
// to 255 cannot be mistaken for the -1 of a failed start.
int run(const std::string& program, const std::string& tail) {
    if (uint16_t e = pc::exec_program(program, tail, &rt_environ())) return fail_with(errno_of(e));
    return dos_get_return_code() & 0xFF;
}

}  // namespace

int rt_system(const char* command) {
    const char* comspec = rt_getenv("COMSPEC");
    if (!command) {
        if (!comspec) return 0;
        std::string host = pc::host_path_of(comspec);
        struct stat st;
        // The query answers 1 only for a regular file, not a directory, and leaves last_errno
        // alone.
        return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
    }
    if (!comspec || !*comspec) return fail_with(ENOENT);
    return run(comspec, std::string("/c ") + command);
}

int rt_spawn(const char* program, const char* argument_text) {
    if (!program || !*program) return fail_with(ENOENT);
    pc::FoundProgram found;
    if (!pc::program_search(program, rt_getenv("PATH"), found)) return fail_with(ENOENT);
    std::string tail;
    // The tail starts with the blank that parts it from the program name: "a b" becomes " a b".
    // Without arguments it stays empty.
    if (argument_text && *argument_text) tail = std::string(" ") + argument_text;
    return run(found.dos_path, tail);
}

int rt_errno() { return last_errno; }
