#include "pc/bios/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/memory.h"

extern char** environ;

namespace {

constexpr uint32_t kPortTable = pc::linear(pc::kBiosDataSeg, 0x08);
constexpr uint32_t kEquipment = pc::linear(pc::kBiosDataSeg, 0x10);
constexpr uint32_t kTimeouts = pc::linear(pc::kBiosDataSeg, 0x78);
constexpr uint16_t kPortAddress[pc::kPrinterPorts] = {0x378, 0x278, 0x3BC};

// One port's job: the host descriptor the bytes go to, and the spooler
// reading them when the target is a command.
struct Job {
    int fd = -1;
    pid_t spooler = -1;
    bool failed = false;   // the target would not open or stopped taking bytes
};
Job jobs[pc::kPrinterPorts];

std::vector<std::string> words_of(const std::string& command) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < command.size()) {
        size_t start = command.find_first_not_of(" \t", at);
        if (start == std::string::npos) break;
        size_t end = command.find_first_of(" \t", start);
        if (end == std::string::npos) end = command.size();
        words.push_back(command.substr(start, end - start));
        at = end;
    }
    return words;
}

// The spooler reads from one end of a socket pair: a write to a spooler
// that has ended then fails with EPIPE (MSG_NOSIGNAL) instead of raising
// SIGPIPE in the program.
bool start_spooler(Job& j, const std::string& command) {
    std::vector<std::string> words = words_of(command);
    if (words.empty()) return false;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    shutdown(sv[0], SHUT_RD);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int e = posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    close(sv[1]);
    if (e != 0) {
        close(sv[0]);
        return false;
    }
    j.fd = sv[0];
    j.spooler = pid;
    return true;
}

bool start_job(int port) {
    Job& j = jobs[port];
    const std::string& target = pc::settings().printer[port];
    if (target.empty()) return false;
    if (target[0] == '|') return start_spooler(j, target.substr(1));
    j.fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    return j.fd >= 0;
}

bool send_all(Job& j, const uint8_t* data, size_t n, size_t& written) {
    written = 0;
    while (written < n) {
        ssize_t r = j.spooler >= 0 ? send(j.fd, data + written, n - written, MSG_NOSIGNAL)
                                   : write(j.fd, data + written, n - written);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        written += static_cast<size_t>(r);
    }
    return true;
}

void end_job(Job& j) {
    if (j.fd >= 0) close(j.fd);
    if (j.spooler > 0) {
        int status = 0;
        while (waitpid(j.spooler, &status, 0) < 0 && errno == EINTR) {
        }
    }
    j = Job{};
}

// Jobs still going when the program ends are finished, so that a spooler
// gets the end of its input.
struct JobsAtExit {
    ~JobsAtExit() {
        for (Job& j : jobs) end_job(j);
    }
} jobs_at_exit;

bool valid_port(uint16_t port) { return port < pc::kPrinterPorts; }

}  // namespace

namespace pc {

uint8_t printer_output(uint16_t port, const uint8_t* data, size_t n, size_t& written) {
    written = 0;
    if (!valid_port(port)) return 0;
    Job& j = jobs[port];
    if (settings().printer[port].empty()) return PRINTER_TIMEOUT;
    if (j.failed) return PRINTER_IO_ERROR | PRINTER_SELECTED;
    if (j.fd < 0 && !start_job(port)) {
        j.failed = true;
        return PRINTER_IO_ERROR | PRINTER_SELECTED;
    }
    if (!send_all(j, data, n, written)) {
        j.failed = true;
        return PRINTER_IO_ERROR | PRINTER_SELECTED;
    }
    return kPrinterReady;
}

void printer_end_job(uint16_t port) {
    if (valid_port(port)) end_job(jobs[port]);
}

void printer_init() {
    for (Job& j : jobs) end_job(j);
    for (int p = 0; p < kPrinterPorts; ++p) {
        wr16(kPortTable + 2u * static_cast<uint32_t>(p), kPortAddress[p]);
        wr8(kTimeouts + static_cast<uint32_t>(p), 20);
    }
    uint16_t eq = rd16(kEquipment);
    wr16(kEquipment, static_cast<uint16_t>((eq & 0x3FFF) | (kPrinterPorts << 14)));
    FarPtr h = rom_code_address();
    register_code(h, [](Regs& r) {
        switch (r.ah()) {
        case 0x00: r.set_ah(bios_printer_write(r.dx, r.al())); break;
        case 0x01: r.set_ah(bios_printer_init(r.dx)); break;
        case 0x02: r.set_ah(bios_printer_status(r.dx)); break;
        default: break;
        }
    });
    dos_set_vector(0x17, h);
}

}  // namespace pc

uint8_t bios_printer_write(uint16_t port, uint8_t ch) {
    size_t written = 0;
    return pc::printer_output(port, &ch, 1, written);
}

uint8_t bios_printer_init(uint16_t port) { return bios_printer_status(port); }

uint8_t bios_printer_status(uint16_t port) {
    if (!valid_port(port)) return 0;
    if (pc::settings().printer[port].empty()) return PRINTER_TIMEOUT;
    if (jobs[port].failed) return PRINTER_IO_ERROR | PRINTER_SELECTED;
    return kPrinterReady;
}
