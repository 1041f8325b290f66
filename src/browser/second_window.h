// The second file window of the archive browser (Tab): asks for a drive
// and directory and shows it in the right half of the screen in the
// directory browser's display-only form, beside the member list.
#pragma once

// The key-table handler. Esc in the prompt, or a drive that cannot be read,
// shows nothing. The quit keys inside the window end the program as
// everywhere. Returns 1 (redraw).
int second_window_command();

