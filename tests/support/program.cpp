#include "program.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace support {

bool run_program(const std::vector<std::string>& args, std::string& out, int& status)
{
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fd[1]);
    if (rc != 0) {
        close(pipe_fd[0]);
        return false;
    }
    // Read until the program has ended and what it wrote is drained, not
    // until every process that holds the pipe closes it: a server the
    // program starts inherits the pipe (wine's wineserver, which stays for
    // seconds after its last client and then leaves the next run of wine to
    // start a new one).
    char buffer[65536];
    bool ended = false;
    for (;;) {
        pollfd p{pipe_fd[0], POLLIN, 0};
        const int ready = poll(&p, 1, ended ? 0 : 20);
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0) {
            const ssize_t n = read(pipe_fd[0], buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;  // the end of the pipe
        }
        if (ready < 0 || ended) break;
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    close(pipe_fd[0]);
    if (!ended) waitpid(pid, &status, 0);
    return true;
}

std::vector<std::string> json_documents(const std::string& out)
{
    std::vector<std::string> lines;
    for (size_t b = 0, e; b < out.size(); b = e + 1) {
        e = out.find('\n', b);
        if (e == std::string::npos) e = out.size();
        std::string line = out.substr(b, e - b);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '{') lines.push_back(line);
    }
    return lines;
}

}  // namespace support
