// An archive's FILE_ID.DIZ (or DESC.SDI) and the archive file's 4DOS
// description, each made from the other, and the FILE_ID.DIZ viewed: the
// directory browser's Ctrl-F1, Alt-F1 and Alt-F4. The archives' own
// archivers take the description file out and put it in, in the work
// directory; 4DOS's DESCRIBE writes the description.
#pragma once

// Takes "file_id.diz" and "desc.sdi" out of the archive at `archive` (its
// type name `type`, "ZIP" ...) into the work directory. Ctrl-F1 (0x15E):
// the one found becomes the archive's description, through the command
// processor's DESCRIBE, as one line of the configured length; 0. Alt-F1:
// it is shown in the viewer, whose closing key is the result (Enter,
// Ctrl-Enter, or 0 for Esc). Neither there: Enter; for Alt-F1 the user is
// told so, or with an editor configured offered to write one, which then
// goes into the archive. The files taken out are removed again.
int diz_view_or_describe(const char* archive, const char* type, int key);

// The archive's description (file `name` in the directory of `archive`)
// wrapped into a FILE_ID.DIZ, which goes into the archive with its add
// command. 0, or 1 when there is no description or the file cannot be
// written (said in a box).
int desc_to_diz(const char* archive, const char* name, const char* type);

// Ctrl-F1, Alt-F1 and Alt-F4 in the directory browser's key table.
void file_id_diz_bind();
