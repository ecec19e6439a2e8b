#pragma once
// Test support: a program run as a child process, its output sent to a file, ended with it.

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vornhall::end_to_end {

/// What a child is started with.
struct Launch {
    std::filesystem::path program{};
    std::vector<std::string> args{};
    /// "NAME=value" lines set on top of this process's environment.
    std::vector<std::string> set_env{};
    /// Names removed from this process's environment.
    std::vector<std::string> unset_env{};
    /// Where standard output and standard error go.
    std::filesystem::path output{};
    /// A file descriptor the child keeps open under the same number (-1: none).
    int keep_fd = -1;
};

/// A running child process; the destructor ends it (SIGTERM, then SIGKILL after 5 s) unless
/// it has already been waited for.
class ChildProcess {
public:
    /// Starts `launch`; the error says why it could not.
    [[nodiscard]] static std::expected<ChildProcess, std::string> start(const Launch& launch);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    /// The exit status once the child has ended within `limit` (128 + the signal when it was
    /// killed by one), or none when it still runs.
    [[nodiscard]] std::optional<int> wait_for(std::chrono::milliseconds limit);
    /// Whether the child still runs.
    [[nodiscard]] bool is_running();
    /// The process id.
    [[nodiscard]] pid_t pid() const noexcept { return pid_; }

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace vornhall::end_to_end
