// How the archive browser shows an archive around the member list: the
// title line, the frame with the archive path, the nesting level and the
// extraction target, the heading row with the member number and the
// setting indicators, the type banner, the key legends with their mouse
// regions, and the warnings a reader raised.
//
// Rows follow the list geometry of start-up: the frame from row
// list_first_row - 3 to the key-legend row, the heading on list_first_row -
// 2, the banner row just above the list.
#pragma once

#include <cstddef>

// Row 0: the archive comment, or the program's name and today's date.
void view_title_line();
// The name-and-date text of the title line (without the comment).
void view_format_title(char* out, size_t size);

// The whole view of the archive just read: frame, path, level, target,
// heading row, banner, title line, key legend; then the warnings that have
// not been shown yet.
void view_show_archive();

// What the key loop redraws every turn on the frame and the heading row:
// the member number, the extraction target and the setting indicators.
void view_indicators();

// "[path]" for the frame: a path over 35 characters keeps its last 35, the
// first two of them replaced by "..".
void view_format_path(const char* path, char* out, size_t size);
// "[TO:dir]" for the frame: the extraction directory, or the start-up
// directory when none is set; over 33 characters, ".." and the last 31.
void view_format_target(char* out, size_t size);
// The type banner written over the dashes above the list: the self-
// extractor's name, or the archive type's by CurrentArchiver's type letter.
const char* view_type_banner();

// The key legends (plain, Alt held, Ctrl held) on the key-legend row; the
// plain one gives way to the totals line after Alt-T.
enum ViewLegend { LEGEND_PLAIN = 0, LEGEND_ALT = 1, LEGEND_CTRL = 2, LEGEND_TOTALS = 3 };
void view_legend_plain();
void view_legend_alt();
void view_legend_ctrl();
// Which one is on the row now.
extern int view_legend_shown;
// The legend texts.
extern const char kLegendPlain[];
extern const char kLegendAlt[];
extern const char kLegendCtrl[];
// Installs the legend routines (Shift held keeps the plain one) and the
// title line's clock in the key reader's context, in place of any other
// screen's.
void view_install_legends();

// A left click (key 0x1F4) on the list, the scroll bar (reference row
// `thumb_row`) or a word of the legend on the row: the keys it stands for
// are pushed. Nothing happens without a mouse.
void view_mouse_click(int key, int thumb_row);
// The key a click at `col` of the shown legend stands for, or 0.
int view_legend_key(int legend, int col);

// The warnings of the archive just read, each shown once: the
// authenticity notice (or the security envelope) unless the configuration
// turns the warning off, and the member names that are no DOS names.
void view_warnings();
