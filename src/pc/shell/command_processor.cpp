#include "pc/shell/command_processor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_exec.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/dos_memory.h"
#include "pc/dos/program_search.h"
#include "pc/host/child_console.h"
#include "pc/host/host_arguments.h"
#include "pc/machine.h"
#include "pc/shell/command_words.h"
#include "pc/shell/shell.h"

namespace pc::shell {
namespace {

const char kBadCommand[] = "Bad command or file name\r\n";

using dosfs::upper_ascii;

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// ---- redirection targets ----

std::string last_name(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Opens a redirection target: 0 and the descriptor (-1 for CON, the
// console), or false.
bool open_target(const std::string& target, bool write, bool append, ListCopies* list_for_stdin, int& fd) {
    fd = -1;
    std::string name = last_name(target);
    std::string base = upper_ascii(name.substr(0, name.find('.')));
    if (!name.empty() && name.back() == ':') base = upper_ascii(name.substr(0, name.size() - 1));
    std::string host;
    if (base == "CON") return true;
    if (base == "NUL" || base == "AUX") {
        host = "/dev/null";
    } else if (base == "PRN" || base == "LPT1") {
        const std::string& p = settings().printer[0];
        host = !p.empty() && p[0] != '|' ? p : "/dev/null";
        append = true;
    } else {
        if (name.empty() || dosfs::has_wildcard(name)) return false;
        host = host_path_of(target.c_str());
        if (host.empty()) return false;
    }
    if (!write) {
        if (list_for_stdin && host != "/dev/null") {
            std::string copy = list_for_stdin->copy_of(host);
            if (!copy.empty()) host = copy;
        }
        fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return false;
        struct stat st;
        if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
            close_fd(fd);
            return false;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return true;
    }
    struct stat st;
    bool exists = stat(host.c_str(), &st) == 0;
    if (!exists && host != "/dev/null" && !dosfs::creatable_name(name)) return false;
    // Only files and devices: a directory cannot take output, and a FIFO
    // would wait for ever for a reader.
    if (exists && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) return false;
    fd = open(host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : O_TRUNC),
              0666);
    if (fd < 0) return false;
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
        close_fd(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!exists) {
        size_t slash = host.rfind('/');
        if (slash != std::string::npos) dosfs::listing_forget(slash == 0 ? "/" : host.substr(0, slash));
    }
    return true;
}

// ---- parsing ----

struct Simple {
    std::string text;   // the command without its redirections, as written
    std::vector<CommandWord> words;
    std::string in, out;
    bool has_in = false, has_out = false, append = false;
};

// The parts of a line between its pipes; false for a redirection without
// a target.
bool parse_pipeline(const std::string& line, std::vector<Simple>& parts) {
    std::vector<CommandToken> tokens = scan_command_line(line);
    parts.assign(1, Simple{});
    size_t copied = 0;   // how much of the line went into the part's text
    for (size_t i = 0; i < tokens.size(); ++i) {
        const CommandToken& t = tokens[i];
        Simple& s = parts.back();
        if (t.kind == TokenKind::word) {
            s.words.push_back(t.word);
            continue;
        }
        s.text += line.substr(copied, t.begin - copied);
        copied = t.end;
        if (t.kind == TokenKind::pipe) {
            parts.emplace_back();
            continue;
        }
        if (i + 1 >= tokens.size() || tokens[i + 1].kind != TokenKind::word) return false;
        const CommandToken& target = tokens[++i];
        copied = target.end;
        if (t.kind == TokenKind::input) {
            s.in = target.word.text;
            s.has_in = true;
        } else {
            s.out = target.word.text;
            s.has_out = true;
            s.append = t.kind == TokenKind::append;
        }
    }
    parts.back().text += line.substr(copied);
    return true;
}

enum class Kind { internal, drive, missing, batch, command, host };

struct Part {
    Simple s;
    Kind kind = Kind::missing;
    const Internal* internal = nullptr;
    size_t name_length = 0;
    FoundProgram found;
    int in = -1, out = -1;        // what the part uses
    bool rewind_in = false;       // a temporary file written by the part before
};

// "X:" alone: a change of the current drive.
bool is_drive_word(const CommandWord& w) {
    return !w.quoted && w.text.size() == 2 && w.text[1] == ':' && std::isalpha(static_cast<unsigned char>(w.text[0]));
}

// What the part's first word names: a command of the command processor's
// own, a drive, or a program found the DOS way.
void classify(const Shell& sh, Part& p, const char* path) {
    const CommandWord& w = p.s.words[0];
    if ((p.internal = find_internal(sh, w, p.name_length))) p.kind = Kind::internal;
    else if (is_drive_word(w)) p.kind = Kind::drive;
    else if (!program_search(w.text, path, p.found)) p.kind = Kind::missing;
    else if (p.found.kind == ProgramKind::batch) p.kind = Kind::batch;
    else if (p.found.kind == ProgramKind::command_processor) p.kind = Kind::command;
    else p.kind = Kind::host;
}

// The text after an internal command's name.
std::string internal_args(const Part& p) {
    size_t at = p.s.text.find_first_not_of(" \t");
    return at == std::string::npos ? std::string() : p.s.text.substr(at + p.name_length);
}

// A batch file's parameters are its words as written, quotes and all, so
// that a quoted word stays one word where it is used.
std::vector<std::string> raw_words(const Part& p) {
    std::vector<std::string> args;
    for (const auto& w : p.s.words) args.push_back(w.raw);
    return args;
}

// Runs a part that runs inside the command processor; returns its code,
// or kKeepCode when it leaves the last code as it was. `alone`: the only
// part of its line; `call`: a batch file comes back.
int run_inside(Shell& sh, Part& p, const Io& io, bool alone, bool call) {
    switch (p.kind) {
    case Kind::internal:
        return run_internal(sh, *p.internal, internal_args(p), io);
    case Kind::drive: {
        uint8_t d = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(p.s.words[0].text[0])) - 'A');
        char cwd[64];
        if (dos_get_cwd(static_cast<uint8_t>(d + 1), cwd) != 0) return fail("Invalid drive specification");
        dos_set_drive(d);
        return kKeepCode;
    }
    case Kind::missing:
        message(kBadCommand);
        return 1;
    case Kind::batch:
        // A batch file named on a batch line takes the place of the one
        // running, once this line is done.
        if (sh.batch && alone && !call) {
            sh.chain = true;
            sh.chain_program = p.found;
            sh.chain_args = raw_words(p);
            return kKeepCode;
        }
        run_batch(sh, p.found, raw_words(p), io);
        return sh.last;
    case Kind::command: {
        // The rest of the line after the program's name is its tail.
        std::string tail = split_first_word(p.s.text).rest;
        int code = 0;
        if (uint16_t e = run_command_processor(p.found.dos_path, tail, sh.env, io.in, io.out, code)) {
            message(e == DOSERR_INSUFFICIENT_MEMORY ? "Program too big to fit in memory\r\n" : kBadCommand);
            return 1;
        }
        return code;
    }
    case Kind::host:
        break;
    }
    return kKeepCode;
}

void exec_error(uint16_t e, const std::string& name) {
    if (e == DOSERR_INSUFFICIENT_MEMORY) message("Program too big to fit in memory\r\n");
    else if (e == DOSERR_ACCESS_DENIED) message("Access denied\r\n");
    else if (e == DOSERR_BAD_FORMAT) message("Cannot execute " + name + "\r\n");
    else message(kBadCommand);
}

// The descriptors a pipeline opened (redirections, pipes, temporary files):
// each closed once, at the latest when the pipeline is done.
struct Descriptors {
    std::vector<int> fds;
    ~Descriptors() { close_all(); }
    void add(int fd) {
        if (fd >= 0) fds.push_back(fd);
    }
    void close_all() {
        for (int& fd : fds) close_fd(fd);
        fds.clear();
    }
};

// A pipeline that cannot start: the message, code 1, nothing run.
void refuse(Shell& sh, const char* text) {
    message(text);
    sh.last = 1;
}

// Parsing: the parts between the pipes, each with its words and its
// redirections. An empty part inside a pipeline is a syntax error.
bool parse_parts(const std::string& line, std::vector<Part>& parts) {
    std::vector<Simple> simple;
    if (!parse_pipeline(line, simple)) return false;
    parts.assign(simple.size(), Part{});
    for (size_t i = 0; i < simple.size(); ++i) {
        if (simple.size() > 1 && simple[i].words.empty()) return false;
        parts[i].s = std::move(simple[i]);
    }
    return true;
}

bool list_on_stdin(const Part& p) {
    for (size_t k = 1; k < p.s.words.size(); ++k)
        if (p.s.words[k].text == "-@") return true;
    return false;
}

// Redirection: the files each part reads and writes instead of its
// neighbours or the pipeline's own input and output. Fails with the
// message DOS gives.
const char* open_redirections(std::vector<Part>& parts, const Io& io, ListCopies& lists, Descriptors& owned) {
    size_t n = parts.size();
    for (size_t i = 0; i < n; ++i) {
        Part& p = parts[i];
        p.in = i == 0 ? io.in : -1;
        p.out = i + 1 == n ? io.out : -1;
        if (p.s.has_in) {
            int fd = -1;
            bool list = p.kind == Kind::host && list_on_stdin(p);
            if (!open_target(p.s.in, false, false, list ? &lists : nullptr, fd)) return "File not found\r\n";
            p.in = fd;
            owned.add(fd);
        }
        if (p.s.has_out) {
            int fd = -1;
            if (!open_target(p.s.out, true, p.s.append, nullptr, fd)) return "File creation error\r\n";
            p.out = fd;
            owned.add(fd);
        }
    }
    return nullptr;
}

// Connection: between two parts that both run inside the command
// processor the data waits in a temporary file (they run one after the
// other); otherwise in a pipe. A redirection of its own wins over the
// connection.
bool connect_parts(std::vector<Part>& parts, Descriptors& owned) {
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        Part& w = parts[i];
        Part& r = parts[i + 1];
        int rd = -1, wr = -1;
        if (w.kind != Kind::host && r.kind != Kind::host) {
            std::string tmpl = temp_dir() + "/trux-pipe-XXXXXX";
            int fd = mkostemp(tmpl.data(), O_CLOEXEC);
            if (fd < 0) return false;
            unlink(tmpl.c_str());
            rd = wr = fd;
            owned.add(fd);
            r.rewind_in = !r.s.has_in;
        } else {
            int pp[2];
            if (pipe2(pp, O_CLOEXEC) != 0) return false;
            rd = pp[0];
            wr = pp[1];
            owned.add(rd);
            owned.add(wr);
        }
        if (!w.s.has_out) w.out = wr;
        if (!r.s.has_in) r.in = rd;
    }
    return true;
}

// The host programs of the pipeline, each word after the first translated
// for the host.
std::vector<HostCommand> host_commands(const Shell& sh, const std::vector<Part>& parts, ListCopies& lists,
                                       std::vector<size_t>& index) {
    std::vector<HostCommand> cmds;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        if (p.kind != Kind::host) continue;
        HostCommand c;
        c.program = p.found.host_path;
        c.dos_program = p.found.dos_path;
        c.argv.push_back(p.found.host_path);
        for (size_t k = 1; k < p.s.words.size(); ++k) c.argv.push_back(host_argument(p.s.words[k].text, lists));
        c.dos_env = sh.env;
        c.in_fd = p.in;
        c.out_fd = p.out;
        cmds.push_back(std::move(c));
        index.push_back(i);
    }
    return cmds;
}

// Running: the host programs start together; meanwhile the parts that run
// inside the command processor run in order. Each descriptor is closed as
// soon as nobody inside needs it, or a reader never sees the end of its
// input. Returns each inside part's code (kKeepCode: leaves the last code).
std::vector<int> run_inside_parts(Shell& sh, std::vector<Part>& parts, Descriptors& owned) {
    size_t n = parts.size();
    std::vector<int> codes(n, kKeepCode);
    auto used_inside = [&](int fd, size_t from) {
        for (size_t k = from; k < n; ++k)
            if (parts[k].kind != Kind::host && (parts[k].in == fd || parts[k].out == fd)) return true;
        return false;
    };
    for (int& o : owned.fds)
        if (o >= 0 && !used_inside(o, 0)) close_fd(o);
    for (size_t i = 0; i < n && !sh.exit; ++i) {
        Part& p = parts[i];
        if (p.kind == Kind::host) continue;
        if (p.rewind_in && p.in >= 0) lseek(p.in, 0, SEEK_SET);
        codes[i] = run_inside(sh, p, Io{p.in, p.out}, n == 1, false);
        for (int& o : owned.fds)
            if (o >= 0 && (o == p.in || o == p.out) && !used_inside(o, i + 1)) close_fd(o);
    }
    owned.close_all();
    return codes;
}

// The code the line leaves: its last part's.
void keep_code(Shell& sh, const std::vector<Part>& parts, const std::vector<size_t>& host_index,
               const std::vector<int>& codes, const std::vector<int>& inside_codes) {
    size_t last = parts.size() - 1;
    if (parts[last].kind == Kind::host) {
        for (size_t k = 0; k < host_index.size(); ++k)
            if (host_index[k] == last) sh.last = codes[k] < 0 ? 1 : codes[k];
    } else if (inside_codes[last] != kKeepCode) {
        sh.last = inside_codes[last];
    }
}

void run_pipeline(Shell& sh, const std::string& line, const Io& io) {
    std::vector<Part> parts;
    if (!parse_parts(line, parts)) return refuse(sh, "Syntax error\r\n");
    if (parts.size() == 1 && parts[0].s.words.empty()) return;
    const char* path = env_get(sh.env, "PATH");
    for (auto& p : parts) classify(sh, p, path);

    ListCopies lists;
    Descriptors owned;
    if (const char* failure = open_redirections(parts, io, lists, owned)) return refuse(sh, failure);
    if (!connect_parts(parts, owned)) return refuse(sh, "Intermediate file error during pipe\r\n");
    std::vector<size_t> host_index;
    std::vector<HostCommand> cmds = host_commands(sh, parts, lists, host_index);
    std::vector<int> inside_codes;
    std::vector<int> codes;
    uint16_t err = run_host_programs(cmds, codes, [&]() { inside_codes = run_inside_parts(sh, parts, owned); });
    if (err) {
        for (size_t k = 0; k < cmds.size(); ++k)
            if (codes[k] < 0) exec_error(err, parts[host_index[k]].s.words[0].text);
    }
    keep_code(sh, parts, host_index, codes, inside_codes);
}


}  // namespace

void run_line(Shell& sh, const std::string& raw, const Io& io) {
    size_t i = 0;
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '@')) ++i;
    std::string line = raw.substr(i);
    FirstWord first = split_first_word(line);
    if (!first.found) return;
    // A remark is not read for pipes or redirections.
    size_t name = 0;
    const Internal* cmd = find_internal(sh, first.word, name);
    if (cmd && std::strcmp(cmd->name, "REM") == 0) return;
    run_pipeline(sh, line, io);
}

void run_simple(Shell& sh, const std::string& text, const Io& io, bool call) {
    Part p;
    p.s.text = text;
    p.s.words = split_command_words(text);
    if (p.s.words.empty()) return;
    classify(sh, p, env_get(sh.env, "PATH"));
    int code = kKeepCode;
    if (p.kind == Kind::host) {
        ListCopies lists;
        std::vector<size_t> index;
        p.in = io.in;
        p.out = io.out;
        std::vector<HostCommand> cmds = host_commands(sh, {p}, lists, index);
        std::vector<int> codes;
        if (uint16_t e = run_host_programs(cmds, codes)) exec_error(e, p.s.words[0].text);
        code = codes[0] < 0 ? 1 : codes[0];
    } else {
        code = run_inside(sh, p, io, true, call);
    }
    if (code != kKeepCode) sh.last = code;
}

}  // namespace pc::shell

namespace pc {

using shell::Io;
using shell::Shell;

namespace {

// ---- the interactive shell ----

int run_shell(Shell& cp, const Io& io) {
    std::string shell;
    for (const char* v : {shell::env_get(cp.env, "SHELL"), static_cast<const char*>(std::getenv("SHELL"))}) {
        if (v && v[0] == '/' && access(v, X_OK) == 0) {
            shell = v;
            break;
        }
    }
    if (shell.empty()) shell = "/bin/sh";
    const char* prompt = shell::env_get(cp.env, "PROMPT");
    std::string dos_prompt = prompt ? prompt : "$P$G";
    HostCommand c;
    c.program = shell;
    c.dos_program = "COMMAND.COM";
    c.dos_env = cp.env;
    c.in_fd = io.in;
    c.out_fd = io.out;
    std::string base = shell.substr(shell.rfind('/') + 1);
    std::string rc;
    if (base == "bash") {
        // bash sets its prompt in its start-up files; ours reads the user's
        // own first, then sets the prompt with prompt variables off, so
        // nothing in the text is expanded.
        rc = shell::temp_dir() + "/trux-shell-XXXXXX";
        int fd = mkostemp(rc.data(), O_CLOEXEC);
        if (fd >= 0) {
            shell::write_fd(fd,
                     "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n"
                     "shopt -u promptvars\n"
                     "PS1=$TRUX_SHELL_PROMPT\n"
                     "unset TRUX_SHELL_PROMPT\n");
            close(fd);
            c.argv = {shell, "--rcfile", rc, "-i"};
            c.extra_env.push_back("TRUX_SHELL_PROMPT=" + shell_prompt_bash(dos_prompt));
        } else {
            rc.clear();
        }
    }
    if (c.argv.empty()) {
        c.argv = {shell, "-i"};
        c.extra_env.push_back("PS1=" + shell_prompt_posix(dos_prompt));
    }
    std::vector<int> codes;
    uint16_t err = run_host_programs({c}, codes);
    if (!rc.empty()) unlink(rc.c_str());
    if (err) {
        shell::message("Bad command or file name\r\n");
        return 1;
    }
    return codes[0] < 0 ? 1 : codes[0];
}

}  // namespace

int command_processor_main(const std::string& tail, const std::vector<std::string>& env, int in_fd, int out_fd) {
    Shell sh;
    sh.env = env;
    sh.four_dos = settings().four_dos;
    Io io{in_fd, out_fd};
    // Switches before /C (/E:size, /P ...) mean nothing here.
    size_t i = 0;
    for (;;) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        if (i >= tail.size() || tail[i] != '/') break;
        if (i + 1 < tail.size() && (tail[i + 1] == 'C' || tail[i + 1] == 'c')) {
            std::string line = tail.substr(i + 2);
            size_t cr = line.find_first_of("\r\n");
            if (cr != std::string::npos) line.resize(cr);
            shell::run_line(sh, line, io);
            return sh.last;
        }
        while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    }
    return run_shell(sh, io);
}

std::string dos_prompt_text(const std::string& p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '$') {
            out += p[i];
            continue;
        }
        if (++i >= p.size()) break;
        switch (std::toupper(static_cast<unsigned char>(p[i]))) {
        case 'P': {
            char cwd[64] = {};
            uint8_t d = dos_get_drive();
            out += static_cast<char>('A' + d);
            out += ":\\";
            if (dos_get_cwd(0, cwd) == 0) out += cwd;
            break;
        }
        case 'N': out += static_cast<char>('A' + dos_get_drive()); break;
        case 'G': out += '>'; break;
        case 'L': out += '<'; break;
        case 'B': out += '|'; break;
        case 'Q': out += '='; break;
        case '$': out += '$'; break;
        case '_': out += "\r\n"; break;
        case 'E': out += '\x1B'; break;
        case 'H':
            if (!out.empty()) out.pop_back();
            break;
        case 'T': {
            DosTime t = dos_get_time();
            char b[16];
            std::snprintf(b, sizeof b, "%2d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.hundredths);
            out += b;
            break;
        }
        case 'D': {
            static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
            DosDate d = dos_get_date();
            char b[24];
            std::snprintf(b, sizeof b, "%s %02d-%02d-%04d", kDays[d.weekday % 7], d.month, d.day, d.year);
            out += b;
            break;
        }
        case 'V': {
            uint16_t v = dos_version();
            char b[32];
            std::snprintf(b, sizeof b, "DOS Version %d.%02d", v & 0xFF, v >> 8);
            out += b;
            break;
        }
        default: break;
        }
    }
    return out;
}

std::string shell_prompt_bash(const std::string& p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '\\') {
            out += "\\\\";
            continue;
        }
        if (c != '$') {
            out += c;
            continue;
        }
        if (++i >= p.size()) break;
        switch (std::toupper(static_cast<unsigned char>(p[i]))) {
        case 'P': out += "\\w"; break;
        case 'G': out += '>'; break;
        case 'L': out += '<'; break;
        case 'B': out += '|'; break;
        case 'Q': out += '='; break;
        case '$': out += '$'; break;
        case '_': out += "\\n"; break;
        case 'T': out += "\\t"; break;
        case 'D': out += "\\d"; break;
        case 'E': out += "\\e"; break;
        case 'H': out += "\\010"; break;
        default: break;
        }
    }
    return out;
}

std::string shell_prompt_posix(const std::string& p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '\\' || c == '`') continue;
        if (c != '$') {
            out += c;
            continue;
        }
        if (++i >= p.size()) break;
        switch (std::toupper(static_cast<unsigned char>(p[i]))) {
        case 'P': out += "$PWD"; break;
        case 'G': out += '>'; break;
        case 'L': out += '<'; break;
        case 'B': out += '|'; break;
        case 'Q': out += '='; break;
        case '_': out += '\n'; break;
        default: break;
        }
    }
    return out;
}

}  // namespace pc
