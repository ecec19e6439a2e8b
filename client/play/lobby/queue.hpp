#pragma once
// The client's mirror of the matchmaking queue: where the server says the player stands
// (`QueueState`), how the seats of a found match have answered (`Answers`), the queue line's
// text, and the player's answer to a found match. The server decides everything; the client
// only keeps what it was told and sends the player's answers. The lobby's event system
// (`queue_events.hpp`) writes `QueueState`; `QueuePlugin` keeps `Answers`, shows the ready
// prompt and tells the player when a decline elsewhere puts them back at the front.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"

#include "client/online/net_state.hpp"
#include "net/message.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::play {

/// Registers `QueueState` (idle), `Answers` (empty) and `Attention` unless present, the `Toast`
/// and `wc3::SoundCue` messages; in every state `track_answers`, `announce_requeue` and the
/// withdrawal of a found match's attention once none waits; in the town or from the stands,
/// after `track_answers`, the ready prompt (`ready_prompt.hpp`).
struct QueuePlugin {
    void build(ecs::App& app) const;
};

namespace queue_state {

/// In no matchmaking queue.
struct Idle {
    bool operator==(const Idle&) const = default;
};

/// Waiting in a queue.
struct Queued {
    /// When the wait began as the client reckons it: the event's arrival less the time the
    /// server says was already waited.
    net::Clock::time_point since{};
    bool rated = false;
    /// Put back at the front of the queue because somebody declined a found match.
    bool at_front = false;
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
    bool operator==(const Queued&) const = default;
};

/// A match was found and waits for this player's answer.
struct MatchFound {
    /// When the answer window closes.
    net::Clock::time_point deadline{};
    /// The whole answer window as the server sent it.
    std::chrono::milliseconds window{0};
    bool rated = false;
    /// This client has sent its acceptance (only `queue::accept` sets it).
    bool answered = false;
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
    bool operator==(const MatchFound&) const = default;
};

}  // namespace queue_state

/// The player's place in the matchmaking queue (resource; starts idle).
struct QueueState {
    std::variant<queue_state::Idle, queue_state::Queued, queue_state::MatchFound> state;

    [[nodiscard]] bool is_idle() const {
        return std::holds_alternative<queue_state::Idle>(state);
    }
    bool operator==(const QueueState&) const = default;
};

/// One seat of the player's own side in a found match.
struct TeamSeat {
    std::uint8_t class_id = 0;
    bool ready = false;
    bool operator==(const TeamSeat&) const = default;
};

/// How the seats of the found match answered (resource), each list replaced whole by the
/// server's answers and emptied when a match is found; kept after the queue is left.
struct Answers {
    /// The player's side, in the server's seat order.
    std::vector<TeamSeat> team;
    /// The other side's ready flags, in the server's seat order.
    std::vector<bool> opponents;
    bool operator==(const Answers&) const = default;
};

/// The notice shown when a decline elsewhere puts the player back at the front.
inline constexpr std::string_view requeue_notice =
    "Someone declined. You're back at the front of the queue.";

/// The queue line: none when idle; "Your rated 3v3 is ready" while a match waits for an
/// answer; "Rated 2v2 · 1:07" while queued, the minutes unpadded (75 minutes show 75:00) and
/// 0:00 while `since` lies after `now`.
[[nodiscard]] std::optional<std::string> describe_queue_status(const QueueState& queue,
                                                               net::Clock::time_point now);

namespace queue {

/// Accepts the found match (cached one-shot): with a game session and a match waiting that
/// this client has not accepted yet, sends the acceptance and marks it answered.
void accept(ecs::NonSendMut<online::NetState> net, ecs::ResMut<QueueState> queue);

/// Declines the found match (cached one-shot): with a game session and a match waiting that
/// this client has not accepted, sends the refusal; the state stays until the server's
/// answer, so a later accept still goes out.
void decline(ecs::NonSendMut<online::NetState> net, ecs::Res<QueueState> queue);

}  // namespace queue

}  // namespace vornhall::play
