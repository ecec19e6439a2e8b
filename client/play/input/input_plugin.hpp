#pragma once
// The player's keyboard and mouse become requests for the match or the town: the cast
// attempts of the action keys and of clicks on the action bar, and the texts of refused
// actions. Its resources start empty and are emptied whenever the 3D world is left; the
// refused actions' texts also when a replay jumps.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"

#include "client/play/shared/input_systems.hpp"

#include "net/message.hpp"
#include "sim/vec2.hpp"

namespace vornhall::play {

struct CastFeedback;
namespace replay {
struct Jumped;
}

/// Adds `CastFeedback`, `TabRound`, `AutoWalk`, `Aiming` and `ActionBarLink` (whose target
/// rule the action bar fills in); the input chain (`InputSystems`) in
/// `PlaySet::Input`, run only while no `replay::Exporting` exists; and
/// `forget_cast_feedback_at_jump` then `show_server_refusals` in `PlaySet::Present`. Needs the play
/// plugin's resources, the settings and the network module.
struct InputPlugin {
    void build(ecs::App& app) const;
};

/// The round of next-target presses (resource): who was chosen in it, and when last.
struct TabRound {
    /// Units already chosen in the current round.
    std::vector<std::uint16_t> visited;
    /// The unit the last press chose.
    std::uint16_t last_pick = 0;
    /// When that press happened; none by default and after a press that found nobody.
    std::optional<net::Clock::time_point> picked_at;
    bool operator==(const TabRound&) const = default;
};

/// A walk of the local hero toward a point, started by the town's NPC dialogs (resource).
struct AutoWalk {
    /// A walk is in progress.
    bool walking = false;
    /// Where to walk, metres.
    sim::Vec2 point;
    /// Within this distance the hero stops and only turns, metres.
    float radius = 0.0f;
    /// The direction to face, while walking and on arrival.
    std::optional<sim::Vec2> facing;
    bool operator==(const AutoWalk&) const = default;
};

/// Puts `TabRound` back to its default (runs when the world is left).
void reset_tab_round(ecs::ResMut<TabRound> round);

/// Puts `CastFeedback` back to its default when a replay jumped (`replay::Jumped`).
void forget_cast_feedback_at_jump(ecs::MessageReader<replay::Jumped> jumps,
                                  ecs::ResMut<CastFeedback> feedback);

/// Puts `AutoWalk` back to its default (runs when the world is left).
void reset_auto_walk(ecs::ResMut<AutoWalk> walk);

}  // namespace vornhall::play
