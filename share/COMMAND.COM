This file stands for the command processor of TRUX's PC model.

COMSPEC names it. Whenever TRUX runs COMMAND.COM (any file of that name),
the model's own command processor runs in its place: "/C command" runs one
command line (words split at blanks, < > >> | as in DOS, .BAT files line by
line, host programs started directly, never through a shell); an empty
command line opens your own shell ($SHELL) with the prompt "Type EXIT to
return to TRUX" and the current directory. Type "exit" to return.

Nothing reads or runs the contents of this file.
