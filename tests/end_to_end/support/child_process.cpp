/*
 * Runs a program as a child process with an adjusted environment and both its output streams in
 * one file, and makes sure it does not outlive its owner. Starting prepares arguments, environment
 * and the output file first, then forks, and the parent keeps only the process id. Waiting polls
 * for the end and stores the status, and both the check for a running child and the destructor go
 * through it, so the child is reaped in one place.
 */
#include "tests/end_to_end/support/child_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vornhall::end_to_end {

namespace {

/// This process's environment with `launch`'s changes.
std::vector<std::string> child_environment(const Launch& launch) {
    // A name that is set anew is dropped from the inherited entries too, so the child never sees
    // both values: "HOME=/tmp/a" in `set_env` removes the old HOME line.
    std::set<std::string> dropped(launch.unset_env.begin(), launch.unset_env.end());
    for (const std::string& line : launch.set_env) {
        dropped.insert(line.substr(0, line.find('=')));
    }
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line(*entry);
        if (!dropped.contains(line.substr(0, line.find('=')))) {
            env.push_back(line);
        }
    }
    env.insert(env.end(), launch.set_env.begin(), launch.set_env.end());
    return env;
}

// SIGKILL is 9, so a child killed by it gives 137.
std::optional<int> exit_status(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    if (WIFSIGNALED(raw)) {
        return 128 + WTERMSIG(raw);
    }
    return std::nullopt;
}

}  // namespace

std::expected<ChildProcess, std::string> ChildProcess::start(const Launch& launch) {
    // These strings own the text that `argv` and `envp` point into, so neither vector may change
    // once the pointers are taken.
    std::vector<std::string> argv_text{launch.program.string()};
    argv_text.insert(argv_text.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> env_text = child_environment(launch);
    std::vector<char*> argv;
    for (std::string& arg : argv_text) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& line : env_text) {
        envp.push_back(line.data());
    }
    envp.push_back(nullptr);
    // Close-on-exec applies to this descriptor alone; the child's copies on standard output and
    // error lack the flag and stay open.
    const int out = ::open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        return std::unexpected("can't open " + launch.output.string() + ": " +
                               std::strerror(errno));
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out);
        return std::unexpected(std::string("can't fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        if (launch.keep_fd >= 0) {
            ::fcntl(launch.keep_fd, F_SETFD, 0);
        }
        // NOTE: its own process group, so a test's Ctrl+C reaches the test alone and the
        // destructor ends what it started.
        ::setpgid(0, 0);
        // NOTE: and it ends with the test, even one killed for its time.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    // A program that can't be executed is no error here: the child ends with 127, which wait_for
    // returns.
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), status_(other.status_) {
    // The moved-from object must not signal a child it no longer owns.
    other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
    if (pid_ < 0 || status_) {
        return;
    }
    ::kill(pid_, SIGTERM);
    if (!wait_for(std::chrono::seconds(5))) {
        ::kill(pid_, SIGKILL);
        (void)wait_for(std::chrono::seconds(5));
    }
}

std::optional<int> ChildProcess::wait_for(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The child is asked before the clock is, so a limit of 0 still polls once.
    while (!status_) {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            status_ = exit_status(raw);
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

bool ChildProcess::is_running() { return !wait_for(std::chrono::milliseconds(0)); }

}  // namespace vornhall::end_to_end
