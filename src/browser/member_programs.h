// Handing a member of the archive shown to another program: the user-menu
// programs, the external viewer of its extension (Ctrl-Enter) and the
// external editor (F8). The member is extracted into a directory of its own
// in the work directory first, and that copy goes when the program is done;
// a copy the program changed (a later date and time, and for the editor
// another length) is offered to be put back into the archive ("File was
// changed Save it back?").
#pragma once

#include <string>

// Extracts member `index` of the table (-1: the highlighted one) into the
// work directory, with its directories. The copy's DOS path, or "" after a
// failure (reported; nothing left behind). member_temp_remove takes it
// away again.
std::string member_extract_temp(int index);
void member_temp_remove();

// The user program of user-menu entry `index` on the highlighted member or,
// after the question, on each tagged member. BR_REDRAW, or BR_NOTHING when
// it was abandoned at the "$?" question.
int member_user_program(int index);

// Ctrl-Enter: the viewer the INI file names for the member's extension, or
// the internal viewer when there is none. A member that is itself an
// archive is viewed too, never opened. Returns BR_REDRAW.
int member_external_view();

// F8: the external editor on the member; a changed copy is put back with
// the archiver's move command (the add command for UC2 and HAP). BR_REDRAW
// after the copy was put back, else BR_NOTHING (also without an editor).
int member_external_edit();

// Installs the commands above, and the disk information (Ctrl-F), in the
// archive browser's key table and the user-program menu items.
void member_programs_bind();
