// The batch file through which the directory browser hands copies, moves
// and deletions of its tagged files to 4DOS, so that the files'
// descriptions follow them: "dos4copy.bat" in the work directory, one
// command a file, run once at the end.
#pragma once

// With `run` false: adds the command for `path` ('c' copy and 'd' move into
// the destination remembered by copy_move_file, 'e' delete), making the
// batch file first when it is not open. With `run` true: closes it, runs
// it through the command processor in the work directory and removes it;
// the current directory is as it was afterwards. 0, or 1 when the batch
// cannot be made or (to run) none is open.
int batch_add(const char* path, char op, bool run);
