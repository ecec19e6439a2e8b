#pragma once
// Process services: the running program's own file and starting another process with the
// current environment plus chosen variables. Implements them with /proc and posix_spawn;
// does not wait for, signal or talk to the started process.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

namespace vornhall::platform {

/// The file the running process was started from, or why it cannot be found.
[[nodiscard]] std::expected<std::filesystem::path, std::string> executable_path();

/// Starts `program` with `arguments` (the program's own name is added in front) and this
/// process's environment, with each of `extra` set (replacing an inherited value). Does not
/// wait for it. The error is the system's reason.
[[nodiscard]] std::expected<void, std::string> start_process(
    const std::filesystem::path& program, std::span<const std::string> arguments,
    std::span<const std::pair<std::string, std::string>> extra);

}  // namespace vornhall::platform
