/*
 * Applies the server's session events to the client's lobby state: the place in the login line,
 * the join under way, the queue state, the notices and the next app state. follow_queue_events
 * walks the frame's events in arrival order, so when two of them write the same state the later
 * one stands. Durations sent as unsigned milliseconds pass through the small helpers first, which
 * turn them into client clock values and saturate where the arithmetic would overflow. The
 * QueueState written here is what queue.cpp reads for the requeue notice, the queue line and the
 * player's answers.
 */
#include "client/play/lobby/queue_events.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <variant>

#include "client/online/sentence.hpp"
#include "client/play/shared/clock.hpp"
#include "client/wc3/sound/sound.hpp"
#include "protocol/texts.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

namespace {

using namespace ecs;

/// The longest window a duration of milliseconds holds.
constexpr std::uint64_t max_milliseconds =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

}  // namespace

// Subtracts the wait from now, going no further back than the clock's epoch. With now at 100000
// ms, a wait of 67000 gives 33000, while a wait of 120000 gives the epoch itself.
net::Clock::time_point queued_since(net::Clock::time_point now, std::uint64_t waited_ms) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        now.time_since_epoch());
    // A negative count cast to unsigned would become huge and let any wait pass the comparison
    // below, so a clock before its epoch counts the wait from now.
    if (elapsed.count() < 0) {
        return now;
    }
    // Compared while still unsigned: past this check the wait is at most elapsed, so the signed
    // cast below cannot turn negative.
    if (waited_ms > static_cast<std::uint64_t>(elapsed.count())) {
        return net::Clock::time_point{};
    }
    return now - std::chrono::milliseconds(static_cast<std::int64_t>(waited_ms));
}

// Adds the window to now, saturating at the clock's last time point instead of overflowing. The
// comparison comes before the signed cast, so even the largest unsigned window ends at that
// maximum.
net::Clock::time_point answer_deadline(net::Clock::time_point now, std::uint64_t window_ms) {
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(
        net::Clock::time_point::max() - now);
    if (window_ms >= static_cast<std::uint64_t>(room.count())) {
        return net::Clock::time_point::max();
    }
    return now + std::chrono::milliseconds(static_cast<std::int64_t>(window_ms));
}

// Keeps the window's full length beside the deadline. 30000 stays 30000 ms; a value above the
// signed 64-bit maximum is cut to it, since the cast would otherwise make it negative.
std::chrono::milliseconds answer_window(std::uint64_t window_ms) {
    return std::chrono::milliseconds(
        static_cast<std::int64_t>(std::min<std::uint64_t>(window_ms, max_milliseconds)));
}

void follow_queue_events(MessageReader<online::ServerEvent> events, Res<State<AppState>> app,
                         ResMut<NextState<AppState>> next, QueueSteps steps,
                         NonSendMut<online::NetState> net, QueueNotices notices, Commands cmds) {
    // Read at the first event and shared by the rest, so all waits and deadlines of one frame
    // count from the same moment; a frame without events never reads the clock.
    std::optional<net::Clock::time_point> now;
    for (const online::ServerEvent& published : events.read()) {
        const session::SessionEvent& event = published.event;
        if (!now) {
            now = clock_now(net.get());
        }
        switch (event.kind) {
            case session::event_kind::login_line:
                if (const auto* line = message_of<protocol::LoginLine>(event)) {
                    steps.in_line->place = LinePlace{*line, *now};
                }
                break;
            case session::event_kind::welcome:
                steps.in_line->place.reset();
                break;
            case session::event_kind::world_entered: {
                const auto* entry = message_of<protocol::server::EnterWorld>(event);
                if (entry == nullptr || app->get() != AppState::Lobby) {
                    break;
                }
                steps.joining->kind.reset();
                if (entry->town) {
                    next->set(AppState::Town);
                    break;
                }
                next->set(AppState::Match);
                // NOTE: a seat of one's own is the match the queue found; watching from the
                // stands keeps the player's place in the queue.
                if (std::holds_alternative<protocol::HeroSeat>(entry->seat)) {
                    steps.queue->state = queue_state::Idle{};
                }
                break;
            }
            case session::event_kind::world_left:
                // NOTE: the server took the player out of the world shown; the match's final
                // score (its own event) leaves the world up for the scoreboard.
                if (app->get() == AppState::Match || app->get() == AppState::Town) {
                    next->set(AppState::Lobby);
                }
                break;
            case session::event_kind::queue_refused:
                if (const auto* refused = message_of<protocol::server::QueueRefused>(event)) {
                    // A refusal ends the join but leaves QueueState alone; the next queued event
                    // clears the text set here.
                    steps.joining->kind.reset();
                    steps.not_let_in->text =
                        online::as_sentence(protocol::queue_refusal_text(refused->reason));
                }
                break;
            case session::event_kind::queued:
                if (const auto* queued = message_of<protocol::server::Queued>(event)) {
                    // NOTE: the wire carries no "back at the front" flag: a queued event that
                    // ends a found match is the server putting the player back in line after
                    // somebody declined.
                    const bool is_requeue =
                        std::holds_alternative<queue_state::MatchFound>(steps.queue.get().state);
                    steps.joining->kind.reset();
                    steps.not_let_in->text.reset();
                    steps.queue->state =
                        queue_state::Queued{queued_since(*now, queued->waited_ms), queued->rated,
                                            is_requeue, queued->bracket};
                }
                break;
            case session::event_kind::match_found:
                if (const auto* found = message_of<protocol::server::MatchFound>(event)) {
                    steps.queue->state = queue_state::MatchFound{
                        answer_deadline(*now, found->answer_ms), answer_window(found->answer_ms),
                        found->rated, false, found->bracket};
                    if (notices.sounds && notices.sounds.get().match_found) {
                        notices.cues.write(interface_cue(*notices.sounds.get().match_found));
                    }
                    // Change detection is bypassed for the lookup, so NetState is marked changed
                    // only when autoplay really sends an acceptance.
                    session::GameSession* live =
                        online::live_session(net.bypass_change_detection());
                    if (notices.options && notices.options.get().autoplay && live != nullptr) {
                        session::answer_match_found(*live, true);
                        net.set_changed();
                    }
                }
                break;
            case session::event_kind::left_queue:
                if (const auto* left = message_of<protocol::server::LeftQueue>(event)) {
                    const std::string sentence =
                        online::as_sentence(protocol::leave_reason_text(left->reason));
                    steps.queue->state = queue_state::Idle{};
                    notices.toasts.write(Toast{sentence, 5.0f, ToastKind::Bad});
                    steps.not_let_in->text = sentence;
                }
                break;
            case session::event_kind::turned_away: {
                const auto* turned = message_of<protocol::server::TurnedAway>(event);
                // Only an ended session leads to the sign-in screen. Any other reason, or an event
                // without this message, falls through and is handled like a closed connection.
                if (turned != nullptr &&
                    std::holds_alternative<protocol::refusal::SessionEnded>(turned->reason)) {
                    account::forget_session();
                    cmds.remove_resource<account::Session>();
                    next->set(AppState::SignIn);
                    break;
                }
                [[fallthrough]];
            }
            case session::event_kind::closed:
                steps.joining->kind.reset();
                steps.in_line->place.reset();
                steps.queue->state = queue_state::Idle{};
                // During a reconnect the town stays on screen, though the join, the line place and
                // the queue state are already cleared. A running match is not left from here.
                if (app->get() == AppState::Town &&
                    !std::holds_alternative<online::status::Reconnecting>(net.get().status)) {
                    next->set(AppState::Lobby);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace vornhall::play
