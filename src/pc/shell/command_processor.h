// The model's command processor: what runs when a program EXECs any file
// named COMMAND.COM (COMSPEC names the one shipped beside TRUX).
//
// With "/C command" in its tail it runs the command and ends; switches
// before /C are ignored. The line is split into words at blanks, a
// double-quoted word being one literal word whatever it holds
// (command_words.h, the splitting EXEC uses too); outside quoted words
// "<", ">", ">>" and "|" redirect and pipe as DOS does (targets are DOS
// paths; NUL, CON and PRN are the devices).
//
// The first word is one of DOS's own commands, run by the command
// processor itself on the model's drives through the DOS services (CD,
// CLS, COPY, DEL, DIR, ECHO, EXIT, MD, PATH, PAUSE, PROMPT, RD, REM, REN,
// SET, TYPE, VER, VOL and, for batch files, CALL, FOR, GOTO, IF, SHIFT:
// shell.h), a drive ("D:"), or a program found the DOS way
// (program_search.h) on the PATH of its environment: a host program,
// started directly (never through a shell, so no character of a name can
// run anything) with its other words translated (host_arguments.h); a .BAT
// file, run line by line (batch_files.cpp); or COMMAND.COM again, a
// command processor inside this one. A name that finds nothing is "Bad
// command or file name". A quoted first word is always a program's name.
// The commands write to their standard output, which is the DOS console
// (the DOS window) unless redirected; their messages go to the console.
//
// With the 4DOS setting the command processor is 4DOS: it has MOVE and
// DESCRIBE too, and COPY, MOVE, DEL and REN keep each directory's
// descript.ion in step with its files (descriptions.h).
//
// Every program run ends with a terminate call through the INT 21h vector
// (dos_exec.h), and so does the command processor itself, with the return
// code of the last command: the last program's return code, or 1 when the
// last command failed or could not be run (DOS's own commands otherwise
// leave it to the programs; 4DOS's set 0).
//
// With an empty tail it is the interactive DOS shell: the user's shell
// ($SHELL, else /bin/sh) on the terminal, with its prompt made from PROMPT:
// the DOS prompt codes ($P $G $_ $$ $Q $L $B $T $D $E $H; $N and $V show
// nothing) become the shell's own, so that the shell shows "Type EXIT to
// return to TRUX" and its current directory; "exit" returns. bash gets
// the prompt through a start-up file of its own that first reads the
// user's ~/.bashrc; other shells get PS1 (with $PWD for $P; "$", "`" and
// "\" of the text itself are left out there, as such shells would expand
// them).
#pragma once

#include <string>
#include <vector>

namespace pc {

// Runs the command processor with this command tail and DOS environment,
// its standard input and output on the given host descriptors (-1: the
// console). Returns its return code.
int command_processor_main(const std::string& tail, const std::vector<std::string>& env, int in_fd,
                           int out_fd);

// The prompt text a DOS prompt shows (for batch lines echoed), for bash's
// PS1 (with prompt variables off), and for a POSIX shell's PS1.
std::string dos_prompt_text(const std::string& dos_prompt);
std::string shell_prompt_bash(const std::string& dos_prompt);
std::string shell_prompt_posix(const std::string& dos_prompt);

}  // namespace pc
