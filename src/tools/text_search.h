// The text search over the members of the open archive (Alt-G) and a
// program of the user's run against each tagged member (Alt-Y). Each member
// is extracted into the stage of the work directory, the program is run on
// the copy, and the copy goes again; the search collects its results in
// sgrep.out there and shows them in the viewer.
//
// The pattern, the program and its parameter line are remembered between
// calls (empty at start).
#pragma once

// Alt-G: the pattern, normal or regular-expression search, lines or only
// file names; every member when none is tagged. BrowserResult.
int search_members();
// Alt-Y: the program (on the PATH, or with its path), its parameter line
// with "$F" for the member's file, swapping and pausing. BrowserResult.
int run_on_tagged();

// The loop both share: for each tagged member with a name, in list order,
// extracted into the stage, `program`, a blank and `parameters` with the
// first "$F" (either case) replaced by the copy's path run through the
// command processor (swapped out with `swap`), a key waited for with
// `pause`, the command shown first with `show`. 0, or -1 when a program
// could not be started. Run with the stage made and current.
int run_for_each_tagged(const char* program, const char* parameters, bool swap, bool pause, bool show);

// Puts both commands on the archive browser's keys and menu.
void text_search_bind();
