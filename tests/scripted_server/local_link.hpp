#pragma once
// The socket-free outlet: a scripted run behind a real `net::Connection` whose transport end
// the link holds. The test steps the link with the instants its own clock shows; the link
// takes what the client sent, runs the server ticks that are due and puts every frame in
// with a chosen arrival instant, so a session or a whole app plays a scenario
// deterministically and as fast as the test runs it. The server's clock starts at the step
// that delivers the Hello: tick k of the run is at that instant plus (k - the welcome's tick)
// / 30 s.
//
// `LocalServer` makes a link for every connect attempt of the client's network module (its
// `connector` fits `NetState::connector`).

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "content/ticks.hpp"
#include "net/connect.hpp"
#include "net/connection.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenario.hpp"

namespace vornhall::scripted {

/// One server tick, in the clock of the client's network module.
inline constexpr std::chrono::nanoseconds tick_duration =
    std::chrono::nanoseconds{std::chrono::seconds{1}} / content::tick_rate;

/// A scripted run on a socket-free connection.
class LocalLink {
public:
    /// Every frame arrives `latency` after the server made it.
    explicit LocalLink(std::shared_ptr<const Scenario> scenario,
                       std::chrono::nanoseconds latency = std::chrono::nanoseconds{0});

    /// The session's side of the connection (once; later calls give a closed one).
    [[nodiscard]] net::Connection take_connection();
    /// Takes what the client sent, then runs every server tick due by `now`.
    void step(net::Clock::time_point now);
    /// Sends a message now, outside the script (arriving at `now` plus the latency).
    void send(const protocol::ServerMessage& message, net::Clock::time_point now);
    /// Ends the connection from the server's side with `reason`.
    void drop(std::string reason = "the peer closed the connection");

    [[nodiscard]] ScriptRun& run() { return run_; }
    [[nodiscard]] const ScriptRun& run() const { return run_; }
    /// The instant of server tick `tick` (only meaningful once the client was welcomed).
    [[nodiscard]] net::Clock::time_point instant_of(std::uint64_t tick) const;

private:
    void deliver(net::Clock::time_point made_at);

    ScriptRun run_;
    std::chrono::nanoseconds latency_;
    std::optional<net::NewConnection> made_;
    net::TransportEnds ends_;
    std::optional<net::Clock::time_point> welcomed_at_;
    std::uint64_t welcome_tick_ = 0;
    bool is_dropped_ = false;
};

/// What a connect attempt of the client gives (the type of `online::Connector`).
using LinkConnector =
    std::function<boost::asio::awaitable<std::expected<net::ServerConnection, net::NetError>>(
        std::string, net::TransportChoice)>;

/// A socket-free server: a new link for every connect attempt, all stepped together.
/// `connector` may be called on any thread; every other member belongs to the test's thread.
class LocalServer {
public:
    explicit LocalServer(std::shared_ptr<const Scenario> scenario,
                         std::chrono::nanoseconds latency = std::chrono::nanoseconds{0});

    /// Connects every attempt to a new link (reported as a WebSocket connection).
    [[nodiscard]] LinkConnector connector();
    /// Steps every link.
    void step(net::Clock::time_point now);
    /// The links made so far.
    [[nodiscard]] std::size_t link_count() const;
    /// The newest link, or null.
    [[nodiscard]] LocalLink* newest();

private:
    struct Shared {
        std::shared_ptr<const Scenario> scenario;
        std::chrono::nanoseconds latency{0};
        mutable std::mutex mutex;
        std::vector<std::unique_ptr<LocalLink>> links;
    };
    static boost::asio::awaitable<std::expected<net::ServerConnection, net::NetError>> connect(
        std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
};

}  // namespace vornhall::scripted
