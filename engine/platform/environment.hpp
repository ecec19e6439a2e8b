#pragma once
// The process's environment and the system it runs on: reading a variable, finding a program
// the way a shell would (only absolute folders of PATH), and the operating system's name.
// Features ask these instead of calling getenv or testing the platform themselves.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vornhall::platform {

/// The value of the environment variable `name`, or nothing when it is not set.
[[nodiscard]] std::optional<std::string> environment_variable(const char* name);

/// The first executable file called `name` in an absolute folder of PATH (the system's default
/// folders when PATH is not set). An empty or relative folder names the working directory and
/// is skipped.
[[nodiscard]] std::optional<std::filesystem::path> find_program(std::string_view name);

/// "windows", "macos" or "linux".
[[nodiscard]] std::string_view operating_system_name() noexcept;

}  // namespace vornhall::platform
