// The host side of the screen and keyboard. The terminal back-end shows
// video memory in the user's terminal and turns terminal input into BIOS
// keys; the headless back-end keeps only the memory and is what tests use.
//
// The model calls the back-end whenever the program waits (a BIOS key read
// or peek, a delay, an idle-time release): that is when the screen is
// brought up to date, so animations are seen.
//
// Console text (what DOS writes to the console before the PC screen is
// shown, and while a child program has the terminal) is kept in a buffer
// and written out at every flush and wait, before a child gets the
// terminal, at the end and whenever the buffer fills: never one write per
// byte.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pc {

class Backend {
public:
    virtual ~Backend() = default;
    // Brings the shown screen up to date with video memory (only changed
    // cells are sent) and writes out buffered console text.
    virtual void flush() = 0;
    // Reads whatever input is available without waiting and puts it in the
    // BIOS key buffer (and mouse state).
    virtual void poll_input() = 0;
    // Waits at most `ms` milliseconds for a key (after a flush): the
    // program has nothing to do until the user types.
    virtual void wait_input(int ms) = 0;
    // Lets `ms` milliseconds pass (a delay, a released time slice); keys
    // typed meanwhile are kept for the reads that follow.
    virtual void wait_time(int ms) = 0;
    // Console mode: the terminal as a plain line device, for output before
    // the screen is shown and for programs that get the terminal.
    virtual void console_write(const char* data, size_t n) = 0;
    // Gives the terminal to a child program (restoring its normal state) and
    // takes it back afterwards.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Takes the screen over (first video output); idempotent.
    virtual void take_over() = 0;
    virtual bool taken_over() const = 0;
    // True when DOS console output belongs on the PC screen (the BIOS
    // teletype): the terminal shows video memory, or will at the next
    // flush because the program has begun to draw on it. False before
    // that, while a child program has the terminal, and after the end.
    virtual bool screen_shown() = 0;
    // The most text rows the host display can show (the terminal's
    // height); 0 when it has no limit.
    virtual int display_rows() { return 0; }
    // The pointing device: whether the host can report a mouse (the mouse
    // driver is installed only then, unless the settings say otherwise),
    // and the reports asked for once the program has reset the driver. A
    // terminal sends them only while that holds and the terminal is ours:
    // never before, after the end, or while a child program has it.
    virtual bool mouse_available() { return false; }
    virtual void mouse_reporting(bool on) { (void)on; }
    // Restores the terminal as it was found; called at program end.
    virtual void shutdown() = 0;
    virtual void beep(int hz, int hundredths) = 0;
};

Backend& backend();
void set_backend(std::unique_ptr<Backend> b);

// Milliseconds on the host's steady clock, for timeouts.
long long steady_ms();

// The headless back-end. When the program waits for a key and none is left,
// `on_starved` runs (tests use it to feed more keys or to stop the
// program). Without one, or when it gives nothing for a while, the input
// is exhausted: pc::NoMoreInput is thrown, so a headless run ends as soon
// as nobody can type any more.
struct NoMoreInput {};
class HeadlessBackend : public Backend {
public:
    std::function<void()> on_starved;
    int starved_polls = 0;
    void flush() override {}
    void poll_input() override {}
    void wait_input(int ms) override;
    void wait_time(int ms) override;
    void console_write(const char* data, size_t n) override { console_output.append(data, n); }
    void suspend() override { suspended = true; }
    void resume() override { suspended = false; }
    void take_over() override { taken = true; }
    bool taken_over() const override { return taken; }
    // As a terminal would: once video memory has been drawn on, console
    // output goes onto the screen.
    bool screen_shown() override;
    void shutdown() override {}
    void beep(int hz, int hundredths) override;
    void mouse_reporting(bool on) override { mouse_reports = on; }
    // Back to the state of a fresh machine (tests boot many).
    void reset();
    std::string console_output;   // everything written in console mode
    std::string beeps;            // "hz/cs " per sound, for tests
    bool taken = false;
    bool suspended = false;
    bool mouse_reports = false;   // the program asked for the mouse's reports
    // False for the command-line tools: their console output always goes
    // to standard output, whatever the screen holds.
    bool shows_screen = true;
};
HeadlessBackend* headless();   // the current back-end when it is headless, else null

// The terminal back-end (ncursesw); made by the entry point when the program
// runs in a real terminal.
std::unique_ptr<Backend> make_terminal_backend();

// Headless, with console output going as it is to the host's standard
// output (a HeadlessBackend, so on_starved applies). For the command-line
// tools (`shows_screen` false) every console byte goes there; for a
// program without a terminal (true) only what it writes before it draws
// on the screen, as on a terminal.
std::unique_ptr<Backend> make_stream_backend(bool shows_screen = false);

}  // namespace pc
