#pragma once
// The local player's death: `track_death` sees the local hero dead in the latest snapshot
// (outside the players' readying), notes when, creates the ghost's walker where the hero's
// body is shown and keeps the watched teammate a living one; `mourn_death` then greys and
// darkens the world over 1.2 s, and gives the full colour back at once when the hero lives
// again. `Spectating` holds it all; the ghost walk, the camera, the unit frames, the stands and
// the death notice read it, and it is cleared when the world is left.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/play/death/local_walker.hpp"
#include "client/play/scene/grade.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// Adds `Spectating` with its reset on leaving `InWorld`, `Mourning` (the colour grade resets
/// it), the death notice spawned on entering `InWorld`, and `track_death`, `mourn_death` and
/// `show_death_notice` chained in `PlaySet::Present` (in `DeathSet`). Needs the network
/// module and the frame clocks; reads `Recap` when there is one.
struct DeathPlugin {
    void build(ecs::App& app) const;
};

/// The set of `track_death`, `mourn_death` and `show_death_notice`: after it `Spectating`,
/// `Mourning` and the death notice hold this frame's death state. The ghost and the camera
/// order after it.
struct DeathSet {
    bool operator==(const DeathSet&) const = default;
};

/// The local player's death state (resource).
struct Spectating {
    /// Real-time seconds at which this client first saw the local hero dead; present exactly
    /// while the local player is dead.
    std::optional<float> died_at;
    /// The ghost's walker (or the stands walker); absent until the hero's shown place and the
    /// session's movement state are known.
    std::optional<LocalWalker> walker;
    /// The teammate the dead player watches.
    std::optional<std::uint16_t> watched;
    /// The height the stands' walker walks at, written by the stands (default 0).
    float stands_value = 0.0f;
    /// The player walks among the spectators of a match he is not in; `track_death` then
    /// leaves this resource alone (default false).
    bool in_stands = false;

    bool operator==(const Spectating&) const = default;
};

/// The seconds over which the world greys after a death.
inline constexpr float mourning_seconds = 1.2f;
/// How much faster than the hero the ghost walks.
inline constexpr float ghost_speed_factor = 1.25f;

/// The teammates a dead player may watch: the local player's team, other than the local
/// unit, alive in the latest snapshot, in roster order. Empty without a snapshot, a roster or
/// a local unit, or when the local unit is on no roster entry.
[[nodiscard]] std::vector<std::uint16_t> living_teammates(const session::GameSession& session);

/// Whether the local hero is dead: in the latest snapshot at health 0 outside phase 0.
[[nodiscard]] bool is_local_hero_dead(const session::GameSession& session);

/// The world grade's mourning `elapsed` real-time seconds since a death at `died_at` (none:
/// alive): (1 + a, a) with a = -0.8 × smoothstep of the time over 1.2 s.
[[nodiscard]] Mourning mourning_at(std::optional<float> died_at, double elapsed);

/// Detects the local hero's death and revival, creates the ghost's walker and keeps the
/// watched teammate valid; does nothing without a session or while in the stands.
void track_death(ecs::NonSend<online::NetState> net, ecs::Res<ecs::RealTime> real,
                 ecs::ResMut<Spectating> spectating);

/// Eases `Mourning` toward the death state's target; writes only when it differs.
void mourn_death(ecs::Res<ecs::RealTime> real, ecs::Res<Spectating> spectating,
                 ecs::ResMut<Mourning> mourning);

/// Puts `Spectating` back to its default (on leaving `InWorld`).
void reset_spectating(ecs::Commands cmds);

/// Whether the player is in the world to play, not to watch from the stands (a run
/// condition): no seat without a unit of one's own, no stands walker.
[[nodiscard]] bool is_not_in_stands(ecs::NonSend<online::NetState> net,
                                    ecs::OptRes<Spectating> spectating);

}  // namespace vornhall::play
