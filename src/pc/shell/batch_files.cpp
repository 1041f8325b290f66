// Batch files: run line by line, with their parameters (%0-%9, SHIFT),
// the environment's variables (%NAME%), labels and GOTO, CALL, IF and FOR.
//
// A line is read, its %-parts replaced, its "@" taken off (the line is
// then not shown), and it is shown behind the prompt while ECHO is on,
// then run as a command line. Ctrl-C or Ctrl-Break between two lines asks
// whether to end the batch job.
#include <cctype>
#include <cstring>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/dos_memory.h"
#include "pc/shell/command_processor.h"
#include "pc/shell/shell.h"
#include "pc/shell/shell_files.h"

namespace pc::shell {
namespace {

constexpr size_t kMaxBatchBytes = 1 << 20;
// CALLs inside each other at most this deep (DOS runs out of memory
// somewhere there).
constexpr int kMaxBatchDepth = 32;
// DOS compares the first eight characters of a label.
constexpr size_t kLabelChars = 8;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The batch file through the DOS services, up to its end or its ^Z.
bool read_batch(const std::string& dos_path, std::string& text) {
    text.clear();
    uint16_t h = 0;
    if (dos_open(dos_path.c_str(), OPEN_READ, h) != 0) return false;
    char buf[8192];
    for (;;) {
        uint16_t got = 0;
        if (dos_read(h, buf, sizeof buf, got) != 0 || got == 0) break;
        text.append(buf, got);
        if (text.size() >= kMaxBatchBytes) break;
    }
    (void)dos_close(h);   // read only
    if (text.size() > kMaxBatchBytes) text.resize(kMaxBatchBytes);
    size_t eof = text.find('\x1A');
    if (eof != std::string::npos) text.resize(eof);
    return true;
}

// %0-%9 from the batch's parameters (after its SHIFTs), %% a percent sign,
// %NAME% a variable; a lone % goes.
std::string substitute(const std::string& line, const BatchFrame& f, const Shell& sh) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 >= line.size()) break;
        char d = line[i + 1];
        if (d == '%') {
            out += '%';
            ++i;
        } else if (d >= '0' && d <= '9') {
            size_t k = f.shift + static_cast<size_t>(d - '0');
            if (k < f.args.size()) out += f.args[k];
            ++i;
        } else {
            size_t close = line.find('%', i + 1);
            if (close == std::string::npos) continue;
            std::string name = dosfs::upper_ascii(line.substr(i + 1, close - i - 1));
            if (name.find_first_of(" \t") != std::string::npos) continue;
            if (const char* v = env_get(sh.env, name)) out += v;
            i = close;
        }
    }
    return out;
}

std::string label_of(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (is_blank(s[i]) || s[i] == ':')) ++i;
    size_t j = i;
    while (j < s.size() && !is_blank(s[j]) && s[j] != '\r') ++j;
    std::string l = dosfs::upper_ascii(s.substr(i, j - i));
    if (l.size() > kLabelChars) l.resize(kLabelChars);
    return l;
}

// Where the line after the label starts; npos when there is none.
size_t find_label(const std::string& text, const std::string& label) {
    size_t i = 0;
    while (i < text.size()) {
        size_t nl = text.find('\n', i);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t k = i;
        while (k < end && is_blank(text[k])) ++k;
        if (k < end && text[k] == ':' && label_of(text.substr(k, end - k)) == label)
            return nl == std::string::npos ? text.size() : nl + 1;
        i = end + 1;
    }
    return std::string::npos;
}

// Takes the next line of the frame; false at its end.
bool next_line(BatchFrame& f, std::string& line) {
    if (f.next >= f.text.size()) return false;
    size_t nl = f.text.find('\n', f.next);
    if (nl == std::string::npos) nl = f.text.size();
    line = f.text.substr(f.next, nl - f.next);
    f.next = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Runs one line of the frame.
void batch_line(Shell& sh, BatchFrame& f, std::string line, const Io& io) {
    line = substitute(line, f, sh);
    size_t k = 0;
    while (k < line.size() && is_blank(line[k])) ++k;
    bool hidden = k < line.size() && line[k] == '@';
    while (k < line.size() && (is_blank(line[k]) || line[k] == '@')) ++k;
    line.erase(0, k);
    if (line.empty() || line[0] == ':') return;
    if (sh.echo && !hidden) {
        const char* prompt = env_get(sh.env, "PROMPT");
        out_text(io, dos_prompt_text(prompt ? prompt : "$P$G") + line + "\r\n");
    }
    run_line(sh, line, io);
}

// The next word of an IF and where it ends: a quoted one whole (quotes
// kept), else up to a blank or "=".
std::string if_word(const std::string& s, size_t& i) {
    while (i < s.size() && is_blank(s[i])) ++i;
    size_t start = i;
    if (i < s.size() && s[i] == '"') {
        size_t close = s.find('"', i + 1);
        i = close == std::string::npos ? s.size() : close + 1;
    }
    while (i < s.size() && !is_blank(s[i]) && s[i] != '=') ++i;
    return s.substr(start, i - start);
}

std::string unquoted(const std::string& w) {
    auto words = split_command_words(w);
    return words.empty() ? std::string() : words[0].text;
}

// IF EXIST: a file (wildcards too); "dir\NUL" stands for the directory.
bool exists(const std::string& name) {
    if (dosfs::device_of(name_part(name)) == dosfs::DEV_NUL) {
        std::string d = dir_part(name);
        return d.empty() || is_directory(d);
    }
    std::vector<FileEntry> found;
    return find_files(name, 0, found) == 0 && !found.empty();
}

}  // namespace

void run_batch(Shell& sh, const FoundProgram& program, std::vector<std::string> args, const Io& io) {
    if (sh.batch_depth >= kMaxBatchDepth) {
        message("Insufficient memory\r\n");
        sh.last = 1;
        return;
    }
    BatchFrame frame;
    frame.program = program;
    frame.args = std::move(args);
    if (!read_batch(program.dos_path, frame.text)) {
        message("Batch file missing\r\n");
        sh.last = 1;
        return;
    }
    struct Enter {
        Shell& sh;
        BatchFrame* outer;
        Enter(Shell& s, BatchFrame* f) : sh(s), outer(s.batch) {
            sh.batch = f;
            ++sh.batch_depth;
        }
        ~Enter() {
            sh.batch = outer;
            --sh.batch_depth;
        }
    } enter(sh, &frame);
    BreakWatch watch;
    std::string line;
    while (!sh.exit && next_line(frame, line)) {
        if (break_pressed() && ask(io, "Terminate batch job (Y/N)?", "YN") == 'Y') {
            sh.exit = true;
            break;
        }
        batch_line(sh, frame, line, io);
        if (!sh.chain) continue;
        sh.chain = false;
        frame.program = sh.chain_program;
        frame.args = sh.chain_args;
        frame.shift = 0;
        frame.next = 0;
        if (!read_batch(frame.program.dos_path, frame.text)) {
            message("Batch file missing\r\n");
            sh.last = 1;
            break;
        }
    }
}

int cmd_call(Shell& sh, const Command& c) {
    run_simple(sh, c.args, *c.io, true);
    return kKeepCode;
}

int cmd_goto(Shell& sh, const Command& c) {
    if (!sh.batch) return kKeepCode;
    std::string label = label_of(c.args);
    size_t at = label.empty() ? std::string::npos : find_label(sh.batch->text, label);
    if (at == std::string::npos) {
        // DOS ends the batch file there.
        message("Label not found\r\n");
        sh.batch->next = sh.batch->text.size();
        return 1;
    }
    sh.batch->next = at;
    return kKeepCode;
}

int cmd_shift(Shell& sh, const Command&) {
    if (sh.batch && sh.batch->shift < sh.batch->args.size()) ++sh.batch->shift;
    return kKeepCode;
}

// IF [NOT] ERRORLEVEL n | EXIST name | one==two  command
int cmd_if(Shell& sh, const Command& c) {
    const std::string& s = c.args;
    size_t i = 0;
    std::string w = if_word(s, i);
    bool negate = dosfs::upper_ascii(w) == "NOT";
    if (negate) w = if_word(s, i);
    std::string key = dosfs::upper_ascii(w);
    bool truth = false;
    if (key == "ERRORLEVEL") {
        std::string n = if_word(s, i);
        if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 5)
            return fail("Syntax error");
        truth = sh.last >= std::stoi(n);
    } else if (key == "EXIST") {
        std::string name = if_word(s, i);
        if (name.empty()) return fail("Syntax error");
        truth = exists(unquoted(name));
    } else {
        size_t k = i;
        while (k < s.size() && is_blank(s[k])) ++k;
        if (w.empty() || s.compare(k, 2, "==") != 0) return fail("Syntax error");
        i = k + 2;
        std::string other = if_word(s, i);
        truth = w == other;
    }
    while (i < s.size() && is_blank(s[i])) ++i;
    std::string command = s.substr(i);
    if (command.empty()) return fail("Syntax error");
    if (truth != negate) run_simple(sh, command, *c.io, false);
    return kKeepCode;
}

// FOR %v IN (set) DO command: the command once for each member of the
// set, %v replaced by it; a member with a wildcard stands for the files it
// matches (with the directory it gives).
int cmd_for(Shell& sh, const Command& c) {
    if (sh.in_for) return fail("FOR cannot be nested");
    const std::string& s = c.args;
    size_t i = s.find_first_not_of(" \t");
    if (i == std::string::npos || s[i] != '%' || i + 1 >= s.size() || is_blank(s[i + 1]))
        return fail("Syntax error");
    std::string var = s.substr(i, 2);
    i += 2;
    size_t in = s.find_first_not_of(" \t", i);
    if (in == std::string::npos || dosfs::upper_ascii(s.substr(in, 2)) != "IN") return fail("Syntax error");
    size_t open = s.find_first_not_of(" \t", in + 2);
    if (open == std::string::npos || s[open] != '(') return fail("Syntax error");
    size_t close = s.find(')', open);
    if (close == std::string::npos) return fail("Syntax error");
    size_t d = s.find_first_not_of(" \t", close + 1);
    if (d == std::string::npos || dosfs::upper_ascii(s.substr(d, 2)) != "DO" || d + 2 >= s.size() ||
        !is_blank(s[d + 2]))
        return fail("Syntax error");
    size_t body = s.find_first_not_of(" \t", d + 2);
    if (body == std::string::npos) return fail("Syntax error");
    std::string command = s.substr(body);

    std::vector<std::string> members;
    for (const auto& w : split_command_words(s.substr(open + 1, close - open - 1))) {
        if (w.quoted) {
            members.push_back(w.raw);
            continue;
        }
        std::string piece;
        auto add = [&]() {
            if (piece.empty()) return;
            if (!has_wildcard(piece)) {
                members.push_back(piece);
            } else {
                std::vector<FileEntry> found;
                if (find_files(piece, 0, found) == 0)
                    for (const auto& f : found) members.push_back(join_path(dir_part(piece), f.name));
            }
            piece.clear();
        };
        for (char ch : w.text) {
            if (ch == ',' || ch == ';' || ch == '=') add();
            else piece += ch;
        }
        add();
    }
    struct Inside {
        bool& flag;
        explicit Inside(bool& f) : flag(f) { flag = true; }
        ~Inside() { flag = false; }
    } inside(sh.in_for);
    for (const auto& m : members) {
        if (sh.exit) break;
        std::string line;
        for (size_t k = 0; k < command.size(); ++k) {
            if (command.compare(k, 2, var) == 0) {
                line += m;
                ++k;
            } else {
                line += command[k];
            }
        }
        run_simple(sh, line, *c.io, false);
    }
    return kKeepCode;
}

}  // namespace pc::shell
