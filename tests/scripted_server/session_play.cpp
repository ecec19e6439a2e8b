/*
 * Runs a client session against a scripted server in one loop on a manual clock, gathering what
 * both sides saw. Each turn advances the clock, steps the server link, polls the session and then
 * lets the caller's hook react. The hook may change the input, which the next poll reads.
 */
#include "tests/scripted_server/session_play.hpp"

#include <utility>

#include "session/recorder.hpp"
#include "session/requests.hpp"
#include "tests/scripted_server/local_link.hpp"

namespace vornhall::scripted {

SessionPlay play_with_session(std::shared_ptr<const Scenario> scenario, PlayOptions options) {
    SessionPlay play;
    LocalLink link(scenario);
    // NOTE: a fixed instant far from zero, so every run of a scenario is the same.
    net::Clock::time_point now = net::Clock::time_point{} + std::chrono::hours(10);
    std::expected<session::GameSession, net::NetError> started =
        session::start_session(link.take_connection(), scenario->content,
                               protocol::IdentityName{"Ana"}, std::nullopt, now);
    // A session that does not start gives an empty result, without even the server's log.
    if (!started) {
        return play;
    }
    session::GameSession& session = *started;
    if (options.is_recording) {
        session::set_recording_labels(session, session::RecordingLabels{"scripted", scenario->name},
                                      now);
    }
    std::optional<std::uint32_t> stop_at;
    for (; play.frames < options.max_frames; ++play.frames) {
        now += options.frame;
        link.step(now);
        std::vector<session::SessionEvent> events =
            session::poll_session(session, now, options.input);
        // The three values are taken together and kept when no snapshots are held, so they still
        // describe the match after the world is left.
        if (!session.match.snapshots.empty()) {
            play.last_snapshot = session.match.snapshots.back();
            play.stats = session.stats;
            play.was_clock_synced = session.clock.clock_synced;
        }
        // The hook runs before the events are moved into the result below, so it sees them whole.
        if (options.on_frame) {
            options.on_frame(session, events, options.input);
        }
        bool is_over = false;
        for (session::SessionEvent& event : events) {
            is_over = is_over || event.kind == session::event_kind::world_left ||
                      event.kind == session::event_kind::closed;
            play.events.push_back(std::move(event));
        }
        // Only the first ending sets the stop: seen at frame 100 with 10 extra, the loop ends at
        // 110, even if a close follows.
        if (is_over && !stop_at) {
            stop_at = play.frames + options.frames_after_exit;
        }
        if (stop_at && play.frames >= *stop_at) {
            break;
        }
    }
    if (std::optional<std::span<const std::uint8_t>> recorded =
            session::finished_recording(session)) {
        // Copied, because the span does not own its bytes.
        play.recording.emplace(recorded->begin(), recorded->end());
    }
    play.server = link.run().log();
    return play;
}

void ready_on_entry(session::GameSession& session, std::span<const session::SessionEvent> events,
                    session::InputState&) {
    for (const session::SessionEvent& event : events) {
        if (event.kind == session::event_kind::world_entered) {
            session::send_ready(session);
        }
    }
}

}  // namespace vornhall::scripted
