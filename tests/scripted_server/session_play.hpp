#pragma once
// A scenario played by a real game session over the socket-free outlet, as fast as the CPU
// runs it: the session is polled every 1/60 s of a manual clock until the world is left or
// the connection ends. Used by tests that need the session's view of a whole match, and to
// make match recordings of a scenario for playback.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "protocol/snapshot.hpp"
#include "session/poll.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenario.hpp"

namespace vornhall::scripted {

/// How a session plays a scenario.
struct PlayOptions {
    /// The session records the match (its recording is handed back).
    bool is_recording = false;
    /// Time between two polls.
    std::chrono::nanoseconds frame{16'666'667};
    /// Polls at most (a bound against a script that never ends).
    std::uint32_t max_frames = 30'000;
    /// Polls after the world exit before stopping.
    std::uint32_t frames_after_exit = 10;
    /// The input of every poll.
    session::InputState input;
    /// Called after every poll with its events (to send requests, change the input).
    std::function<void(session::GameSession&, std::span<const session::SessionEvent>,
                       session::InputState&)>
        on_frame;
};

/// What the session saw.
struct SessionPlay {
    /// Every poll's events, in order.
    std::vector<session::SessionEvent> events;
    /// The newest snapshot the session held before it left the world.
    std::optional<protocol::Snapshot> last_snapshot;
    /// The session's statistics at that snapshot.
    session::SessionStats stats;
    /// Whether the clock was synced at that snapshot.
    bool was_clock_synced = false;
    /// The match recording (with `is_recording`), once it ended.
    std::optional<std::vector<std::uint8_t>> recording;
    /// The server's log.
    RunLog server;
    /// Polls run.
    std::uint32_t frames = 0;
};

/// Plays `scenario` with a session that greets the server by the name "Ana".
[[nodiscard]] SessionPlay play_with_session(std::shared_ptr<const Scenario> scenario,
                                            PlayOptions options = {});

/// Sends the ready request once the world has been entered (an `on_frame` for the arena).
void ready_on_entry(session::GameSession& session, std::span<const session::SessionEvent> events,
                    session::InputState& input);

}  // namespace vornhall::scripted
