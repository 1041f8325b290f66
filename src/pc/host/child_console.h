// Where a child program's console is.
//
// When the DOS window's console handlers are installed (INT 29h no longer
// points at the kernel's own console output; the window hooks INT 21h as
// well, but the swapping executor hooks INT 21h alone), children run on a
// pseudo-terminal. Their output is read from it and written through the
// INT 21h vector (function 40h, handle 1), so the window's handler draws
// it; the simple ANSI sequences a child sends become BIOS cursor moves
// (positions count from where the cursor stood when the first child
// started, the window's top-left corner) or are dropped, and UTF-8 becomes
// code page 437. The user's keys, from the BIOS buffer, are written to the
// pseudo-terminal as a terminal sends them (Enter as CR, Backspace as DEL,
// Ctrl keys as control characters, cursor and function keys as escape
// sequences), so a child can ask questions. The pseudo-terminal is as
// large as the screen below and right of that corner, less the frame.
//
// Otherwise the terminal is handed to the children: the back-end is
// suspended, they inherit TRUX's standard input, output and error, and the
// back-end is resumed when the outermost EXEC ends. Ctrl-C then reaches
// the child, while TRUX ignores it until the child ends.
//
// Without a terminal (the headless back-end) a windowed child that neither
// writes nor is given a key for 20 seconds is killed, so that nothing can
// wait for ever on keys nobody will type.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// Begins and ends a console session; they nest, and only the outermost
// pair does anything.
void console_session_begin();
void console_session_end();
// Ends any session still open (boot).
void console_reset();
// Begins a session for as long as it lives.
struct ConsoleSession {
    ConsoleSession() { console_session_begin(); }
    ~ConsoleSession() { console_session_end(); }
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;
};
bool console_windowed();
// The descriptor children use for their console: the pseudo-terminal's
// slave side, or -1 when they inherit TRUX's own.
int console_child_fd();
// Output of the model itself (the command processor's messages and ECHO):
// into the window, or onto the terminal as text.
void console_text(const char* data, size_t n);
inline void console_text(const std::string& s) { console_text(s.data(), s.size()); }
// Clears the console as DOS's CLS does: the DOS window's inside (the
// cursor to its top-left corner), the terminal while it is handed over,
// or the whole screen.
void console_clear();
// Waits until every child has ended; `status` gets each wait status.
// Windowed, it moves output and keys meanwhile.
void console_wait(const pid_t* pids, int* status, size_t n);

// The bytes a terminal sends for a BIOS key word (scan code, ASCII);
// empty for a key it has no code for.
std::string terminal_bytes_of_key(uint16_t key);

// Turns a child's terminal output into what the window shows: text in code
// page 437 with BEL, BS, TAB, LF and CR, and cursor moves.
class AnsiFilter {
public:
    struct Sink {
        virtual ~Sink() = default;
        virtual void text(const char* data, size_t n) = 0;
        // Moves relative to the origin: absolute row/column when the flags
        // are false, a step from where the cursor is when true.
        virtual void move(int row, bool row_relative, int col, bool col_relative) = 0;
        virtual void save_cursor() = 0;
        virtual void restore_cursor() = 0;
    };
    void feed(const char* data, size_t n, Sink& sink);

private:
    enum State : uint8_t { TEXT, ESC, CSI, STRING, STRING_ESC, CHARSET };
    void csi_final(char final, Sink& sink);
    void flush(Sink& sink);
    State state_ = TEXT;
    std::string out_;
    uint8_t utf8_[4] = {};
    int utf8_len_ = 0;
    int params_[16] = {};
    int nparams_ = 0;
    bool private_ = false;
};

}  // namespace pc
