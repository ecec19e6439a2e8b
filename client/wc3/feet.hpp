#pragma once
// Foot planting's records: the moments at which walking models put a foot down, per model
// and sequence, and the message of one foot plant that the footstep sounds read.

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/asset/handle.hpp"
#include "engine/ecs/entity.hpp"

#include "client/wc3/model.hpp"

namespace vornhall::wc3 {

/// One foot of a walking model touched the ground.
struct FootPlant {
    /// The entity whose model planted the foot.
    ecs::Entity entity;
    /// Index of the matched footprint event in the model's event objects.
    std::size_t event = 0;
    /// Index of the foot node.
    std::size_t node = 0;
};

/// A moment in a sequence at which a foot is down.
struct Plant {
    std::size_t event = 0;
    std::size_t node = 0;
    /// Milliseconds from the sequence's start.
    float time = 0.0f;
    bool operator==(const Plant&) const = default;
};

/// The foot plants of every (model, sequence) seen so far, sorted by time; an empty list
/// for sequences without any (resource; entries are never removed).
struct Plants {
    std::map<std::pair<asset::AssetId<ModelAsset>, std::size_t>,
             std::shared_ptr<const std::vector<Plant>>>
        by_sequence;
};

}  // namespace vornhall::wc3
