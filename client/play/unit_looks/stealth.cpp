/*
 * Decides how visible units are drawn and which units may stay targeted. `veil_units` takes a
 * wanted value per unit from `wanted_veil`, moves the unit's `Veil` towards it over time, and
 * turns the result into `Opacity`, `Cloak` and `Visibility` on the entity. The fade state lives in
 * the `Veil` component, so it carries over from run to run. The two target systems work from the
 * same session: one compares `Target` and `Focus` with the newest snapshot, the other reacts to
 * stealth events.
 */
#include "client/play/unit_looks/stealth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <variant>

#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/play/shared/stand_in.hpp"
#include "client/wc3/model/records.hpp"
#include "content/pack/modifier.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

using VeiledUnits = Query<transform::Visibility&, Veil*, wc3::Opacity*, wc3::Cloak*,
                          Has<Transformed>>;

void veil_units(NonSend<online::NetState> net, Res<Content> content, Res<Time> time,
                Res<UnitEntities> units, VeiledUnits veiled, Commands cmds);
void drop_vanished_targets(NonSend<online::NetState> net, ResMut<Target> target,
                           ResMut<Focus> focus);
void drop_stealthed_target(MessageReader<online::ServerEvent> events,
                           NonSend<online::NetState> net, ResMut<Target> target);

/// The smallest change of the wanted veil value that starts a new fade.
constexpr float veil_change_threshold = 1.1920929e-7f;

float wanted_veil(const session::GameSession& session, const content::Pack& pack,
                  std::uint16_t unit);
bool is_vanished(const session::GameSession& session, std::uint16_t unit);
// Eases in and out between 0 and 1, and expects `t` in that range, which `shown_veil` ensures by
// clamping. For example, 0.25 gives 2.5 * 0.0625, about 0.156.
float smoothstep(float t) noexcept { return (3.0f - 2.0f * t) * t * t; }

}  // namespace

void StealthPlugin::build(App& app) const {
    app.add_systems(Update, systems(veil_units, drop_vanished_targets, drop_stealthed_target)
                                .in_set(PlaySet::Present));
}

float shown_veil(const Veil& veil) noexcept {
    // Half way from 1 to 0.45, at 0.15 s, `t` is 0.5 and the eased value 0.5, which gives 0.725.
    const float t = std::clamp(veil.elapsed / veil_fade_seconds, 0.0f, 1.0f);
    return smoothstep(t) * (veil.to - veil.from) + veil.from;
}

float flicker_factor(float seconds) noexcept {
    const float w = std::clamp(seconds / veil_flicker_seconds, 0.0f, 1.0f);
    // The squared sine peaks three times, at `w` = 1/6, 1/2 and 5/6. With the depth shrinking by 1
    // - `w`, the factor there is 0.5, 0.7 and 0.9.
    const float wave = std::sin(3.0f * std::numbers::pi_v<float> * w);
    return 1.0f - veil_flicker_depth * (1.0f - w) * wave * wave;
}

float cloak_of(float veil) noexcept {
    // A veil of 0.725 gives 0.275 / 0.55 = 0.5; at 0 the quotient is about 1.8 and is clamped to
    // 1.
    return std::clamp((1.0f - veil) / veil_cloak_span, 0.0f, 1.0f);
}

namespace {

void veil_units(NonSend<online::NetState> net, Res<Content> content, Res<Time> time,
                Res<UnitEntities> units, VeiledUnits veiled, Commands cmds) {
    if (!net->session) {
        return;
    }
    const session::GameSession& session = *net->session;
    const std::optional<std::uint16_t> local = session::local_unit_id(session);
    const net::Clock::time_point now = clock_now(*net);
    const float dt = time->delta_secs();
    for (const auto& [unit, entity] : units->units) {
        Maybe<VeiledUnits::Item> found = veiled.get(entity);
        if (!found) {
            continue;
        }
        auto& [visibility, veil, opacity, cloak, is_transformed] = *found;
        float wanted = wanted_veil(session, *content->pack, unit);
        // NOTE: a unit coming back into sight stays hidden until the interpolation can place
        // it; the local unit is placed by the prediction.
        if (wanted > 0.0f && veil && veil.get().to <= 0.0f && unit != local &&
            !session::interpolated_unit_state(session, unit, now)) {
            wanted = 0.0f;
        }
        // `wanted` is the goal, `v` the faded value now and `factor` the flicker on top of it.
        float v = wanted;
        float factor = 1.0f;
        bool is_flickering = false;
        // A unit met for the first time takes its value at once, with no fade or flicker: the new
        // `Veil` starts with its fade already complete.
        if (!veil) {
            cmds.entity(entity).insert(Veil{std::nullopt, wanted, wanted, veil_fade_seconds});
        } else {
            // The changes are made on a copy and written back if they differ, so a settled veil is
            // not written again on each run.
            Veil next = veil.get();
            if (std::abs(wanted - next.to) > veil_change_threshold) {
                // The value on show must be read before `to` and `elapsed` are overwritten. A fade
                // that is interrupted then goes on from where it was instead of jumping.
                next.from = shown_veil(next);
                next.to = wanted;
                next.elapsed = 0.0f;
                next.flicker = 0.0f;
            }
            next.elapsed = std::min(next.elapsed + dt, veil_fade_seconds);
            if (next.flicker) {
                *next.flicker += dt;
                if (*next.flicker >= veil_flicker_seconds) {
                    next.flicker.reset();
                }
            }
            is_flickering = next.flicker.has_value();
            factor = is_flickering ? flicker_factor(*next.flicker) : 1.0f;
            v = shown_veil(next);
            veil.set_if_neq(next);
        }
        // The flicker outlasts the fade by 0.1 s. A vanishing unit spends that time at opacity 0
        // and is hidden when the flicker ends.
        const bool is_hidden = v <= 0.0f && !is_flickering;
        const float shown = factor * v;
        // A flicker at veil 1 also comes through here, with a cloak of 0. Hidden and fully opaque
        // units lose both components instead.
        if (shown < veil_opaque_limit && !is_hidden) {
            const float strength = cloak_of(v);
            if (opacity && cloak) {
                opacity.set_if_neq(wc3::Opacity{shown});
                cloak.set_if_neq(wc3::Cloak{strength});
            } else {
                cmds.entity(entity).insert(wc3::Opacity{shown}, wc3::Cloak{strength});
            }
        } else if (opacity || cloak) {
            cmds.entity(entity).remove<wc3::Opacity, wc3::Cloak>();
        }
        // A `Transformed` unit stays hidden whatever its veil, while its fade runs on underneath.
        const transform::Visibility::Mode mode = is_transformed || is_hidden
                                                     ? transform::Visibility::Mode::Hidden
                                                     : transform::Visibility::Mode::Inherited;
        visibility.set_if_neq(transform::Visibility{mode});
    }
}

void drop_vanished_targets(NonSend<online::NetState> net, ResMut<Target> target,
                           ResMut<Focus> focus) {
    if (!net->session) {
        return;
    }
    const session::GameSession& session = *net->session;
    // Target and focus are checked apart, so one can be dropped while the other stays.
    if (target.get().unit && is_vanished(session, *target.get().unit)) {
        target->unit.reset();
    }
    if (focus.get().unit && is_vanished(session, *focus.get().unit)) {
        focus->unit.reset();
    }
}

void drop_stealthed_target(MessageReader<online::ServerEvent> events,
                           NonSend<online::NetState> net, ResMut<Target> target) {
    if (!net->session) {
        // Events from a time without a session are discarded, so they are not judged against a
        // later one.
        events.clear();
        return;
    }
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            const auto* stealthed = std::get_if<protocol::event::Event22>(&event);
            // An empty target does not equal any unit, so it passes untouched. A friendly unit
            // that stealths stays targeted.
            if (stealthed != nullptr && target.get().unit == stealthed->unit &&
                detail::is_hostile_to_viewer(*net->session, stealthed->unit)) {
                target->unit.reset();
            }
        }
    }
}

/// The veil a unit should show now: stealthed when the latest snapshot carries it with a
/// `Stealth` aura, gone when a unit of the roster is missing from it, else shown.
float wanted_veil(const session::GameSession& session, const content::Pack& pack,
                  std::uint16_t unit) {
    const protocol::Snapshot* latest = session::newest_snapshot(session);
    const protocol::UnitState* state =
        latest != nullptr ? protocol::find_snapshot_unit(*latest, unit) : nullptr;
    // Before the first snapshot nothing counts as vanished, so units are drawn at 1.
    if (state == nullptr) {
        return is_vanished(session, unit) ? 0.0f : 1.0f;
    }
    // NOTE: an aura id the pack does not hold carries nothing; the server and the client
    // share the content, so such an id only comes from a mismatched pack.
    const bool is_stealthed = detail::carries(pack, *state, [](const content::Modifier& m) {
        return std::holds_alternative<content::checked_modifier::Stealth>(m);
    });
    return is_stealthed ? stealthed_veil : 1.0f;
}

/// A unit of the match roster that the latest snapshot leaves out.
bool is_vanished(const session::GameSession& session, std::uint16_t unit) {
    const protocol::Snapshot* latest = session::newest_snapshot(session);
    // A unit with no roster entry does not count as vanished, even when the snapshot lacks it.
    return latest != nullptr && detail::roster_entry(session, unit) != nullptr &&
           protocol::find_snapshot_unit(*latest, unit) == nullptr;
}

}  // namespace

}  // namespace vornhall::play
