// The terminal back-end: the PC's screen and keyboard in the user's
// terminal.
//
// Until the program first changes video memory or the cursor, the terminal
// is a plain line device: console output is written to it as text (code
// page 437 turned into UTF-8) and keys are read from it in raw mode. From
// then on the screen is taken over (curses, alternate screen) and shows
// video memory: each cell's code page 437 glyph in its PC colours, attribute
// bit 7 as blink or bright background as the adapter says, and the hardware
// cursor with its shape. Only cells that changed since the last flush are
// sent. A terminal without colours gets the colours by brightness; a
// larger one shows the screen in its middle; one too small for it shows a
// notice, and keys typed meanwhile wait.
//
// A child program is given the terminal as a line device (suspend); when
// it ends, its output stays there (resume) until the program redraws its
// screen (see hold_ends).
//
// Input is read as raw bytes and decoded here (terminal_input.h), never by
// curses, so Esc and Alt sequences are under our control: a lone Esc is the
// Esc key once no further byte has followed within a short time.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/host/backend.h"
#include "pc/host/cp437.h"
#include "pc/host/end_signals.h"
#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/host/terminal_backend.h"
#include "pc/host/terminal_input.h"
#include "pc/bios/video.h"

namespace pc {
namespace {

constexpr int kEscTimeoutMs = 60;
// xterm's modifyOtherKeys mode 1: keys such as Ctrl-Enter, which otherwise
// arrive as plain Enter, come as CSI 27 ; modifiers ; code ~.
constexpr const char* kOtherKeysOn = "\x1b[>4;1m";
constexpr const char* kOtherKeysOff = "\x1b[>4m";
// Mouse reports: presses, releases and motion while a button is held
// (1002), in the SGR form (1006), which has no limit on the column.
constexpr const char* kMouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l";

// Terminals known to take the modifyOtherKeys request (others might read
// it as something else).
bool understands_other_keys() {
    const char* t = std::getenv("TERM");
    return t && (std::strncmp(t, "xterm", 5) == 0 || std::strncmp(t, "tmux", 4) == 0);
}
constexpr size_t kInputCapacity = 4096;
constexpr size_t kConsoleBufferBytes = 16384;
constexpr int kBellGapMs = 200;
// The BIOS buffer holds 15 keys; keep one free so a key is never lost.
constexpr int kKeyBufferRoom = 14;

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                struct pollfd pfd = {fd, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                continue;
            }
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// What a signal handler may use to give the terminal back: plain data
// prepared in advance, written with write() and tcsetattr(), both safe in
// a handler.
struct SignalRestore {
    volatile sig_atomic_t armed = 0;
    int fd = -1;
    struct termios tios;
    bool have_tios = false;
    char seq[256] = {};
    size_t seq_len = 0;
};
SignalRestore sig_restore;
volatile sig_atomic_t winch_pending = 0;
MouseReportSink mouse_sink = nullptr;

constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction old_actions[sizeof kFatalSignals / sizeof kFatalSignals[0]];
struct sigaction old_winch;
bool handlers_installed = false;

void on_fatal_signal(int sig) {
    if (sig_restore.armed) {
        sig_restore.armed = 0;
        if (sig_restore.seq_len) write_all(sig_restore.fd, sig_restore.seq, sig_restore.seq_len);
        if (sig_restore.have_tios) tcsetattr(sig_restore.fd, TCSANOW, &sig_restore.tios);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void on_winch(int) { winch_pending = 1; }

// A terminfo string without its padding marks, for writing by hand.
std::string cap(const char* name) {
    char* s = tigetstr(name);
    if (!s || s == reinterpret_cast<char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* e = std::strchr(p, '>');
            if (e) {
                p = e;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

class TerminalBackend : public Backend {
public:
    explicit TerminalBackend(int fd);
    ~TerminalBackend() override { shutdown(); }
    void flush() override;
    void poll_input() override;
    void wait_input(int ms) override;
    void wait_time(int ms) override;
    void console_write(const char* data, size_t n) override;
    void suspend() override;
    void resume() override;
    void take_over() override;
    bool taken_over() const override { return taken_; }
    bool screen_shown() override;
    int display_rows() override;
    bool mouse_available() override { return mouse_terminal_; }
    void mouse_reporting(bool on) override;
    void shutdown() override;
    void beep(int hz, int hundredths) override;

private:
    void enter_raw_input();
    void leave_raw_input();
    void install_handlers();
    void remove_handlers();
    void arm_signal_restore();
    void setup_colours();
    void draw_cell(int row, int col, uint16_t cell);
    void draw_notice(int rows, int cols);
    void set_cursor(int row, int col, bool visible, bool block);
    void handle_resize();
    bool hold_ends();
    void draw_held();
    void retake();
    void emit(const std::string& seq);
    void sync_mouse();
    void write_console();
    void append_console_text(std::string& out, const char* data, size_t n) const;
    std::string console_lines_of_screen() const;
    void read_available();
    void terminal_gone();
    void decode_pending(bool allow_final);
    int ms_until_escape_final() const;
    bool holding_keys() const;

    int fd_ = -1;
    bool own_fd_ = false;
    struct termios saved_ {};
    bool have_saved_ = false;
    bool onlcr_ = true;          // the terminal turns "\n" into a new line itself
    bool raw_ = false;           // raw input mode set by us (console mode)
    bool taken_ = false;
    bool suspended_ = false;
    bool down_ = false;
    bool failed_ = false;        // curses could not start: stay a line device
    bool utf8_ = false;
    SCREEN* screen_ = nullptr;
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;

    // Colours: 16 (pairs fg + 16 * bg), 8 (bold for bright), or none.
    int colours_ = 0;
    std::string cursor_style_;   // the terminal's "set cursor style" string, if any
    bool other_keys_ = false;    // xterm's modifyOtherKeys asked for
    bool mouse_terminal_ = false;  // the terminal can report the mouse
    bool mouse_wanted_ = false;    // the program has asked for the reports
    bool mouse_on_ = false;        // the terminal has been told to send them
    int cursor_style_shown_ = -1;
    int cursor_vis_shown_ = -1;

    std::vector<uint16_t> shown_;
    int shown_rows_ = 0, shown_cols_ = 0;
    bool shown_blink_ = true, shown_mono_ = false;
    bool full_redraw_ = true;
    bool notice_ = false;
    int top_ = 0, left_ = 0;     // where the PC screen's top left corner is shown

    // After a child program: the terminal still shows its output.
    bool held_ = false;
    bool held_key_ = false;            // a key was typed meanwhile
    std::vector<uint16_t> held_at_key_; // video memory then
    std::vector<uint16_t> held_base_;  // video memory when the child ended
    std::vector<int32_t> held_drawn_;  // cells written over the child's output (-1: none)
    int held_rows_ = 0, held_cols_ = 0;
    std::string cursor_address_;       // the terminal's "cup" string

    uint8_t in_buf_[kInputCapacity];
    size_t in_len_ = 0;
    long long last_byte_ms_ = 0;
    bool input_closed_ = false;
    long long last_bell_ms_ = -kBellGapMs;
    std::string console_pending_;   // console text not yet written
};

TerminalBackend::TerminalBackend(int fd) {
    fd_ = fd;
    if (fd_ < 0) {
        fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        own_fd_ = fd_ >= 0;
        if (fd_ < 0) fd_ = isatty(STDIN_FILENO) ? STDIN_FILENO : STDOUT_FILENO;
    }
    if (tcgetattr(fd_, &saved_) == 0) {
        have_saved_ = true;
        onlcr_ = (saved_.c_oflag & OPOST) && (saved_.c_oflag & ONLCR);
    }
    // Glyphs need a UTF-8 character type; a locale of another code set
    // would also change what the C library thinks of bytes above 7Fh.
    const char* loc = std::setlocale(LC_CTYPE, "");
    utf8_ = loc && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!utf8_) {
        loc = std::setlocale(LC_CTYPE, "C.UTF-8");
        utf8_ = loc && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        if (!utf8_) std::setlocale(LC_CTYPE, "C");
    }
    mouse_terminal_ = terminal_reports_mouse(fd_);
    install_handlers();
}

void TerminalBackend::install_handlers() {
    if (handlers_installed) return;
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        sigaction(kFatalSignals[i], &sa, &old_actions[i]);
    struct sigaction sw {};
    sw.sa_handler = on_winch;
    sigemptyset(&sw.sa_mask);
    sigaction(SIGWINCH, &sw, &old_winch);
    handlers_installed = true;
}

void TerminalBackend::remove_handlers() {
    if (!handlers_installed) return;
    for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        sigaction(kFatalSignals[i], &old_actions[i], nullptr);
    sigaction(SIGWINCH, &old_winch, nullptr);
    handlers_installed = false;
}

// Prepares what a fatal signal must undo: the terminal modes, and once the
// screen is ours the alternate screen, colours, cursor shape and visibility.
void TerminalBackend::arm_signal_restore() {
    sig_restore.armed = 0;
    sig_restore.fd = fd_;
    sig_restore.have_tios = have_saved_;
    if (have_saved_) sig_restore.tios = saved_;
    std::string seq = mouse_on_ ? kMouseOff : "";
    if (taken_ && !suspended_ && !held_) {
        seq += cap("sgr0") + cap("cnorm") + (cursor_style_.empty() ? "" : cap("Se")) +
              (other_keys_ ? kOtherKeysOff : "") + cap("rmcup");
    }
    size_t n = std::min(seq.size(), sizeof sig_restore.seq);
    std::memcpy(sig_restore.seq, seq.data(), n);
    sig_restore.seq_len = n;
    sig_restore.armed = 1;
}

void TerminalBackend::enter_raw_input() {
    if (raw_ || (taken_ && !held_) || down_ || suspended_ || !have_saved_) return;
    struct termios t = saved_;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    t.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &t) == 0) {
        raw_ = true;
        arm_signal_restore();
    }
}

void TerminalBackend::leave_raw_input() {
    if (!raw_) return;
    tcsetattr(fd_, TCSANOW, &saved_);
    raw_ = false;
}

int TerminalBackend::display_rows() {
    struct winsize ws;
    return ioctl(fd_, TIOCGWINSZ, &ws) == 0 ? ws.ws_row : 0;
}

bool TerminalBackend::screen_shown() {
    if (down_ || failed_ || suspended_ || held_) return false;
    return taken_ || !video_as_at_boot();
}

void TerminalBackend::take_over() {
    if (taken_ || down_ || failed_) return;
    write_console();
    // Curses records the terminal's modes as it finds them, to give them
    // back at the end: let it find the user's, not our raw ones.
    leave_raw_input();
    int out_fd = dup(fd_);
    int in_fd = dup(fd_);
    if (out_fd >= 0) fcntl(out_fd, F_SETFD, FD_CLOEXEC);
    if (in_fd >= 0) fcntl(in_fd, F_SETFD, FD_CLOEXEC);
    out_ = out_fd >= 0 ? fdopen(out_fd, "w") : nullptr;
    in_ = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
    if (out_ && in_) screen_ = newterm(nullptr, out_, in_);
    if (!screen_) {
        if (out_) fclose(out_);
        else if (out_fd >= 0) ::close(out_fd);
        if (in_) fclose(in_);
        else if (in_fd >= 0) ::close(in_fd);
        out_ = in_ = nullptr;
        failed_ = true;
        settings().terminal_notice = "The terminal could not be set up for full-screen output.";
        return;
    }
    set_term(screen_);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    typeahead(-1);   // input is ours: never cut a refresh short for it
    setup_colours();
    cursor_style_ = cap("Ss");
    cursor_address_ = cap("cup");
    other_keys_ = understands_other_keys();
    taken_ = true;
    full_redraw_ = true;
    arm_signal_restore();
    flush();
    if (other_keys_) emit(kOtherKeysOn);
    sync_mouse();
}

// The reports are on while the program wants them and the screen is ours
// (also while a child's output is still shown after it ended: a click
// answers "press any key" then).
void TerminalBackend::sync_mouse() {
    bool on = mouse_wanted_ && taken_ && screen_ && !down_ && !suspended_;
    if (on == mouse_on_) return;
    emit(on ? kMouseOn : kMouseOff);
    mouse_on_ = on;
    arm_signal_restore();
}

void TerminalBackend::mouse_reporting(bool on) {
    mouse_wanted_ = on;
    sync_mouse();
}

void TerminalBackend::setup_colours() {
    colours_ = 0;
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 256) colours_ = 16;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64) colours_ = 8;
    else return;
    // Pair fg + n * bg; pair 0 stays the terminal's own colours (it is the
    // one combination, black on black, that needs no pair: no text shows).
    static const short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                         COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    for (int bg = 0; bg < colours_; ++bg) {
        for (int fg = 0; fg < colours_; ++fg) {
            int pair = fg + bg * colours_;
            if (pair == 0) continue;
            short f = static_cast<short>(kPcToCurses[fg & 7] + (fg & 8));
            short b = static_cast<short>(kPcToCurses[bg & 7] + (bg & 8));
            init_pair(static_cast<short>(pair), f, b);
        }
    }
}

// The brightness of a PC colour (0-15) in thousandths: the CGA's levels
// (two thirds for a colour, a third more when bright; brown has half its
// green) weighed as the eye sees them.
int brightness(int colour) {
    int on = colour & 8 ? 1000 : 667, base = colour & 8 ? 333 : 0;
    int r = colour & 4 ? on : base, g = colour & 2 ? on : base, b = colour & 1 ? on : base;
    if (colour == 6) g = 333;
    return (299 * r + 587 * g + 114 * b) / 1000;
}

void TerminalBackend::draw_cell(int row, int col, uint16_t cell) {
    uint8_t ch = static_cast<uint8_t>(cell), a = static_cast<uint8_t>(cell >> 8);
    bool blink = video_blink_enabled();
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (video_mono()) {
        // Monochrome attributes: 00h/08h/80h/88h show nothing, x0 on 7 is
        // reverse, 01h underline, bit 3 bright.
        int fg = a & 7, bg = (a >> 4) & 7;
        if (colours_) pair = static_cast<short>(7);   // light grey on black
        if (fg == 0 && bg == 0) ch = ' ';
        else if (bg == 7 && fg == 0) attrs |= A_REVERSE;
        else if (fg == 1 && bg == 0) attrs |= A_UNDERLINE;
        if (a & 0x08) attrs |= A_BOLD;
        if ((a & 0x80) && blink) attrs |= A_BLINK;
    } else if (colours_ == 0) {
        // Colours on a terminal without them, as a monochrome monitor shows
        // a colour card: by brightness. A background brighter than the text
        // is reverse (the selection bars), a bright colour is bold, text in
        // its own background colour shows nothing.
        int fg = a & 0x0F;
        int bg = (a >> 4) & (blink ? 0x07 : 0x0F);
        if (fg == bg) ch = ' ';
        else if (brightness(bg) > brightness(fg)) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
        if ((a & 0x80) && blink) attrs |= A_BLINK;
    } else {
        int fg = a & 0x0F;
        int bg = (a >> 4) & (blink ? 0x07 : 0x0F);
        if ((a & 0x80) && blink) attrs |= A_BLINK;
        if (colours_ == 8) {
            // Eight colours: bright foregrounds are bold, bright backgrounds
            // their base colour.
            if ((fg & 8) && (fg & 7) == (bg & 7)) {
                fg = (bg & 7) ^ 7;   // grey on black and the like: dim
                attrs |= A_DIM;
            } else if (fg & 8) {
                attrs |= A_BOLD;
            }
            fg &= 7;
            bg &= 7;
        }
        if (fg == bg) {
            // Text in its own background colour shows nothing: a blank in a
            // pair with that background.
            ch = ' ';
            fg = (bg & 7) ^ 7;
        }
        pair = static_cast<short>(fg + bg * colours_);
    }
    wchar_t wc[2] = {0, 0};
    if (utf8_) wc[0] = static_cast<wchar_t>(cp437_to_unicode(ch));
    else wc[0] = static_cast<wchar_t>(static_cast<unsigned char>(cp437_to_ascii(ch)));
    cchar_t cc;
    setcchar(&cc, wc, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row + top_, col + left_, &cc);
}

void TerminalBackend::draw_notice(int rows, int cols) {
    attr_t none = A_NORMAL;
    wattr_set(stdscr, none, static_cast<short>(colours_ ? 7 : 0), nullptr);
    werase(stdscr);
    char line1[96], line2[96];
    std::snprintf(line1, sizeof line1, "TRUX needs a terminal of at least %d x %d characters.", cols, rows);
    std::snprintf(line2, sizeof line2, "This one is %d x %d: please make it larger.", COLS, LINES);
    const char* lines[] = {line1, line2};
    int top = LINES / 2 - 1;
    for (int i = 0; i < 2; ++i) {
        int len = static_cast<int>(std::strlen(lines[i]));
        int x = len >= COLS ? 0 : (COLS - len) / 2;
        int y = top + i;
        if (y >= 0 && y < LINES) mvwaddnstr(stdscr, y, x, lines[i], COLS);
    }
    curs_set(0);
    cursor_vis_shown_ = 0;
    wnoutrefresh(stdscr);
    doupdate();
}

// Written after curses has sent its own output, so it lands in order.
void TerminalBackend::emit(const std::string& seq) {
    if (seq.empty() || !out_) return;
    std::fputs(seq.c_str(), out_);
    std::fflush(out_);
}

void TerminalBackend::set_cursor(int row, int col, bool visible, bool block) {
    if (visible) {
        wmove(stdscr, row + top_, col + left_);
        if (!cursor_style_.empty()) {
            if (cursor_vis_shown_ != 1) curs_set(1);
            cursor_vis_shown_ = 1;
        } else {
            int vis = block ? 2 : 1;
            if (vis != cursor_vis_shown_ && curs_set(vis) == ERR && vis == 2) curs_set(1);
            cursor_vis_shown_ = vis;
        }
    } else if (cursor_vis_shown_ != 0) {
        curs_set(0);
        cursor_vis_shown_ = 0;
    }
    wnoutrefresh(stdscr);
    doupdate();
    // The shape, where the terminal can set it: blinking block or blinking
    // underline, as on a PC.
    int style = block ? 1 : 3;
    if (visible && !cursor_style_.empty() && style != cursor_style_shown_) {
        const char* s = tiparm(cursor_style_.c_str(), style);
        if (s) emit(s);
        cursor_style_shown_ = style;
    }
}

void TerminalBackend::handle_resize() {
    if (!winch_pending || held_) return;
    winch_pending = 0;
    if (!taken_ || suspended_) return;
    struct winsize ws;
    if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    full_redraw_ = true;
}

void TerminalBackend::flush() {
    write_console();
    if (down_ || suspended_ || failed_) return;
    if (held_ && !hold_ends()) {
        draw_held();
        return;
    }
    if (held_) retake();
    handle_resize();
    if (!taken_) {
        if (video_as_at_boot()) return;
        take_over();
        return;   // take_over drew everything
    }
    int rows = video_rows(), cols = video_cols();
    if (LINES < rows || COLS < cols) {
        if (!notice_ || full_redraw_) draw_notice(rows, cols);
        notice_ = true;
        full_redraw_ = false;
        return;
    }
    // A larger terminal shows the PC screen in its middle.
    int top = (LINES - rows) / 2, left = (COLS - cols) / 2;
    bool blink = video_blink_enabled(), mono = video_mono();
    if (notice_ || rows != shown_rows_ || cols != shown_cols_ || blink != shown_blink_ || mono != shown_mono_ ||
        top != top_ || left != left_) {
        full_redraw_ = true;
        top_ = top;
        left_ = left;
    }
    if (full_redraw_) {
        notice_ = false;
        shown_.assign(static_cast<size_t>(rows * cols), 0);
        shown_rows_ = rows;
        shown_cols_ = cols;
        shown_blink_ = blink;
        shown_mono_ = mono;
        wattr_set(stdscr, A_NORMAL, 0, nullptr);
        werase(stdscr);
        cursor_vis_shown_ = -1;
        cursor_style_shown_ = -1;
    }
    uint32_t base = linear(video_segment(), 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            size_t i = static_cast<size_t>(r * cols + c);
            uint16_t cell = rd16(base + static_cast<uint32_t>(i) * 2);
            if (full_redraw_ || cell != shown_[i]) {
                draw_cell(r, c, cell);
                shown_[i] = cell;
            }
        }
    }
    full_redraw_ = false;
    int cr, cc;
    bool visible, block;
    video_cursor(cr, cc, visible, block);
    // Curses sends only what differs from what it last sent.
    set_cursor(cr, cc, visible, block);
}

// While the terminal is too small to show the screen, the user cannot see
// what a key would do: keys wait, undecoded, until it is large enough.
bool TerminalBackend::holding_keys() const {
    return taken_ && !suspended_ && !held_ && (LINES < video_rows() || COLS < video_cols());
}

int TerminalBackend::ms_until_escape_final() const {
    if (in_len_ == 0 || holding_keys()) return -1;
    long long left = last_byte_ms_ + kEscTimeoutMs - steady_ms();
    return left < 0 ? 0 : static_cast<int>(left);
}

// A terminal that gives no more input has been closed: nobody is there to
// use the program, which ends as if it had been hung up.
void TerminalBackend::terminal_gone() {
    input_closed_ = true;
    request_end(SIGHUP);
}

void TerminalBackend::read_available() {
    for (;;) {
        if (in_len_ >= kInputCapacity || input_closed_) return;
        struct pollfd pfd = {fd_, POLLIN, 0};
        int r = ::poll(&pfd, 1, 0);
        if (r > 0 && !(pfd.revents & POLLIN) && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) terminal_gone();
        if (r <= 0 || !(pfd.revents & POLLIN)) return;
        ssize_t n = ::read(fd_, in_buf_ + in_len_, kInputCapacity - in_len_);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) terminal_gone();
        if (n <= 0) return;
        in_len_ += static_cast<size_t>(n);
        last_byte_ms_ = steady_ms();
    }
}

void TerminalBackend::decode_pending(bool allow_final) {
    size_t pos = 0;
    bool final = allow_final && steady_ms() - last_byte_ms_ >= kEscTimeoutMs;
    while (pos < in_len_ && keys_waiting() < kKeyBufferRoom) {
        TermEvent ev;
        size_t used = term_decode(in_buf_ + pos, in_len_ - pos, final, ev);
        if (used == 0) break;
        pos += used;
        if (ev.kind == TermEventKind::Key) {
            key_stuff(ev.key, ev.shift);
            if (held_ && !held_key_) {
                held_key_ = true;
                uint32_t base = linear(video_segment(), 0);
                held_at_key_.resize(held_base_.size());
                for (size_t i = 0; i < held_base_.size(); ++i)
                    held_at_key_[i] = rd16(base + static_cast<uint32_t>(i) * 2);
            }
        }
        else if (ev.kind == TermEventKind::Mouse && mouse_sink) {
            // Cells of the PC screen, wherever it is shown.
            ev.mouse_col = std::clamp(ev.mouse_col - left_, 1, video_cols());
            ev.mouse_row = std::clamp(ev.mouse_row - top_, 1, video_rows());
            mouse_sink(ev);
        }
    }
    if (pos > 0) {
        std::memmove(in_buf_, in_buf_ + pos, in_len_ - pos);
        in_len_ -= pos;
    }
}

void TerminalBackend::poll_input() {
    if (down_ || suspended_) return;
    enter_raw_input();
    handle_resize();
    read_available();
    if (!holding_keys()) decode_pending(true);
}

void TerminalBackend::wait_input(int ms) {
    end_if_requested(true);
    if (down_ || suspended_) {
        write_console();
        if (ms > 0) ::poll(nullptr, 0, ms);
        return;
    }
    enter_raw_input();
    flush();
    poll_input();
    if (keys_waiting() > 0) return;
    long long deadline = steady_ms() + (ms > 0 ? ms : 0);
    for (;;) {
        long long left = deadline - steady_ms();
        if (left < 0) left = 0;
        int esc = ms_until_escape_final();
        int t = static_cast<int>(left);
        if (esc >= 0 && esc < t) t = esc;
        // Input that has ended (no terminal any more) is waited on by time
        // alone rather than spun on.
        struct pollfd pfd = {fd_, POLLIN, 0};
        bool readable = !input_closed_ && in_len_ < kInputCapacity;
        int r = readable ? ::poll(&pfd, 1, t) : ::poll(nullptr, 0, t);
        if (r < 0 && errno == EINTR) {
            if (winch_pending) flush();
        }
        poll_input();
        if (keys_waiting() > 0 || steady_ms() >= deadline) return;
    }
}

// Lets the time pass while input keeps being read into the key buffer
// (a delay must not swallow the keys typed during it).
void TerminalBackend::wait_time(int ms) {
    end_if_requested(false);
    flush();
    long long deadline = steady_ms() + (ms > 0 ? ms : 0);
    for (;;) {
        long long left = deadline - steady_ms();
        if (left <= 0) return;
        if (down_ || suspended_ || input_closed_ || keys_waiting() >= kKeyBufferRoom) {
            ::poll(nullptr, 0, static_cast<int>(left));
            continue;
        }
        struct pollfd pfd = {fd_, POLLIN, 0};
        ::poll(&pfd, 1, static_cast<int>(left));
        poll_input();
    }
}

void TerminalBackend::write_console() {
    if (console_pending_.empty()) return;
    write_all(fd_, console_pending_.data(), console_pending_.size());
    console_pending_.clear();
}

void TerminalBackend::console_write(const char* data, size_t n) {
    if (down_) return;
    if (taken_ && !suspended_ && !held_) {
        for (size_t i = 0; i < n; ++i) bios_teletype(static_cast<uint8_t>(data[i]));
        return;
    }
    append_console_text(console_pending_, data, n);
    if (console_pending_.size() >= kConsoleBufferBytes) write_console();
}

// Console text for the terminal as a line device.
void TerminalBackend::append_console_text(std::string& out, const char* data, size_t n) const {
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = static_cast<uint8_t>(data[i]);
        switch (c) {
        case 0x07: out += '\a'; break;
        case 0x08: out += '\b'; break;
        case 0x09: out += '\t'; break;
        case 0x0A: out += onlcr_ ? "\n" : "\r\n"; break;
        case 0x0D: out += '\r'; break;
        default:
            // Every other code is a glyph: nothing from a file or an archive
            // can reach the terminal as a control sequence.
            if (utf8_) utf8_append(out, cp437_to_unicode(c));
            else out += cp437_to_ascii(c);
            break;
        }
    }
}

// A screen that reads as a console -- text from the top down to the
// cursor and only blanks below it, as when the program has cleared it and
// written messages -- goes on in the terminal a child is given: its lines
// are written there first, so that the child's output follows them as it
// would on a PC. Any other screen (a full TRUX screen) stays behind.
std::string TerminalBackend::console_lines_of_screen() const {
    int rows = video_rows(), cols = video_cols();
    int cr, cc;
    bool visible, block;
    video_cursor(cr, cc, visible, block);
    uint32_t base = linear(video_segment(), 0);
    auto ch = [&](int r, int c) { return rd8(base + static_cast<uint32_t>(r * cols + c) * 2); };
    for (int r = cr; r < rows; ++r)
        for (int c = r == cr ? cc : 0; c < cols; ++c)
            if (ch(r, c) != ' ' && ch(r, c) != 0) return {};
    std::string text;
    for (int r = 0; r <= cr; ++r) {
        std::string line;
        int end = r == cr ? cc : cols;
        for (int c = 0; c < end; ++c) line += static_cast<char>(ch(r, c) ? ch(r, c) : ' ');
        if (r < cr) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            line += "\r\n";
        }
        text += line;
    }
    if (text.find_first_not_of(" \r\n") == std::string::npos) return {};
    std::string out;
    append_console_text(out, text.data(), text.size());
    return out;
}

void TerminalBackend::suspend() {
    if (down_ || suspended_) return;
    write_console();
    if (mouse_on_) {
        emit(kMouseOff);
        mouse_on_ = false;
    }
    if (held_) {
        // Still on the terminal's own screen, which the next child gets as
        // the last one left it.
        held_ = false;
        leave_raw_input();
    } else if (taken_) {
        if (cursor_style_shown_ >= 0) emit(cap("Se"));
        cursor_style_shown_ = -1;
        if (other_keys_) emit(kOtherKeysOff);
        std::string lines = console_lines_of_screen();
        endwin();
        write_all(fd_, lines.data(), lines.size());
    } else {
        leave_raw_input();
    }
    suspended_ = true;
    arm_signal_restore();
}

// The terminal stays as the child left it (see hold_ends): its output is
// still to be read.
void TerminalBackend::resume() {
    if (down_ || !suspended_) return;
    suspended_ = false;
    if (taken_) {
        held_ = true;
        held_key_ = false;
        uint32_t base = linear(video_segment(), 0);
        size_t cells = static_cast<size_t>(video_rows() * video_cols());
        held_base_.resize(cells);
        for (size_t i = 0; i < cells; ++i) held_base_[i] = rd16(base + static_cast<uint32_t>(i) * 2);
        held_drawn_.assign(cells, -1);
        held_rows_ = video_rows();
        held_cols_ = video_cols();
        enter_raw_input();
    }
    arm_signal_restore();
    sync_mouse();
}

// After a child has had the terminal, what it wrote stays readable: while
// the program only adds a little to its screen (a "press any key" line, a
// message box, the clock), that is drawn over the child's output. The
// screen is taken back once the program has redrawn much of it, or has
// begun to redraw it after a key typed meanwhile (the user has read on).
bool TerminalBackend::hold_ends() {
    if (video_rows() != held_rows_ || video_cols() != held_cols_) return true;
    uint32_t base = linear(video_segment(), 0);
    size_t changed = 0, since_key = 0;
    for (size_t i = 0; i < held_base_.size(); ++i) {
        uint16_t cell = rd16(base + static_cast<uint32_t>(i) * 2);
        if (cell != held_base_[i]) ++changed;
        if (held_key_ && cell != held_at_key_[i]) ++since_key;
    }
    return changed * 3 > held_base_.size() || since_key >= static_cast<size_t>(2 * held_cols_);
}

// The cells the program has changed since the child ended, written over
// the terminal's own screen at their places as plain glyphs. A blank the
// program wrote over a blank is no change in video memory, so short gaps
// between changes in a row are written too: a line of text covers what
// the child left under its words.
void TerminalBackend::draw_held() {
    constexpr int kGap = 8;
    uint32_t base = linear(video_segment(), 0);
    int rows = held_rows_, cols = held_cols_;
    std::string out;
    auto cell_at = [&](int r, int c) { return rd16(base + static_cast<uint32_t>(r * cols + c) * 2); };
    for (int r = 0; r < rows; ++r) {
        int c = 0;
        while (c < cols) {
            size_t i = static_cast<size_t>(r * cols + c);
            if (cell_at(r, c) == held_base_[i]) {
                ++c;
                continue;
            }
            // A run of changes, with gaps of at most kGap cells inside it.
            int end = c, look = c;
            while (look < cols && look - end <= kGap) {
                if (cell_at(r, look) != held_base_[static_cast<size_t>(r * cols + look)]) end = look;
                ++look;
            }
            bool moved = false;
            for (int k = c; k <= end; ++k) {
                size_t j = static_cast<size_t>(r * cols + k);
                uint16_t cell = cell_at(r, k);
                if (static_cast<int32_t>(cell) == held_drawn_[j]) {
                    moved = false;
                    continue;
                }
                held_drawn_[j] = cell;
                if (!moved) {
                    if (const char* move = tiparm(cursor_address_.c_str(), r, k)) out += move;
                    moved = true;
                }
                char text = static_cast<char>(cell & 0xFF);
                if (text == 0) text = ' ';
                append_console_text(out, &text, 1);
            }
            c = end + 1;
        }
    }
    int cr, cc;
    bool visible, block;
    video_cursor(cr, cc, visible, block);
    if (!out.empty() && visible) {
        if (const char* move = tiparm(cursor_address_.c_str(), cr, cc)) out += move;
    }
    if (!out.empty()) write_all(fd_, out.data(), out.size());
}

// Back to the PC screen: curses' modes and screen, everything drawn again.
void TerminalBackend::retake() {
    held_ = false;
    leave_raw_input();
    reset_prog_mode();
    clearok(curscr, TRUE);
    full_redraw_ = true;
    cursor_vis_shown_ = -1;
    winch_pending = 1;   // the child may have seen the terminal change size
    arm_signal_restore();
    if (other_keys_) emit(kOtherKeysOn);
}

void TerminalBackend::shutdown() {
    if (down_) return;
    write_console();
    if (mouse_on_) {
        emit(kMouseOff);
        mouse_on_ = false;
    }
    down_ = true;
    sig_restore.armed = 0;
    if (taken_ && screen_) {
        if (!suspended_ && !held_) {
            wattr_set(stdscr, A_NORMAL, 0, nullptr);
            if (cursor_style_shown_ >= 0) emit(cap("Se"));
            if (other_keys_) emit(kOtherKeysOff);
            curs_set(1);
            endwin();
        }
        delscreen(screen_);
        screen_ = nullptr;
        if (out_) fclose(out_);
        if (in_) fclose(in_);
        out_ = in_ = nullptr;
    }
    raw_ = false;
    if (have_saved_) tcsetattr(fd_, TCSANOW, &saved_);
    remove_handlers();
    if (own_fd_) ::close(fd_);
    own_fd_ = false;
}

void TerminalBackend::beep(int hz, int hundredths) {
    (void)hundredths;
    // Only real tones ring the bell (the key click of macro recording is
    // far below them), and not more often than a person can hear apart.
    if (down_ || suspended_ || hz < 100) return;
    long long t = steady_ms();
    if (t - last_bell_ms_ < kBellGapMs) return;
    last_bell_ms_ = t;
    if (taken_ && !held_) {
        ::beep();
    } else {
        console_pending_ += '\a';
        write_console();
    }
}

}  // namespace

std::unique_ptr<Backend> make_terminal_backend() { return std::make_unique<TerminalBackend>(-1); }
std::unique_ptr<Backend> make_terminal_backend_on(int fd) { return std::make_unique<TerminalBackend>(fd); }
void set_mouse_report_sink(MouseReportSink sink) { mouse_sink = sink; }

}  // namespace pc
