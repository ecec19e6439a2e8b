#pragma once
// The player's own pets: `OwnPets` lists the roster's units owned by the player's hero, in
// the order they were first seen, for the damage meter and the floating combat text. It
// follows the session's roster in `PlaySet::Session` and is emptied when the world is left.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/app.hpp"

namespace vornhall::play {

/// Adds `OwnPets` (empty), `track_own_pets` in `PlaySet::Session` and its reset on leaving
/// `InWorld`. Needs the network module.
struct OwnPetsPlugin {
    void build(ecs::App& app) const;
};

/// One pet of the player's hero.
struct OwnPet {
    /// The pet's unit id.
    std::uint16_t unit = 0;
    /// Its name as the roster gives it.
    std::string name;
    bool operator==(const OwnPet&) const = default;
};

/// The player's own pets in roster order of first sight, unique by unit (resource). Replaced
/// only when it changes; a pet that leaves the roster stays until the world is left.
struct OwnPets {
    std::vector<OwnPet> pets;
    bool operator==(const OwnPets&) const = default;
};

}  // namespace vornhall::play
