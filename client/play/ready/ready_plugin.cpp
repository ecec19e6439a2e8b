// The ready plugin, the server's readiness events and the click's request.

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/ready/ready_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/gates_clock.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/wc3/model/records.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "session/receive.hpp"
#include "session/requests.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using namespace vornhall::play::detail;

namespace {

/// The sequence every button plays when the check starts over.
constexpr std::string_view rest_sequence = "stand";

/// Gives every button of `team` (every button, without a team) a request to play its press,
/// or the rest sequence.
void play_buttons(const Query<Entity, const ReadyButton&>& buttons,
                  std::optional<std::uint8_t> team, bool is_rest, Commands& cmds);

}  // namespace

// The chain's order carries data within one frame: the events settle the ready list,
// `hover_ready_button` then writes `Readiness::hovered`, and `request_ready` and
// `update_ready_plates` read it. Moving the request ahead of the hover would judge a click by the
// previous frame's button.
void ReadyPlugin::build(App& app) const {
    // NOTE: each owner of a floating label brings their settling; the first one adds it.
    if (!app.is_plugin_added<FloatingLabelsPlugin>()) {
        app.add_plugins(FloatingLabelsPlugin{});
    }
    // Both resources exist from the start because the systems take them as plain `Res` or
    // `ResMut`, not as optional ones. The resets hang on `InWorld` and the cursor's on `Match`, so
    // the two clean-ups follow different state exits.
    app.init_resource<Readiness>()
        .add_systems(OnExit{InWorld{}}, reset_readiness)
        .init_resource<Notices>()
        .add_systems(OnExit{InWorld{}}, reset_notices)
        .add_systems(OnEnter{AppState::Match}, spawn_notice_panel)
        .add_systems(OnExit{AppState::Match}, reset_cursor_icon)
        .add_message<online::ServerEvent>()
        .add_message<wc3::SoundCue>()
        // NOTE: after the Input phase, so that the click and the pointer are this frame's; in
        // no phase, so it keeps no order with the session and the presentation.
        .add_systems(Update, chain(apply_ready_events, spawn_ready_plates, hover_ready_button,
                                   request_ready, update_ready_plates, show_notices)
                                 .after(PlaySet::Input)
                                 .run_if(in_state(AppState::Match)))
        .add_systems(Update, system(place_notice_column)
                                 .after(TopBarSet::Published)
                                 .run_if(in_state(AppState::Match)));
}

// --- State ---

std::uint64_t gates_countdown(std::uint64_t gates, double now, bool is_synced) noexcept {
    // `now` means nothing without a synchronised clock, so it is not read at all in that case.
    if (!is_synced) {
        return 1;
    }
    // NOTE: NaN and anything below 1 show 1.
    return std::max<std::uint64_t>(gates_seconds_shown(gates_seconds_left(gates, now)), 1);
}

std::optional<std::uint64_t> everyone_ready_seconds(const session::GameSession& session,
                                                    std::uint64_t gates,
                                                    net::Clock::time_point now) {
    // The gates' tick known to the session wins over the `gates` argument, which serves only while
    // this overload gives nothing.
    if (const std::optional<double> left = gates_seconds_left(session, now)) {
        // Exactly 0 seconds left already counts as open, so the caller gets no number rather than
        // a 0.
        return *left > 0.0 ? std::optional(gates_seconds_shown(*left)) : std::nullopt;
    }
    const auto [is_synced, ticks] = session::server_tick_now(session, now);
    // This test has to come before `gates_countdown`, whose floor of 1 would otherwise keep
    // showing 1 after the opening. It is written as a negated `>` so that a NaN also ends the
    // countdown.
    if (is_synced && !(gates_seconds_left(gates, ticks) > 0.0)) {
        return std::nullopt;
    }
    // An unsynchronised clock skips the test above and arrives here, giving 1: the notice still
    // appears, though the time left is unknown.
    return gates_countdown(gates, ticks, is_synced);
}

std::string ready_notice(const session::GameSession* session, std::uint16_t unit) {
    // An empty local id equals no unit, not even unit 0, so a session without a local unit falls
    // through to the roster name.
    if (session != nullptr && session::local_unit_id(*session) == unit) {
        return "You are ready";
    }
    const protocol::RosterEntry* entry =
        session != nullptr ? detail::roster_entry(*session, unit) : nullptr;
    if (entry != nullptr) {
        return fmt::format("{} is ready", entry->name);
    }
    return fmt::format("Unit {} is ready", unit);
}

std::string everyone_ready_notice(std::uint64_t seconds) {
    return fmt::format("Everyone is ready: the gates open in {}", seconds);
}

namespace detail {

void reset_readiness(Commands cmds) { cmds.insert_resource(Readiness{}); }

void apply_ready_events(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                        ResMut<Readiness> readiness, ResMut<Notices> notices,
                        Query<Entity, const ReadyButton&> buttons, Commands cmds) {
    if (!net->session) {
        return;
    }
    const session::GameSession& session = *net->session;
    // One time stamps the whole batch, so notices pushed in the same run age and fade together.
    const net::Clock::time_point now = clock_now(*net);
    namespace ev = protocol::event;
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            if (const auto* phase = std::get_if<ev::Phase>(&event)) {
                // Other phases leave the list, the flag and the notices as they are; only a new
                // preparation starts the check over.
                if (!std::holds_alternative<protocol::phase::Preparation>(phase->phase)) {
                    continue;
                }
                // The order of events matters here: a preparation followed by unit 7's readiness
                // leaves the list as [7], the reverse leaves it empty. `hovered` is not touched,
                // as the hover system later in the chain looks after it.
                readiness->ready.clear();
                readiness->everyone = false;
                notices->entries.clear();
                play_buttons(buttons, std::nullopt, true, cmds);
            } else if (const auto* ready = std::get_if<ev::Ready>(&event)) {
                std::vector<std::uint16_t>& listed = readiness->ready;
                if (std::find(listed.begin(), listed.end(), ready->unit) == listed.end()) {
                    listed.push_back(ready->unit);
                }
                // Only the list is guarded against repeats: a second event for unit 7 keeps one
                // entry but still pushes a notice and plays the press.
                push_notice(*notices, ready_notice(&session, ready->unit), now);
                // Without a roster entry nothing is pressed. Passing an empty team instead would
                // press the buttons of both sides.
                if (const protocol::RosterEntry* entry = roster_entry(session, ready->unit)) {
                    play_buttons(buttons, entry->team, false, cmds);
                }
            } else if (const auto* all = std::get_if<ev::AllReady>(&event)) {
                // Set even when no notice follows, since `ready_hint` puts this flag before the
                // local unit's own readiness.
                readiness->everyone = true;
                // NOTE: the notice's number follows the gates' clock from here on; once the
                // gates are open there is nothing left to announce.
                if (const std::optional<std::uint64_t> seconds =
                        everyone_ready_seconds(session, all->first, now)) {
                    // NOTE: pushed with the gates' tick, so that its number follows the gates
                    // and it goes at the opening (`follow_gates`), not as a fixed text.
                    push_notice(*notices, everyone_ready_notice(*seconds), now, all->first);
                }
            }
        }
    }
}

// Leaves `Readiness` unchanged: the hint and the list move on only when the server's own event
// comes back through `apply_ready_events`.
void request_ready(OptRes<Orbit> orbit, OptRes<toolkit::menu::MenuState> menu,
                   Res<Readiness> readiness, Query<const ReadyButton&> buttons,
                   NonSendMut<online::NetState> net, OptRes<Sounds> sounds,
                   MessageWriter<wc3::SoundCue> cues, ResMut<CastFeedback> feedback) {
    if (!orbit || !(orbit->left_click || orbit->right_click)) {
        return;
    }
    // An open menu or a key capture keeps the click for itself; a missing menu resource blocks
    // nothing.
    if (menu && (menu->menu_busy() || menu->capturing)) {
        return;
    }
    if (!readiness->hovered) {
        return;
    }
    // `hovered` is a stored entity, so it is looked up again and the click is dropped silently if
    // it no longer has a `ReadyButton`.
    auto button = buttons.get(*readiness->hovered);
    const session::GameSession* session = online::live_session(net.get());
    if (!button || session == nullptr) {
        return;
    }
    const net::Clock::time_point now = clock_now(net.get());
    const auto hero = session::local_unit_state(*session, now);
    // Measured in the plan, ignoring height, with the limit included: offsets of 3 and 4 give 5 m
    // and pass, 5 and 4 give about 6.4 m and are refused. Having no hero state counts as too far.
    const bool is_near =
        hero && std::hypot(hero->first.position.x - button->point.x,
                           hero->first.position.y - button->point.y) <= ready_reach;
    if (!is_near) {
        feedback->push(too_far_text, now);
        return;
    }
    // `session` above points to const, so the session is fetched again through the mutable `net`
    // for sending.
    session::send_ready(*online::live_session(*net));
    // The sound is optional: without the resource or a cue the request has still gone out.
    if (sounds) {
        if (std::optional<wc3::SoundCue> cue = click_cue(*sounds)) {
            cues.write(std::move(*cue));
        }
    }
}

}  // namespace detail

namespace {

void play_buttons(const Query<Entity, const ReadyButton&>& buttons,
                  std::optional<std::uint8_t> team, bool is_rest, Commands& cmds) {
    // An empty `team` disables the filter, which is how a match start reaches every button.
    for (auto [entity, button] : buttons) {
        if (team && button.team != *team) {
            continue;
        }
        // The press sequence comes from each button's own marker, so differing models can play
        // differently named presses, while the rest sequence is shared.
        cmds.entity(entity).insert(
            wc3::PlaySequence{is_rest ? std::string(rest_sequence) : button.press_sequence});
    }
}

}  // namespace

}  // namespace vornhall::play
