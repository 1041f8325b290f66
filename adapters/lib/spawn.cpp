/*
 * Runs one program with posix_spawnp, passes its output to a string or a callback when asked,
 * waits for it and turns its end into one status number. The redirections, working directory and
 * signal defaults are prepared beforehand and take effect in the child alone. The adapter's own
 * signal handling changes for the length of the call and is put back before it returns. A separate
 * search finds a program on the PATH without starting it.
 */
#include "lib/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "lib/adapter.h"

extern char** environ;

namespace adapt {

int run(const Run& r) {
    if (r.argv.empty()) return 127;
    std::vector<char*> argv;
    // These pointers reach into the strings of r.argv, which must stay unchanged until the spawn
    // call has returned.
    for (const auto& a : r.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    bool streamed = static_cast<bool>(r.on_output);
    bool piped = streamed || r.output;
    int pipe_fds[2] = {-1, -1};
    if (piped && pipe2(pipe_fds, O_CLOEXEC) != 0) return 127;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!r.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, r.cwd.c_str());
    if (!r.stdin_path.empty()) posix_spawn_file_actions_addopen(&actions, 0, r.stdin_path.c_str(), O_RDONLY, 0);
    if (piped) {
        // The pipe's own descriptors are close-on-exec, but a dup2 copy is not, so the tool keeps
        // just its standard descriptors.
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        if (streamed) posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    } else if (!r.stdout_path.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, r.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }

    // The tool starts with the default handling of the keys the adapter
    // ignores meanwhile.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    struct sigaction ignore = {}, old_int = {}, old_quit = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    // Text still buffered here would otherwise come out after the tool's own output.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    int status = 127;
    if (piped) {
        // The loop below meets the end of the pipe once no write end is open, so the adapter's
        // copy has to go first.
        close(pipe_fds[1]);
        if (err == 0) {
            char buf[8192];
            for (;;) {
                ssize_t n = read(pipe_fds[0], buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                if (streamed) r.on_output(buf, static_cast<size_t>(n));
                else r.output->append(buf, static_cast<size_t>(n));
            }
        }
        close(pipe_fds[0]);
    }
    // Waiting comes after reading: a tool that had filled the pipe would block and never exit if
    // the adapter waited first.
    if (err == 0) {
        int ws = 0;
        while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
        }
        // A tool ended by SIGINT (2) gives 130.
        if (WIFEXITED(ws)) status = WEXITSTATUS(ws);
        else if (WIFSIGNALED(ws)) status = 128 + WTERMSIG(ws);
    } else {
        note("cannot start " + r.argv[0]);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

std::string find_on_path(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "<=" a list ending in ":" yields one last empty entry, which is passed over like a
    // relative one.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/' && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
        start = end + 1;
    }
    return {};
}

}  // namespace adapt
