#pragma once
// Spirits: when a player's hero dies in a match, every client plays the undead dissipate
// effect once where the hero's entity stands at that moment. Deaths of units that are no
// player's hero (pets, dummies) show nothing; deaths seen without a session or roster are
// dropped, never shown later. The effect's own life removes it.

#include <string_view>

#include "engine/app/app.hpp"

namespace vornhall::play {

/// Adds `dissipate_dead_heroes` to `PlaySet::Present`. Needs the network module,
/// `UnitEntities` and the `ServerEvent` messages.
struct SpiritPlugin {
    void build(ecs::App& app) const;
};

/// The effect model played over a dead hero.
inline constexpr std::string_view spirit_model_path =
    "war3.w3mod/objects/spawnmodels/undead/undeaddissipate/undeaddissipate.mdx";

}  // namespace vornhall::play
