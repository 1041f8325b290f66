// The archive operations: what the archive browser's keys and menus start
// on the archive shown (adding, freshening, moving and updating files,
// deleting, extracting, testing, comments, listings, renaming and copying
// members, the archive's date, deleting extracted copies, running a
// program member), and what the directory browser starts on the archives
// tagged in its list (a comment file, a self-extractor, extracting,
// removing comments). Each handler returns a BrowserResult
// (browser_state.h).
//
// Apart from what TRUX does itself (removing a ZIP comment, setting an
// archive's date, deleting extracted copies), every operation is an
// archiver command made by build_command and run by the launchers
// (archiver_launch.h). Operations that stage files do it in the stage of
// work_stage.h, which is gone again when they end; those that change an
// archive in several archiver runs keep a copy of it until the last run
// has succeeded.
#pragma once

#include <cstdint>

// ---- Adding (add_ops.cpp) ---------------------------------------------------------

// A, F, M, U: the operation dialog's several specifications; the archive is
// read again.
int add_files_command();
int freshen_files_command();
int move_files_command();
int update_files_command();
// Alt-A, Alt-F, Alt-M, Alt-U: a directory from the dialog, its files tagged
// in the tagging list beside the member list.
int add_listed_command();
int freshen_listed_command();
int move_listed_command();
int update_listed_command();
// The files tagged in the tagging list on `spec` added (or moved) into
// the archive at archive_path with CurrentArchiver, as Alt-A and Alt-M add
// them. 0 when they were handed to the archiver, 1 when the list was left
// or nothing was tagged.
int add_tagged_into(const char* spec, bool move);
// $: a volume label from a drive (ZIP and ARJ only).
int volume_label_command();
// The switch option 2 takes once for the next add from a directory list
// (the create operation's multi-volume support), null for none.
extern const char* multi_volume_switch;

// ---- Deleting (delete_ops.cpp) ----------------------------------------------------

// D: the highlighted member, after the question. Del: the same, or the
// tagged members when there are any.
int delete_member_command();
int delete_key_command();
// Ctrl-D: the tagged members.
int delete_tagged_command();

// ---- Extracting (extract_ops.cpp) ---------------------------------------------------

// E, Ctrl-E, Alt-X, Alt-N, Alt-E.
int extract_member_command();
int extract_tagged_command();
int extract_all_command();
int extract_newer_command();
int extract_by_spec_command();
// Alt-F2: the tagged members, largest first, while the extraction drive
// has room; those that do not fit stay tagged.
int smart_extract_command();
// Alt-D: the copies of the members in the extraction directory that are
// not newer than the members are deleted, in the DOS window.
int delete_extracted_command();
// R: the highlighted .EXE or .COM member extracted and run.
int run_member_command();
// Extract-all for a file the directory browser names: its definition
// (CurrentArchiver) already taken; every member with its directories,
// existing files replaced. The launcher's status.
int extract_all_of(const char* archive);
// The order smart extract takes the tagged members in: largest expanded
// size first, the table's order among equal sizes.
void smart_extract_order(int* indices, int count);

// ---- Tests, listings and comments (archive_info_ops.cpp) ------------------------------

// T, Alt-I.
int test_archive_command();
int alt_test_command();
// S (every member), s (the highlighted one), Alt-C (the archive's).
int member_comments_all_command();
int member_comment_command();
int archive_comment_command();
// Ctrl-S: removes the comments of a ZIP (TRUX itself) or ARJ archive.
int remove_comments_command();
// Alt-V: the archiver's own verbose list, piped into the external viewer.
int verbose_list_command();
// Ctrl-T: the archive's date and time become its newest member's.
int set_archive_date_command();

// TRUX's own edits of archive files (archive_edits.cpp).
//
// Removes the archive comment of the ZIP file at `path`: the end record's
// comment length becomes 0 and the file is cut where the comment began;
// its date and time stay. 0 when done (also when there was no comment), 1
// when no end record was found or the file could not be read or written
// (nothing changed then).
int zip_remove_comment(const char* path);
// The newest date among the members and the latest time on that date;
// false for an empty table.
bool newest_member_stamp(uint16_t& date, uint16_t& time);
// Removes the comments of the ARJ file at `path` through the ARJ
// archiver (its definition taken for the run). The status.
int arj_remove_comments(const char* path);

// ---- Members moved between archives (member_ops.cpp) ------------------------------------

// Alt-R: the highlighted member under a new name.
int rename_member_command();
// Ctrl-Y: the tagged members copied into another archive.
int copy_tagged_command();

// ---- The directory browser's archives (dir_archive_ops.cpp) ------------------------------

// The size report after conversions: "New file(s) are N bytes larger" (or
// smaller, by the absolute difference) in the DOS window, with its key
// bar. `difference` is the new size less the old.
void conversion_size_report(long difference);
// Installs Alt-C (a comment file for the tagged archives), F8 and Shift-F8
// (self-extractors), Alt-X (extracting archives) and Ctrl-S (removing
// comments) in the directory browser's key table.
void dir_archive_ops_bind();

// Installs the operations in the archive browser's key table, its menus,
// the short menu and the directory browser's key table.
void archive_ops_bind();
