// Removing a directory with everything below it, and making a directory
// path level by level.
#pragma once

// Removes the directory `path` and all below it (read-only, hidden and
// system files included), depth first. With `show`, each file and
// directory is listed in a scrolling window. 0 when removed; 1 when the
// path is not a directory, cannot be entered, or something in it could not
// be removed (the walk then stops and the rest stays). A symbolic link
// inside the tree is removed as a link and never entered; a top path that
// is itself a link to a directory is removed as a link. Changes the current
// drive and directory.
int remove_tree(const char* path, int show);
// One step of the walk in the current directory: 1 when a subdirectory was
// found (it becomes the current name; nothing deleted), 0 after all files
// were deleted.
int delete_files(int show);
// Asks for a directory path and creates each missing level. 0 when created
// or cancelled, 1 when it could not be created.
int make_dir();

