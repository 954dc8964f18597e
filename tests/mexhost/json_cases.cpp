// The shared case table through mexhost --json: every case goes, in one run,
// to mexhost (mexhost.exe under wine for the Windows build), and each JSON
// document is compared with what the case expects.
//
// usage: json_cases WINE MEXHOST_EXE TOOLBOX_DIR CASES_DIR
//
// WINE "-" runs a native mexhost instead, with TOOLBOX_DIR as it is.
#include <cstdio>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "case_table.h"

extern char** environ;

namespace {

// Runs argv without a shell and returns what it wrote on standard output.
bool run(const std::vector<std::string>& args, std::string& out, int& status)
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
    char buffer[65536];
    for (ssize_t n; (n = read(pipe_fd[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    close(pipe_fd[0]);
    waitpid(pid, &status, 0);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: json_cases WINE MEXHOST_EXE TOOLBOX_DIR CASES_DIR\n");
        return 2;
    }
    std::vector<support::Case> cases;
    std::vector<support::Allowance> allowances;
    try {
        cases = support::load_cases(argv[4]);
        allowances = support::load_allowances(argv[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const bool native = std::string(argv[1]) == "-";
    std::vector<std::string> args = {argv[1], argv[2], "--path", std::string("Z:") + argv[3], "--json"};
    if (native) args = {argv[2], "--path", argv[3], "--json"};
    for (const support::Case& c : cases) args.push_back(c.call);

    std::string out;
    int status = 0;
    if (!run(args, out, status)) {
        std::fprintf(stderr, "cannot run %s\n", args[0].c_str());
        return 1;
    }
    std::vector<std::string> lines;
    for (size_t b = 0, e; b < out.size(); b = e + 1) {
        e = out.find('\n', b);
        if (e == std::string::npos) e = out.size();
        std::string line = out.substr(b, e - b);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '{') lines.push_back(line);
    }
    if (lines.size() != cases.size()) {
        std::fprintf(stderr, "mexhost.exe printed %zu JSON documents for %zu calls (status %d):\n%s\n", lines.size(),
                     cases.size(), status, out.c_str());
        return 1;
    }
    size_t passed = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string diff;
        try {
            diff = support::compare(cases[i], support::result_from_json(lines[i]),
                                    support::allowed_ulps(allowances, native ? "stand-in" : "windows", cases[i].call));
        } catch (const std::exception& e) {
            diff = e.what();
        }
        if (diff.empty())
            ++passed;
        else
            std::printf("FAIL %s: %s: %s\n", cases[i].where.c_str(), cases[i].call.c_str(), diff.c_str());
    }
    std::printf("%s: %zu of %zu cases passed\n", native ? "mexhost" : "Windows (wine)", passed, cases.size());
    return passed == cases.size() ? 0 : 1;
}
