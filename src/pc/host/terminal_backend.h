// The terminal back-end's extras beyond pc::make_terminal_backend()
// (backend.h): a back-end on a terminal given by its descriptor (tests drive
// one on a pseudo-terminal), and where mouse reports go.
#pragma once

#include <memory>
#include <string>

#include "pc/host/backend.h"
#include "pc/host/terminal_input.h"

namespace pc {

// Why the terminal on `fd` cannot show the PC screen (TERM unset or
// unknown, or a type that cannot place the cursor, such as "dumb"); empty
// when it can.
std::string terminal_refusal(int fd);
// What the entry points do before they start on a terminal: true (and the
// reason written to standard error) when the one on standard output will
// not do.
bool refuse_unusable_terminal();
// True when the terminal on `fd` can report the mouse (its type has a
// mouse-report key).
bool terminal_reports_mouse(int fd);

// A terminal back-end on an open terminal descriptor, which stays the
// caller's (make_terminal_backend opens /dev/tty itself).
std::unique_ptr<Backend> make_terminal_backend_on(int fd);

// Receives every SGR mouse report the terminal sends; without a sink they
// are dropped. The mouse driver installs one.
using MouseReportSink = void (*)(const TermEvent& report);
void set_mouse_report_sink(MouseReportSink sink);

}  // namespace pc
