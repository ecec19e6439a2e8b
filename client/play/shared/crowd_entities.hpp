#pragma once
// The bodies of the spectator crowd in the stands, by their crowd ids, for what follows a
// spectator on screen (their name labels, speech bubbles).

#include <cstdint>
#include <unordered_map>

#include "engine/ecs/entity.hpp"

namespace vornhall::play {

/// The body entity of each watcher in the stands, by its crowd id (resource; rebuilt by the
/// crowd every frame of a match, so that it holds exactly the bodies that exist, and emptied
/// on leaving the match).
struct CrowdEntities {
    std::unordered_map<std::uint16_t, ecs::Entity> figures;
    bool operator==(const CrowdEntities&) const = default;
};

}  // namespace vornhall::play
