/*
 * Plays the hero without a person when the launch options ask for it, and ends the program after
 * the given number of seconds with one line of statistics. Two systems share an AutoplayRun:
 * `time_autoplay` counts frames, notes whether the hero was ever known and marks the run as over,
 * after which neither system does anything. In each frame before that, `autoplay` picks a target,
 * walks towards it and tries one entry of the loadout. The remaining functions build the text of
 * the final line.
 */
#include "client/play/input/autoplay.hpp"

#include <cmath>
#include <cstdio>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "engine/core/number.hpp"

#include "client/base/launch_options.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/cast_attempt.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/input/movement.hpp"
#include "client/play/input/targeting.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "content/records/debug_notation.hpp"
#include "net/discovery.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// Writes one value of a field listing.
struct Append {
    void operator()(std::string& out, float value) const {
        out += format_f32(value, FloatStyle::WithPoint);
    }
    void operator()(std::string& out, double value) const {
        out += format_f64(value, FloatStyle::WithPoint);
    }
    void operator()(std::string& out, std::uint32_t value) const { out += fmt::to_string(value); }
    void operator()(std::string& out, std::uint64_t value) const { out += fmt::to_string(value); }
    // A present value is written bare through the double overload, with nothing to show that it
    // was optional.
    void operator()(std::string& out, const std::optional<double>& value) const {
        if (value) {
            (*this)(out, *value);
        } else {
            out += "none";
        }
    }
    void operator()(std::string& out, const std::string& value) const {
        // The debug form quotes and escapes the text, so a line break in a failure message cannot
        // split the one-line report.
        out += fmt::format("{:?}", value);
    }
    void operator()(std::string& out, net::TransportKind value) const {
        out += net::transport_kind_name(value);
    }
};

using Fields = content::debug_notation::Fields<Append>;

// Names the status and, where it carries data, lists its fields. The last branch takes whatever
// alternative is left, so a status type added to the variant needs a branch of its own or it is
// listed as Replaying.
std::string status_listing(const online::ConnectionStatus& status) {
    std::string out;
    std::visit(
        [&out](const auto& now) {
            using Now = std::decay_t<decltype(now)>;
            if constexpr (std::is_same_v<Now, online::status::Connecting>) {
                out = "Connecting";
            } else if constexpr (std::is_same_v<Now, online::status::Connected>) {
                out = "Connected";
                Fields(out).field("transport", now.transport).end();
            } else if constexpr (std::is_same_v<Now, online::status::Reconnecting>) {
                out = "Reconnecting";
            } else if constexpr (std::is_same_v<Now, online::status::Failed>) {
                out = "Failed";
                Fields(out).field("text", now.text).end();
            } else if constexpr (std::is_same_v<Now, online::status::Idle>) {
                out = "Idle";
            } else {
                out = "Replaying";
            }
        },
        status);
    return out;
}

std::string times_listing(const FrameTimes& times) {
    std::string out = "FrameTimes";
    Fields(out)
        .field("frames", times.frames)
        .field("longest", times.longest)
        .field("long", times.long_frames)
        .end();
    return out;
}

/// Whether the session knows the player's own hero.
bool knows_local_hero(const session::GameSession& session) {
    // The world is checked first because the seat can be read only when there is one. A seat of
    // another kind, such as a spectator's, does not count.
    return session.match.world &&
           std::holds_alternative<protocol::HeroSeat>(session.match.world->seat);
}

/// `v` scaled to unit length; zero when the inverse of its length is not a finite normal
/// number.
sim::Vec2 unit_or_zero(sim::Vec2 v) {
    // For (3, 4) the inverse is 0.2 and the result (0.6, 0.8). A zero vector gives an infinite
    // inverse, and one whose squares overflow gives 0; neither is normal, so both return zero
    // instead of passing on NaN or a wrong length.
    const float inverse = 1.0f / std::sqrt(v.x * v.x + v.y * v.y);
    if (!std::isnormal(inverse)) {
        return {};
    }
    return sim::Vec2{v.x * inverse, v.y * inverse};
}

}  // namespace

// A frame of exactly `long_frame_seconds` is not counted as long; only a longer one is.
void count_frame(FrameTimes& times, float seconds) noexcept {
    ++times.frames;
    times.longest = std::max(times.longest, seconds);
    if (seconds > long_frame_seconds) {
        ++times.long_frames;
    }
}

std::string stats_listing(const session::SessionStats& stats) {
    std::string out = "SessionStats";
    Fields(out)
        .field("rtt", stats.rtt)
        .field("ping", stats.ping)
        .field("jitter", stats.jitter)
        .field("snapshots", stats.snapshots)
        .field("snapshots_missed", stats.snapshots_missed)
        .field("delta_failures", stats.delta_failures)
        .field("snapshot_bytes", stats.snapshot_bytes)
        .field("input_buffer", stats.input_buffer)
        .field("input_lead", stats.input_lead)
        .field("input_misses", stats.input_misses)
        .field("last_correction", stats.last_correction)
        .field("corrections", stats.corrections)
        .field("visual_offset", stats.visual_offset)
        .field("interpolation_delay", stats.interpolation_delay)
        .end();
    return out;
}

// The status and statistics read "none" without a session, and the conditional keeps the session
// from being dereferenced then. Frame times are printed in either case.
std::string autoplay_line(const std::string& name, const online::NetState& net,
                          const FrameTimes& times) {
    const bool has_session = net.session.has_value();
    return fmt::format("autoplay {}: transport {}, frames {}, stats {}", name,
                       has_session ? status_listing(net.status) : "none", times_listing(times),
                       has_session ? stats_listing(net.session->stats) : "none");
}

// Moves on by one entry every half second and wraps at the end: at 3.7 seconds with 5 entries,
// floor(7.4) is 7 and 7 % 5 gives entry 2. An empty bar has to return early because the remainder
// by zero is undefined.
std::optional<std::size_t> autoplay_bar_entry(double elapsed, std::size_t bar) {
    if (bar == 0) {
        return std::nullopt;
    }
    const double halves = std::floor(2.0 * elapsed);
    // The comparison is false for NaN as well as for negative times, so both give entry 0.
    const std::uint64_t n = halves > 0.0 ? saturating_u64(static_cast<float>(halves)) : 0;
    return static_cast<std::size_t>(n % bar);
}

void time_autoplay(OptRes<base::LaunchOptions> options, Res<Time> time,
                   NonSend<online::NetState> net, ResMut<AutoplayRun> run,
                   MessageWriter<AppExit> exit) {
    if (!options || !options->autoplay || run.get().is_over) {
        return;
    }
    // NOTE: the deadline is tested first in every frame and in every state, with a session
    // or without, so that a run that never gets one still ends; it passes only when a counted
    // frame had a session that knew the hero.
    if (time->elapsed_secs() >= static_cast<double>(*options->autoplay)) {
        std::fputs((autoplay_line(options->name, *net, run.get().times) + "\n").c_str(), stdout);
        // Flushed at once, so the line is out before the exit is requested.
        std::fflush(stdout);
        exit.write(run.get().saw_hero ? AppExit::success() : AppExit::error(1));
        // Later frames return at the top because of this, so the line and the exit are written
        // only once.
        run->is_over = true;
        return;
    }
    // Frames without a session are left out of the timing. `saw_hero` stays true once set, so
    // losing the session later does not turn a good run into a failed one.
    if (net->session) {
        count_frame(run->times, time->delta_secs());
        run->saw_hero = run->saw_hero || knows_local_hero(*net->session);
    }
}

void autoplay(OptRes<base::LaunchOptions> options, Res<Time> time, NonSend<online::NetState> net,
              Res<Content> content, AutoplayBar bar, AutoplayOrders orders) {
    if (!options || !options->autoplay || bar.run->is_over) {
        return;
    }
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    const double elapsed = time->elapsed_secs();
    if (session == nullptr || !knows_local_hero(*session) || !content->pack || !bar.kit->loadout) {
        return;
    }
    // One time is used for every reading below, so the hero's place, the target's place and the
    // cast are all judged at the same moment.
    const net::Clock::time_point now = clock_now(*net);
    const auto local = session::local_unit_state(*session, now);
    if (!local) {
        return;
    }
    const std::uint16_t me = local->second;
    const sim::Vec2 here = local->first.position;
    const std::vector<std::uint16_t> candidates =
        tab_candidates(*session, *content->pack, me, here, false, std::nullopt, now);
    // Stays zero when there is no candidate or its position cannot be found; the distance test
    // below then fails and the hero stands still.
    sim::Vec2 offset;
    std::optional<std::uint16_t> chosen;
    if (!candidates.empty()) {
        chosen = candidates.front();
        if (const auto at = session::unit_position_at_render(*session, *chosen, now)) {
            offset = sim::Vec2{at->x - here.x, at->y - here.y};
        }
    }
    // Without a candidate this clears the target. Writing only on a difference keeps an unchanged
    // target from being marked as changed in every frame.
    orders.target.set_if_neq(Target{chosen});

    sim::Vec2 movement;
    // The hero walks only when farther away than `autoplay_reach` and not casting. Both the local
    // feedback and the newest snapshot are asked, since either can show a cast; a hero absent from
    // the snapshot counts as not casting.
    if (!orders.feedback.get().casting &&
        std::sqrt(offset.x * offset.x + offset.y * offset.y) > autoplay_reach) {
        const protocol::Snapshot* latest = session::newest_snapshot(*session);
        const protocol::UnitState* shown =
            latest != nullptr ? protocol::find_snapshot_unit(*latest, me) : nullptr;
        if (shown == nullptr || !shown->cast) {
            movement = unit_or_zero(offset);
        }
    }
    // Written in standing frames too: the zero movement is what replaces the walk of an earlier
    // frame.
    write_movement(orders.intent, MoveIntent{std::nullopt, movement, false}, chosen);

    // Cannot be null here, because `knows_local_hero` has already confirmed this kind of seat.
    const auto* seat = std::get_if<protocol::HeroSeat>(&session->match.world->seat);
    const std::optional<std::size_t> entry = autoplay_bar_entry(elapsed, seat->loadout.size());
    if (!entry) {
        return;
    }
    const content::SpellId spell = seat->loadout[*entry];
    const CastScene scene{*content->pack, *bar.kit->loadout, *session, now,
                          bar.bar->resolve_target};
    // The attempt is tested before it is made. Any result here ends the frame, so `try_cast` is
    // not reached and writes nothing to the feedback or the intent.
    if (attempt_action(scene, orders.feedback.get(), spell, chosen, true)) {
        return;
    }
    // Takes whatever `try_cast` writes about aiming and is then discarded, so an automatic cast
    // does not change the game's own aiming state.
    Aiming scratch;
    try_cast(scene, spell, chosen, *orders.feedback, *orders.intent, scratch);
}

}  // namespace vornhall::play
