#pragma once
// One game connection split in two halves: the session side `Connection` (main thread, never
// waits) and the transport side `TransportEnds` (tasks on the network runtime). They meet
// through two unbounded queues whose contents are bounded by one `Budget` per direction.
// A playback connection has no transport: its sends are dropped and succeed.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/channel.hpp"
#include "net/conditioner.hpp"
#include "net/message.hpp"
#include "net/net_error.hpp"

namespace vornhall::net {

namespace limits {
/// Largest reliable message `send_message` accepts, without transport framing.
inline constexpr std::uint64_t max_reliable_message = 262'144;
/// Largest unreliable message `send_message` accepts.
inline constexpr std::uint64_t max_unreliable_message = 1'100;
inline constexpr std::uint64_t outbound_max_messages = 16'384;
inline constexpr std::uint64_t outbound_max_bytes = 8'388'608;
inline constexpr std::uint64_t inbound_max_messages = 8'192;
inline constexpr std::uint64_t inbound_max_bytes = 4'194'304;
}  // namespace limits

/// A game connection on which nothing arrives for this long is lost, over either transport:
/// QUIC's idle time-out and the WebSocket's idle watch. 15 s. While the game is quiet, the
/// answers to the transports' keep-alives (`keep_alive_interval`) arrive from a live peer.
inline constexpr std::chrono::seconds connection_idle_timeout{15};

/// How long a game connection stays quiet before its transport sends a keep-alive the peer
/// answers (a QUIC PING, a WebSocket ping frame): a third of the idle time-out, so a live
/// connection is heard from well inside it. Every further third while still quiet, another.
[[nodiscard]] constexpr std::chrono::nanoseconds keep_alive_interval(
    std::chrono::nanoseconds idle_timeout) {
    return idle_timeout / 3;
}

/// The close reason of a connection lost to its idle time-out.
inline constexpr std::string_view reason_timed_out = "the connection timed out";

/// Messages and bytes on their way in one direction, shared by both halves.
struct Budget {
    std::atomic<std::uint64_t> messages{0};
    std::atomic<std::uint64_t> bytes{0};
    std::uint64_t max_messages = 0;
    std::uint64_t max_bytes = 0;
};

/// One item of the inbound channel.
using Arrival = std::variant<ReceivedMessage, ClosedReport>;

/// The sending end of the inbound channel (clonable: one per reporting task).
using InboundSender = ChannelSender<Arrival>;

/// What `push_arrival` did with a message.
enum class PushOutcome : std::uint8_t {
    /// The session side is gone; the message was dropped.
    ReceiverGone = 0,
    /// The inbound budget refused; the message was dropped.
    OverBudget = 1,
    Queued = 2,
};

/// The session side of one connection; owned by the game session, main thread only.
struct Connection {
    /// Outbound queue sender; absent on a playback connection (sends are discarded).
    std::optional<ChannelSender<OutgoingMessage>> outbound;
    std::shared_ptr<Budget> outbound_budget;
    /// Arrivals taken from the inbound channel while no conditioner is installed.
    std::deque<ReceivedMessage> inbox;
    /// Absent unless installed by `install_conditioner`.
    std::optional<Conditioner> conditioner;
    /// Absent while open; once set never replaced.
    std::optional<std::string> close_reason;
    ChannelReceiver<Arrival> inbound;
    /// Absent on a playback connection.
    std::shared_ptr<Budget> inbound_budget;
    std::uint64_t sent_messages = 0;
    std::uint64_t sent_bytes = 0;
    std::uint64_t received_messages = 0;
    std::uint64_t received_bytes = 0;
    /// Unreliable arrivals dropped by the conditioner.
    std::uint64_t conditioner_drops = 0;

    Connection() = default;
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;
    /// Closes the outbound queue (recording no reason) and releases the inbound receiver.
    ~Connection() = default;
};

/// The transport side of one connection, handed to one transport's tasks.
struct TransportEnds {
    std::shared_ptr<Budget> outbound_budget;
    std::shared_ptr<Budget> inbound_budget;
    InboundSender inbound;
    /// The one consumer of the session's outgoing messages.
    ChannelReceiver<OutgoingMessage> outbound;
};

/// A new open connection with its transport ends. Cannot fail.
struct NewConnection {
    Connection connection;
    TransportEnds ends;
};
[[nodiscard]] NewConnection new_connection();

/// A playback connection (sends discarded, no budgets) and the sender of its inbound channel.
struct PlaybackConnection {
    Connection connection;
    InboundSender inbound;
};
[[nodiscard]] PlaybackConnection new_playback_connection();

/// Admits one message of `n` bytes; false when over either limit (the counts stay added).
[[nodiscard]] bool admit_budget(Budget& budget, std::uint64_t n) noexcept;

/// Releases one message of `n` bytes; each counter stops at zero.
void release_budget(Budget& budget, std::uint64_t n) noexcept;

/// Sends one message without waiting: `NetTooLarge` or `NetClosed` on refusal (message dropped).
[[nodiscard]] std::optional<NetError> send_message(Connection& connection, bool unreliable,
                                                   std::vector<std::uint8_t> bytes);

/// Queues one received message for the session (transport readers, network runtime).
[[nodiscard]] PushOutcome push_arrival(Budget& inbound_budget, InboundSender& inbound,
                                       std::vector<std::uint8_t> bytes, bool unreliable);

/// Puts a transport task's closed report on the inbound channel (no budget; dropped if gone).
void push_closed_report(InboundSender& inbound, std::string reason);

/// Moves whatever has arrived out of the inbound channel, without waiting.
void pump_arrivals(Connection& connection);

/// The next received message that is due at `now`, or nothing.
[[nodiscard]] std::optional<ReceivedMessage> pop_due_messages_at(Connection& connection,
                                                                 Clock::time_point now);

/// The next received message that is due now, or nothing.
[[nodiscard]] std::optional<ReceivedMessage> pop_due_messages(Connection& connection);

/// Closes from this side: the outbound queue takes nothing new; reason "closed locally".
void close_connection(Connection& connection);

/// The close reason, or nothing while the connection is open.
[[nodiscard]] const std::optional<std::string>& close_reason(const Connection& connection);

}  // namespace vornhall::net
