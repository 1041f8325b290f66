// Whether the user's terminal can show the PC screen at all. Apart from
// the back-end, since <term.h> defines macros with common names.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pc/host/terminal_backend.h"

namespace pc {

std::string terminal_refusal(int fd) {
    const char* term = std::getenv("TERM");
    if (!term || !*term) return "TRUX cannot tell what terminal this is: TERM is not set.";
    int err = 0;
    if (setupterm(term, fd, &err) != OK)
        return std::string("TRUX does not know the terminal type TERM=") + term + " (it has no terminfo entry).";
    // Cursor addressing, on a screen (not paper) that keeps what is drawn.
    char* cup = tigetstr("cup");
    bool usable = cup && cup != reinterpret_cast<char*>(-1) && *cup && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
    del_curterm(cur_term);
    if (usable) return {};
    return std::string("TRUX needs a terminal that can place the cursor, which TERM=") + term +
           " cannot. Run it in a full-screen terminal (such as xterm, the Linux console, tmux or screen) "
           "with TERM naming its type.";
}

bool terminal_reports_mouse(int fd) {
    const char* term = std::getenv("TERM");
    int err = 0;
    if (!term || !*term || setupterm(term, fd, &err) != OK) return false;
    // The key a mouse report starts with: only terminals that send them
    // have one.
    char* kmous = tigetstr("kmous");
    bool reports = kmous && kmous != reinterpret_cast<char*>(-1) && *kmous;
    del_curterm(cur_term);
    return reports;
}

bool refuse_unusable_terminal() {
    std::string why = terminal_refusal(STDOUT_FILENO);
    if (why.empty()) return false;
    why += "\n";
    ssize_t w = ::write(STDERR_FILENO, why.data(), why.size());
    (void)w;
    return true;
}

}  // namespace pc
