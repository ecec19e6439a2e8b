#pragma once
// The loopback outlet: a scripted game server on 127.0.0.1 only. One TCP port answers HTTP
// (transport discovery at "/api/transport", the account service of accounts.hpp, files under
// "/assets/" from a folder) and WebSocket game
// connections at "/ws"; a UDP port serves WebTransport with a self-signed certificate whose
// hash the discovery answer pins. Every game connection plays its own run of one scenario,
// ticked 30 times a second on the server's threads; the server survives garbage, oversized
// frames and clients that leave, and serves the next.
//
// Asset paths never leave the folder: a path with a "." or ".." part, an absolute path or a
// backslash is refused. Tokens are never logged.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/discovery.hpp"
#include "tests/scripted_server/accounts.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenario.hpp"

namespace vornhall::scripted {

/// How the loopback server is set up.
struct ServerOptions {
    /// The scenario every game connection plays.
    std::shared_ptr<const Scenario> scenario{};
    /// The folder served under "/assets/" (none: every asset is missing).
    std::optional<std::filesystem::path> assets{};
    /// Also offer WebTransport (default on).
    bool webtransport = true;
    /// The TCP port of HTTP and WebSocket (0: any free port).
    std::uint16_t port = 0;
    /// The executable the account service offers as the download (none: no download).
    std::optional<std::string> download{};
};

/// What the server saw of one game connection.
struct ConnectionRecord {
    net::TransportKind transport = net::TransportKind::WebSocket;
    /// The run's log as of its last tick.
    RunLog log;
    bool is_open = true;
};

/// The largest game frame the server reads from a client, in bytes.
inline constexpr std::size_t max_client_frame = 65'537;

/// A scripted game server on loopback ports; stops and joins its threads on destruction.
class GameServer {
public:
    explicit GameServer(ServerOptions options);
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;
    ~GameServer();

    /// The server's base address, "http://127.0.0.1:{port}".
    [[nodiscard]] std::string address() const;
    /// Makes a session token the account calls and the game connection know as `name` (the
    /// account is made, as a guest's, when there is none of that name).
    [[nodiscard]] std::string issue_token(std::string name);
    /// The server's account service (its accounts, catches and crash reports).
    [[nodiscard]] AccountService& accounts();
    /// Every game connection so far, in the order they opened.
    [[nodiscard]] std::vector<ConnectionRecord> connections() const;
    /// Waits (at most `limit`) until `done` holds for the connections; whether it did.
    bool wait_for(const std::function<bool(const std::vector<ConnectionRecord>&)>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    /// The HTTP requests answered so far, as "{method} {path} {status}" (no headers).
    [[nodiscard]] std::vector<std::string> http_log() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

/// The file under `root` that an asset path names, or none when the path is refused: empty,
/// absolute, a backslash, a part that is empty, "." or "..", or a percent escape that is
/// broken or makes a slash, a backslash or a NUL.
[[nodiscard]] std::optional<std::filesystem::path> asset_file(const std::filesystem::path& root,
                                                              std::string_view path);

}  // namespace vornhall::scripted
