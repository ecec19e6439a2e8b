#pragma once
// Test support: the two programs a test runs the way a player's desktop does, the journey
// server and the game, each started as its own process.

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/end_to_end/support/child_process.hpp"

namespace vornhall::end_to_end {

/// Starts the `scripted_server` program on the journey, its output in `log`.
[[nodiscard]] std::expected<ChildProcess, std::string> start_journey_server(
    const std::filesystem::path& log);

/// The address the journey server whose output is in `log` serves at, once it has said so
/// within `limit`; the error holds what it printed.
[[nodiscard]] std::expected<std::string, std::string> journey_address(
    const std::filesystem::path& log, std::chrono::seconds limit);

/// How the `vornhall` program is started against `server` on `display`: `args` after the
/// server's, its home and so its cache, config and data folders in `home`, no session bus (the
/// kept token stays in its owner-only file) and no Wayland, its output in `output`.
[[nodiscard]] Launch game_launch(std::string_view server, std::vector<std::string> args,
                                 std::string_view display, const std::filesystem::path& home,
                                 const std::filesystem::path& output);

/// How often `part` occurs in `text`, as a line in a program's log.
[[nodiscard]] int occurrences(std::string_view text, std::string_view part);

}  // namespace vornhall::end_to_end
