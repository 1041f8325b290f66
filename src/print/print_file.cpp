// The print command: the layout list, the printer-port dialog, the header
// and shading questions, and the printers the INI file describes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/dos/dos_files.h"
#include "print/print.h"
#include "ui/edit_field.h"
#include "ui/ini.h"
#include "ui/msgbox.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

bool print_no_header = false;

namespace {

enum LayoutItem : int {
    ITEM_PORT = 0,
    ITEM_DOS80 = 1,
    ITEM_DOS132 = 2,
    ITEM_HEX = 3,
    ITEM_TWO_UP = 4,
    ITEM_ONE_UP = 5,
    ITEM_PRINTER1 = 6,   // 6, 7, 8: the INI file's printers
};

// Kept from one call to the next for the run.
int chosen_item = -1;
bool shade_two_up = false;

constexpr int kMaxUserLine = 500;

int pick_colour() { return colour_attr(cfg().pick_colour); }

// The layout list: the fixed items and the printers start-up found names
// for. The item picked, or -1 for Esc.
int pick_layout() {
    const char* texts[9] = {"Change printer port",     "DOS printer 80col",      "DOS printer 132col",
                            "DOS printer HEX print",   "HPLASER II-IV 2up print", "HPLASER II-IV land/bar"};
    int count = 6;
    for (int i = 0; i < 3 && printer_names[i][0]; ++i) texts[count++] = printer_names[i];
    FarPtr items = pick_items_make(texts, count);
    if (items.is_null()) {
        msg_error("Insufficient Memory to", "perform requested operation");
        return -1;
    }
    int chosen = pick_list(pick_colour(), colour_attr(cfg().pick_selection_colour), items, "Highlight your selection and",
                           "press ENTER to select.", 10, PICK_NO_TAGS);
    dos_farfree(items);
    return chosen;
}

void change_port_dialog() {
    uint8_t saved[4 * 68 * 2];
    scr_get_rect(5, 9, 8, 76, saved);
    current_help_topic = "pport";
    int attr = colour_attr(cfg().dialog_colour);
    win_open(5, 9, 8, 76, attr, attr, video_state.win_style_base + WIN_FRAME, "Enter new printer port to print to",
             "Press ENTER to process -- ESC to cancel");
    scr_printf(6, 10, attr, "CURRENT=%-50.50s", printer_destination);
    edit_field(7, 10, printer_destination, 79, attr, 66);
    scr_put_rect(5, 9, 8, 76, saved);
    current_help_topic = "print";
}

// A printer port of the INI file: "LPT" and a digit 1 to 9 (upper-cased
// in place).
bool valid_port(char* port) {
    text_upper(port);
    return std::strncmp(port, "LPT", 3) == 0 && port[3] >= '1' && port[3] <= '9';
}

int ini_number(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

// The printer of the INI file's section "[PrinterN]" printed with.
void print_user_layout(const char* source, int printer) {
    char section[16] = "[Printer1]";
    section[8] = static_cast<char>('1' + printer);
    char key[kIniKeySize], value[kIniValueSize];
    // The setup and end strings are INI values with their escapes decoded:
    // never longer than a value.
    char setup[kIniValueSize] = "", endup[kIniValueSize] = "";

    copy_text(key, sizeof key, "setup");
    int r = ini_get(section, key, value);
    if (r == INI_NOT_FOUND || r == INI_OPEN_FAILED || r == INI_NO_SECTION) return;
    if (r == INI_OK) {
        copy_text(setup, sizeof setup, value);
        decode_hex_escapes(setup);
    }
    copy_text(key, sizeof key, "endup");
    if (ini_get(section, key, value) == INI_OK) {
        copy_text(endup, sizeof endup, value);
        decode_hex_escapes(endup);
    }
    copy_text(key, sizeof key, "chars-per-line");
    if (ini_get(section, key, value) != INI_OK) {
        msg_error("Chars-per-line not set.", "Modify TRUX.INI file");
        return;
    }
    int chars_per_line = ini_number(value);
    copy_text(key, sizeof key, "lines-per-page");
    if (ini_get(section, key, value) != INI_OK) {
        msg_error("Lines-per-page not set.", "Modify TRUX.INI file");
        return;
    }
    int lines_per_page = ini_number(value);
    copy_text(key, sizeof key, "port");
    if (ini_get(section, key, value) == INI_OK) {
        if (!valid_port(value)) {
            msg_error("Printer port invalid.", value);
            return;
        }
        copy_text(printer_destination, sizeof printer_destination, value);
    }
    // The values come from outside: a page must hold the header and a line
    // at least, and a line a character, or the layout would never move on.
    if (chars_per_line < 1) chars_per_line = 1;
    if (chars_per_line > kMaxUserLine) chars_per_line = kMaxUserLine;
    if (lines_per_page < 4) lines_per_page = 4;
    int result = print_run(source, kLayoutUser, printer_destination, setup[0] ? setup : nullptr,
                           endup[0] ? endup : nullptr, chars_per_line, lines_per_page);
    if (result == PRINT_NO_DESTINATION) msg_error("Unable to open printer destination.", printer_destination);
    if (result == PRINT_NO_SOURCE) msg_error("Unable to open input file.", source);
}

void print_chosen(const char* source, bool ask) {
    const char* layout = nullptr;
    switch (chosen_item) {
    case ITEM_DOS80: layout = kLayoutDos80; break;
    case ITEM_DOS132: layout = kLayoutDos132; break;
    case ITEM_HEX: layout = kLayoutHex; break;
    case ITEM_TWO_UP:
        if (ask) shade_two_up = msg_ask("Shade every other line?", "(Y or N)->", "YN\x1B", nullptr) == 'Y';
        layout = shade_two_up ? kLayoutTwoUpShaded : kLayoutTwoUp;
        break;
    case ITEM_ONE_UP: layout = kLayoutOneUp; break;
    case ITEM_PRINTER1:
    case ITEM_PRINTER1 + 1:
    case ITEM_PRINTER1 + 2: print_user_layout(source, chosen_item - ITEM_PRINTER1); return;
    default: return;
    }
    int result = print_run(source, layout, printer_destination, nullptr, nullptr, 0, 0);
    if (result == PRINT_NO_DESTINATION) msg_error("Unable to open printer destination.", printer_destination);
    if (result == PRINT_NO_SOURCE) msg_error("Unable to open input file.", source);
}

// With `ask`: the layout, the port and the header question. False when the
// command ends here (Esc, or no destination).
bool ask_settings() {
    current_help_topic = "print";
    for (;;) {
        int item = pick_layout();
        // Esc: the files after this one of a tagged run are not printed
        // either, whatever an earlier command chose.
        if (item < 0) {
            chosen_item = -1;
            return false;
        }
        chosen_item = item;
        if (item != ITEM_PORT) break;
        change_port_dialog();
    }
    if (!printer_destination[0]) {
        msg_error("Printer destination not set", "Set destination first.");
        chosen_item = -1;
        return false;
    }
    print_no_header = msg_ask("Print Filename as Header?", "(Y or N)->", "YN\x1B", nullptr) == 'N';
    return true;
}

}  // namespace

int print_file(const char* source, bool ask, bool temporary) {
    if (!ask || ask_settings()) print_chosen(source, ask);
    ini_close();
    if (temporary) (void)dos_delete(source);   // a copy already gone needs no deleting
    return 0;
}

int decode_hex_escapes(char* text) {
    if (!text[0]) return 0;
    const std::string copy(text);
    char* out = text;
    int digits = -1;   // -1: not in an escape; else the digits of it read so far
    for (const char* p = copy.c_str(); *p; ++p) {
        char c = *p;
        if (c == '$') {
            *out = 0;
            digits = 0;
            continue;
        }
        if (digits < 0) {
            *out++ = c;
            continue;
        }
        char u = char_upper(c);
        int v = u >= '0' && u <= '9' ? u - '0' : u - 55;
        if (digits == 0) {
            *out = static_cast<char>((v & 0x0F) << 4);
            digits = 1;
        } else {
            *out = static_cast<char>(*out | (v & 0x0F));
            ++out;
            digits = -1;
        }
    }
    *out = 0;
    return 0;
}
