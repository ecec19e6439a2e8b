#pragma once
// The figures of the spectator crowd in the stands, by their crowd ids, for what follows a
// spectator on screen (speech bubbles).

#include <cstdint>
#include <unordered_map>

#include "engine/ecs/entity.hpp"

namespace vornhall::play {

/// The entity of each spectator figure in the stands, by its crowd id (resource; filled by the
/// stands while a crowd is shown, absent otherwise).
struct CrowdEntities {
    std::unordered_map<std::uint16_t, ecs::Entity> figures;
    bool operator==(const CrowdEntities&) const = default;
};

}  // namespace vornhall::play
