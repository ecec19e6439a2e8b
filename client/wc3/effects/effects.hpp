#pragma once
// The model effects' shared records that the model plugin registers: the particle budget
// of the particle emitters and the footprint requests between the footstep sounds and the
// event decals. The effect systems themselves live with the effects.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/ecs/entity.hpp"

namespace vornhall::wc3 {

/// One particle emitter's ask of the frame's particle budget.
struct BudgetRequest {
    /// Metres from the camera.
    float distance = 0.0f;
    /// Particles wanted.
    std::uint32_t wanted = 0;
    bool operator==(const BudgetRequest&) const = default;
};

/// The per-frame particle budget of the particle emitters (resource).
struct ParticleBudget {
    /// One entry per particle emitter rebuilt this frame (empty at start).
    std::vector<BudgetRequest> requests;
    /// Metres; emitters at or beyond it emit nothing unless close (+infinity at start).
    float cutoff = std::numeric_limits<float>::infinity();
    bool operator==(const ParticleBudget&) const = default;
};

/// A footprint decal to place under a planted foot.
struct Footprint {
    /// The model instance's entity.
    ecs::Entity model;
    /// Index of the model's footprint event object.
    std::uint64_t event = 0;
    /// Index of the planted foot's node.
    std::uint64_t foot = 0;
};

}  // namespace vornhall::wc3
