/*
 * A table describes the fields of the configuration block by name, position, kind and limits, and
 * the functions below work from its rows, so that a setting can be looked up, shown as text and
 * changed from text. A caller finds a row with cfg_field_named or cfg_fields and hands it, with a
 * block, to cfg_field_value or cfg_field_set. cfg_repair_block uses the rows to end the texts and
 * then corrects chosen fields one by one. These functions change only the block they are given,
 * and saving it is left to the caller. The number of valid compression digits comes from the lists
 * in config/compression.h and depends on other fields of the same block.
 */
#include "config/config_fields.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "config/compression.h"

namespace {

// Expands to two arguments, the offset and the width, so a row cannot pair one field's position
// with another's size. AT(pkzip_version) gives 612 and 2.
#define AT(field) static_cast<uint16_t>(offsetof(ConfigBlock, field)), static_cast<uint16_t>(sizeof(ConfigBlock::field))

// Marks a choice that has no empty setting. Neither 0 nor a blank could serve, because the sort
// keys store those two for "unsorted".
constexpr char kNoNone = -1;

// The width is two bytes but the limit is 0xFF, so storing a colour always clears the high byte.
ConfigField colour_field(const char* name, uint16_t offset, uint16_t width, unsigned long min = 0,
                         const char* rule = "a colour, 0x00 to 0xFF") {
    return {name, offset, width, FIELD_COLOUR, false, min, 0xFF, nullptr, kNoNone, 0, rule};
}
// Needs no limits of its own: the width sets the longest text, one character less than the field.
ConfigField text_field(const char* name, uint16_t offset, uint16_t width) {
    return {name, offset, width, FIELD_TEXT, false, 0, 0, nullptr, kNoNone, 0, "printable text"};
}
// For fields that store the letter itself; switches stored as 0 and a number use flag_field.
ConfigField yn_field(const char* name, uint16_t offset, uint16_t width) {
    return {name, offset, width, FIELD_YN, false, 0, 0, nullptr, kNoNone, 0, "Y or N"};
}
// Off is 0, on is `on`.
ConfigField flag_field(const char* name, uint16_t offset, uint16_t width, unsigned long on = 1) {
    // The value for on travels in max, and cfg_field_set writes max for Y.
    return {name, offset, width, FIELD_FLAG, false, 0, on, nullptr, kNoNone, 0, "Y or N"};
}
// Both limits are inclusive. A max of exactly 0xFF also lets cfg_field_set accept hexadecimal, so
// directory-name-slots takes 0x32 for 50.
ConfigField number_field(const char* name, uint16_t offset, uint16_t width, unsigned long min, unsigned long max,
                         const char* rule) {
    return {name, offset, width, FIELD_NUMBER, false, min, max, nullptr, kNoNone, 0, rule};
}
// The letters in `choices` must be capitals, since the input is raised before it is looked up.
// `none` is the byte stored for empty text, or kNoNone when empty text is refused.
ConfigField choice_field(const char* name, uint16_t offset, uint16_t width, const char* choices, char none,
                         const char* rule) {
    return {name, offset, width, FIELD_CHOICE, false, 0, 0, choices, none, 0, rule};
}
// Holds the list and not a highest digit, because the length of the ZIP list changes with the
// configuration and has to be asked for each time.
ConfigField digit_field(const char* name, uint16_t offset, uint16_t width, CmpKind list) {
    return {name, offset, width, FIELD_DIGIT, false, 0, 0, nullptr, kNoNone, list,
            "the number of an entry of its compression-factor list, 0 for the program's defaults"};
}
// Wraps another row to make it read-only: cfg_field_value still shows the field, while
// cfg_field_set refuses it before looking at the text.
ConfigField fixed_field(ConfigField f) {
    f.fixed = true;
    return f;
}
// Raw bytes, fixed from the start, so the empty rule text never reaches a message.
ConfigField bytes_field(const char* name, uint16_t offset, uint16_t width) {
    return {name, offset, width, FIELD_BYTES, true, 0, 0, nullptr, kNoNone, 0, ""};
}
// For kinds whose checks are written out in cfg_field_set and need no limits in the row.
ConfigField kind_field(const char* name, uint16_t offset, uint16_t width, ConfigFieldKind kind, const char* rule) {
    return {name, offset, width, kind, false, 0, 0, nullptr, kNoNone, 0, rule};
}

// Like the other rule texts, it completes the sentence that refuse builds: the text "is not"
// followed by this.
const char kVersion[] = "a version times 100, 0 to 65535";

// The rows follow the order of the block. Names must be lower case with dashes, because
// cfg_field_named folds what it is asked for to that form and then wants an exact match. A rule
// text states the limits in words, so change it together with the numbers beside it.
const ConfigField kFields[] = {
    fixed_field(text_field("opening-marker", AT(opening_marker))),
    colour_field("list-colour", AT(list_colour)),
    colour_field("prompt-colour", AT(prompt_colour)),
    colour_field("dos-screen-colour", AT(dos_screen_colour)),
    colour_field("status-window-colour", AT(status_colour)),
    colour_field("message-colour", AT(message_colour)),
    colour_field("dialog-colour", AT(dialog_colour)),
    colour_field("file-list-colour", AT(file_list_colour)),
    colour_field("second-file-window-colour", AT(second_window_colour)),
    colour_field("selection-bar-colour", AT(selection_colour)),
    colour_field("pick-list-colour", AT(pick_colour)),
    colour_field("pick-list-selection-colour", AT(pick_selection_colour)),
    text_field("pkzip-program", AT(pkzip_program)),
    text_field("pkunzip-program", AT(pkunzip_program)),
    kind_field("work-drive", AT(work_drive), FIELD_DRIVE, "a drive letter"),
    fixed_field(number_field("reserved-191", AT(reserved_191), 0, 0xFFFF, "")),
    number_field("members-per-archive", AT(members_per_archive), 3, 32767,
                 "3 to 32767 (start-up lowers it to what memory holds)"),
    number_field("files-per-directory", AT(files_per_directory), 3, 8000,
                 "3 to 8000 (two lists of that many must fit in memory)"),
    choice_field("directory-sort-key", AT(dir_sort_key), "NEDST ", ' ',
                 "N (name), E (extension), D (date), S (size), T (tag), or empty for unsorted"),
    fixed_field(number_field("directory-sort-key-save", AT(dir_sort_key_save), 0, 0xFF, "")),
    fixed_field(number_field("directory-browser-flag", AT(dir_browser_flag), 0, 0xFF, "")),
    text_field("start-up-file-specification", AT(startup_spec)),
    text_field("external-editor", AT(external_editor)),
    number_field("screen-lines", AT(screen_lines), 25, 50, "25, 43 or 50"),
    text_field("external-viewer", AT(external_viewer)),
    text_field("pkunpak-program", AT(pkunpak_program)),
    text_field("pkpak-program", AT(pkpak_program)),
    flag_field("window-effect", AT(window_effect)),
    flag_field("cursor-preserving-output", AT(cursor_preserving_output)),
    flag_field("black-and-white-display", AT(black_and_white)),
    digit_field("zip-compression-factor", AT(zip_compression), CMP_ZIP),
    digit_field("arj-compression-factor", AT(arj_compression), CMP_ARJ),
    yn_field("enter-views-internally", AT(enter_views_internally)),
    number_field("pkzip-version", AT(pkzip_version), 0, 0xFFFF, kVersion),
    yn_field("page-for-shell-and-programs", AT(page_for_shell)),
    yn_field("mouse", AT(mouse)),
    text_field("lha-program", AT(lha_program)),
    yn_field("dos-shell-allowed", AT(dos_shell_allowed)),
    kind_field("archive-extensions", AT(archive_extensions), FIELD_EXTENSIONS,
               "extensions with their dot, separated by commas (.ZIP,.ARJ)"),
    colour_field("title-colour", AT(title_colour)),
    fixed_field(number_field("reserved-779", AT(reserved_779), 0, 0xFFFF, "")),
    kind_field("archiver-work-drive", AT(archiver_work_drive), FIELD_DRIVE_COLON, "a drive letter, or empty for none"),
    text_field("zoo-program", AT(zoo_program)),
    yn_field("page-for-directory-programs", AT(page_for_dir_programs)),
    text_field("pak-program", AT(pak_program)),
    text_field("virus-scanner", AT(virus_scanner)),
    choice_field("member-sort-key", AT(member_sort_key), "NEDSPTUX", 0,
                 "N (name), E (extension), D (date), S (size), P (path), T (tag), or U, X or empty for unsorted"),
    fixed_field(number_field("reserved-1027", AT(reserved_1027), 0, 0xFFFF, "")),
    fixed_field(number_field("reserved-1029", AT(reserved_1029), 0, 0xFFFF, "")),
    fixed_field(number_field("reserved-1031", AT(reserved_1031), 0, 0xFF, "")),
    yn_field("bright-backgrounds", AT(bright_backgrounds)),
    text_field("extraction-directory", AT(extraction_dir)),
    fixed_field(number_field("configuration-version", AT(config_version), 0, 0xFFFF, "")),
    colour_field("clock-colour", AT(clock_colour)),
    number_field("lha-version", AT(lha_version), 0, 0xFFFF, kVersion),
    text_field("arj-program", AT(arj_program)),
    fixed_field(number_field("reserved-1199", AT(reserved_1199), 0, 0xFFFF, "")),
    flag_field("pause-after-archiver", AT(pause_after_archiver)),
    text_field("swap-directories", AT(swap_dirs)),
    yn_field("keep-dos-screen", AT(keep_dos_screen)),
    yn_field("swap-to-ems", AT(swap_to_ems)),
    yn_field("confirm-overwrite", AT(confirm_overwrite)),
    bytes_field("reserved-1247", AT(reserved_1247)),
    flag_field("no-authenticity-warning", AT(no_authenticity_warning)),
    yn_field("mouse-software-reset", AT(mouse_soft_reset)),
    choice_field("virus-scan-scope", AT(scan_scope), "AE", kNoNone, "A (all files) or E (executable files only)"),
    number_field("zoo-version", AT(zoo_version), 0, 0xFFFF, kVersion),
    kind_field("memory-use", AT(memory_use), FIELD_MEMORY_USE,
               "up to two of E (EMS) and X (XMS) in the order to try them, or empty"),
    fixed_field(number_field("memory-use-terminator", AT(memory_use_end), 0, 0xFF, "")),
    yn_field("swap-to-xms", AT(swap_to_xms)),
    flag_field("pause-after-virus-scan", AT(pause_after_scan)),
    yn_field("page-for-external-viewer", AT(page_for_viewer)),
    choice_field("description-layout", AT(description_layout), "12", kNoNone,
                 "1 (after the file details) or 2 (in place of them)"),
    yn_field("keep-archive-date-on-conversion", AT(keep_archive_date)),
    yn_field("pkzip-memory-switch-1", AT(pkzip_memory_1)),
    yn_field("pkzip-memory-switch-2", AT(pkzip_memory_2)),
    yn_field("pkzip-memory-switch-3", AT(pkzip_memory_3)),
    text_field("zip-self-extractor-program", AT(zip_sfx_program)),
    text_field("sqz-program", AT(sqz_program)),
    number_field("sqz-version", AT(sqz_version), 0, 0xFFFF, "a version times 1000, 0 to 65535"),
    number_field("directory-name-slots", AT(dir_name_slots), 10, 255, "10 to 255"),
    colour_field("dos-window-colour", AT(dos_window_colour), 1, "a colour, 0x01 to 0xFF (0 stands for 0x70)"),
    number_field("pkunzip-version", AT(pkunzip_version), 90, 0xFFFF,
                 "a version times 100, 90 to 65535 (below 90 the PKZIP version counts)"),
    yn_field("cursor-follows-selection", AT(cursor_follows)),
    yn_field("ctrl-c-break-intercept", AT(ctrl_break_intercept)),
    choice_field("printer-port", AT(printer_port), "123", kNoNone, "1, 2 or 3"),
    yn_field("descriptions-with-details", AT(descriptions_with_details)),
    yn_field("view-through-4dos", AT(view_through_4dos)),
    number_field("scan-swap-threshold", AT(scan_swap_threshold), 200000, 500000, "200000 to 500000 bytes"),
    yn_field("release-idle-time", AT(release_idle_time)),
    fixed_field(number_field("reserved-1469", AT(reserved_1469), 0, 0xFF, "")),
    choice_field("initial-sort-direction", AT(initial_sort_direction), "AD", kNoNone, "A or D"),
    text_field("uc-program", AT(uc_program)),
    yn_field("esc-quits-the-directory-browser", AT(esc_quits_dir_browser)),
    digit_field("uc2-compression-factor", AT(uc2_compression), CMP_UC2),
    choice_field("name-sort-direction", AT(name_sort_direction), "AD", kNoNone, "A or D"),
    choice_field("extension-sort-direction", AT(ext_sort_direction), "AD", kNoNone, "A or D"),
    choice_field("date-sort-direction", AT(date_sort_direction), "AD", kNoNone, "A or D"),
    choice_field("size-sort-direction", AT(size_sort_direction), "AD", kNoNone, "A or D"),
    choice_field("path-sort-direction", AT(path_sort_direction), "AD", kNoNone, "A or D"),
    yn_field("ask-before-saving-edited-member", AT(ask_save_edited)),
    text_field("hap-program", AT(hap_program)),
    text_field("pah-program", AT(pah_program)),
    number_field("hap-version", AT(hap_version), 0, 0xFFFF, kVersion),
    number_field("uc2-version", AT(uc2_version), 0, 0xFFFF, kVersion),
    yn_field("use-alternative-zip-programs", AT(use_alt_zip)),
    text_field("rar-program", AT(rar_program)),
    digit_field("rar-compression-factor", AT(rar_compression), CMP_RAR),
    number_field("directory-picker-entries", AT(dir_picker_entries), 100, 500, "100 to 500"),
    colour_field("menu-colour", AT(menu_colour)),
    number_field("description-length", AT(description_length), 20, 500, "20 to 500"),
    yn_field("clean-description-text", AT(clean_description)),
    fixed_field(text_field("closing-marker", AT(closing_marker))),
};
#undef AT

constexpr int kFieldCount = static_cast<int>(sizeof kFields / sizeof kFields[0]);

// Offsets count bytes from the start of the block, so the block is addressed as bytes first. The
// row must come from the table, as nothing checks the offset here.
uint8_t* at(ConfigBlock& c, const ConfigField& f) { return reinterpret_cast<uint8_t*>(&c) + f.offset; }
const uint8_t* at(const ConfigBlock& c, const ConfigField& f) {
    return reinterpret_cast<const uint8_t*>(&c) + f.offset;
}

// Low byte first in memory, so the loop starts at the last byte. 400000 is stored as 80 1A 06 00
// and builds up as 0x06, 0x061A, 0x061A80. Going byte by byte works at odd offsets and on a host
// of either byte order.
unsigned long read_number(const uint8_t* p, int width) {
    unsigned long v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
// The reverse of read_number. Bits beyond the width are dropped silently, so the caller checks the
// range first.
void write_number(uint8_t* p, int width, unsigned long v) {
    for (int i = 0; i < width; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v & 0xFF);
}

// Changes ASCII letters only and ignores the locale.
char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// Makes any bytes fit for a message or a listing: those outside 0x20 to 0x7E become \x and two hex
// digits, so a line feed shows as \x0A. A backslash is shown as it is, which keeps DOS paths
// readable.
std::string shown_bytes(const uint8_t* p, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = p[i];
        if (b >= 0x20 && b < 0x7F) {
            s += static_cast<char>(b);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            s += "\\x";
            s += hex[b >> 4];
            s += hex[b & 15];
        }
    }
    return s;
}

// A zero byte means "nothing set" in a one-character field and shows as empty text, not as \x00.
std::string shown_char(uint8_t b) { return b ? shown_bytes(&b, 1) : std::string(); }

// A decimal number, or hexadecimal as 0x1F or 1Fh; false for anything else.
bool parse_number(const std::string& t, bool hex_allowed, unsigned long& out) {
    // At most 12 characters, prefix or suffix included. A value too big for unsigned long comes
    // back from strtoul as the largest one, which the caller's range check then refuses.
    if (t.empty() || t.size() > 12) return false;
    int base = 10;
    std::string digits = t;
    // Hexadecimal needs its 0x or h. A colour given as 70 is decimal and means 0x46, and 1F
    // without a mark is refused.
    if (hex_allowed && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        base = 16;
    } else if (hex_allowed && digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) {
        digits.pop_back();
        base = 16;
    }
    if (digits.empty()) return false;
    // Each character is checked before the conversion because strtoul alone would skip leading
    // blanks, take a minus sign and stop quietly at the first wrong character.
    for (char ch : digits) {
        bool ok = base == 16 ? std::strchr("0123456789abcdefABCDEF", ch) != nullptr : ch >= '0' && ch <= '9';
        if (!ok) return false;
    }
    out = std::strtoul(digits.c_str(), nullptr, base);
    return true;
}

// Empty text passes. The casts keep bytes from 0x80 up from counting as negative where char is
// signed.
bool printable(const std::string& t) {
    for (char ch : t)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F) return false;
    return true;
}

// `letter` holds a usable answer, as a capital, only when the result is true.
bool is_yes_no(const std::string& t, char& letter) {
    if (t.size() != 1) return false;
    letter = upper(t[0]);
    return letter == 'Y' || letter == 'N';
}

// Takes the letter alone, in either case; a caller that allows a colon removes it first.
bool is_drive(const std::string& t) { return t.size() == 1 && upper(t[0]) >= 'A' && upper(t[0]) <= 'Z'; }

// ".ZIP,.ARC": each entry a dot and one to three characters that may end
// a DOS name.
bool extension_list(const std::string& t) {
    // An empty list is allowed, but an empty entry is not: ".ZIP," leaves "" after the comma and
    // fails the size test below.
    if (t.empty()) return true;
    size_t start = 0;
    for (;;) {
        // For ".ZIP,.ARJ" the first comma is at 4, which gives ".ZIP"; the next round starts at 5,
        // finds no comma and takes the rest, ".ARJ".
        size_t end = t.find(',', start);
        std::string e = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (e.size() < 2 || e.size() > 4 || e[0] != '.') return false;
        // Starts behind the leading dot, because a second dot is among the characters refused.
        for (size_t i = 1; i < e.size(); ++i)
            if (std::strchr(" .,\\/:*?\"<>|+=;[]", e[i])) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Stores `t` in a text field: the rest of the field zero.
void put_text(uint8_t* p, size_t width, const std::string& t) {
    // Clearing first removes the tail of a longer old text, which would otherwise end up in the
    // file behind the NUL. The copy does not check the length: `t` must be shorter than `width`,
    // or the NUL is lost and the next field overwritten.
    std::memset(p, 0, width);
    std::memcpy(p, t.data(), t.size());
}

// Returns false so that a caller can report and leave in one statement. Setting mouse to "maybe"
// gives: mouse: "maybe" is not Y or N.
bool refuse(std::string& why, const ConfigField& f, const std::string& text) {
    why = f.name + std::string(": \"") + shown_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()) +
          "\" is not " + f.rule;
    return false;
}

}  // namespace

// The caller gets the table itself, not a copy, and must not free it.
const ConfigField* cfg_fields(int& count) {
    count = kFieldCount;
    return kFields;
}

// Capitals and underscores are forgiven: "PKZIP_Version" finds pkzip-version. An unknown name
// gives a null pointer, which the caller has to test before using the row.
const ConfigField* cfg_field_named(const std::string& name) {
    std::string wanted;
    for (char ch : name) wanted += ch == '_' ? '-' : (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    for (const ConfigField& f : kFields)
        if (wanted == f.name) return &f;
    return nullptr;
}

// Shows what is stored without judging it, so a block that has not been repaired may give values
// that cfg_field_set would refuse.
std::string cfg_field_value(const ConfigBlock& c, const ConfigField& f) {
    const uint8_t* p = at(c, f);
    switch (f.kind) {
    case FIELD_COLOUR: {
        static const char hex[] = "0123456789ABCDEF";
        unsigned long v = read_number(p, f.width);
        std::string s = "0x";
        // Two hex digits normally, four when the high byte is in use: 0x1F is shown as "0x1F", but
        // a stored 0x011F as "0x011F" and not cut to its low byte.
        for (int shift = v > 0xFF ? 12 : 4; shift >= 0; shift -= 4) s += hex[(v >> shift) & 15];
        return s;
    }
    case FIELD_NUMBER: return std::to_string(read_number(p, f.width));
    // Any non-zero number counts as on, not just the one cfg_field_set writes.
    case FIELD_FLAG: return read_number(p, f.width) ? "Y" : "N";
    case FIELD_YN:
    case FIELD_CHOICE:
    case FIELD_DRIVE:
    case FIELD_DIGIT: return shown_char(p[0]);
    case FIELD_MEMORY_USE: {
        // The blanks that pad the pair are then removed, so "E " shows as "E" and two blanks as
        // empty text, the same forms that cfg_field_set takes.
        std::string s = shown_bytes(p, f.width);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    case FIELD_BYTES: return shown_bytes(p, f.width);
    case FIELD_TEXT:
    case FIELD_EXTENSIONS:
    // Stops at the NUL or at the end of the field, so a text without a NUL does not run on into
    // its neighbour.
    case FIELD_DRIVE_COLON: return shown_bytes(p, strnlen(reinterpret_cast<const char*>(p), f.width));
    }
    return std::string();
}

// On failure the block is unchanged and `why` holds a message; on success `why` is left as it was.
// Each field is checked alone, except that a compression digit is measured against the list the
// block calls for at that moment. Set the PKZIP version and the alternative-programs switch before
// the ZIP digit, since changing them later does not check the digit again.
bool cfg_field_set(ConfigBlock& c, const ConfigField& f, const std::string& text, std::string& why) {
    // Comes before any parsing, so markers, reserved fields and raw bytes are refused whatever the
    // text is.
    if (f.fixed) {
        why = f.name + std::string(" is not a setting (TRUX keeps it itself)");
        return false;
    }
    uint8_t* p = at(c, f);
    char letter = 0;
    unsigned long n = 0;
    switch (f.kind) {
    case FIELD_COLOUR:
    case FIELD_NUMBER:
        // The order matters: `n` has a value only once parse_number has succeeded.
        if (!parse_number(text, f.kind == FIELD_COLOUR || f.max == 0xFF, n) || n < f.min || n > f.max)
            return refuse(why, f, text);
        // Only 25, 43 and 50 lines exist.
        if (f.offset == offsetof(ConfigBlock, screen_lines) && n != 25 && n != 43 && n != 50)
            return refuse(why, f, text);
        write_number(p, f.width, n);
        return true;
    case FIELD_FLAG:
        if (!is_yes_no(text, letter)) return refuse(why, f, text);
        // max is the row's value for on, which is 1 in the present table.
        write_number(p, f.width, letter == 'Y' ? f.max : 0);
        return true;
    case FIELD_YN:
        if (!is_yes_no(text, letter)) return refuse(why, f, text);
        p[0] = static_cast<uint8_t>(letter);
        return true;
    case FIELD_CHOICE:
        // Empty text stores the row's own mark for unsorted: a blank for directory-sort-key, 0 for
        // member-sort-key. Rows with kNoNone go on and are refused by the length test.
        if (text.empty() && f.none != kNoNone) {
            p[0] = static_cast<uint8_t>(f.none);
            return true;
        }
        // A typed blank is refused although the directory sort key lists it among its choices;
        // unsorted is asked for with empty text.
        if (text.size() != 1 || text[0] == ' ' || !std::strchr(f.choices, upper(text[0])))
            return refuse(why, f, text);
        p[0] = static_cast<uint8_t>(upper(text[0]));
        return true;
    case FIELD_DRIVE:
        // "x" is stored as X, while "X:" is refused, as this field has no room for a colon.
        if (!is_drive(text)) return refuse(why, f, text);
        p[0] = static_cast<uint8_t>(upper(text[0]));
        return true;
    case FIELD_DRIVE_COLON: {
        std::string d = text;
        // The colon is optional here and put back on storing: "d" and "d:" both give "D:". A colon
        // alone is too short to be stripped and fails as a drive.
        if (d.size() == 2 && d[1] == ':') d.pop_back();
        if (!d.empty() && !is_drive(d)) return refuse(why, f, text);
        put_text(p, f.width, d.empty() ? d : std::string(1, upper(d[0])) + ":");
        return true;
    }
    case FIELD_DIGIT: {
        // With a list of 5 entries '4' is accepted and '5' refused. The count is taken from `c`,
        // the block being changed, which need not be the one in use.
        int count = cmp_choice_count(static_cast<CmpKind>(f.list), c);
        if (text.size() != 1 || text[0] < '0' || text[0] - '0' >= count) {
            why = f.name + std::string(": \"") + shown_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()) +
                  "\" is not 0 to " + std::to_string(count - 1) + ", the entries of its compression-factor list";
            return false;
        }
        p[0] = static_cast<uint8_t>(text[0]);
        return true;
    }
    case FIELD_MEMORY_USE: {
        if (text.size() > 2) return refuse(why, f, text);
        std::string u;
        for (char ch : text) {
            char l = upper(ch);
            // The search in `u` refuses a letter given twice, so "xe" becomes "XE" while "ee"
            // fails.
            if ((l != 'E' && l != 'X') || u.find(l) != std::string::npos) return refuse(why, f, text);
            u += l;
        }
        while (u.size() < 2) u += ' ';
        // Copies exactly two bytes, padded with a blank if need be; the NUL behind them belongs to
        // memory_use_end.
        std::memcpy(p, u.data(), 2);
        return true;
    }
    case FIELD_EXTENSIONS:
    case FIELD_TEXT: {
        if (!printable(text)) {
            why = f.name + std::string(": only printable ASCII characters are taken");
            return false;
        }
        // One byte stays free for the NUL, which put_text relies on: an 80-byte field takes 79
        // characters and zoo-program 78.
        if (text.size() > static_cast<size_t>(f.width) - 1u) {
            why = f.name + std::string(": at most ") + std::to_string(f.width - 1) + " characters";
            return false;
        }
        if (f.kind == FIELD_EXTENSIONS && !extension_list(text)) return refuse(why, f, text);
        // Only extension lists are raised to capitals; program names and paths keep their case,
        // which matters to a Linux file system.
        std::string stored = text;
        if (f.kind == FIELD_EXTENSIONS)
            for (char& ch : stored) ch = upper(ch);
        put_text(p, f.width, stored);
        return true;
    }
    // Rows of raw bytes are fixed and have been turned away above; the message below catches one
    // that is not.
    case FIELD_BYTES: break;
    }
    why = f.name + std::string(" is not a setting");
    return false;
}

// Works on the block in place and reports nothing. Only the fields handled here are touched;
// others keep what the file held. The compression digits have to come last, because the length of
// the ZIP list depends on fields settled before them.
void cfg_repair_block(ConfigBlock& c) {
    // Every text ends inside its field: a field with no NUL gets one in its
    // last byte (always 0 in a well-formed file, so a sound block stays).
    for (const ConfigField& f : kFields) {
        if (f.kind == FIELD_TEXT || f.kind == FIELD_EXTENSIONS || f.kind == FIELD_DRIVE_COLON) {
            if (f.fixed) continue;   // the markers are checked, not repaired
            // Costs an unterminated text its last character, but string functions can then no
            // longer run past the field.
            at(c, f)[f.width - 1] = 0;
        }
    }
    // Only capitals count: a 'y' in the file becomes the fallback, even where that is 'N'.
    auto repair_yn = [](char& field, char fallback) {
        if (field != 'Y' && field != 'N') field = fallback;
    };
    // A value on either side of the range goes to 100, not to the nearer limit: 600 becomes 100
    // and not 500.
    if (c.dir_picker_entries < 100 || c.dir_picker_entries > 500) c.dir_picker_entries = 100;
    if (c.scan_swap_threshold > 500000u || c.scan_swap_threshold < 200000u) c.scan_swap_threshold = 4000000u;
    repair_yn(c.release_idle_time, 'Y');
    repair_yn(c.view_through_4dos, 'N');
    repair_yn(c.descriptions_with_details, 'N');
    repair_yn(c.ctrl_break_intercept, 'N');
    repair_yn(c.enter_views_internally, 'Y');
    if (c.description_layout != '1' && c.description_layout != '2') c.description_layout = '2';
    repair_yn(c.keep_archive_date, 'Y');
    // Two switches only count with a mouse.
    if (c.mouse != 'N' && c.mouse != 'n') {
        repair_yn(c.clean_description, 'N');
        repair_yn(c.page_for_dir_programs, 'Y');
    }
    // Written without a test: memory_use has no other terminator.
    c.memory_use_end = 0;
    if (c.dos_window_colour == 0) c.dos_window_colour = 0x70;
    // With a stored 0 and a PKZIP version of 110 the result is 110. If the PKZIP version is itself
    // below 90, that low value is copied.
    if (c.pkunzip_version < 90) c.pkunzip_version = uint16_t(c.pkzip_version);
    // The alternative programs are chosen by 'Y' alone, before this repair.
    repair_yn(c.use_alt_zip, 'N');
    // Pairs a list with the address of its digit inside `c`, so that one loop can correct all four
    // in place.
    struct Digit {
        CmpKind kind;
        char* digit;
    };
    const Digit digits[] = {{CMP_ZIP, &c.zip_compression},
                            {CMP_UC2, &c.uc2_compression},
                            {CMP_ARJ, &c.arj_compression},
                            {CMP_RAR, &c.rar_compression}};
    // The test against '0' comes first, so the subtraction cannot go negative. With 3 entries '2'
    // stays, while '3' or a letter goes back to '0', the program's defaults.
    for (const Digit& d : digits)
        if (*d.digit < '0' || *d.digit - '0' >= cmp_choice_count(d.kind, c)) *d.digit = '0';
}

// The built-in defaults with the program names changed to the Linux adapters. It works on a copy
// and returns it, so neither the default image nor the block in use changes.
ConfigBlock cfg_shipped_image() {
    ConfigBlock c = cfg_default_image();
// For char arrays only, since sizeof must give the width of the field. The values skip the checks
// of cfg_field_set, so a literal has to be shorter than its field.
#define SET(field, value) put_text(reinterpret_cast<uint8_t*>(c.field), sizeof c.field, value)
    // The alternative ZIP record is the one whose switches the Linux zip and
    // unzip understand (through their adapters).
    c.use_alt_zip = 'Y';
    SET(pkzip_program, "trux-zip");
    SET(pkunzip_program, "trux-unzip");
    c.pkzip_version = 110;
    c.pkunzip_version = 110;
    SET(pkunpak_program, "trux-pkunpak");
    SET(pkpak_program, "trux-pkpak");
    // Below 205 the main LZH record is used, which restores directories.
    SET(lha_program, "trux-lha");
    // The built-in default is 211, which would fall on the other side of that limit.
    c.lha_version = 200;
    SET(zoo_program, "trux-zoo");
    // arj takes the DOS switches, but not "\" in member names, "*.*" as
    // every file, NUL, names that look like switches or an extraction that
    // stays in its directory: its adapter sees to those.
    SET(arj_program, "trux-arj");
    SET(rar_program, "trux-rar");
    // No Linux archiver for these kinds: they stay unconfigured.
    SET(pak_program, "");
    // Empty text replaces the built-in names such as "sqz.exe"; leaving these lines out would keep
    // the DOS programs configured.
    SET(sqz_program, "");
    SET(uc_program, "");
    SET(hap_program, "");
    SET(pah_program, "");
    SET(zip_sfx_program, "trux-zip2exe");
    SET(external_viewer, "trux-view");
    // The user's own editor ($VISUAL, $EDITOR, else the system's).
    SET(external_editor, "sensible-editor");
    // ClamAV, through the adapter that gives it the scanner's command line
    // and exit statuses.
    SET(virus_scanner, "trux-scan");
    // A drive letter for the archivers' temporary files means nothing here.
    SET(archiver_work_drive, "");
#undef SET
    return c;
}
