#pragma once
// What the model benchmarks share: moving walking figures on frame by frame.

#include <cstddef>

#include "engine/ecs/query.hpp"

#include "client/wc3/animation/feet.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3::bench {

/// The placeholder figure's Walk sequence.
inline constexpr std::size_t figure_walk = 6;

/// Moves every planting model on by one frame of 60 Hz, wrapping at the 1000 ms walk's end.
inline void step_walks(ecs::Query<Wc3Animation&, ecs::With<PlantedFeet>> walkers) {
    for (auto animation : walkers) {
        animation->time += 1000.0f / 60.0f;
        if (animation->time >= 1000.0f) {
            animation->time -= 1000.0f;
        }
    }
}

}  // namespace vornhall::wc3::bench
