#pragma once
// A town NPC as it stands in the town: its record and its place. The town's NPC feature
// spawns one entity with it per NPC of the town's scenery; the lobby asks which roles the
// town offers.

#include <glm/vec2.hpp>

#include "content/scenery/npc.hpp"

namespace vornhall::play {

/// A placed town NPC (component).
struct TownNpc {
    /// Its record: role, name, voice, greeting, portrait, talk range, barks.
    content::scenery::Npc npc;
    /// Its ground point (x, y), metres.
    glm::vec2 point{0.0f, 0.0f};
    /// The height of its feet, metres.
    float elevation = 0.0f;
    /// Its size scale (default 1).
    float scale = 1.0f;
};

}  // namespace vornhall::play
