// Context help: the help file (TRUX.hlp) is plain text divided into topics,
// and the help hot key (F1) shows the topic of the screen the user is in
// (current_help_topic, config/startup_state.h) in a centred window, page by
// page.
//
// The file: a line "*name" starts a topic, whose name is the first 8
// characters after the "*", cut at the first blank or tab; names are
// compared on those 8 characters, case counting. Every other line up to
// the next line starting with "*" is the topic's text, shown as it is (at
// most 78 characters of it); blank lines at its end are not. A line
// starting with "*end" ends the file; text before the first topic is
// ignored.
//
// Every help topic a screen sets is a literal given to current_help_topic,
// a topic field of one of the browsers' key tables or a menu item's or
// title's topic: the help file's test collects them there and fails for a
// name the file has no text for.
#pragma once

struct MenuItem;

// Remembers the help file (a DOS path) and installs help_show of the
// current topic as the reader's hot key `hot_key` (F1).
void help_install(const char* path, int hot_key);
// Shows `topic` (null: the current help topic) and pages through it until
// Esc or N. Nothing happens while help is already showing, when the file
// cannot be opened, or when it has no such topic. Returns 0.
int help_show(const char* topic);
// The topic named in a menu item's help field (the "Macro HELP" item).
// Returns 0.
int help_topic_item(const MenuItem* item);

// Set while the help window is showing: a second F1 opens nothing.
extern int help_showing;

// What the file says about `topic`: 0 when it has the topic, with its
// number of text lines and the length of its longest one; 1 when it has
// not, or cannot be read.
int help_lookup(const char* topic, int& lines, int& longest);
