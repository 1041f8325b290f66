// The command processor's own commands: the table that names them, how
// their arguments are read, and the small ones (directories, the
// environment, the console).
#include <cstdio>
#include <cstring>

#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/dos_memory.h"
#include "pc/host/child_console.h"
#include "pc/multiplex.h"
#include "pc/shell/shell.h"
#include "pc/shell/shell_files.h"

namespace pc::shell {
namespace {

// Characters that end a command's name even when glued to it: "CD..",
// "DIR/W", "ECHO.", "MD\NEW".
bool ends_name(char c) { return std::strchr(" \t,;=+/[]\\.:(\"", c) != nullptr; }

std::string drive_cwd(uint8_t drive) {   // drive: 0 = A
    char cwd[64] = {};
    if (dos_get_cwd(static_cast<uint8_t>(drive + 1), cwd) != 0) return {};
    return std::string(1, static_cast<char>('A' + drive)) + ":\\" + cwd;
}

// The errors of a drive that is not there (not mapped, or its directory
// gone): DOS's "invalid drive".
bool no_drive(uint16_t e) { return e == DOSERR_INVALID_DRIVE || e == DOSERR_NOT_READY || e == DOSERR_FAIL_INT24; }

// "X:" alone: its drive (0 = A), else -1.
int drive_word(const std::string& w) {
    if (w.size() != 2 || w[1] != ':') return -1;
    char c = static_cast<char>(w[0] & ~0x20);
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// The argument text without the blanks, "=" or ";" DOS skips before it.
std::string leading_trimmed(const std::string& s, const char* skip = " \t") {
    size_t i = s.find_first_not_of(skip);
    return i == std::string::npos ? std::string() : s.substr(i);
}

std::string trailing_trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// Nothing but file words, at most `most` of them; the failure message
// otherwise.
bool plain_words(const std::vector<CommandWord>& words, size_t most) {
    for (const auto& w : words) {
        if (is_switch(w)) {
            fail("Invalid switch - " + w.raw);
            return false;
        }
    }
    if (words.size() > most) {
        fail("Too many parameters - " + words[most].raw);
        return false;
    }
    return true;
}

int cmd_cd(Shell&, const Command& c) {
    auto words = argument_words(c.args);
    if (!plain_words(words, 1)) return 1;
    if (words.empty()) {
        out_text(*c.io, drive_cwd(dos_get_drive()) + "\r\n");
        return 0;
    }
    const std::string& path = words[0].text;
    if (int d = drive_word(path); d >= 0) {
        std::string cwd = drive_cwd(static_cast<uint8_t>(d));
        if (cwd.empty()) return fail("Invalid drive specification");
        out_text(*c.io, cwd + "\r\n");
        return 0;
    }
    uint16_t e = dos_chdir(path.c_str());
    if (no_drive(e)) return fail("Invalid drive specification");
    if (e) return fail("Invalid directory");
    return 0;
}

int cmd_md(Shell&, const Command& c) {
    auto words = argument_words(c.args);
    if (!plain_words(words, 1)) return 1;
    if (words.empty()) return fail("Required parameter missing");
    if (dos_mkdir(words[0].text.c_str())) return fail("Unable to create directory");
    return 0;
}

int cmd_rd(Shell&, const Command& c) {
    auto words = argument_words(c.args);
    if (!plain_words(words, 1)) return 1;
    if (words.empty()) return fail("Required parameter missing");
    uint16_t e = dos_rmdir(words[0].text.c_str());
    if (e == DOSERR_CURRENT_DIRECTORY) return fail("Attempt to remove current directory - " + words[0].text);
    if (e) return fail("Invalid path, not directory,\r\nor directory not empty");
    return 0;
}

int cmd_cls(Shell&, const Command& c) {
    // Redirected, the clear is the escape sequence a console driver would
    // act on.
    if (c.io->out >= 0) out_text(*c.io, "\x1B[2J");
    else console_clear();
    return 0;
}

// ECHO with nothing shows the state; ON and OFF set it; anything else is
// shown as written, after the one character that ends the name ("ECHO."
// is an empty line).
int cmd_echo(Shell& sh, const Command& c) {
    std::string rest = c.args;
    bool glued = !rest.empty() && rest[0] != ' ' && rest[0] != '\t';
    if (!rest.empty()) rest.erase(0, 1);
    std::string word = dosfs::upper_ascii(trailing_trimmed(leading_trimmed(rest)));
    if (!glued && word.empty()) {
        out_text(*c.io, sh.echo ? "ECHO is on\r\n" : "ECHO is off\r\n");
    } else if (!glued && (word == "ON" || word == "OFF")) {
        sh.echo = word == "ON";
    } else {
        out_text(*c.io, rest + "\r\n");
    }
    return kKeepCode;
}

int cmd_exit(Shell& sh, const Command&) {
    sh.exit = true;
    return kKeepCode;
}

int cmd_rem(Shell&, const Command&) { return kKeepCode; }

int cmd_pause(Shell&, const Command& c) {
    pause(*c.io);
    return kKeepCode;
}

int cmd_path(Shell& sh, const Command& c) {
    std::string v = trailing_trimmed(leading_trimmed(c.args, " \t="));
    if (v.empty()) {
        const char* p = env_get(sh.env, "PATH");
        out_text(*c.io, p && *p ? std::string("PATH=") + p + "\r\n" : std::string("No Path\r\n"));
        return 0;
    }
    env_set(sh.env, "PATH", v == ";" ? std::string() : dosfs::upper_ascii(v));
    return 0;
}

int cmd_prompt(Shell& sh, const Command& c) {
    env_set(sh.env, "PROMPT", leading_trimmed(c.args, " \t="));
    return 0;
}

int cmd_set(Shell& sh, const Command& c) {
    std::string a = leading_trimmed(c.args);
    if (trailing_trimmed(a).empty()) {
        std::string all;
        for (const auto& e : sh.env) all += e + "\r\n";
        out_text(*c.io, all);
        return 0;
    }
    // As DOS, the name is all that stands before "=", blanks too.
    size_t eq = a.find('=');
    std::string name = eq == std::string::npos ? std::string() : a.substr(0, eq);
    if (name.empty()) return fail("Syntax error");
    env_set(sh.env, dosfs::upper_ascii(name), a.substr(eq + 1));
    return 0;
}

int cmd_ver(Shell& sh, const Command& c) {
    uint16_t v = dos_version();
    char b[64];
    if (sh.four_dos)
        std::snprintf(b, sizeof b, "\r\n4DOS %d.%02d   DOS %d.%02d\r\n\r\n", kFourDosMajor, kFourDosMinor, v & 0xFF, v >> 8);
    else
        std::snprintf(b, sizeof b, "\r\nDOS Version %d.%02d\r\n\r\n", v & 0xFF, v >> 8);
    out_text(*c.io, b);
    return 0;
}

// Alphabetical; the name found is the longest that fits.
const Internal kCommands[] = {
    {"CALL", cmd_call, false},     {"CD", cmd_cd, false},         {"CHDIR", cmd_cd, false},
    {"CLS", cmd_cls, false},       {"COPY", cmd_copy, false},     {"DEL", cmd_del, false},
    {"DESCRIBE", cmd_describe, true},
    {"DIR", cmd_dir, false},       {"ECHO", cmd_echo, false},     {"ERASE", cmd_del, false},
    {"EXIT", cmd_exit, false},     {"FOR", cmd_for, false},       {"GOTO", cmd_goto, false},
    {"IF", cmd_if, false},         {"MD", cmd_md, false},         {"MKDIR", cmd_md, false},
    {"MOVE", cmd_move, true},      {"PATH", cmd_path, false},     {"PAUSE", cmd_pause, false},
    {"PROMPT", cmd_prompt, false}, {"RD", cmd_rd, false},         {"REM", cmd_rem, false},
    {"REN", cmd_ren, false},       {"RENAME", cmd_ren, false},    {"RMDIR", cmd_rd, false},
    {"SET", cmd_set, false},       {"SHIFT", cmd_shift, false},   {"TYPE", cmd_type, false},
    {"VER", cmd_ver, false},       {"VOL", cmd_vol, false},
};

}  // namespace

int fail(const std::string& text) {
    message(text + "\r\n");
    return 1;
}

std::vector<CommandWord> argument_words(const std::string& args) {
    std::vector<CommandWord> out;
    for (auto& w : split_command_words(args)) {
        if (w.quoted) {
            out.push_back(std::move(w));
            continue;
        }
        // Unquoted: a "/" starts a switch of its own; ",", ";", "="
        // separate.
        std::string piece;
        auto flush = [&]() {
            if (piece.empty()) return;
            CommandWord p;
            p.text = p.raw = piece;
            out.push_back(std::move(p));
            piece.clear();
        };
        for (char ch : w.text) {
            if (ch == ',' || ch == ';' || ch == '=') {
                flush();
            } else if (ch == '/') {
                flush();
                piece += ch;
            } else {
                piece += ch;
            }
        }
        flush();
    }
    return out;
}

bool is_switch(const CommandWord& w) { return !w.quoted && !w.text.empty() && w.text[0] == '/'; }

const Internal* find_internal(const Shell& sh, const CommandWord& first, size_t& name_length) {
    if (first.quoted) return nullptr;
    std::string u = dosfs::upper_ascii(first.text);
    const Internal* best = nullptr;
    for (const Internal& c : kCommands) {
        size_t n = std::strlen(c.name);
        if (c.four_dos_only && !sh.four_dos) continue;
        if (u.compare(0, n, c.name) != 0 || (u.size() > n && !ends_name(u[n]))) continue;
        if (!best || n > std::strlen(best->name)) best = &c;
    }
    if (best) name_length = std::strlen(best->name);
    return best;
}

int run_internal(Shell& sh, const Internal& cmd, const std::string& args, const Io& io) {
    Command c;
    c.name = cmd.name;
    c.args = args;
    c.io = &io;
    int code = cmd.handler(sh, c);
    // DOS's own commands leave ERRORLEVEL to the programs unless they
    // fail; 4DOS's set it either way.
    if (code == 0 && !sh.four_dos) return kKeepCode;
    return code;
}

}  // namespace pc::shell
