// trux-keys: shows what the keyboard gives. It takes over the screen and,
// for every key, shows the BIOS key word (scan code and ASCII), the shift
// flags read just after it and the key code TRUX's key reader makes of it,
// newest at the bottom. Esc twice quits.
//
// With --console it first writes a line on the DOS console and reads one
// key there, before anything is on the screen, as a program's start-up
// messages and prompts do; that key is the first one listed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/host/backend.h"
#include "pc/dos/dos_console.h"
#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/bios/video.h"
#include "ui/kbd.h"

extern char** environ;

namespace {

constexpr uint8_t kTitleAttr = 0x1F;
constexpr uint8_t kTextAttr = 0x07;
constexpr uint8_t kKeyAttr = 0x0E;
constexpr int kFirstListRow = 3;

void put(int row, int col, const std::string& text, uint8_t attr) {
    int cols = pc::video_cols();
    uint8_t* p = pc::at(pc::video_segment(), static_cast<uint16_t>((row * cols + col) * 2));
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) < cols; ++i) {
        p[i * 2] = static_cast<uint8_t>(text[i]);
        p[i * 2 + 1] = attr;
    }
}

void fill_row(int row, uint8_t attr) { put(row, 0, std::string(static_cast<size_t>(pc::video_cols()), ' '), attr); }

const char* letter_of_scan(uint8_t scan) {
    static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t kStart[] = {0x10, 0x1E, 0x2C};
    static char out[2];
    for (int r = 0; r < 3; ++r) {
        int n = static_cast<int>(std::strlen(kRows[r]));
        if (scan >= kStart[r] && scan < kStart[r] + n) {
            out[0] = static_cast<char>(kRows[r][scan - kStart[r]] - 0x20);
            out[1] = 0;
            return out;
        }
    }
    return nullptr;
}

// A readable name for a key word.
std::string key_name(uint16_t key) {
    uint8_t scan = static_cast<uint8_t>(key >> 8), ascii = static_cast<uint8_t>(key);
    char buf[32];
    if (key == 0x011B) return "Esc";
    if (key == 0x1C0D) return "Enter";
    if (key == 0x1C0A) return "Ctrl-Enter";
    if (key == 0x0E08) return "Backspace";
    if (key == 0x0F09) return "Tab";
    if (key == 0x0F00) return "Shift-Tab";
    if (key == 0x3920) return "Space";
    if (ascii != 0) {
        if (ascii < 0x20) {
            std::snprintf(buf, sizeof buf, "Ctrl-%c", ascii + 0x40);
            return buf;
        }
        std::snprintf(buf, sizeof buf, "'%c'", ascii);
        return buf;
    }
    struct Range {
        uint8_t first, last;
        const char* prefix;
        int number;   // F-key number of the first code
    };
    static const Range kFkeys[] = {
        {0x3B, 0x44, "", 1},       {0x54, 0x5D, "Shift-", 1}, {0x5E, 0x67, "Ctrl-", 1}, {0x68, 0x71, "Alt-", 1},
        {0x85, 0x86, "", 11},      {0x87, 0x88, "Shift-", 11}, {0x89, 0x8A, "Ctrl-", 11}, {0x8B, 0x8C, "Alt-", 11},
    };
    for (const auto& r : kFkeys) {
        if (scan >= r.first && scan <= r.last) {
            std::snprintf(buf, sizeof buf, "%sF%d", r.prefix, r.number + scan - r.first);
            return buf;
        }
    }
    struct Named {
        uint8_t scan;
        const char* name;
    };
    static const Named kNamed[] = {
        {0x47, "Home"},       {0x48, "Up"},         {0x49, "PgUp"},       {0x4B, "Left"},
        {0x4D, "Right"},      {0x4F, "End"},        {0x50, "Down"},       {0x51, "PgDn"},
        {0x52, "Ins"},        {0x53, "Del"},        {0x73, "Ctrl-Left"},  {0x74, "Ctrl-Right"},
        {0x75, "Ctrl-End"},   {0x76, "Ctrl-PgDn"},  {0x77, "Ctrl-Home"},  {0x84, "Ctrl-PgUp"},
        {0x8D, "Ctrl-Up"},    {0x91, "Ctrl-Down"},  {0x92, "Ctrl-Ins"},   {0x93, "Ctrl-Del"},
        {0x97, "Alt-Home"},   {0x98, "Alt-Up"},     {0x99, "Alt-PgUp"},   {0x9B, "Alt-Left"},
        {0x9D, "Alt-Right"},  {0x9F, "Alt-End"},    {0xA0, "Alt-Down"},   {0xA1, "Alt-PgDn"},
        {0xA2, "Alt-Ins"},    {0xA3, "Alt-Del"},    {0xA5, "Alt-Tab"},    {0x01, "Alt-Esc"},
        {0x0E, "Alt-Backspace"}, {0x1C, "Alt-Enter"}, {0x82, "Alt-Minus"}, {0x83, "Alt-Equals"},
    };
    for (const auto& n : kNamed)
        if (n.scan == scan) return n.name;
    if (scan >= 0x78 && scan <= 0x81) {
        std::snprintf(buf, sizeof buf, "Alt-%d", (scan - 0x78 + 1) % 10);
        return buf;
    }
    if (const char* l = letter_of_scan(scan)) return std::string("Alt-") + l;
    return "?";
}

std::string flag_names(uint8_t f) {
    std::string s;
    if (f & (SHIFT_LEFT | SHIFT_RIGHT)) s += " Shift";
    if (f & SHIFT_CTRL) s += " Ctrl";
    if (f & SHIFT_ALT) s += " Alt";
    return s;
}

// The next key: its BIOS word (looked at before the key reader takes it),
// the key code the key reader makes of it, and the shift flags it saw.
struct Key {
    uint16_t word;
    int code;
    uint8_t shift;
};
Key next_key() {
    Key k{};
    while (!bios_peek_key(k.word)) {
        pc::backend().flush();
        pc::backend().wait_input(50);
    }
    k.code = kbd_translate(KBD_RAW);
    k.shift = pc::rd8(pc::linear(pc::kBiosDataSeg, 0x17));
    return k;
}

void draw_frame() {
    int rows = pc::video_rows();
    for (int r = 0; r < rows; ++r) fill_row(r, kTextAttr);
    fill_row(0, kTitleAttr);
    put(0, 1, "trux-keys: the BIOS key word and shift flags of every key.  Esc twice quits.", kTitleAttr);
    put(1, 1, "KEY   SCAN ASCII SHIFT  CODE  NAME", kKeyAttr);
    // Every glyph of the screen's character set, to see them all drawn.
    std::string glyphs;
    for (int c = 0; c < 64; ++c) glyphs += static_cast<char>(c < 32 ? c : 0xB0 + c - 32);
    put(rows - 1, 1, glyphs, kKeyAttr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool console_first = !args.empty() && args[0] == "--console";
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    pc::Settings s = pc::settings_from_environment();
    pc::set_backend(pc::make_terminal_backend());
    pc::boot(s, args, env);
    Key first{};
    if (console_first) {
        // Code page 437 glyphs on the console: a face, a heart, a frame.
        dos_puts("trux-keys \x01\x03 \xD5\xCD\xB8 press a key to take over the screen\r\n");
        first = next_key();
    }
    pc::backend().take_over();
    draw_frame();
    bios_set_cursor_shape(0x20, 0x07);

    int rows = pc::video_rows();
    int last_row = rows - 3;
    int row = kFirstListRow;
    uint16_t previous = 0;
    for (;;) {
        Key k = first;
        if (k.word) {
            first = Key{};
        } else {
            k = next_key();
        }
        uint16_t key = k.word;
        char line[96];
        std::snprintf(line, sizeof line, "key=%04X  %02X   %02X   %02X    %03X   %-14s%s", key, key >> 8, key & 0xFF,
                      k.shift, static_cast<unsigned>(k.code & 0xFFF), key_name(key).c_str(), flag_names(k.shift).c_str());
        if (row > last_row) {
            bios_scroll_up(1, kTextAttr, kFirstListRow, 0, static_cast<uint8_t>(last_row),
                           static_cast<uint8_t>(pc::video_cols() - 1));
            row = last_row;
        }
        put(row, 1, line, kTextAttr);
        ++row;
        if (key == 0x011B && previous == 0x011B) break;
        previous = key;
    }
    pc::backend().shutdown();
    return 0;
}
