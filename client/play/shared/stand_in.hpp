#pragma once
// Substitute models: while a harmful aura turns a unit into something else (a sheep, a frog),
// a separate model entity, the stand-in, is shown in the unit's place and the unit's own
// entity is marked `Transformed`. The spell effects put and take these components
// (`keep_stand_ins`, `follow_stand_ins`); the nameplates read them to measure a transformed
// unit's height from its stand-in, and the stealth veil keeps a `Transformed` unit's own
// model hidden.

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace vornhall::play {

/// The substitute model entity shown in place of a unit (component).
struct StandIn {
    /// The unit the substitute shows.
    std::uint16_t unit = 0;
    /// A position of the unit from an earlier frame is known.
    bool seen = false;
    /// The unit's position in the previous frame.
    glm::vec3 last{0.0f};
    /// The unit's smoothed ground velocity, m/s: x east (world +X), y north (world −Z).
    glm::vec2 velocity{0.0f};
    /// The substitute plays its walk.
    bool walking = false;
    /// The unit moves against its facing.
    bool backwards = false;
    bool operator==(const StandIn&) const = default;
};

/// Marks a unit's entity while a stand-in shows the unit (component, no data).
struct Transformed {
    bool operator==(const Transformed&) const = default;
};

}  // namespace vornhall::play
