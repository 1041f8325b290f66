#include "pc/shell/command_processor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/host/child_console.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_exec.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/dos_memory.h"
#include "pc/host/host_arguments.h"
#include "pc/machine.h"
#include "pc/dos/program_search.h"
#include "pc/shell/command_words.h"

namespace pc {
namespace {

constexpr size_t kMaxBatchBytes = 1 << 20;

const char kBadCommand[] = "Bad command or file name\r\n";

struct Io {
    int in = -1;    // -1: the console
    int out = -1;
};

struct Cp {
    std::vector<std::string> env;
    bool echo = true;
    int last = 0;
    bool exit = false;
};

// A batch file named on a batch line: it takes the place of the one
// running.
struct BatchJump {
    bool set = false;
    FoundProgram program;
    std::vector<std::string> args;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string temp_dir() {
    const char* t = std::getenv("TMPDIR");
    return t && t[0] == '/' ? t : "/tmp";
}

const char* env_get(const std::vector<std::string>& env, const std::string& name) {
    for (const auto& e : env)
        if (e.size() > name.size() && e[name.size()] == '=' && e.compare(0, name.size(), name) == 0)
            return e.c_str() + name.size() + 1;
    return nullptr;
}

void write_fd(int fd, const std::string& s) {
    size_t put = 0;
    while (put < s.size()) {
        ssize_t n = write(fd, s.data() + put, s.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        put += static_cast<size_t>(n);
    }
}

void out_text(const Io& io, const std::string& s) {
    if (io.out >= 0) write_fd(io.out, s);
    else console_text(s);
}

// Messages of the command processor itself go to the console, as DOS
// writes them past any redirection.
void message(const std::string& s) { console_text(s); }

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
    std::string base = upper(name.substr(0, name.find('.')));
    if (!name.empty() && name.back() == ':') base = upper(name.substr(0, name.size() - 1));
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

enum class Kind { echo, exit, missing, batch, command, host };

bool is_echo(const std::string& w) {
    std::string u = upper(w);
    if (u == "ECHO") return true;
    return u.size() > 4 && u.compare(0, 4, "ECHO") == 0 && std::strchr(".:/\\[+(", u[4]) != nullptr;
}

struct Part {
    Simple s;
    Kind kind = Kind::missing;
    FoundProgram found;
    int in = -1, out = -1;        // what the part uses
    bool rewind_in = false;       // a temporary file written by the part before
};

void run_batch(Cp& cp, FoundProgram program, std::vector<std::string> args, const Io& io);
void run_line(Cp& cp, const std::string& line, const Io& io, BatchJump* jump);

void do_echo(Cp& cp, const Simple& s, const Io& io) {
    size_t i = 0;
    while (i < s.text.size() && is_blank(s.text[i])) ++i;
    i += 4;   // "ECHO"
    std::string rest = i < s.text.size() ? s.text.substr(i) : std::string();
    bool glued = !rest.empty() && !is_blank(rest[0]);
    if (!rest.empty()) rest.erase(0, 1);   // the one separator after ECHO
    std::string trimmed = upper(rest);
    while (!trimmed.empty() && is_blank(trimmed.back())) trimmed.pop_back();
    while (!trimmed.empty() && is_blank(trimmed.front())) trimmed.erase(0, 1);
    if (!glued && trimmed.empty()) {
        out_text(io, cp.echo ? "ECHO is on\r\n" : "ECHO is off\r\n");
        return;
    }
    if (!glued && (trimmed == "ON" || trimmed == "OFF")) {
        cp.echo = trimmed == "ON";
        return;
    }
    out_text(io, rest + "\r\n");
}

// Runs a part that runs inside the command processor; returns its code,
// or -1 when it leaves the last code as it was.
int run_inside(Cp& cp, Part& p, const Io& io) {
    switch (p.kind) {
    case Kind::echo:
        do_echo(cp, p.s, io);
        return -1;
    case Kind::exit:
        cp.exit = true;
        return -1;
    case Kind::missing:
        message(kBadCommand);
        return 1;
    case Kind::batch: {
        // A batch file's parameters are its words as written, quotes
        // and all, so that a quoted word stays one word where it is used.
        std::vector<std::string> args;
        for (const auto& w : p.s.words) args.push_back(w.raw);
        run_batch(cp, p.found, args, io);
        return cp.last;
    }
    case Kind::command: {
        // The rest of the line after the program's name is its tail.
        std::string tail = split_first_word(p.s.text).rest;
        int code = 0;
        if (uint16_t e = run_command_processor(p.found.dos_path, tail, cp.env, io.in, io.out, code)) {
            message(e == DOSERR_INSUFFICIENT_MEMORY ? "Program too big to fit in memory\r\n" : kBadCommand);
            return 1;
        }
        return code;
    }
    case Kind::host:
        break;
    }
    return -1;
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
void refuse(Cp& cp, const char* text) {
    message(text);
    cp.last = 1;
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

// Lookup: what each part's first word names.
void classify(std::vector<Part>& parts, const char* path) {
    for (auto& p : parts) {
        const CommandWord& w = p.s.words[0];
        std::string u = upper(w.text);
        if (!w.quoted && is_echo(w.text)) p.kind = Kind::echo;
        else if (!w.quoted && u == "EXIT") p.kind = Kind::exit;
        else if (!program_search(w.text, path, p.found)) p.kind = Kind::missing;
        else if (p.found.kind == ProgramKind::batch) p.kind = Kind::batch;
        else if (p.found.kind == ProgramKind::command_processor) p.kind = Kind::command;
        else p.kind = Kind::host;
    }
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
std::vector<HostCommand> host_commands(const Cp& cp, const std::vector<Part>& parts, ListCopies& lists,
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
        c.dos_env = cp.env;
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
// input. Returns each inside part's code (-1: leaves the last code).
std::vector<int> run_inside_parts(Cp& cp, std::vector<Part>& parts, Descriptors& owned) {
    size_t n = parts.size();
    std::vector<int> codes(n, -1);
    auto used_inside = [&](int fd, size_t from) {
        for (size_t k = from; k < n; ++k)
            if (parts[k].kind != Kind::host && (parts[k].in == fd || parts[k].out == fd)) return true;
        return false;
    };
    for (int& o : owned.fds)
        if (o >= 0 && !used_inside(o, 0)) close_fd(o);
    for (size_t i = 0; i < n; ++i) {
        Part& p = parts[i];
        if (p.kind == Kind::host) continue;
        if (p.rewind_in && p.in >= 0) lseek(p.in, 0, SEEK_SET);
        codes[i] = run_inside(cp, p, Io{p.in, p.out});
        for (int& o : owned.fds)
            if (o >= 0 && (o == p.in || o == p.out) && !used_inside(o, i + 1)) close_fd(o);
    }
    owned.close_all();
    return codes;
}

void run_pipeline(Cp& cp, const std::string& line, const Io& io, BatchJump* jump) {
    std::vector<Part> parts;
    if (!parse_parts(line, parts)) return refuse(cp, "Syntax error\r\n");
    if (parts.size() == 1 && parts[0].s.words.empty()) return;
    classify(parts, env_get(cp.env, "PATH"));
    // A batch file named on a batch line takes the place of the one running.
    if (parts.size() == 1 && parts[0].kind == Kind::batch && jump) {
        jump->set = true;
        jump->program = parts[0].found;
        for (const auto& w : parts[0].s.words) jump->args.push_back(w.raw);
        return;
    }

    ListCopies lists;
    Descriptors owned;
    if (const char* failure = open_redirections(parts, io, lists, owned)) return refuse(cp, failure);
    if (!connect_parts(parts, owned)) return refuse(cp, "Intermediate file error during pipe\r\n");
    std::vector<size_t> host_index;
    std::vector<HostCommand> cmds = host_commands(cp, parts, lists, host_index);
    std::vector<int> inside_codes;
    std::vector<int> codes;
    uint16_t err = run_host_programs(cmds, codes, [&]() { inside_codes = run_inside_parts(cp, parts, owned); });
    if (err) {
        for (size_t k = 0; k < cmds.size(); ++k)
            if (codes[k] < 0) exec_error(err, parts[host_index[k]].s.words[0].text);
    }

    // The last part decides the code.
    size_t last = parts.size() - 1;
    if (parts[last].kind == Kind::host) {
        for (size_t k = 0; k < host_index.size(); ++k)
            if (host_index[k] == last) cp.last = codes[k] < 0 ? 1 : codes[k];
    } else if (inside_codes[last] >= 0) {
        cp.last = inside_codes[last];
    }
}

void run_line(Cp& cp, const std::string& raw, const Io& io, BatchJump* jump) {
    size_t i = 0;
    while (i < raw.size() && (is_blank(raw[i]) || raw[i] == '@')) ++i;
    std::string line = raw.substr(i);
    FirstWord first = split_first_word(line);
    if (!first.found) return;
    if (!first.word.quoted && upper(first.word.text) == "REM") return;
    run_pipeline(cp, line, io, jump);
}

// %0-%9 from the batch's words, %% a percent sign, %NAME% a variable; a
// lone % goes.
std::string substitute(const std::string& line, const std::vector<std::string>& args, const Cp& cp) {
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
            size_t k = static_cast<size_t>(d - '0');
            if (k < args.size()) out += args[k];
            ++i;
        } else {
            size_t close = line.find('%', i + 1);
            if (close == std::string::npos) continue;
            std::string name = upper(line.substr(i + 1, close - i - 1));
            if (name.find_first_of(" \t") != std::string::npos) continue;
            if (const char* v = env_get(cp.env, name)) out += v;
            i = close;
        }
    }
    return out;
}

bool read_batch(const std::string& host, std::string& text) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    text.clear();
    char buf[8192];
    while (text.size() < kMaxBatchBytes) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    if (text.size() > kMaxBatchBytes) text.resize(kMaxBatchBytes);
    size_t eof = text.find('\x1A');
    if (eof != std::string::npos) text.resize(eof);
    return true;
}

void run_batch(Cp& cp, FoundProgram program, std::vector<std::string> args, const Io& io) {
    for (;;) {
        std::string text;
        if (!read_batch(program.host_path, text)) {
            message("Batch file missing\r\n");
            cp.last = 1;
            return;
        }
        BatchJump jump;
        size_t i = 0;
        while (i < text.size() && !cp.exit && !jump.set) {
            size_t nl = text.find('\n', i);
            if (nl == std::string::npos) nl = text.size();
            std::string line = text.substr(i, nl - i);
            i = nl + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line = substitute(line, args, cp);
            size_t k = 0;
            while (k < line.size() && is_blank(line[k])) ++k;
            bool hidden = k < line.size() && line[k] == '@';
            while (k < line.size() && (is_blank(line[k]) || line[k] == '@')) ++k;
            line.erase(0, k);
            if (line.empty() || line[0] == ':') continue;
            if (cp.echo && !hidden) {
                const char* prompt = env_get(cp.env, "PROMPT");
                out_text(io, dos_prompt_text(prompt ? prompt : "$P$G") + line + "\r\n");
            }
            run_line(cp, line, io, &jump);
        }
        if (!jump.set || cp.exit) return;
        program = jump.program;
        args = jump.args;
    }
}

// ---- the interactive shell ----

int run_shell(Cp& cp, const Io& io) {
    std::string shell;
    for (const char* v : {env_get(cp.env, "SHELL"), static_cast<const char*>(std::getenv("SHELL"))}) {
        if (v && v[0] == '/' && access(v, X_OK) == 0) {
            shell = v;
            break;
        }
    }
    if (shell.empty()) shell = "/bin/sh";
    const char* prompt = env_get(cp.env, "PROMPT");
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
        rc = temp_dir() + "/trux-shell-XXXXXX";
        int fd = mkostemp(rc.data(), O_CLOEXEC);
        if (fd >= 0) {
            write_fd(fd,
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
        message(kBadCommand);
        return 1;
    }
    return codes[0] < 0 ? 1 : codes[0];
}

}  // namespace

int command_processor_main(const std::string& tail, const std::vector<std::string>& env, int in_fd, int out_fd) {
    Cp cp;
    cp.env = env;
    Io io{in_fd, out_fd};
    // Switches before /C (/E:size, /P ...) mean nothing here.
    size_t i = 0;
    for (;;) {
        while (i < tail.size() && is_blank(tail[i])) ++i;
        if (i >= tail.size() || tail[i] != '/') break;
        if (i + 1 < tail.size() && (tail[i + 1] == 'C' || tail[i + 1] == 'c')) {
            std::string line = tail.substr(i + 2);
            size_t cr = line.find_first_of("\r\n");
            if (cr != std::string::npos) line.resize(cr);
            run_line(cp, line, io, nullptr);
            return cp.last;
        }
        while (i < tail.size() && !is_blank(tail[i])) ++i;
    }
    return run_shell(cp, io);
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
