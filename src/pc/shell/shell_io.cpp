// The command processor's console: what its commands write and the keys
// they wait for.
//
// Output goes to the command's standard output: a host descriptor when it
// is redirected or piped, else the DOS console (the DOS window, or the
// terminal when the terminal is handed over). Keys come from a redirected
// standard input when there is one, else from the keyboard: the BIOS
// buffer while TRUX's screen shows the DOS window (or headless), the
// terminal itself while it is handed over.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "pc/bios/keyboard.h"
#include "pc/host/backend.h"
#include "pc/host/child_console.h"
#include "pc/shell/shell.h"

namespace pc::shell {
namespace {

constexpr uint16_t kCtrlC = 0x2E03;
constexpr uint16_t kCtrlBreak = 0x0000;

// One byte from a descriptor; -1 at its end.
int read_byte(int fd) {
    unsigned char c = 0;
    for (;;) {
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1 ? c : -1;
    }
}

// A key from the terminal while it is handed over: one byte, without
// waiting for a whole line and without its echo.
int terminal_key() {
    if (!isatty(STDIN_FILENO)) return read_byte(STDIN_FILENO);
    struct termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return read_byte(STDIN_FILENO);
    struct termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    int c = read_byte(STDIN_FILENO);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (c == '\n') c = '\r';
    if (c == 0x7F) c = '\b';
    return c;
}

bool keys_from_bios() { return headless() != nullptr || console_windowed(); }

// Ctrl-C on the terminal while it is handed over: its signal, noted.
volatile sig_atomic_t interrupted = 0;
void on_interrupt(int) { interrupted = 1; }

}  // namespace

BreakWatch::BreakWatch() {
    if (keys_from_bios()) return;
    interrupted = 0;
    struct sigaction sa = {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    armed_ = sigaction(SIGINT, &sa, &saved_) == 0;
}

BreakWatch::~BreakWatch() {
    if (armed_) sigaction(SIGINT, &saved_, nullptr);
}

void write_fd(int fd, const std::string& s) {
    size_t put = 0;
    while (put < s.size()) {
        ssize_t n = write(fd, s.data() + put, s.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        put += static_cast<size_t>(n);
    }
}

std::string temp_dir() {
    const char* t = std::getenv("TMPDIR");
    return t && t[0] == '/' ? t : "/tmp";
}

void out_text(const Io& io, const std::string& s) {
    if (io.out >= 0) write_fd(io.out, s);
    else console_text(s);
}

void message(const std::string& s) { console_text(s); }

int read_key(const Io& io) {
    if (io.in >= 0) return read_byte(io.in);
    if (!keys_from_bios()) {
        backend().flush();   // what asks for the key must be seen first
        return terminal_key();
    }
    uint16_t key = bios_read_key();
    if (key == kCtrlBreak) return 3;
    return static_cast<uint8_t>(key);
}

bool read_line(const Io& io, std::string& line, size_t max) {
    if (io.in >= 0) line.clear();
    else out_text(io, line);
    bool any = false;
    for (;;) {
        int c = read_key(io);
        if (c < 0) return any;
        any = true;
        if (io.in >= 0) {
            // A line of a file: up to its end, CR LF or LF.
            if (c == '\n') return true;
            if (c != '\r' && line.size() < max) line += static_cast<char>(c);
            continue;
        }
        if (c == '\r' || c == '\n') {
            out_text(io, "\r\n");
            return true;
        }
        if (c == '\b') {
            if (!line.empty()) {
                line.pop_back();
                out_text(io, "\b \b");
            }
            continue;
        }
        if (c == 0 || c < 0x20 || line.size() >= max) continue;
        line += static_cast<char>(c);
        out_text(io, std::string(1, static_cast<char>(c)));
    }
}

char ask(const Io& io, const std::string& question, const char* answers) {
    out_text(io, question);
    std::string all = answers;
    for (;;) {
        int c = read_key(io);
        char a = c < 0 ? all.back() : static_cast<char>(std::toupper(c));
        if (all.find(a) == std::string::npos) continue;
        out_text(io, std::string(1, a) + "\r\n");
        return a;
    }
}

void pause(const Io& io) {
    out_text(io, "Press any key to continue . . .");
    read_key(io);
    out_text(io, "\r\n");
}

bool break_pressed() {
    if (!keys_from_bios()) {
        bool was = interrupted != 0;
        interrupted = 0;
        return was;
    }
    backend().poll_input();
    uint16_t key = 0;
    if (!bios_peek_key(key) || (key != kCtrlC && key != kCtrlBreak)) return false;
    bios_read_key();
    return true;
}

const char* env_get(const std::vector<std::string>& env, const std::string& name) {
    for (const auto& e : env)
        if (e.size() > name.size() && e[name.size()] == '=' && e.compare(0, name.size(), name) == 0)
            return e.c_str() + name.size() + 1;
    return nullptr;
}

void env_set(std::vector<std::string>& env, const std::string& name, const std::string& value) {
    for (auto it = env.begin(); it != env.end(); ++it) {
        if (it->size() > name.size() && (*it)[name.size()] == '=' && it->compare(0, name.size(), name) == 0) {
            if (value.empty()) env.erase(it);
            else *it = name + "=" + value;
            return;
        }
    }
    if (!value.empty()) env.push_back(name + "=" + value);
}

}  // namespace pc::shell
