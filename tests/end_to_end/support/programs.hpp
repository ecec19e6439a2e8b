#pragma once
// Test support: the two programs a test runs the way a player's desktop does, the journey
// server and the game, each started as its own process.

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/end_to_end/support/child_process.hpp"
#include "tests/end_to_end/support/x_desk.hpp"

namespace vornhall::end_to_end {

/// Starts the `scripted_server` program on the journey, its output in `log`.
[[nodiscard]] std::expected<ChildProcess, std::string> start_journey_server(
    const std::filesystem::path& log);

/// The address the journey server whose output is in `log` serves at, once it has said so
/// within `limit`; the error holds what it printed.
[[nodiscard]] std::expected<std::string, std::string> journey_address(
    const std::filesystem::path& log, std::chrono::seconds limit);

/// What a test of the whole game stands on: the journey server, a private X server and the
/// address the journey server serves at.
struct JourneyDesk {
    ChildProcess server;
    std::unique_ptr<XDesk> desk;
    std::string address;
};

/// Starts the journey server (its output in `dir`/server.log) and, while it starts up, an X
/// server of `width` x `height` (its output in `dir`/xvfb.log), and waits up to 20 s for the
/// journey server's address.
[[nodiscard]] std::expected<JourneyDesk, std::string> start_journey_desk(
    const std::filesystem::path& dir, int width, int height);

/// `path` as a new empty folder, whatever stood there before.
std::filesystem::path fresh_folder(const std::filesystem::path& path);

/// How the `vornhall` program is started against `server` on `display`: `args` after the
/// server's, its home and so its cache, config and data folders in `home`, no session bus (the
/// kept token stays in its owner-only file) and no Wayland, its output in `output`.
[[nodiscard]] Launch game_launch(std::string_view server, std::vector<std::string> args,
                                 std::string_view display, const std::filesystem::path& home,
                                 const std::filesystem::path& output);

/// How often `part` occurs in `text`, as a line in a program's log.
[[nodiscard]] int occurrences(std::string_view text, std::string_view part);

}  // namespace vornhall::end_to_end
