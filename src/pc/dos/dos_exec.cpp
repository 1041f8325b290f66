/*
 * Runs a program as a DOS child: finds it on the host, builds its environment block and PSP, runs
 * it and records how it ended. dos_exec reads its request from guest memory and exec_program takes
 * strings; both go on to exec_core, which hands over to run_command_processor (in this process) or
 * run_host_programs (fork and exec). On either path child_begin comes before the run and child_end
 * after it, which keeps the memory chain, the current PSP and the last return code in step.
 */
#include "pc/dos/dos_exec.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "pc/dos/dos_host.h"
#include "pc/host/backend.h"
#include "pc/host/child_console.h"
#include "pc/host/end_signals.h"
#include "pc/shell/command_processor.h"
#include "pc/shell/command_words.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_kernel.h"
#include "pc/dos/dos_memory.h"
#include "pc/host/host_arguments.h"
#include "pc/machine.h"
#include "pc/dos/program_search.h"

namespace pc {
namespace {

constexpr size_t kMaxEnvironment = 32768;
// With the length byte before it and the CR after it, a full tail takes 128 bytes and ends exactly
// at the PSP's last byte, FFh.
constexpr size_t kMaxTail = 126;

// How the program ended in the high byte, its return code in the low byte, as 4Dh hands them out.
uint16_t last_return = 0;
int nesting = 0;

struct ChildMemory {
    uint16_t psp = 0;
    uint16_t env = 0;
};

// The name DOS 4 and later keep in a block's control block: the program's
// name without its extension.
void name_block(uint16_t seg, const std::string& program) {
    // C:\BIN\EDIT.COM gives EDIT. The control block is the paragraph just below the segment, and a
    // name that fills the field gets no terminating zero.
    size_t cut = program.find_last_of("\\/:");
    std::string base = cut == std::string::npos ? program : program.substr(cut + 1);
    base = dosfs::upper_ascii(base.substr(0, base.find('.')));
    McbHeader* m = mcb_at(static_cast<uint16_t>(seg - 1));
    std::memset(m->name, 0, sizeof m->name);
    std::memcpy(m->name, base.data(), std::min(base.size(), sizeof m->name));
}

// No host program parses its arguments into FCBs, so the child's two are
// blank (default drive, blank name).
void blank_fcb(uint8_t* to) {
    std::memset(to, 0, 16);
    std::memset(to + 1, ' ', 11);
}

// The child's environment copy and its program block with the PSP at its
// start, both owned by the child.
uint16_t child_begin(const std::vector<std::string>& env, const std::string& program, const std::string& tail,
                     uint16_t paras, ChildMemory& m) {
    // Beyond the strings: one byte for the empty string that ends them, two for the count word,
    // then the program's path and its zero. This sum must match what is written below, or the copy
    // runs past the block.
    size_t bytes = 1 + 2 + program.size() + 1;
    for (const auto& e : env) bytes += e.size() + 1;
    if (bytes > kMaxEnvironment) return DOSERR_BAD_ENVIRONMENT;
    uint16_t env_seg = 0, psp = 0;
    if (dos_alloc(static_cast<uint16_t>((bytes + 15) / 16), env_seg)) return DOSERR_INSUFFICIENT_MEMORY;
    if (dos_alloc(paras, psp)) {
        (void)dos_free(env_seg);  // the block was allocated just above
        return DOSERR_INSUFFICIENT_MEMORY;
    }
    // child_free finds a program's memory by owner alone, so both blocks, the PSP's own included,
    // must carry the child's PSP.
    mcb_at(static_cast<uint16_t>(env_seg - 1))->owner = psp;
    mcb_at(static_cast<uint16_t>(psp - 1))->owner = psp;
    name_block(env_seg, program);
    name_block(psp, program);

    // Layout: the strings, an empty string, the word 1, then the program's path. The loop copies
    // the terminating zero of each string too.
    uint8_t* p = at(env_seg, 0);
    for (const auto& e : env) {
        std::memcpy(p, e.c_str(), e.size() + 1);
        p += e.size() + 1;
    }
    *p++ = 0;
    *p++ = 1;
    *p++ = 0;
    std::memcpy(p, program.c_str(), program.size() + 1);

    uint8_t* q = at(psp, 0);
    std::memset(q, 0, 0x100);
    // INT 20h at offset 0, so a jump or near return to the start of the PSP terminates the
    // program.
    q[0] = 0xCD;
    q[1] = 0x20;
    // The first segment past the block, from which a program works out how much memory it has.
    wr16(linear(psp, 0x02), static_cast<uint16_t>(psp + paras));
    // The terminate, Ctrl-C and critical-error vectors as they stand at the start of the child.
    wr32(linear(psp, 0x0A), dos_get_vector(0x22).raw());
    wr32(linear(psp, 0x0E), dos_get_vector(0x23).raw());
    wr32(linear(psp, 0x12), dos_get_vector(0x24).raw());
    // The current PSP is still the parent's here; the caller switches to the child's later.
    wr16(linear(psp, 0x16), dos_get_psp());
    // A handle table of 20 entries, all marked closed; offset 32h holds its size.
    std::memset(q + 0x18, 0xFF, 20);
    wr16(linear(psp, 0x2C), env_seg);
    wr16(linear(psp, 0x32), 20);
    // INT 21h followed by RETF, the DOS entry a program can reach by a far call.
    q[0x50] = 0xCD;
    q[0x51] = 0x21;
    q[0x52] = 0xCB;
    blank_fcb(q + 0x5C);
    blank_fcb(q + 0x6C);
    // Cut to what fits, then at the first CR, since the CR ends the tail: 200 characters with no
    // CR are stored as 126.
    size_t n = std::min(tail.size(), kMaxTail);
    size_t cr = tail.find('\r');
    if (cr != std::string::npos && cr < n) n = cr;
    q[0x80] = static_cast<uint8_t>(n);
    std::memcpy(q + 0x81, tail.data(), n);
    q[0x81 + n] = '\r';
    m.psp = psp;
    m.env = env_seg;
    return 0;
}

// DOS frees everything a program owned when it ends.
void child_free(const ChildMemory& m) {
    uint16_t seg = kFirstMcbSeg;
    // The chain is guest memory and may be damaged: an unknown type ends the walk, and the guard
    // bounds it if the sizes lead round in a circle.
    for (int guard = 0; guard < 0x10000; ++guard) {
        McbHeader* h = mcb_at(seg);
        if (h->type != 'M' && h->type != 'Z') return;
        if (h->owner == m.psp) h->owner = 0;
        if (h->type == 'Z') return;
        seg = static_cast<uint16_t>(seg + 1 + h->size);
    }
}

// Code 130 ended by a signal is stored as 0182h.
void set_return(uint8_t code, uint8_t how) { last_return = static_cast<uint16_t>((how << 8) | code); }

// The end of a program: the terminate call (the child's PSP current, as
// when a program makes it), then DOS's clean-up.
void child_end(const ChildMemory& m, uint8_t code, uint8_t how) {
    // The PSP current on entry is the one restored, so the caller must have made the parent
    // current already. The memory is freed after the report, while a program chained on INT 21h
    // can still look at the child's PSP.
    uint16_t parent = dos_get_psp();
    dos_set_psp(m.psp);
    report_terminate(code);
    dos_set_psp(parent);
    child_free(m);
    set_return(code, how);
}

uint16_t dos_error_of(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return DOSERR_FILE_NOT_FOUND;
    case ENOEXEC: return DOSERR_BAD_FORMAT;
    case E2BIG: return DOSERR_BAD_ENVIRONMENT;
    case ENOMEM: return DOSERR_INSUFFICIENT_MEMORY;
    default: return DOSERR_ACCESS_DENIED;
    }
}

// The pointers lead into the strings of v, which must stay alive and unchanged while they are
// used. execve needs the null at the end.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    out.reserve(v.size() + 1);
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts one host program; 0 and its pid, or the errno of the failure.
int spawn(const HostCommand& c, int console_fd, bool controlling, pid_t& pid) {
    std::vector<std::string> argv = c.argv;
    if (argv.empty()) argv.push_back(c.program);
    std::vector<std::string> env = host_environment(c.dos_env);
    // A variable given here replaces the one of the same name. The comparison includes the "=", so
    // PATH does not remove PATHEXT.
    for (const auto& x : c.extra_env) {
        std::string name = x.substr(0, x.find('='));
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; }),
                  env.end());
        env.push_back(x);
    }
    // Everything that allocates is done before the fork, because the child may not safely use the
    // heap between fork and exec.
    std::vector<char*> av = c_strings(argv);
    std::vector<char*> ev = c_strings(env);
    std::string cwd = host_path_of(".");
    if (cwd.empty()) cwd = "/";
    int fds[3] = {c.in_fd, c.out_fd, c.err_fd};
    for (int& f : fds)
        if (f < 0) f = console_fd;

    // Tells a failed exec from a started program: a successful exec closes the write end and the
    // parent reads end of file, while a failed one sends its errno.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    pid = fork();
    if (pid < 0) {
        int e = errno;
        close(report[0]);
        close(report[1]);
        return e;
    }
    if (pid == 0) {
        // Only what is safe between fork and exec from here on.
        if (console_fd >= 0) {
            // A terminal can become the controlling one only for a session leader that has none,
            // so setsid comes first.
            setsid();
            if (controlling) ioctl(console_fd, TIOCSCTTY, 0);
        }
        // Copies above the standard range come first, or a dup2 could overwrite a source still
        // needed, as when output is to go to descriptor 0. The high copies close at exec; those
        // made by dup2 stay open.
        int high[3];
        for (int i = 0; i < 3; ++i) high[i] = fds[i] >= 0 ? fcntl(fds[i], F_DUPFD_CLOEXEC, 10) : -1;
        for (int i = 0; i < 3; ++i)
            if (high[i] >= 0) dup2(high[i], i);
        // Ignored signals and the signal mask survive an exec, so both are put back to their
        // defaults for the new program.
        for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU}) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(cwd.c_str()) != 0 && chdir("/") != 0) _exit(127);
        execve(c.program.c_str(), av.data(), ev.data());
        int e = errno;
        ssize_t w = write(report[1], &e, sizeof e);
        (void)w;
        _exit(127);
    }
    // While the parent holds this end open, the read below would not see end of file.
    close(report[1]);
    int e = 0;
    ssize_t got;
    do {
        got = read(report[0], &e, sizeof e);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof e)) {
        int st = 0;
        // The child that could not exec is reaped here, since its pid is not passed on to be
        // waited for.
        while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
        return e ? e : ENOEXEC;
    }
    return 0;
}

uint16_t exec_core(const std::string& program, const std::string& tail, const std::vector<std::string>& env) {
    std::string host = host_path_of(program.c_str());
    if (host.empty()) return DOSERR_PATH_NOT_FOUND;
    struct stat st;
    // DOS tells a missing file from a missing directory, so the parent directory is looked at to
    // choose between errors 2 and 3.
    if (stat(host.c_str(), &st) != 0) {
        if (errno == ENOTDIR) return DOSERR_PATH_NOT_FOUND;
        size_t slash = host.rfind('/');
        struct stat dir;
        std::string parent = slash == 0 ? "/" : host.substr(0, slash);
        return stat(parent.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode) ? DOSERR_FILE_NOT_FOUND
                                                                        : DOSERR_PATH_NOT_FOUND;
    }
    if (!S_ISREG(st.st_mode)) return DOSERR_ACCESS_DENIED;
    ProgramKind kind = program_kind(program);
    if (kind == ProgramKind::host && access(host.c_str(), X_OK) != 0) return DOSERR_ACCESS_DENIED;

    ConsoleSession session;
    uint16_t err = 0;
    int code = 0;
    if (kind == ProgramKind::command_processor) {
        err = run_command_processor(program, tail, env, -1, -1, code);
    } else if (kind == ProgramKind::batch) {
        // For C:\RUN.BAT with the tail " A" the command processor gets "/C C:\RUN.BAT A"; the tail
        // brings its own leading blank.
        err = run_command_processor(program, "/C " + program + tail, env, -1, -1, code);
    } else {
        ListCopies lists;
        HostCommand c;
        c.program = host;
        c.dos_program = program;
        c.argv.push_back(host);
        for (const auto& w : command_word_texts(tail)) c.argv.push_back(host_argument(w, lists));
        c.dos_env = env;
        // Not passed on: the caller gets the return code through dos_get_return_code.
        std::vector<int> codes;
        err = run_host_programs({c}, codes);
    }
    return err;
}

// A tail of length 7Fh says the line did not fit: the whole of it is in
// CMDLINE (the program, then the tail), which goes once it is read.
void take_long_tail(std::vector<std::string>& env, std::string& tail) {
    // "CMDLINE=C:\A.EXE x y" gives the tail "x y", and a line without a blank gives an empty one.
    // With no CMDLINE the cut tail stays as it is.
    for (auto it = env.begin(); it != env.end(); ++it) {
        if (it->compare(0, 8, "CMDLINE=") != 0) continue;
        std::string line = it->substr(8);
        size_t blank = line.find(' ');
        tail = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        env.erase(it);
        return;
    }
}

}  // namespace

void exec_reset() {
    last_return = 0;
    nesting = 0;
}

bool environment_strings(uint16_t env_seg, std::vector<std::string>& out) {
    out.clear();
    uint32_t lin = linear(env_seg, 0);
    // The search stops at 32 KB or at the end of memory, whichever comes first, so a block without
    // an end cannot lead outside the array.
    uint32_t end = std::min<uint32_t>(lin + kMaxEnvironment, kMemorySize);
    while (lin < end) {
        // An empty string here is the end of the block; a block that starts with one is valid and
        // gives no strings.
        if (memory[lin] == 0) return true;
        uint32_t s = lin;
        while (lin < end && memory[lin] != 0) ++lin;
        if (lin >= end) break;
        out.emplace_back(reinterpret_cast<const char*>(memory + s), lin - s);
        ++lin;
    }
    out.clear();
    return false;
}

std::string default_comspec() {
    std::string d = dos_path_of_host(host_program_dir() + "/COMMAND.COM");
    return d.empty() ? std::string("C:\\COMMAND.COM") : d;
}

uint16_t run_host_programs(const std::vector<HostCommand>& cmds, std::vector<int>& codes,
                           const std::function<void()>& while_running) {
    size_t n = cmds.size();
    codes.assign(n, -1);
    std::vector<ChildMemory> mem(n);
    // Only started programs are listed in pids; which gives the index in cmds of each, since the
    // two differ once a program has failed to start.
    std::vector<pid_t> pids;
    std::vector<size_t> which;
    uint16_t first_error = 0;
    int console_fd = console_child_fd();
    // A program asked to end starts nothing more; console text the model
    // has kept back comes before what the programs write.
    end_if_requested(false);
    backend().flush();
    for (size_t i = 0; i < n; ++i) {
        const HostCommand& c = cmds[i];
        std::string tail;
        // Each argument after argv[0] is put in with a blank before it, so "a" and "b" become " a
        // b" in the PSP.
        for (size_t k = 1; k < c.argv.size(); ++k) tail += " " + c.argv[k];
        uint16_t e = child_begin(c.dos_env, c.dos_program.empty() ? c.program : c.dos_program, tail,
                                 kProgramParas, mem[i]);
        if (e == 0) {
            pid_t pid = -1;
            // The last program of a pipeline is the one that talks to the
            // user, so it gets the pseudo-terminal as its own terminal.
            int err = spawn(c, console_fd, i + 1 == n, pid);
            if (err == 0) {
                pids.push_back(pid);
                which.push_back(i);
                continue;
            }
            // The program did not run, so its memory goes without a terminate report and the last
            // return code stays as it was.
            child_free(mem[i]);
            e = dos_error_of(err);
        }
        if (!first_error) first_error = e;
    }
    if (while_running) while_running();
    std::vector<int> status(pids.size(), 0);
    if (!pids.empty()) console_wait(pids.data(), status.data(), pids.size());
    for (size_t k = 0; k < pids.size(); ++k) {
        int st = status[k];
        uint8_t code = 0, how = 0;
        if (WIFEXITED(st)) {
            code = static_cast<uint8_t>(WEXITSTATUS(st));
        } else if (WIFSIGNALED(st)) {
            // A program ended by SIGINT, signal 2, gives code 130 with 1 as the way it ended.
            code = static_cast<uint8_t>(128 + WTERMSIG(st));
            how = 1;
        }
        // Ends are recorded in pipeline order, whichever program finished first, so 4Dh gives the
        // code of the last one that started.
        child_end(mem[which[k]], code, how);
        codes[which[k]] = code;
    }
    return first_error;
}

uint16_t run_command_processor(const std::string& dos_program, const std::string& tail,
                               const std::vector<std::string>& env, int in_fd, int out_fd, int& code) {
    code = -1;
    if (nesting >= kMaxNesting) return DOSERR_INSUFFICIENT_MEMORY;
    ChildMemory m;
    if (uint16_t e = child_begin(env, dos_program, tail, kCommandProcessorParas, m)) return e;
    struct Running {
        // Initialised before the constructor's body runs, so it holds the parent's PSP and not the
        // child's.
        uint16_t parent = dos_get_psp();
        ChildMemory& m;
        bool ended = false;
        explicit Running(ChildMemory& mem) : m(mem) {
            dos_set_psp(m.psp);
            ++nesting;
        }
        // Left by a throw from below: the parent is current again and the
        // memory freed, without an end to report.
        ~Running() {
            if (ended) return;
            --nesting;
            dos_set_psp(parent);
            child_free(m);
        }
    } running(m);
    code = command_processor_main(tail, env, in_fd, out_fd) & 0xFF;
    // From here the normal path undoes the set-up itself; the flag keeps the destructor from doing
    // it a second time. The parent must be current before child_end, which restores whatever PSP
    // it finds.
    running.ended = true;
    --nesting;
    dos_set_psp(running.parent);
    child_end(m, static_cast<uint8_t>(code), 0);
    return 0;
}

uint16_t exec_program(const std::string& dos_program, const std::string& tail, const std::vector<std::string>* env) {
    std::vector<std::string> strings;
    if (env) {
        strings = *env;
    } else {
        // With no current PSP the child starts with an empty environment.
        uint16_t psp = dos_get_psp();
        if (psp && !environment_strings(rd16(linear(psp, 0x2C)), strings)) return DOSERR_BAD_ENVIRONMENT;
    }
    return exec_core(dos_program, tail, strings);
}

}  // namespace pc

uint16_t dos_exec(const char* program, FarPtr param_block) {
    if (!program || param_block.is_null() || param_block.linear() + sizeof(ExecParamBlock) > pc::kMemorySize)
        return DOSERR_INVALID_FUNCTION;
    // The path must end within its first 128 bytes, so at most 127 characters are accepted.
    size_t len = strnlen(program, 128);
    if (len == 0 || len >= 128) return DOSERR_FILE_NOT_FOUND;
    const auto* b = dos_ref<ExecParamBlock>(param_block);
    std::vector<std::string> env;
    uint16_t env_seg = b->env_seg;
    if (env_seg == 0) {
        uint16_t psp = dos_get_psp();
        env_seg = psp ? pc::rd16(pc::linear(psp, 0x2C)) : 0;
    }
    if (env_seg && !pc::environment_strings(env_seg, env)) return DOSERR_BAD_ENVIRONMENT;
    std::string tail;
    FarPtr t = b->tail;
    // The length byte and the 127 bytes after it must lie within memory; otherwise the tail is
    // taken as empty.
    if (!t.is_null() && t.linear() + 1 + 127 <= pc::kMemorySize) {
        const uint8_t* p = t.host();
        // The marker length 7Fh is 127, one more than a tail holds, so it is cut to 126 here and
        // looked at again below.
        size_t n = std::min<size_t>(p[0], pc::kMaxTail);
        tail.assign(reinterpret_cast<const char*>(p + 1), n);
        size_t cr = tail.find('\r');
        if (cr != std::string::npos) tail.resize(cr);
        if (p[0] == 0x7F) pc::take_long_tail(env, tail);
    }
    return pc::exec_core(std::string(program, len), tail, env);
}

// Reading does not clear the value: it stays until another program ends or exec_reset runs.
uint16_t dos_get_return_code() { return pc::last_return; }
