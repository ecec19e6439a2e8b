#pragma once
// Trails: an entity that carries `Trail` leaves a stream of glowing puffs behind it (a
// missile in flight). The effects put the request on; the trail puffs follow it.

#include <glm/vec3.hpp>

namespace vornhall::play {

/// A request to leave puffs behind this entity (component).
struct Trail {
    /// sRGB colour of the puffs.
    glm::vec3 color{1.0f};
    /// Seconds left until the next puff; inserted as 0, so the first puff comes at once.
    float timer = 0.0f;
    bool operator==(const Trail&) const = default;
};

}  // namespace vornhall::play
