// The fields of the configuration block by name, for the configuration
// program: what each holds, how it is shown, which values it takes. The
// values a field takes are those TRUX keeps when it loads the file: one the
// load-time repairs would replace is refused.
#pragma once

#include <string>

#include "config/config_block.h"

enum ConfigFieldKind {
    FIELD_COLOUR,       // a text attribute in a word, 0x00 ... 0xFF
    FIELD_TEXT,         // a NUL-terminated text in its fixed field
    FIELD_EXTENSIONS,   // a text: ".EXT" entries separated by commas
    FIELD_YN,           // the letter 'Y' or 'N'
    FIELD_FLAG,         // a byte or word: 0 off, `max` on; shown Y or N
    FIELD_NUMBER,       // an unsigned number of `width` bytes, `min` ... `max`
    FIELD_CHOICE,       // one character of `choices`; empty gives `none`
    FIELD_DRIVE,        // a drive letter
    FIELD_DRIVE_COLON,  // a drive letter and ":", or empty
    FIELD_DIGIT,        // an index digit into a compression-factor list
    FIELD_MEMORY_USE,   // up to two letters, each E (EMS) or X (XMS)
    FIELD_BYTES,        // bytes with no meaning to TRUX
};

struct ConfigField {
    const char* name;      // lower case, words joined by "-"
    uint16_t offset;
    uint16_t width;        // bytes in the block
    ConfigFieldKind kind;
    bool fixed;            // shown, never set (markers, reserved, working copies)
    unsigned long min, max;
    const char* choices;   // FIELD_CHOICE: the characters it takes
    char none;             // FIELD_CHOICE: what an empty value stores; -1 = refused
    int list;              // FIELD_DIGIT: the CmpKind of its list
    const char* rule;      // what it takes, for the refusal message
};

// Every field, in the order of the block.
const ConfigField* cfg_fields(int& count);
// The field of that name (case and "_" for "-" do not matter), or null.
const ConfigField* cfg_field_named(const std::string& name);
// The value as shown: numbers in decimal, colours as 0xNN, texts as they
// are with bytes outside printable ASCII written \xNN (so that what a file
// holds never reaches the terminal as a control). A shown text set again
// gives the same field.
std::string cfg_field_value(const ConfigBlock& c, const ConfigField& f);
// Stores `text` in the field. False, with the reason in `why`, when the
// field is fixed or does not take that value; the block is then unchanged.
bool cfg_field_set(ConfigBlock& c, const ConfigField& f, const std::string& text, std::string& why);

// The repairs of the load-time rules that depend on the block alone: texts
// that end inside their fields, numbers back in their ranges, Y/N switches
// and the fields of the mouse rule back to their defaults, the memory-use
// terminator, the DOS window colour, the PKUNZIP version, the alternative-
// ZIP switch and the compression-factor digits. TRUX applies them at every
// start; the configuration program before it writes a file.
void cfg_repair_block(ConfigBlock& c);

// The shipped configuration: the built-in defaults with the archiver
// programs set to the adapters that drive Debian's archivers, the kinds
// without a Linux archiver left unconfigured.
ConfigBlock cfg_shipped_image();
