// When the view behind the curtain may be shown: units, scenery, compiling and (in the town)
// the warm-up, each recorded with its last pending moment, or a time-out.

#include <algorithm>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ui/picking.hpp"

#include "client/play/warm_up/warm_up_internal.hpp"
#include "session/session.hpp"

namespace vornhall::play::warm_up {

using namespace vornhall::ecs;

namespace {

// Stamps the current time on each part of the view that is still pending and leaves the other
// stamps alone, so a stamp that lies before the current time means its part has settled. Units and
// scenery are judged through one LoadProbe, compiling and the warm-up from the Settling and WarmUp
// resources. The stamps must be written before they are compared. Once nothing holds the curtain,
// or the time-out has passed, Curtain gives way to Lifting, which takes the entity out of this
// check.
constexpr std::string_view log_module = "warm_up";

/// Whether the session's roster has entities that have loaded.
[[nodiscard]] bool are_units_ready(const session::GameSession* session, const UnitEntities& units,
                                   const Query<Entity, With<ZizorUnit>>& shown,
                                   const LoadProbe& probe) {
    if (session == nullptr || session->match.snapshots.empty() || !session->match.roster) {
        return false;
    }
    const std::vector<protocol::RosterEntry>& roster = session->match.roster->units;
    // An empty roster asks for no entities, but units already shown must still have loaded.
    if (!roster.empty()) {
        if (units.units.empty()) {
            return false;
        }
        for (const protocol::RosterEntry& entry : roster) {
            if (!units.units.contains(entry.unit)) {
                return false;
            }
        }
    }
    // This goes over every shown unit, so one that is not on the roster can hold the curtain too.
    for (const Entity unit : shown) {
        if (!probe.entity_loaded(unit)) {
            return false;
        }
    }
    return true;
}

/// Whether the scenery's camera blockers exist and have loaded.
[[nodiscard]] bool is_scenery_ready(const Query<Entity, With<scenery::BlocksCamera>>& blockers,
                                    const LoadProbe& probe) {
    // Without this test the loop below would pass at once while no blocker exists yet.
    if (blockers.is_empty()) {
        return false;
    }
    for (const Entity piece : blockers) {
        if (!probe.entity_loaded(piece)) {
            return false;
        }
    }
    return true;
}

/// Whether the newest snapshot is of the match's preparation phase.
[[nodiscard]] bool is_preparing(const session::GameSession* session) {
    const protocol::Snapshot* newest =
        session != nullptr ? session::newest_snapshot(*session) : nullptr;
    if (newest == nullptr) {
        return false;
    }
    const std::optional<protocol::MatchPhase>& phase = newest->phase;
    return phase && std::holds_alternative<protocol::phase::Preparation>(*phase);
}

}  // namespace

std::string readiness_detail(float started, float units_at, float scenery_at, float compiling_at,
                             float warm_up_at) {
    return fmt::format("units {:.1f} s, scenery {:.1f} s, compiling {:.1f} s, warm-up {:.1f} s",
                       units_at - started, scenery_at - started, compiling_at - started,
                       warm_up_at - started);
}

namespace detail {

void lift_when_ready(Query<Entity, Curtain&> curtains, Res<online::NetState> net, ReadyScene scene,
                     CurtainWait wait, ReadyAssets loading, Commands cmds) {
    if (curtains.count() != 1) {
        return;
    }
    auto [root, curtain] = curtains.single();
    const float now = static_cast<float>(wait.time->elapsed_secs());
    const LoadProbe probe{as_pointer(loading.images), as_pointer(loading.server),
                          as_pointer(loading.world), as_pointer(loading.loaded), scene.entities};
    const session::GameSession* session = net->session ? &*net->session : nullptr;

    // The stamps change on a copy, so set_if_neq writes the component once, and only if a stamp
    // moved.
    Curtain next = curtain.get();
    if (!are_units_ready(session, scene.units.get(), scene.shown, probe)) {
        next.units_at = now;
    }
    if (!is_scenery_ready(scene.blockers, probe)) {
        next.scenery_at = now;
    }
    if (wait.settling->smooth_frames < smooth_frames_needed) {
        next.compiling_at = now;
    }
    const bool is_town = wait.state && wait.state->get() == AppState::Town;
    const float time_out = is_town ? town_time_out : match_time_out;
    // Outside the town this stamp is not renewed, so an unfinished warm-up does not hold a match.
    if (is_town && !wait.warm_up->warmed) {
        next.warm_up_at = now;
    }
    curtain.set_if_neq(next);

    // NOTE: a time written this frame equals now; one that does not compare (NaN) counts too.
    const auto is_pending = [now](float at) { return !(at < now); };
    const bool pending = is_pending(next.units_at) || is_pending(next.scenery_at) ||
                         is_pending(next.compiling_at) || is_pending(next.warm_up_at);
    const float elapsed = now - next.started;
    // Negated so that a NaN elapsed time counts as timed out and cannot hold the curtain for good.
    const bool is_timed_out = !(elapsed < time_out);
    bool stays = false;
    // During preparation a finished load still waits until the teams have been up for
    // teams_hold_seconds, though the time-out cuts that short as well. Until teams_at is set, the
    // plain rule below applies.
    if (is_preparing(session) && next.teams_at) {
        stays = !is_timed_out && (pending || now - *next.teams_at < teams_hold_seconds);
    } else {
        stays = pending && !is_timed_out;
    }
    if (stays) {
        return;
    }

    const std::string detail = readiness_detail(next.started, next.units_at, next.scenery_at,
                                                next.compiling_at, next.warm_up_at);
    // Still pending here means the time-out ended the wait, since a pending part otherwise returns
    // above.
    if (pending) {
        log::warn(log_module, "showing the match after {:.0f} s, though it isn't ready ({})",
                  elapsed, detail);
    } else {
        log::info(log_module, "the match is ready to show after {:.1f} s ({})", elapsed, detail);
    }
    cmds.entity(root).remove<Curtain>();
    cmds.entity(root).insert(Lifting{}, ui::Pickable::ignore(),
                             transform::Visibility{transform::Visibility::Mode::Hidden});
    if (!loading.preload.get().enabled) {
        loading.preload->enabled = true;
    }
}

}  // namespace detail

}  // namespace vornhall::play::warm_up
