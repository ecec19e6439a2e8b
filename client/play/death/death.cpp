/*
 * Turns the local hero's death in the newest snapshot into shared state that the rest of the
 * client can read: when it happened, a ghost walker and a watched teammate, all held in
 * Spectating. Each update, track_death refreshes that state, then mourn_death derives the colour
 * fade in Mourning from the death time, then the death notice is shown. The session is only read
 * here. Leaving the world puts Spectating back to its defaults, so a later match starts clean.
 */
#include "client/play/death/death.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death_notice.hpp"
#include "client/play/shared/clock.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

std::optional<LocalWalker> ghost_walker(const session::GameSession& session,
                                        net::Clock::time_point now);

}  // namespace

// The three update systems are chained because each may depend on the one before: mourn_death
// reads the died_at that track_death may have set in the same frame.
void DeathPlugin::build(App& app) const {
    app.init_resource<Spectating>()
        .init_resource<Mourning>()
        .add_systems(OnExit{InWorld{}}, reset_spectating)
        .add_systems(OnEnter{InWorld{}}, spawn_death_notice)
        .configure_sets(Update, sets(DeathSet{}).in_set(PlaySet::Present))
        .add_systems(Update,
                     chain(track_death, mourn_death, show_death_notice).in_set(DeathSet{}));
}

// Without a snapshot, a local unit id or the unit's entry in the snapshot, the answer is false, so
// missing data never starts a death.
bool is_local_hero_dead(const session::GameSession& session) {
    const protocol::Snapshot* latest = session::newest_snapshot(session);
    const std::optional<std::uint16_t> local = session::local_unit_id(session);
    if (latest == nullptr || !local) {
        return false;
    }
    const protocol::UnitState* unit = protocol::find_snapshot_unit(*latest, *local);
    // NOTE: a hero at health 0 while the players still ready up behind the gates is no death.
    const bool is_readying =
        latest->phase && std::holds_alternative<protocol::phase::Preparation>(*latest->phase);
    return unit != nullptr && unit->health == 0 && !is_readying;
}

// Teams come from the roster and health from the newest snapshot, so a teammate absent from the
// snapshot counts as not living. The result keeps roster order, which decides whom track_death
// falls back to, and leaves out the local unit.
std::vector<std::uint16_t> living_teammates(const session::GameSession& session) {
    std::vector<std::uint16_t> living;
    const protocol::Snapshot* latest = session::newest_snapshot(session);
    const std::optional<std::uint16_t> local = session::local_unit_id(session);
    if (latest == nullptr || !session.match.roster || !local) {
        return living;
    }
    const std::vector<protocol::RosterEntry>& roster = session.match.roster->units;
    const auto own = std::ranges::find(roster, *local, &protocol::RosterEntry::unit);
    if (own == roster.end()) {
        return living;
    }
    for (const protocol::RosterEntry& entry : roster) {
        if (entry.unit == *local || entry.team != own->team) {
            continue;
        }
        const protocol::UnitState* unit = protocol::find_snapshot_unit(*latest, entry.unit);
        if (unit != nullptr && unit->health > 0) {
            living.push_back(entry.unit);
        }
    }
    return living;
}

Mourning mourning_at(std::optional<float> died_at, double elapsed) {
    float u = 0.0f;
    if (died_at) {
        // The clamp holds the fade at its end once mourning_seconds have passed, and at its start
        // if rounding died_at to float puts it slightly after elapsed.
        u = std::clamp(static_cast<float>((elapsed - *died_at) / mourning_seconds), 0.0f, 1.0f);
    }
    // A smoothstep scaled to -0.8, flat at both ends. Halfway, u = 0.5 gives a = -0.4 and the pair
    // 0.6 and -0.4; at u = 1 it is 0.2 and -0.8; with no death it is the neutral 1 and 0.
    const float a = -0.8f * (3.0f - 2.0f * u) * u * u;
    return Mourning{1.0f + a, a};
}

void track_death(NonSend<online::NetState> net, Res<RealTime> real, ResMut<Spectating> spectating) {
    // While in_stands is set nothing here touches the state, not even the reset for a living hero;
    // reset_spectating clears it on leaving the world.
    if (!net->session || spectating.get().in_stands) {
        return;
    }
    const session::GameSession& session = *net->session;
    const Spectating& now = spectating.get();
    if (!is_local_hero_dead(session)) {
        if (now.died_at || now.walker || now.watched) {
            *spectating = Spectating{};
        }
        return;
    }
    // Set once per death, since the fade is measured from this moment; writing it every frame
    // would hold the fade at its start.
    if (!now.died_at) {
        spectating->died_at = static_cast<float>(real->elapsed_secs());
    }
    // ghost_walker can come back empty, so this is retried each frame until it succeeds. After
    // that the walker is left alone, as making it anew would pull the ghost back to the body.
    if (!now.walker) {
        if (std::optional<LocalWalker> walker = ghost_walker(session, clock_now(*net))) {
            spectating->walker = *walker;
        }
    }
    if (now.watched) {
        const std::vector<std::uint16_t> living = living_teammates(session);
        // If unit 3 was watched and dies while 2 and 4 live, the first in roster order takes over;
        // with nobody left the choice is cleared.
        if (std::ranges::find(living, *now.watched) == living.end()) {
            spectating->watched =
                living.empty() ? std::nullopt : std::optional<std::uint16_t>{living.front()};
        }
    }
}

// When the hero lives again died_at is empty, so the colours return to neutral at once, without a
// fade back.
void mourn_death(Res<RealTime> real, Res<Spectating> spectating, ResMut<Mourning> mourning) {
    const Mourning target = mourning_at(spectating->died_at, real->elapsed_secs());
    // NOTE: a value that is not a number never equals the target, so it is replaced.
    if (!(mourning.get().saturation_scale == target.saturation_scale &&
          mourning.get().exposure_shift == target.exposure_shift)) {
        *mourning = target;
    }
}

void reset_spectating(Commands cmds) { cmds.insert_resource(Spectating{}); }

bool is_not_in_stands(NonSend<online::NetState> net, OptRes<Spectating> spectating) {
    // NOTE: the stands' spectator: a world entered without a unit of one's own, or the
    // stands walker of the death feature.
    const bool is_watching =
        net->session && session::match_state(*net->session) == session::MatchState::Watching;
    return !is_watching && !(spectating && spectating->in_stands);
}

namespace {

/// The ghost's walker where the hero's body is shown, a quarter faster than the hero; none
/// until the session's movement state and the hero's shown state are both known.
std::optional<LocalWalker> ghost_walker(const session::GameSession& session,
                                        net::Clock::time_point now) {
    const auto shown = session::local_unit_state(session, now);
    if (!session.match.prediction || !shown) {
        return std::nullopt;
    }
    const session::DisplayState& body = shown->first;
    LocalWalker walker;
    // Previous and current values start out equal, so the walker begins at rest on the body with
    // no movement left over.
    walker.previous = body.position;
    walker.position = body.position;
    walker.facing = body.facing;
    walker.mode = WalkMode::Plain;
    walker.radius = session.match.prediction->radius;
    walker.height = body.height;
    walker.previous_height = body.height;
    walker.step_time = 0.0f;
    walker.speed = ghost_speed_factor * session.match.prediction->speed;
    return walker;
}

}  // namespace

}  // namespace vornhall::play
