// What the parts of the command processor share: its state, its console,
// and the commands it runs itself. Nothing outside src/pc/shell includes
// this.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos/program_search.h"
#include "pc/shell/command_words.h"

namespace pc::shell {

// Standard input and output of a command: host descriptors, -1 for the
// console.
struct Io {
    int in = -1;
    int out = -1;
};

// A batch file being run.
struct BatchFrame {
    FoundProgram program;
    std::vector<std::string> args;   // %0, %1 ... as written on the calling line
    size_t shift = 0;                // SHIFTs so far
    std::string text;                // the file, up to its end or ^Z
    size_t next = 0;                 // where the next line starts
};

struct Shell {
    std::vector<std::string> env;
    bool echo = true;
    int last = 0;            // ERRORLEVEL: the last program's return code
    bool exit = false;       // EXIT, or a batch ended by the user: stop
    bool four_dos = false;   // answers as 4DOS: MOVE, DESCRIBE, descriptions kept
    BatchFrame* batch = nullptr;   // the batch file running, if any
    int batch_depth = 0;
    // A batch file named on a batch line without CALL takes the place of
    // the one running, once the line is done.
    bool chain = false;
    FoundProgram chain_program;
    std::vector<std::string> chain_args;
    bool in_for = false;     // FOR does not nest
};

// ---- console and files (shell_io.cpp) ----

// Output of a command: to its standard output.
void out_text(const Io& io, const std::string& s);
// The command processor's own messages: to the console, past any
// redirection, as DOS writes them.
void message(const std::string& s);
// One key (its character) from the command's standard input: the
// keyboard, or the file or pipe it reads; -1 at the end of that input.
int read_key(const Io& io);
// A line typed (echoed, Backspace works, starting from the text `line`
// holds) or read from a redirected input; false at the end of the input
// with nothing read.
bool read_line(const Io& io, std::string& line, size_t max);
// Shows `question`, then takes keys until one of `answers` (upper case);
// the answer is echoed with a new line. The end of the input answers
// with the last of `answers`.
char ask(const Io& io, const std::string& question, const char* answers);
// "Press any key to continue . . ." and a key.
void pause(const Io& io);
// True when Ctrl-C or Ctrl-Break was pressed since the last call: a key
// in the BIOS buffer, or, while the terminal is handed over, its signal
// (seen while a BreakWatch lives).
bool break_pressed();
class BreakWatch {
public:
    BreakWatch();
    ~BreakWatch();
    BreakWatch(const BreakWatch&) = delete;
    BreakWatch& operator=(const BreakWatch&) = delete;

private:
    bool armed_ = false;
    struct sigaction saved_ {};
};
void write_fd(int fd, const std::string& s);
// The host's directory for temporary files.
std::string temp_dir();
const char* env_get(const std::vector<std::string>& env, const std::string& name);
// Sets NAME=value (an empty value removes NAME).
void env_set(std::vector<std::string>& env, const std::string& name, const std::string& value);

// ---- the commands it runs itself (internal_commands.cpp) ----

struct Command {
    std::string name;    // upper case, as in the table
    std::string args;    // the text after the name, redirections removed
    const Io* io = nullptr;
};
using Handler = int (*)(Shell&, const Command&);
// Returns a command's code (0 done, 1 failed: both become ERRORLEVEL when
// the command failed or in 4DOS's way; see run_internal), or kKeepCode.
constexpr int kKeepCode = -1;

struct Internal {
    const char* name;
    Handler handler;
    bool four_dos_only;
};
// The internal command a line's first word names, and how many of its
// characters the name takes ("CD.." is CD and ".."); null for none.
const Internal* find_internal(const Shell& sh, const CommandWord& first, size_t& name_length);
// Runs it; returns the code to keep (see Handler).
int run_internal(Shell& sh, const Internal& cmd, const std::string& args, const Io& io);

// The words of a command's arguments as internal commands read them:
// the shared splitter's words, and outside quotes each "/" starting a
// switch of its own and ",", ";", "=" separating like blanks.
std::vector<CommandWord> argument_words(const std::string& args);
// A switch word ("/W", "/A:H") or a file word.
bool is_switch(const CommandWord& w);
// "Invalid switch - /X", "Too many parameters - X", "Required parameter
// missing", "Invalid drive specification", "Invalid directory", ...
int fail(const std::string& text);

// ---- file commands (file_commands.cpp, dir_command.cpp) ----

int cmd_copy(Shell& sh, const Command& c);
int cmd_move(Shell& sh, const Command& c);
int cmd_del(Shell& sh, const Command& c);
int cmd_ren(Shell& sh, const Command& c);
int cmd_type(Shell& sh, const Command& c);
int cmd_dir(Shell& sh, const Command& c);
int cmd_vol(Shell& sh, const Command& c);

// ---- batch files (batch_files.cpp) ----

// Runs a batch file with its parameters (%0 first) to its end, an EXIT,
// or a batch file that takes its place.
void run_batch(Shell& sh, const FoundProgram& program, std::vector<std::string> args, const Io& io);
int cmd_call(Shell& sh, const Command& c);
int cmd_goto(Shell& sh, const Command& c);
int cmd_shift(Shell& sh, const Command& c);
int cmd_if(Shell& sh, const Command& c);
int cmd_for(Shell& sh, const Command& c);

// ---- lines (command_processor.cpp) ----

// Runs a command line: pipes, redirections, and each part.
void run_line(Shell& sh, const std::string& line, const Io& io);
// Runs one command without pipes or redirections of its own (the command
// of an IF, a FOR or a CALL) with the Io given; `call` runs a batch file
// and comes back.
void run_simple(Shell& sh, const std::string& text, const Io& io, bool call);

// ---- descriptions (descriptions.cpp) ----

int cmd_describe(Shell& sh, const Command& c);

}  // namespace pc::shell
