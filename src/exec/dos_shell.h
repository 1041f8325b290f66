// The temporary exit to DOS (F10 in both browsers, Alt-F10 to start in the
// extraction directory).
#pragma once

// Runs an interactive command processor on a cleared screen: swapped out
// (SWITCH, no command) when the page-for-shell-and-programs setting is 'Y',
// else the COMSPEC program by a plain spawn. With `in_extraction_dir` the
// shell starts in the extraction directory when one is set. Does nothing
// (result 0) when the DOS-shell-allowed setting is 'N'. The current drive
// and directory are those from before the shell when it returns; the screen
// is left cleared, so the caller restores or redraws its own. The result is
// run_program's.
int dos_shell(bool in_extraction_dir);
