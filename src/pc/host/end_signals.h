// The host asking the program to end: SIGHUP (the terminal went away),
// SIGTERM, and SIGINT. In raw mode the terminal sends Ctrl-C as a key, so
// a SIGINT is someone's kill, except while a child has the terminal, when
// it is the user's Ctrl-C for the child and TRUX ignores it (see
// child_console.h). A terminal that stops answering (end of input, an
// error) counts as SIGHUP.
//
// The handlers only note the request. The model acts on it where the
// program waits: a child still running is ended first (given the signal,
// then killed when it has not ended within a short while), no new child
// is started, and then the program ends through its exit handlers, as
// `exit` does on DOS: the work directory goes, the screen and terminal are
// restored. The process then ends by the signal itself, as the parent
// expects of a program killed that way.
#pragma once

namespace pc {

// Puts the handlers on SIGHUP, SIGTERM and SIGINT (the entry points do).
void end_signals_install();
// Notes a request to end; safe in a signal handler.
void request_end(int sig);
// The signal of a pending request, 0 when there is none.
int end_requested();
// Ends the program (rt_exit) when a request is pending. A delay inside
// the exit handlers lets them finish; a wait for a key does not (nobody
// is going to answer it).
void end_if_requested(bool key_wait);
// Forgets a request (a fresh machine, for tests).
void end_request_clear();

}  // namespace pc
