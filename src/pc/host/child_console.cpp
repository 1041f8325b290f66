/*
 * Runs the console side of child programs in one of two ways: on the real terminal, handed over
 * for the session, or in a screen window, through a pseudo-terminal whose output is filtered and
 * written with INT 21h. The outermost console_session_begin chooses, console_wait moves output and
 * keys and collects the children, and console_session_end undoes the setup. Session state is one
 * shared object, so nested sessions use the same window or hand-over. AnsiFilter turns the
 * children's bytes into CP437 text and cursor moves; terminal_bytes_of_key goes the other way,
 * from BIOS keys to terminal bytes.
 */
#include "pc/host/child_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "pc/host/backend.h"
#include "pc/host/end_signals.h"
#include "pc/host/cp437.h"
#include "pc/dos/dos_kernel.h"
#include "pc/interrupts.h"
#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "pc/bios/video.h"

namespace pc {
namespace {

constexpr int kPumpWaitMs = 10;
// Without a terminal, a windowed child left alone this many empty rounds
// (about 20 seconds) is killed.
constexpr int kHeadlessIdleRounds = 2000;
// A child asked to end with the program has this long before it is killed.
constexpr long long kEndGraceMs = 2000;

struct Session {
    int depth = 0;
    bool windowed = false;
    // The slave end stays open on this side for the whole session: otherwise the master would
    // report a hang-up once the last child closed its copy, and poll would return at once instead
    // of waiting.
    int master = -1, slave = -1;
    uint8_t page = 0;
    int origin_row = 0, origin_col = 0, rows = 25, cols = 80;
    int saved_row = 0, saved_col = 0;
    bool signals_set = false;
    struct sigaction old_int, old_quit, old_pipe;
    AnsiFilter filter;
};
Session ses;

void set_ignore(int sig, struct sigaction& old) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &old);
}

// Writes text through the INT 21h vector, as a program writing to its
// standard output does, in pieces the kernel's transfer buffer holds.
void window_write(const char* data, size_t n) {
    // Each piece has to be copied into PC memory first, since the INT 21h call takes a DS:DX
    // address and not a host pointer. Going through the vector lets a handler installed there see
    // the text.
    FarPtr buf(kDosDataSeg, kTransferOff);
    while (n > 0) {
        uint16_t chunk = n > kTransferBytes ? kTransferBytes : static_cast<uint16_t>(n);
        std::memcpy(buf.host(), data, chunk);
        Regs r;
        r.ax = 0x4000;
        r.bx = 1;
        r.cx = chunk;
        r.ds = buf.seg;
        r.dx = buf.off;
        call_vector(0x21, r);
        data += chunk;
        n -= chunk;
    }
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

struct WindowSink : AnsiFilter::Sink {
    void text(const char* data, size_t n) override { window_write(data, n); }
    // Relative parts count from the BIOS cursor, absolute ones from the window's corner, and the
    // result is held inside the window. With the corner at row 5, column 10, an absolute move to
    // (2, 9) lands on row 7, column 19.
    void move(int row, bool row_rel, int col, bool col_rel) override {
        uint8_t r = 0, c = 0, s = 0, e = 0;
        bios_get_cursor(ses.page, r, c, s, e);
        int nr = row_rel ? r + row : ses.origin_row + row;
        int nc = col_rel ? c + col : ses.origin_col + col;
        nr = clamp(nr, ses.origin_row, ses.origin_row + ses.rows - 1);
        nc = clamp(nc, ses.origin_col, ses.origin_col + ses.cols - 1);
        bios_set_cursor_pos(ses.page, static_cast<uint8_t>(nr), static_cast<uint8_t>(nc));
    }
    void save_cursor() override {
        uint8_t r = 0, c = 0, s = 0, e = 0;
        bios_get_cursor(ses.page, r, c, s, e);
        ses.saved_row = r;
        ses.saved_col = c;
    }
    void restore_cursor() override {
        bios_set_cursor_pos(ses.page, static_cast<uint8_t>(ses.saved_row), static_cast<uint8_t>(ses.saved_col));
    }
};

// Moves what the children wrote into the window; true when there was any.
bool pump_output() {
    if (ses.master < 0) return false;
    bool any = false;
    char buf[4096];
    WindowSink sink;
    for (;;) {
        // The master is non-blocking, so the loop ends when nothing is left to read rather than
        // waiting for a silent child. An escape sequence may be split between two reads, as the
        // filter keeps its state from call to call.
        ssize_t n = read(ses.master, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        ses.filter.feed(buf, static_cast<size_t>(n), sink);
    }
    return any;
}

void write_master(const std::string& bytes) {
    size_t put = 0;
    while (put < bytes.size()) {
        ssize_t n = write(ses.master, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;   // the child's input queue is full: the rest is lost, as typed-ahead keys are
        put += static_cast<size_t>(n);
    }
}

// Hands the user's keys to the children; true when there were any.
bool pump_keys() {
    backend().poll_input();
    bool any = false;
    uint16_t key = 0;
    while (bios_peek_key(key)) {
        bios_read_key();
        any = true;
        write_master(terminal_bytes_of_key(key));
    }
    return any;
}

// INT 29h is DOS's fast console output. A vector that no longer points at the kernel's own routine
// means that something else has been put there to receive console text, which is taken as the sign
// that a window is in use.
bool window_hooked() { return dos_get_vector(0x29) != kernel_console_entry(); }

// A child and, when it leads a process group of its own (a windowed
// child, a shell's job), that group.
void signal_child(pid_t pid, int sig) {
    if (getpgid(pid) == pid) kill(-pid, sig);
    kill(pid, sig);
}

}  // namespace

void console_session_begin() {
    // Only the outermost call sets anything up; inner ones just count, and each needs its own
    // console_session_end.
    if (ses.depth++ > 0) return;
    ses.windowed = false;
    ses.master = ses.slave = -1;
    ses.filter = AnsiFilter{};
    if (window_hooked()) {
        uint8_t mode = 0, columns = 80, page = 0;
        bios_get_mode(mode, columns, page);
        uint8_t r = 0, c = 0, s = 0, e = 0;
        bios_get_cursor(page, r, c, s, e);
        ses.page = page;
        ses.origin_row = r;
        ses.origin_col = c;
        // The window's inner area: down to above the frame's bottom line and
        // right up to the frame's right edge.
        ses.rows = video_rows() - r - 1;
        // On a 25 by 80 screen with the cursor at row 5, column 10, the area is 19 rows by 69
        // columns: rows 5 to 23 and columns 10 to 78.
        ses.cols = video_cols() - c - 1;
        if (ses.rows < 1) ses.rows = 1;
        if (ses.cols < 1) ses.cols = 1;
        struct winsize ws;
        std::memset(&ws, 0, sizeof ws);
        ws.ws_row = static_cast<unsigned short>(ses.rows);
        ws.ws_col = static_cast<unsigned short>(ses.cols);
        if (openpty(&ses.master, &ses.slave, nullptr, nullptr, &ws) == 0) {
            fcntl(ses.master, F_SETFD, FD_CLOEXEC);
            fcntl(ses.slave, F_SETFD, FD_CLOEXEC);
            fcntl(ses.master, F_SETFL, fcntl(ses.master, F_GETFL) | O_NONBLOCK);
            ses.windowed = true;
        } else {
            // Failing to get a pseudo-terminal is not reported to the caller: windowed stays
            // false, and the children get the real terminal through the branch below.
            ses.master = ses.slave = -1;
        }
    }
    set_ignore(SIGPIPE, ses.old_pipe);
    if (!ses.windowed) {
        backend().flush();
        backend().suspend();
        set_ignore(SIGINT, ses.old_int);
        set_ignore(SIGQUIT, ses.old_quit);
    }
    ses.signals_set = true;
}

void console_session_end() {
    if (ses.depth == 0 || --ses.depth > 0) return;
    if (ses.windowed) {
        // Closing the master throws away what is still queued in it, so the last output must be
        // drawn first.
        pump_output();
        close(ses.master);
        close(ses.slave);
        ses.master = ses.slave = -1;
        backend().flush();
    } else {
        // A shell with job control moves the terminal to its own process
        // group and may end without giving it back: take it back, or the
        // next change to the terminal's modes would stop TRUX.
        if (isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) != getpgrp()) {
            struct sigaction old_ttou;
            // tcsetpgrp called from a background process group raises SIGTTOU, whose default
            // action stops the process, so the signal is ignored just for that call.
            set_ignore(SIGTTOU, old_ttou);
            tcsetpgrp(STDIN_FILENO, getpgrp());
            sigaction(SIGTTOU, &old_ttou, nullptr);
        }
        sigaction(SIGINT, &ses.old_int, nullptr);
        sigaction(SIGQUIT, &ses.old_quit, nullptr);
        backend().resume();
    }
    sigaction(SIGPIPE, &ses.old_pipe, nullptr);
    ses.signals_set = false;
    ses.windowed = false;
}

bool console_windowed() { return ses.depth > 0 && ses.windowed; }

int console_child_fd() { return console_windowed() ? ses.slave : -1; }

void console_text(const char* data, size_t n) {
    if (console_windowed()) window_write(data, n);
    else backend().console_write(data, n);
}

void console_clear() {
    if (console_windowed()) {
        uint8_t ch = 0, attr = 0x07;
        bios_set_cursor_pos(ses.page, static_cast<uint8_t>(ses.origin_row), static_cast<uint8_t>(ses.origin_col));
        // The cursor has just been put on the window's first cell, so this reads that cell's
        // attribute, and the cleared area takes its colours.
        bios_read_char_attr(ses.page, ch, attr);
        bios_scroll_up(0, attr, static_cast<uint8_t>(ses.origin_row), static_cast<uint8_t>(ses.origin_col),
                       static_cast<uint8_t>(ses.origin_row + ses.rows - 1),
                       static_cast<uint8_t>(ses.origin_col + ses.cols - 1));
        return;
    }
    if (!headless() && ses.depth > 0) {
        // The terminal is the child's now, in its normal state.
        static const char kClear[] = "\x1b[H\x1b[2J";
        backend().flush();   // the text before the clear goes first
        if (isatty(STDOUT_FILENO)) {
            ssize_t w = write(STDOUT_FILENO, kClear, sizeof kClear - 1);
            (void)w;   // nothing to do about a terminal that takes no output
        }
        return;
    }
    uint8_t mode = 0, columns = 80, page = 0;
    bios_get_mode(mode, columns, page);
    bios_scroll_up(0, 0x07, 0, 0, static_cast<uint8_t>(video_rows() - 1), static_cast<uint8_t>(video_cols() - 1));
    bios_set_cursor_pos(page, 0, 0);
}

// Fills status[i] with the wait status of pids[i] and returns once all n children are collected.
// They are waited for by their own pids, not with -1, so the end of an unrelated child is left for
// whoever started it.
void console_wait(const pid_t* pids, int* status, size_t n) {
    std::vector<bool> done(n, false);
    size_t left = n;
    auto reap = [&](bool block) {
        for (size_t i = 0; i < n; ++i) {
            if (done[i]) continue;
            for (;;) {
                pid_t r = waitpid(pids[i], &status[i], block ? 0 : WNOHANG);
                if (r < 0 && errno == EINTR) continue;
                if (r == pids[i] || r < 0) {
                    if (r < 0) status[i] = 0xFF00;   // lost: count it as return code 255
                    done[i] = true;
                    --left;
                }
                break;
            }
        }
    };
    // Asked to end, the program ends its children first: the signal it got,
    // then SIGKILL for any still running a while later.
    long long kill_at = -1;
    auto end_children = [&] {
        int sig = end_requested();
        if (!sig) return;
        // The first call after a request sends the signal received and sets the deadline; calls
        // before the deadline send nothing. With a request noticed at 10000 ms, SIGKILL goes out
        // from 12000 ms on, again each round until the child is collected.
        if (kill_at < 0) {
            kill_at = steady_ms() + kEndGraceMs;
        } else if (steady_ms() >= kill_at) {
            sig = SIGKILL;
        } else {
            return;
        }
        for (size_t i = 0; i < n; ++i)
            if (!done[i]) signal_child(pids[i], sig);
    };
    if (!console_windowed()) {
        // The children have the terminal: nothing to move, only their ends
        // (or a request to end) to notice, soon but without spinning.
        int nap = 1;
        for (;;) {
            reap(false);
            if (left == 0) return;
            end_children();
            poll(nullptr, 0, nap);
            // The pause doubles from 1 ms up to 64: 32 is still below the limit of 50 and doubles
            // once more, 64 is not.
            nap = nap < kPumpWaitMs * 5 ? nap * 2 : nap;
        }
    }
    int idle = 0;
    // A handler the output goes through may throw (the test back-end does
    // when it runs out of keys): the children must not outlive the wait.
    struct KillLeft {
        const pid_t* pids;
        int* status;
        std::vector<bool>& done;
        size_t n;
        bool armed = true;
        ~KillLeft() {
            if (!armed) return;
            for (size_t i = 0; i < n; ++i) {
                if (done[i]) continue;
                kill(pids[i], SIGKILL);
                // Collecting the killed child here leaves no zombie behind; the empty body only
                // repeats the wait when a signal interrupted it.
                while (waitpid(pids[i], &status[i], 0) < 0 && errno == EINTR) {
                }
            }
        }
    } guard{pids, status, done, n};
    while (left > 0) {
        struct pollfd pfd = {ses.master, POLLIN, 0};
        poll(&pfd, 1, kPumpWaitMs);
        bool moved = pump_output();
        // pump_keys stands first so that it runs even when there was output; the other way round,
        // || would skip it.
        moved = pump_keys() || moved;
        reap(false);
        if (left == 0) break;
        end_children();
        if (moved || !headless()) {
            idle = 0;
        } else if (++idle > kHeadlessIdleRounds) {
            for (size_t i = 0; i < n; ++i)
                if (!done[i]) kill(pids[i], SIGKILL);
            reap(true);
        }
        backend().flush();
    }
    guard.armed = false;
    // A child may write between the last pump_output and its being collected, so one more pass
    // picks up its final text.
    pump_output();
    backend().flush();
}

void console_reset() {
    while (ses.depth > 0) console_session_end();
}

// The low byte is the character, the high byte the scan code. 1E61h gives a, 1E00h (Alt-A) gives
// ESC a, and 4800h and 48E0h both give ESC [ A. The result is empty for a key with no sequence
// here.
std::string terminal_bytes_of_key(uint16_t key) {
    uint8_t ascii = static_cast<uint8_t>(key);
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    if (key == 0) return "\x03";   // Ctrl-Break
    // E0h with a scan code marks an extended key, but E0h with scan code 0 is the CP437 character
    // itself and is sent as UTF-8.
    if (ascii != 0 && !(ascii == 0xE0 && scan != 0)) {
        if (ascii == 0x08 && scan == 0x0E) return "\x7F";   // the Backspace key itself
        if (ascii < 0x80) return std::string(1, static_cast<char>(ascii));
        std::string out;
        utf8_append(out, cp437_to_unicode(ascii));
        return out;
    }
    switch (scan) {
    case 0x48: return "\x1b[A";
    case 0x50: return "\x1b[B";
    case 0x4D: return "\x1b[C";
    case 0x4B: return "\x1b[D";
    case 0x47: return "\x1b[H";
    case 0x4F: return "\x1b[F";
    case 0x52: return "\x1b[2~";
    case 0x53: return "\x1b[3~";
    case 0x49: return "\x1b[5~";
    case 0x51: return "\x1b[6~";
    case 0x3B: return "\x1bOP";
    case 0x3C: return "\x1bOQ";
    case 0x3D: return "\x1bOR";
    case 0x3E: return "\x1bOS";
    case 0x3F: return "\x1b[15~";
    case 0x40: return "\x1b[17~";
    case 0x41: return "\x1b[18~";
    case 0x42: return "\x1b[19~";
    case 0x43: return "\x1b[20~";
    case 0x44: return "\x1b[21~";
    case 0x85: return "\x1b[23~";
    case 0x86: return "\x1b[24~";
    case 0x0F: return "\x1b[Z";   // Shift-Tab
    case 0x73: return "\x1b[1;5D";
    case 0x74: return "\x1b[1;5C";
    case 0x77: return "\x1b[1;5H";
    case 0x75: return "\x1b[1;5F";
    default: break;
    }
    // Alt with a letter or digit: ESC, then the key.
    static const char kRow1[] = "qwertyuiop";   // scan 10h-19h
    static const char kRow2[] = "asdfghjkl";    // 1Eh-26h
    static const char kRow3[] = "zxcvbnm";      // 2Ch-32h
    static const char kDigits[] = "1234567890"; // 78h-81h
    if (scan >= 0x10 && scan <= 0x19) return std::string("\x1b") + kRow1[scan - 0x10];
    if (scan >= 0x1E && scan <= 0x26) return std::string("\x1b") + kRow2[scan - 0x1E];
    if (scan >= 0x2C && scan <= 0x32) return std::string("\x1b") + kRow3[scan - 0x2C];
    if (scan >= 0x78 && scan <= 0x81) return std::string("\x1b") + kDigits[scan - 0x78];
    return {};
}

// ---- the filter ----

void AnsiFilter::flush(Sink& sink) {
    // Text gathered so far has to reach the sink before a cursor move, or it would be written at
    // the new position.
    if (out_.empty()) return;
    sink.text(out_.data(), out_.size());
    out_.clear();
}

void AnsiFilter::csi_final(char final, Sink& sink) {
    if (private_) return;   // modes such as ?25l or ?1049h: nothing to do in a window
    // A missing parameter and an explicit 0 both take the default, so ESC [ A and ESC [ 0 A each
    // move up one row.
    auto param = [&](int i, int def) { return i < nparams_ && params_[i] != 0 ? params_[i] : def; };
    int n = param(0, 1);
    switch (final) {
    case 'H':
    case 'f':
        flush(sink);
        // Terminal positions count from 1, the sink's from 0: ESC [ 3 ; 10 H becomes row 2, column
        // 9.
        sink.move(param(0, 1) - 1, false, param(1, 1) - 1, false);
        break;
    case 'A': flush(sink); sink.move(-n, true, 0, true); break;
    case 'B': flush(sink); sink.move(n, true, 0, true); break;
    case 'C': flush(sink); sink.move(0, true, n, true); break;
    case 'D': flush(sink); sink.move(0, true, -n, true); break;
    case 'E': flush(sink); sink.move(n, true, 0, false); break;
    case 'F': flush(sink); sink.move(-n, true, 0, false); break;
    case 'G':
    case '`': flush(sink); sink.move(0, true, n - 1, false); break;
    case 'd': flush(sink); sink.move(n - 1, false, 0, true); break;
    case 's': flush(sink); sink.save_cursor(); break;
    case 'u': flush(sink); sink.restore_cursor(); break;
    default: break;   // erasing, colours, scrolling regions ...: dropped
    }
}

void AnsiFilter::feed(const char* data, size_t n, Sink& sink) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = static_cast<uint8_t>(data[i]);
        switch (state_) {
        case TEXT:
            if (utf8_len_ > 0) {
                if ((b & 0xC0) == 0x80) {
                    utf8_[utf8_len_++] = b;
                    char32_t ch = 0;
                    // A result of 0 means that more bytes are needed, a negative one that the
                    // sequence is bad. C3h A9h waits after its first byte, then decodes to é and
                    // goes out as 82h; four bytes without a result give '?'.
                    int got = utf8_decode(utf8_, static_cast<size_t>(utf8_len_), ch);
                    if (got == 0 && utf8_len_ < 4) continue;
                    uint8_t code = '?';
                    // Some CP437 glyphs have codes below 20h, which the output could act on as
                    // control codes, so they become '?' as well.
                    if (got > 0 && !(unicode_to_cp437(ch, code) && code >= 0x20)) code = '?';
                    out_ += static_cast<char>(got > 0 ? code : '?');
                    utf8_len_ = 0;
                    continue;
                }
                out_ += '?';   // a sequence cut short
                utf8_len_ = 0;
            }
            if (b == 0x1B) {
                state_ = ESC;
            } else if (b < 0x20) {
                if (b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D) out_ += static_cast<char>(b);
            } else if (b < 0x7F) {
                out_ += static_cast<char>(b);
            } else if (b >= 0x80) {
                utf8_[0] = b;
                utf8_len_ = 1;
                char32_t ch = 0;
                if (utf8_decode(utf8_, 1, ch) < 0) {
                    out_ += '?';
                    utf8_len_ = 0;
                }
            }
            break;
        case ESC:
            state_ = TEXT;
            if (b == '[') {
                state_ = CSI;
                nparams_ = 0;
                private_ = false;
                std::memset(params_, 0, sizeof params_);
            } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
                // Window titles and other string sequences: their contents are not meant for the
                // screen, so everything up to the terminator is swallowed.
                state_ = STRING;
            } else if (b == '(' || b == ')' || b == '*' || b == '+' || b == '-' || b == '.' || b == '/' ||
                       b == '#' || b == '%' || b == ' ') {
                state_ = CHARSET;
            } else if (b == '7') {
                flush(sink);
                sink.save_cursor();
            } else if (b == '8') {
                flush(sink);
                sink.restore_cursor();
            } else if (b == 'E') {
                out_ += "\r\n";
            } else if (b == 0x1B) {
                state_ = ESC;
            }
            break;
        case CSI:
            if (b >= '0' && b <= '9') {
                if (nparams_ == 0) nparams_ = 1;
                int& p = params_[nparams_ - 1];
                p = p * 10 + (b - '0');
                // The cap keeps a long run of digits from overflowing the int.
                if (p > 9999) p = 9999;
            } else if (b == ';' || b == ':') {
                // A leading separator means an empty first parameter: ESC [ ; 5 H ends with two
                // parameters, 0 and 5, and so goes to row 1, column 5. The limit of 16 keeps the
                // index used for digits at 15 or below.
                if (nparams_ == 0) nparams_ = 1;
                if (nparams_ < 16) ++nparams_;
            } else if (b == '?' || b == '>' || b == '<' || b == '=') {
                private_ = true;
            } else if (b >= 0x40 && b <= 0x7E) {
                csi_final(static_cast<char>(b), sink);
                state_ = TEXT;
            } else if (b == 0x1B) {
                state_ = ESC;
            } else if (b == 0x18 || b == 0x1A) {
                state_ = TEXT;
            }
            break;
        case STRING:
            if (b == 0x07 || b == 0x18 || b == 0x1A) state_ = TEXT;
            else if (b == 0x1B) state_ = STRING_ESC;
            break;
        case STRING_ESC:
            state_ = b == '\\' ? TEXT : STRING;
            break;
        case CHARSET:
            state_ = TEXT;
            break;
        }
    }
    // Finished text is not held back for the next call; only an incomplete sequence or character
    // stays behind, in the state.
    flush(sink);
}

}  // namespace pc
