#pragma once
// The messages other features send the chat: a line shown as if the server had sent it
// (`ShowLine`) and a town NPC's words over its head (`NpcSays`). The chat registers both.

#include <string>

#include "engine/ecs/entity.hpp"

#include "protocol/records.hpp"

namespace vornhall::play {

/// A line a feature of the client adds to the chat as if the server had sent it.
struct ShowLine {
    protocol::ChatLine line;
};

/// A town NPC says something aloud (shown as a speech bubble over it).
struct NpcSays {
    ecs::Entity npc;
    std::string text;
};

}  // namespace vornhall::play
