#pragma once
// The model viewer's marks on what it shows: every entity a viewer page spawns carries
// `Showcase` (changing the page despawns them), and a model that circles the stage carries
// `Orbit`. The model module's showcase spawns put them on their entities; a model that plays
// its sequence over and over carries `Replay`.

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

}  // namespace vornhall::viewer
