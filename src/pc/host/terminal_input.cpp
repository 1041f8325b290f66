#include "pc/host/terminal_input.h"

#include "pc/host/cp437.h"
#include "pc/bios/keyboard.h"

namespace pc {
namespace {

// Terminal modifier bits (the parameter minus 1): Shift 1, Alt 2, Ctrl 4,
// Meta 8 (taken as Alt).
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;

// The longest sequence taken as one; anything longer is noise.
constexpr size_t kMaxSequence = 64;

uint8_t flags_of(int mods) {
    uint8_t f = 0;
    if (mods & kModShift) f |= SHIFT_LEFT;
    if (mods & (kModAlt | kModMeta)) f |= SHIFT_ALT;
    if (mods & kModCtrl) f |= SHIFT_CTRL;
    return f;
}

// Scan codes of the printable ASCII characters on a US keyboard, and
// whether Shift makes them.
struct Printable {
    uint8_t scan;
    bool shifted;
};
Printable printable(uint8_t c) {
    static const char* const kRows[] = {
        "1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./",
    };
    static const char* const kShiftRows[] = {
        "!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?",
    };
    static const uint8_t kRowStart[] = {0x02, 0x10, 0x1E, 0x2B};
    if (c == ' ') return {0x39, false};
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; kRows[r][i]; ++i) {
            if (kRows[r][i] == c) return {static_cast<uint8_t>(kRowStart[r] + i), false};
            if (kShiftRows[r][i] == c) return {static_cast<uint8_t>(kRowStart[r] + i), true};
        }
    }
    return {0, false};
}

uint8_t letter_scan(uint8_t lower) { return printable(lower).scan; }

void set_key(TermEvent& ev, uint16_t key, uint8_t flags) {
    ev.kind = TermEventKind::Key;
    ev.key = key;
    ev.shift = flags;
}

// A plain byte below 80h.
void ascii_key(uint8_t c, TermEvent& ev) {
    switch (c) {
    case 0x00: set_key(ev, 0x3920, SHIFT_CTRL); return;   // Ctrl-Space
    case 0x08:
    case 0x7F: set_key(ev, 0x0E08, 0); return;            // Backspace
    case 0x09: set_key(ev, 0x0F09, 0); return;
    case 0x0A: set_key(ev, 0x1C0A, SHIFT_CTRL); return;   // Ctrl-Enter
    case 0x0D: set_key(ev, 0x1C0D, 0); return;
    case 0x1B: set_key(ev, 0x011B, 0); return;
    case 0x1C: set_key(ev, 0x2B1C, SHIFT_CTRL); return;   // Ctrl-backslash
    case 0x1D: set_key(ev, 0x1B1D, SHIFT_CTRL); return;   // Ctrl-]
    case 0x1E: set_key(ev, 0x071E, SHIFT_CTRL); return;   // Ctrl-6
    case 0x1F: set_key(ev, 0x0C1F, SHIFT_CTRL); return;   // Ctrl-minus
    default: break;
    }
    if (c < 0x20) {
        set_key(ev, static_cast<uint16_t>(letter_scan(static_cast<uint8_t>(c + 0x60)) << 8 | c), SHIFT_CTRL);
        return;
    }
    Printable p = printable(c);
    set_key(ev, static_cast<uint16_t>(p.scan << 8 | c), p.shifted ? SHIFT_LEFT : 0);
}

// The Alt form of a key just decoded (ESC prefix, meta bit, or a modifier
// parameter): letters and digits give ASCII 0 and their scan code (Alt-1 ..
// Alt-0 and Alt-minus, Alt-equals have codes of their own).
void make_alt(TermEvent& ev) {
    if (ev.kind != TermEventKind::Key) return;
    uint8_t scan = static_cast<uint8_t>(ev.key >> 8), ascii = static_cast<uint8_t>(ev.key);
    uint8_t flags = static_cast<uint8_t>(ev.shift | SHIFT_ALT);
    uint16_t key;
    if (ascii >= '1' && ascii <= '9') key = static_cast<uint16_t>((0x78 + ascii - '1') << 8);
    else if (ascii == '0') key = 0x8100;
    else if (ascii == '-') key = 0x8200;
    else if (ascii == '=') key = 0x8300;
    else if (ev.key == 0x3920) key = 0x3920;    // Alt-Space keeps its blank
    else if (ev.key == 0x0F09) key = 0xA500;    // Alt-Tab
    else if (ev.key == 0x011B) key = 0x0100;    // Alt-Esc
    else if (ev.key == 0x0E08) key = 0x0E00;    // Alt-Backspace
    else if (ev.key == 0x1C0D || ev.key == 0x1C0A) key = 0x1C00;   // Alt-Enter
    else if (ascii == 0 || scan == 0) key = ev.key;   // already extended, or no key cap
    else key = static_cast<uint16_t>(scan << 8);
    set_key(ev, key, flags);
}

// A character given by its code with terminal modifiers (xterm's
// modifyOtherKeys and the CSI u form).
void char_with_mods(uint32_t code, int mods, TermEvent& ev) {
    ev.kind = TermEventKind::None;
    if (code >= 0x80) return;
    uint8_t c = static_cast<uint8_t>(code);
    if (mods & kModCtrl) {
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x60);
        else if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 0x40);
        else if (c == ' ') c = 0;
        else if (c == 0x0D) c = 0x0A;
    } else if ((mods & kModShift) && c >= 'a' && c <= 'z') {
        c = static_cast<uint8_t>(c - 0x20);
    }
    ascii_key(c, ev);
    ev.shift = static_cast<uint8_t>(ev.shift | (flags_of(mods) & ~SHIFT_ALT));
    if (c == 0x09 && (mods & kModShift)) set_key(ev, 0x0F00, ev.shift);
    if (mods & (kModAlt | kModMeta)) make_alt(ev);
}

enum class Named { Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del };

void named_key(Named k, int mods, TermEvent& ev) {
    static const uint8_t kPlain[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
    static const uint8_t kCtrl[] = {0x77, 0x8D, 0x84, 0x73, 0x74, 0x75, 0x91, 0x76, 0x92, 0x93};
    static const uint8_t kAlt[] = {0x97, 0x98, 0x99, 0x9B, 0x9D, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3};
    int i = static_cast<int>(k);
    uint8_t scan = (mods & (kModAlt | kModMeta)) ? kAlt[i] : (mods & kModCtrl) ? kCtrl[i] : kPlain[i];
    set_key(ev, static_cast<uint16_t>(scan << 8), flags_of(mods));
}

void function_key(int n, int mods, TermEvent& ev) {
    uint8_t scan;
    bool alt = mods & (kModAlt | kModMeta), ctrl = mods & kModCtrl, shift = mods & kModShift;
    if (n <= 10) scan = static_cast<uint8_t>((alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B) + n - 1);
    else scan = static_cast<uint8_t>((alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85) + n - 11);
    set_key(ev, static_cast<uint16_t>(scan << 8), flags_of(mods));
}

// Keys that the "~" sequences number (vt220 style, as xterm, screen and
// rxvt send them).
bool tilde_key(int num, int mods, TermEvent& ev) {
    switch (num) {
    case 1: case 7: named_key(Named::Home, mods, ev); return true;
    case 2: named_key(Named::Ins, mods, ev); return true;
    case 3: named_key(Named::Del, mods, ev); return true;
    case 4: case 8: named_key(Named::End, mods, ev); return true;
    case 5: named_key(Named::PgUp, mods, ev); return true;
    case 6: named_key(Named::PgDn, mods, ev); return true;
    case 11: case 12: case 13: case 14: case 15: function_key(num - 10, mods, ev); return true;
    case 17: case 18: case 19: case 20: case 21: function_key(num - 11, mods, ev); return true;
    case 23: case 24: function_key(num - 12, mods, ev); return true;
    // rxvt's Shift-F3 .. Shift-F10
    case 25: case 26: function_key(num - 22, mods | kModShift, ev); return true;
    case 28: case 29: function_key(num - 23, mods | kModShift, ev); return true;
    case 31: case 32: case 33: case 34: function_key(num - 24, mods | kModShift, ev); return true;
    default: return false;
    }
}

// Finals shared by CSI and SS3: cursor keys, Home/End, F1-F4.
bool letter_final(uint8_t f, int mods, TermEvent& ev) {
    switch (f) {
    case 'A': named_key(Named::Up, mods, ev); return true;
    case 'B': named_key(Named::Down, mods, ev); return true;
    case 'C': named_key(Named::Right, mods, ev); return true;
    case 'D': named_key(Named::Left, mods, ev); return true;
    case 'H': named_key(Named::Home, mods, ev); return true;
    case 'F': named_key(Named::End, mods, ev); return true;
    case 'P': case 'Q': case 'R': case 'S': function_key(f - 'P' + 1, mods, ev); return true;
    default: return false;
    }
}

// One character that is not part of an escape sequence: ASCII, UTF-8, or a
// byte with the meta bit. Returns the bytes taken, 0 for "wait for more".
size_t decode_char(const uint8_t* buf, size_t n, bool final, TermEvent& ev) {
    uint8_t b = buf[0];
    if (b < 0x80) {
        ascii_key(b, ev);
        return 1;
    }
    char32_t ch;
    int len = utf8_decode(buf, n, ch);
    if (len == 0 && !final) return 0;
    if (len > 0) {
        uint8_t code;
        if (unicode_to_cp437(ch, code)) set_key(ev, code, 0);   // no key cap: scan code 0
        else ev.kind = TermEventKind::None;
        return static_cast<size_t>(len);
    }
    // Not UTF-8: a meta key (the high bit stands for Alt).
    ascii_key(static_cast<uint8_t>(b & 0x7F), ev);
    make_alt(ev);
    return 1;
}

struct Params {
    int v[8] = {};
    int count = 0;
    bool private_mark = false;   // '<', '=', '>' or '?' first
    bool lt = false;             // '<' first (SGR mouse)
};

void parse_params(const uint8_t* p, size_t len, Params& out) {
    size_t i = 0;
    if (len > 0 && p[0] >= 0x3C && p[0] <= 0x3F) {
        out.private_mark = true;
        out.lt = p[0] == '<';
        ++i;
    }
    int cur = 0;
    bool sub = false;
    for (; i < len; ++i) {
        uint8_t c = p[i];
        if (c >= '0' && c <= '9') {
            if (!sub && cur < 100000) cur = cur * 10 + (c - '0');
        } else if (c == ';') {
            if (out.count < 8) out.v[out.count++] = cur;
            cur = 0;
            sub = false;
        } else if (c == ':') {
            sub = true;   // sub-parameters are not needed
        }
    }
    if (out.count < 8) out.v[out.count++] = cur;
}

int mods_of(const Params& p, int index) {
    if (p.count <= index || p.v[index] < 1) return 0;
    return (p.v[index] - 1) & 0x0F;
}

// ESC [ ... : bytes from buf[2].
size_t decode_csi(const uint8_t* buf, size_t n, bool final, TermEvent& ev) {
    size_t i = 2;
    while (i < n && buf[i] >= 0x30 && buf[i] <= 0x3F) ++i;
    size_t param_end = i;
    // rxvt ends a modified vt220 key with '$' (Shift), which would otherwise
    // be an intermediate byte.
    bool rxvt_shift = i < n && buf[i] == '$' && param_end > 2 && buf[2] >= '0' && buf[2] <= '9';
    if (!rxvt_shift)
        while (i < n && buf[i] >= 0x20 && buf[i] <= 0x2F) ++i;
    if (i >= n) {
        if (n > kMaxSequence) {
            ev.kind = TermEventKind::None;
            return n;
        }
        if (!final) return 0;
        // Cut short: ESC and '[' were Alt-[, typed; the rest follows.
        ascii_key('[', ev);
        make_alt(ev);
        return 2;
    }
    uint8_t f = buf[i];
    if (f < 0x40 || f > 0x7E) {
        if (!rxvt_shift) {
            // A control byte inside the sequence: drop what came before it.
            ev.kind = TermEventKind::None;
            return i;
        }
    }
    size_t used = i + 1;
    Params p;
    parse_params(buf + 2, param_end - 2, p);
    ev.kind = TermEventKind::None;

    if (p.lt && (f == 'M' || f == 'm')) {
        ev.kind = TermEventKind::Mouse;
        ev.mouse_button = p.v[0];
        ev.mouse_col = p.count > 1 ? p.v[1] : 0;
        ev.mouse_row = p.count > 2 ? p.v[2] : 0;
        ev.mouse_press = f == 'M';
        return used;
    }
    if (p.private_mark) return used;   // replies and reports nobody asked for
    if (f == 'M' && param_end == 2) {
        // An X10 mouse report: three more bytes, not used.
        if (n < used + 3) return final ? n : 0;
        return used + 3;
    }
    if (f == '[' && param_end == 2) {
        // The Linux console's F1-F5: ESC [ [ A .. E
        if (used >= n) {
            if (!final) return 0;
            ascii_key('[', ev);
            make_alt(ev);
            return 2;
        }
        uint8_t k = buf[used];
        if (k >= 'A' && k <= 'E') function_key(k - 'A' + 1, 0, ev);
        return used + 1;
    }
    bool has_params = param_end > 2;
    int mods = mods_of(p, 1);
    switch (f) {
    case '~':
        if (p.v[0] == 27 && p.count >= 3) char_with_mods(static_cast<uint32_t>(p.v[2]), mods_of(p, 1), ev);
        else tilde_key(p.v[0], mods, ev);
        return used;
    case '^': tilde_key(p.v[0], mods | kModCtrl, ev); return used;            // rxvt Ctrl
    case '@': tilde_key(p.v[0], mods | kModCtrl | kModShift, ev); return used;   // rxvt Ctrl-Shift
    case '$': tilde_key(p.v[0], mods | kModShift, ev); return used;           // rxvt Shift
    case 'u': char_with_mods(static_cast<uint32_t>(p.v[0]), mods, ev); return used;
    case 'Z': set_key(ev, 0x0F00, static_cast<uint8_t>(SHIFT_LEFT | flags_of(mods))); return used;
    case 'a': named_key(Named::Up, kModShift, ev); return used;      // rxvt Shift-cursor keys
    case 'b': named_key(Named::Down, kModShift, ev); return used;
    case 'c': named_key(Named::Right, kModShift, ev); return used;
    case 'd': named_key(Named::Left, kModShift, ev); return used;
    default: break;
    }
    // CSI A, CSI 1;5A, and old xterm's CSI 5A for the modifier alone.
    if (has_params && p.count == 1 && p.v[0] > 1) mods = mods_of(p, 0);
    letter_final(f, mods, ev);
    return used;
}

// ESC O ... : the application-mode and keypad forms.
size_t decode_ss3(const uint8_t* buf, size_t n, bool final, TermEvent& ev) {
    size_t i = 2;
    while (i < n && buf[i] >= '0' && buf[i] <= '9' && i < 6) ++i;
    if (i >= n) {
        if (!final) return 0;
        ascii_key('O', ev);   // ESC O alone: Alt-Shift-O
        make_alt(ev);
        return 2;
    }
    int mods = 0;
    if (i > 2) {
        int m = 0;
        for (size_t k = 2; k < i; ++k) m = m * 10 + (buf[k] - '0');
        if (m > 1) mods = (m - 1) & 0x0F;
    }
    uint8_t f = buf[i];
    ev.kind = TermEventKind::None;
    if (letter_final(f, mods, ev)) return i + 1;
    // rxvt's Ctrl-cursor keys.
    switch (f) {
    case 'a': named_key(Named::Up, kModCtrl, ev); return i + 1;
    case 'b': named_key(Named::Down, kModCtrl, ev); return i + 1;
    case 'c': named_key(Named::Right, kModCtrl, ev); return i + 1;
    case 'd': named_key(Named::Left, kModCtrl, ev); return i + 1;
    default: break;
    }
    // The keypad in application mode: digits with their keypad scan codes.
    static const uint8_t kPadDigit[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (f >= 'p' && f <= 'y') {
        set_key(ev, static_cast<uint16_t>(kPadDigit[f - 'p'] << 8 | ('0' + f - 'p')), 0);
    } else {
        switch (f) {
        case 'M': set_key(ev, 0x1C0D, 0); break;
        case 'j': set_key(ev, 0x372A, 0); break;
        case 'k': set_key(ev, 0x4E2B, 0); break;
        case 'l': set_key(ev, 0x332C, 0); break;
        case 'm': set_key(ev, 0x4A2D, 0); break;
        case 'n': set_key(ev, 0x532E, 0); break;
        case 'o': set_key(ev, 0x352F, 0); break;
        case 'X': set_key(ev, 0x0D3D, 0); break;
        default:
            if (f < 0x20 || f == 0x7F) return i;   // not a sequence after all
            break;
        }
    }
    return i + 1;
}

}  // namespace

size_t term_decode(const uint8_t* buf, size_t n, bool final, TermEvent& ev) {
    ev = TermEvent{};
    if (n == 0) return 0;
    if (buf[0] != 0x1B) return decode_char(buf, n, final, ev);
    if (n == 1) {
        if (!final) return 0;
        ascii_key(0x1B, ev);
        return 1;
    }
    uint8_t c = buf[1];
    if (c == '[') return decode_csi(buf, n, final, ev);
    if (c == 'O') return decode_ss3(buf, n, final, ev);
    if (c == 0x1B) {
        // Two Esc presses, not Alt-Esc: the second starts afresh.
        ascii_key(0x1B, ev);
        return 1;
    }
    size_t used = decode_char(buf + 1, n - 1, final, ev);
    if (used == 0) return 0;
    make_alt(ev);
    return used + 1;
}

}  // namespace pc
