#pragma once
// The client's one record of its game connection (`NetState`): who the client says it is,
// the live game session, the network runtime every connection task runs on, the status shown
// to the player, and the bookkeeping of a running connect attempt and of reconnecting after
// a lost connection. The operations here move the record between those situations; the
// connection driver (`net_plugin.hpp`) decides when. Main thread only.
//
// Sections: Identity and status -- Services -- The record -- Operations

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "engine/core/clock.hpp"

#include "net/channel.hpp"
#include "net/connect.hpp"
#include "net/discovery.hpp"
#include "net/failure.hpp"
#include "net/message.hpp"
#include "net/net_error.hpp"
#include "net/runtime.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::online {

// --- Identity and status ---

/// How the client names itself in the Hello.
enum class IdentityKind : std::uint8_t {
    /// The token of the signed-in account.
    AccountToken = 0,
    /// The player name given at launch.
    PlayerName = 1,
};

/// Who the client says it is in the Hello.
struct Identity {
    IdentityKind kind = IdentityKind::PlayerName;
    /// The token or the name; a token is a secret and is never logged.
    std::string text;

    bool operator==(const Identity&) const = default;
};

/// The Hello's form of an identity.
[[nodiscard]] protocol::Identity hello_identity(const Identity& identity);

namespace status {
/// A connect task runs for the first attempt.
struct Connecting {
    bool operator==(const Connecting&) const = default;
};
/// A session is live over this transport.
struct Connected {
    net::TransportKind transport = net::TransportKind::WebSocket;
    bool operator==(const Connected&) const = default;
};
/// The connection dropped and is being restored.
struct Reconnecting {
    bool operator==(const Reconnecting&) const = default;
};
/// A final failure; `text` is shown to the player unchanged.
struct Failed {
    std::string text;
    bool operator==(const Failed&) const = default;
};
/// Nothing connected or pending.
struct Idle {
    bool operator==(const Idle&) const = default;
};
/// A replay owns the session slot; the driver does nothing.
struct Replaying {
    bool operator==(const Replaying&) const = default;
};
}  // namespace status

/// What the lobby and the HUD show of the connection (the variant index is its value).
using ConnectionStatus = std::variant<status::Connecting, status::Connected, status::Reconnecting,
                                      status::Failed, status::Idle, status::Replaying>;

/// The status text when the network runtime could not be built.
inline constexpr std::string_view no_runtime_text =
    "The game couldn't start its networking. Start the game again.";

/// What the player is told while a lost connection is being restored.
inline constexpr std::string_view reconnecting_text = "Lost the connection. Reconnecting\u2026";

/// The player's line for a lost connection: `reconnecting_text` while it is being restored,
/// the failure's text once it failed; none while connecting, connected, idle or replaying.
[[nodiscard]] std::optional<std::string_view> lost_connection_text(const ConnectionStatus& status);

// --- Services ---

/// What a connect task delivers: a live connection with its transport, or why not.
using ConnectOutcome = std::expected<net::ServerConnection, net::NetError>;

/// Opens a game connection (server address, transport choice) on the network runtime.
/// Swapped by tests; the default is `net::connect_to_server`.
using Connector = std::function<boost::asio::awaitable<ConnectOutcome>(
    std::string server, net::TransportChoice choice)>;

/// The clocks the connection's timing reads, and the instant a replay holds the program's
/// clock at. The two readings are swapped by tests.
struct NetClocks {
    /// The monotonic clock (reconnect deadlines, attempts, session polls).
    std::function<net::Clock::time_point()> monotonic = [] { return net::Clock::now(); };
    /// The wall clock (retry jitter only).
    std::function<WallClock::time_point()> wall = [] { return WallClock::now(); };
    /// Where a playing replay holds the program's clock (`play::clock_now`); none otherwise. The
    /// connection's own timing never reads it.
    std::optional<net::Clock::time_point> held;
};

// --- The record ---

/// How long a dropped connection of a signed-in account is retried.
inline constexpr std::chrono::seconds reconnect_window{40};
/// The wait after a failed reconnect attempt, before its jitter.
inline constexpr std::chrono::seconds retry_base{2};

/// The client's game connection (a main-thread resource).
struct NetState {
    Identity identity;
    /// The live session; while `Replaying`, a playback session of the replay feature.
    std::optional<session::GameSession> session;
    /// Absent only when building it failed.
    std::unique_ptr<net::NetRuntime> runtime;
    /// A copy of the world the player was in when a welcomed session dropped.
    std::optional<protocol::server::EnterWorld> kept_world;
    ConnectionStatus status = status::Idle{};
    /// Set while reconnecting: 40 s after the drop.
    std::optional<net::Clock::time_point> reconnect_deadline;
    /// When the next reconnect attempt may start; meaningful only with a deadline.
    net::Clock::time_point next_attempt{};
    /// The failure of the last reconnect attempt.
    net::FailureKind last_failure = net::FailureKind::ConnectionLost;
    /// Present while a connect task runs; it sends exactly one outcome or ends without one.
    std::optional<net::ChannelReceiver<ConnectOutcome>> pending_connect;
    /// The account's kept hero as a class index.
    std::optional<std::uint8_t> kept_hero;
    /// The player left the world while the connection was being restored.
    bool leave_on_rejoin = false;
    /// Reconnecting gave up: the next entry into the lobby shows the failure, with the
    /// Reconnect action, instead of connecting again.
    bool shows_failure_in_lobby = false;
    /// The transport of the installed connection.
    std::optional<net::TransportKind> transport;
    /// How connect tasks connect.
    Connector connector;
    NetClocks clocks;

    NetState() = default;
    NetState(NetState&&) noexcept = default;
    NetState& operator=(NetState&&) noexcept;
    /// Closes the session's connection and shuts the runtime down without waiting for its
    /// tasks; a running connect task learns that nobody listens.
    ~NetState();
};

/// The initial record: a new runtime (worker "net"), status `Idle`. When the runtime cannot
/// be built, logs "no network runtime: {}" and gives no runtime and `Failed` with
/// `no_runtime_text`.
[[nodiscard]] NetState make_net_state();

/// The record around a given runtime (none: the networking failure status).
[[nodiscard]] NetState make_net_state(std::unique_ptr<net::NetRuntime> runtime);

// --- Operations ---

/// A retry's jitter: the nanoseconds of the wall-clock time since the Unix epoch, modulo
/// 1500, as milliseconds (0 to 1499); 0 before the epoch.
[[nodiscard]] std::chrono::milliseconds retry_jitter(WallClock::time_point wall);

/// The body of a connect task: connects and sends the outcome; when nobody listens any more,
/// the outcome (and so a new connection) is dropped.
[[nodiscard]] boost::asio::awaitable<void> connect_task(Connector connector, std::string server,
                                                        net::TransportChoice choice,
                                                        net::ChannelSender<ConnectOutcome> sender);

/// Starts a connect task on the runtime and keeps its receiving end (replacing an older one,
/// whose task's outcome is then dropped). False, and nothing started, without a runtime.
[[nodiscard]] bool start_connect(NetState& state, std::string_view server,
                                 net::TransportChoice choice);

/// The live game session: none without a session and while a replay holds the slot.
[[nodiscard]] session::GameSession* live_session(NetState& state);
[[nodiscard]] const session::GameSession* live_session(const NetState& state);

/// Closes from this side: the session's connection is closed and the session dropped, a
/// running attempt abandoned, reconnecting stopped (a failure kept for the lobby forgotten);
/// status `Idle` (kept as the networking failure without a runtime).
void close_locally(NetState& state);

/// Closes after a failure: the session goes; without a reconnect deadline the status becomes
/// `Failed` with the kind's text, with one the next attempt is due at now + 2 s + jitter.
void close_with_reason(NetState& state, net::Clock::time_point now, net::FailureKind kind);

/// Starts (or goes on) reconnecting a signed-in account: keeps the session's world, drops the
/// session, sets the deadline 40 s after now unless one is set, the next attempt at
/// now + jitter and status `Reconnecting`. False, and nothing changed, for a player name.
[[nodiscard]] bool begin_reconnect(NetState& state, net::Clock::time_point now);

}  // namespace vornhall::online
