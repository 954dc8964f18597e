// An isolated call on POSIX systems: the call runs in a forked child, whose
// outcome comes back through a pipe.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include "isolate_detail.h"

namespace mexhost {

using namespace isolate_detail;

// The forked child has the loader and the inputs in its own copy of memory, so nothing is sent to
// it. What the plug-in changes there, apart from the outcome, is lost to the parent.
standin::CallOutcome isolated_call(standin::Loader& loader, const std::string& name, int nlhs,
                                  const std::vector<const mxArray*>& inputs)
{
    int fds[2];
    if (pipe(fds) != 0) return crashed(name, "no pipe to a child process");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return crashed(name, "no child process");
    }
    if (pid == 0) {
        close(fds[0]);
        std::string bytes;
        try {
            bytes = child_outcome(loader, name, nlhs, inputs);
        } catch (...) {
            _exit(3);
        }
        // write may take only part of the bytes, so the loop goes on from where the last one
        // stopped.
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t w = write(fds[1], bytes.data() + done, bytes.size() - done);
            if (w <= 0) _exit(4);
            done += static_cast<size_t>(w);
        }
        // _exit does not flush stdio, so what the plug-in printed has to be flushed first.
        std::fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t r = read(fds[0], buffer, sizeof buffer);
        // Only a read interrupted by a signal is tried again; end of data or another error ends
        // the loop, and read_outcome then judges what arrived.
        if (r > 0) bytes.append(buffer, static_cast<size_t>(r));
        else if (r == 0 || errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* what = strsignal(sig);
        // On Linux a segmentation fault reads "signal 11 (Segmentation fault)".
        return crashed(name, "signal " + std::to_string(sig) + (what ? " (" + std::string(what) + ")" : std::string()));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return crashed(name, "its process exited with status " + std::to_string(WEXITSTATUS(status)));
    standin::CallOutcome out;
    if (!read_outcome(bytes, out)) return crashed(name, "its process sent back a broken outcome");
    return out;
}

}  // namespace mexhost
