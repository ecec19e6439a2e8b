#pragma once
// The model viewer's marks on what it shows: every entity a viewer page spawns carries
// `Showcase` (changing the page despawns them), and a model that circles the stage carries
// `Orbit`. The showcase spawns below put them on their entities; a model that plays its
// sequence over and over carries `Replay`.

#include <string_view>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"

namespace vornhall::viewer {

/// Marks an entity that a viewer page spawned (component, no data).
struct Showcase {
    bool operator==(const Showcase&) const = default;
};

/// A model circling the stage's centre (component).
struct Orbit {
    /// Metres from the centre.
    float radius = 0.0f;
    /// Metres above the ground.
    float height = 0.0f;
    /// Radians per second; negative circles the other way.
    float speed = 0.0f;
    /// Radians, kept in [0, 2π).
    float angle = 0.0f;
    bool operator==(const Orbit&) const = default;
};

/// A shown model whose sequence is played again every `every` seconds (component).
struct Replay {
    /// Seconds between two starts of the sequence.
    float every = 0.0f;
    /// Seconds of the sequence played since its last start, at the animation's speed.
    float elapsed = 0.0f;
    bool operator==(const Replay&) const = default;
};

/// Queues one model for the model viewer: `Showcase`, the model at scale 1, `sequence` asked
/// for, repeating animation, and `Orbit` (3.0, 1.2, 1.6, 0.0).
void spawn_wc3_model(ecs::Commands& cmds, std::string_view path, std::string_view sequence);

/// Queues one model for the model viewer hung on `target`'s `point`: `Showcase`, the model at
/// scale 1, `sequence` asked for, and `Replay` every `period` seconds (elapsed 0).
void spawn_attached_wc3_model(ecs::Commands& cmds, std::string_view path, ecs::Entity target,
                              std::string_view point, std::string_view sequence, float period);

}  // namespace vornhall::viewer
