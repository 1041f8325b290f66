// Running the programs the user hands a file to: the user-menu programs
// with their "$" codes, the external viewer of a file's extension, and the
// question both browsers ask before working on the tagged entries.
//
// A user program's template may hold these codes, each replaced at its
// first place (the letters in either case):
//   $F the file, $A the archive, $M the member (a blank each in the
//   directory browser), $CD the drive and $CP the directory (with its
//   "\") of the list being browsed, $ED and $EP those of the extraction
//   directory, $? text typed when the program runs.
// A template that starts with "~" pauses after the program has ended;
// a "|" ends the command, and the directory after it is made current
// (drive included) for the program.
//
// Every name put into a command this way reaches the program as one
// word, whatever it holds: a name that holds anything but DOS name
// characters is put in double quotes. Text after a code of 256
// characters or more leaves that code in place.
#pragma once

#include <string>

// What fills the codes of a template.
struct UserParams {
    std::string file;                           // $F
    std::string archive = " ";                  // $A
    std::string member = " ";                   // $M
    std::string list_drive, list_dir;           // $CD, $CP
    std::string extract_drive, extract_dir;     // $ED, $EP
};

// A template made into what runs.
struct UserCommand {
    std::string command;     // the program and its arguments
    std::string directory;   // after "|": made current first; empty for none
    bool pause = false;      // "~": a key after the program
};

// True when the template asks for typed text ("$?").
bool user_template_asks(const char* tmpl);

// The template with its codes replaced; "$?" by `typed` (null: left in
// place), and the "~" and "|" marks taken off.
UserCommand user_command_expand(const char* tmpl, const UserParams& params, const char* typed);

// The "$?" window ("ENTER PARMAMETERS TO PASS TO PROGRAM:"): the text the
// user typed into `typed`; false after Esc. The screen is as it was
// afterwards.
bool user_ask_parameters(std::string& typed);

// Runs a made command through run_program with `type` and `setup`, in its
// directory when it names one, and pauses ("Pausing to view results -
// Press any key to continue") when it asks to. run_program's result.
int user_command_run(const UserCommand& c, int type, int setup);

// The external viewer command `viewer` (from the INI file) for `file`:
// its first "$F" replaced by the file, the "~" and "|" marks applied, its
// program looked for as configured programs are (TRUX's directory and the
// PATH, never the directory being browsed), and run swapped out when the
// page-for-external-viewer setting says so, else by a plain spawn, on a
// cleared screen. A viewer that cannot be started is reported ("EXTERNAL
// FILE VIEWER SHOWN BELOW WAS NOT FOUND" and the command). The run's
// result (-1 when it did not start).
int external_viewer_run(const char* viewer, const char* file);

// "Process against highlighted or all tagged?" / "Enter H or T :": 0 for
// H, 1 for T, 27 for Esc (which the callers take as "all tagged").
int ask_highlighted_or_tagged();
